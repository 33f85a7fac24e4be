<!DOCTYPE html>
<html>
<head><title><?php echo $title; ?></title>
<style>
  body { margin: 0; /* reset */ }
</style>
</head>
<body>
<?php
// Orders of the day, grouped by customer.
# a hash comment with 'quotes' and "doubles"
/* A block comment
   over two rows, TODO split it */
$orders = ['a' => 1, "b" => 2, 'c\'d' => 3];
$name = "Sam \"the\" baker\\";
$path = 'C:\\temp\\';
$text = <<<EOT
Dear $name,
  your order "{$orders['a']}" shipped; it's here.
EOT;
$raw = <<<'RAW'
no $interpolation /* here */
RAW;
function total(array $items): int {
    $sum = 0;
    foreach ($items as $k => $v) { $sum += $v; } // running sum
    return $sum >> 1 << 2;
}
$re = '/^[a-z]+$/i';
if (preg_match($re, $name) && total($orders) > 0x1F) {
    echo "<p class=\"ok\">" . htmlspecialchars($name) . '</p>';
}
?>
<script>
  var s = "a <?php echo 'b'; ?> c"; // mixed
  var r = /a+b/g; /* open
</script>
<p>After the script, <?= $name ?> again.</p>
</body>
</html>
