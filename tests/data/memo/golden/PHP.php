<?php
// A small PHP unit: comments, strings, here-documents, variables.
# hash comment
/* block comment
   over two rows */
namespace App\Util;

/** Greets someone by name. */
final class Greeter {
  private const LIMIT = 0x1F + 1_000;
  public function greet(string $name, int $times = 2): string {
    $text = "Hello, {$name}\n\"quoted\"";
    $raw = 'single \' quote $notvar';
    $doc = <<<EOT
  Dear $name, this is a here-document.
  EOT;
    if (is_null($name) || $times < 0) return PHP_EOL;
    return str_repeat($text, $times) . $doc . __CLASS__;
  }
}
echo (new Greeter())->greet('you', 3.5e2), true;
?>
