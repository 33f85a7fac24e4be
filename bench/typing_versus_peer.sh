#!/usr/bin/env bash
# Typing, painting, saving and the one-line file on Wexo's editor widget and on two peer editor
# components, as whole processes in turn: for each step, ROUNDS rounds of Wexo, KTextEditor and
# QScintilla (the order rotated from round to round, so that no side always runs right after
# another one's few hundred megabytes), every process pinned to the same CPUs. Printed per figure:
# each side's median and spread (lowest-highest) over the rounds, and the median and spread of the
# per-round ratios Wexo / peer, next to the target. Figures on a loaded machine are upper bounds.
#   bench/typing_versus_peer.sh WEXO_PERF KTE_PERF QSCI_PERF [ROUNDS]
# The three programs are the typing harnesses (wexo_perf, kte_perf, qsci_perf); "-" leaves a
# peer out. ROUNDS defaults to 5.
# Environment:
#   WEXO_BENCH_DATA  folder of source_like_200mb.txt (default build/bench-data); the 1 M-row file
#                    (its first million rows) and the one-line file are written there if missing
#   STEPS            steps to run, default "key api paint save oneline"
#   CPUS             taskset list, default 6,7 ("" to leave the processes unpinned)
#   KEYS             keys (and insert calls) per typing run, default 400; from 1000 on, the undo
#                    of 1000 of them is compared too (with fewer, a peer's undo runs out of steps)
#   PAINT_KEYS       keys of the paint step, default 200
#   QSCI_KEYS        keys, insert calls and painted keys per QScintilla run, default 3: each costs
#                    QScintilla about a second on these documents (its figures come from few samples)
#   SAVE_REPS        saves per save run, default 3
#   ONELINE_MB       size of the one-line file, default 10 (MB)
#   QSCI_ONELINE_ROUNDS  rounds QScintilla joins in the one-line step, default 1 (it takes a
#                    minute or more there)
#   RUN_TIMEOUT      seconds one process may take, default 300 (a timed-out run counts as missing)
#   GENERATORS       folder of gen_oneline_json.py, default /work/shared/bench
#   KEEP_LOGS        a folder that keeps every process's output
# Needs GNU time (/usr/bin/time), timeout, python3.
set -u
usage="usage: typing_versus_peer.sh WEXO_PERF KTE_PERF QSCI_PERF [ROUNDS]"
wexo=${1:?$usage}
kte=${2:?$usage}
qsci=${3:?$usage}
rounds=${4:-5}
data=${WEXO_BENCH_DATA:-build/bench-data}
steps=${STEPS:-key api paint save oneline}
cpus=${CPUS-6,7}
keys=${KEYS:-400}
qsciKeys=${QSCI_KEYS:-3}
paintKeys=${PAINT_KEYS:-200}
saveReps=${SAVE_REPS:-3}
onelineMB=${ONELINE_MB:-10}
qsciOnelineRounds=${QSCI_ONELINE_ROUNDS:-1}
runTimeout=${RUN_TIMEOUT:-300}
generators=${GENERATORS:-/work/shared/bench}
here=$(cd "$(dirname "$0")" && pwd)

for tool in /usr/bin/time timeout python3; do command -v $tool >/dev/null || { echo "typing_versus_peer: $tool is missing" >&2; exit 2; }; done
[ -x "$wexo" ] || { echo "typing_versus_peer: no program $wexo" >&2; exit 2; }
big=$data/source_like_200mb.txt
[ -f "$big" ] || { echo "typing_versus_peer: no $big (make bench, or bench/gen_source_like.py, writes it)" >&2; exit 2; }
data=$(cd "$data" && pwd)
big=$data/source_like_200mb.txt
rows1m=$data/source_like_1m_rows.txt
oneline=$data/oneline_${onelineMB}mb.json
[ -s "$rows1m" ] || head -n 1000000 "$big" >"$rows1m" || exit 2
if [ ! -s "$oneline" ]; then
  [ -f "$generators/gen_oneline_json.py" ] || { echo "typing_versus_peer: no $generators/gen_oneline_json.py (set GENERATORS)" >&2; exit 2; }
  python3 "$generators/gen_oneline_json.py" "$oneline" $((onelineMB * 1000000)) || exit 2
fi

# The save step writes two copies of the 200 MB file beside the data (the same file system).
work=$(mktemp -d "$data/typing-versus-peer.XXXXXX")
trap 'rm -rf "$work"' EXIT
results=$work/results.tsv
: >"$results"
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
export QT_QPA_PLATFORM=offscreen

names=(wexo kte qsci)
programs=("$wexo" "$kte" "$qsci")

# Runs one harness; appends "step round side figure value" lines to the results.
run() {
  local step=$1 round=$2 side=$3 program=$4
  shift 4
  local out=$work/out.$step.$round.$side
  # timeout innermost: the time and peak memory GNU time reports include its child's.
  "${pin[@]}" /usr/bin/time -f 'TIME %e %U %S %M' -o "$out.time" timeout -k 10 "$runTimeout" "$program" "$@" >"$out" 2>&1
  local rc=$?
  [ -n "${KEEP_LOGS:-}" ] && mkdir -p "$KEEP_LOGS" && cat "$out" "$out.time" >"$KEEP_LOGS/$step.$round.$side.log" 2>/dev/null
  if [ $rc -ne 0 ]; then
    echo "  $side $step round $round: failed or timed out (exit $rc); left out" >&2
    return
  fi
  # The harnesses print "NAME n=… p50_us=… p99_us=…" and "P8_step call_ms=… to_paint_ms=…".
  awk -v step="$step" -v round="$round" -v side="$side" '
    function put(figure, value) { printf "%s\t%s\t%s\t%s\t%s\n", step, round, side, figure, value }
    /^TIME / { put("peak_MB", $5 / 1024); put("process_cpu_s", $3 + $4) }
    /^P[0-9]/ {
      for (i = 2; i <= NF; ++i) {
        split($i, kv, "=")
        if (kv[2] != "" && kv[2] ~ /^-?[0-9.]+$/) put($1 "." kv[1], kv[2])
      }
    }
    /^caret=.*chars_added=/ { split($0, a, "chars_added="); split(a[2], b, " "); put("chars_added", b[1]) }
    /^caret=.*line_length=/ { split($0, a, "line_length="); split(a[2], b, " "); put("line_length_after", b[1]) }
    /^rows=.*line_length=/ { split($0, a, "line_length="); split(a[2], b, " "); put("line_length_before", b[1]) }
  ' "$out" "$out.time" >>"$results"
}

# The arguments of a step for one side.
argsOf() {
  local step=$1 side=$2 round=$3
  local n=$keys
  [ "$side" = qsci ] && n=$qsciKeys
  case $step in
    key) echo "type $big $n key $round" ;;
    api) echo "type $big $n api $round" ;;
    paint) [ "$side" = qsci ] || n=$paintKeys; echo "paint $rows1m $n" ;;
    save) echo "save $big $work/saved.txt $work/copied.txt $saveReps" ;;
    oneline) echo "oneline $oneline" ;;
  esac
}

start=$(date +%s)
for step in $steps; do
  stepStart=$(date +%s)
  for round in $(seq "$rounds"); do
    for k in 0 1 2; do
      i=$(((round - 1 + k) % 3))
      program=${programs[$i]}
      [ "$program" = "-" ] && continue
      [ "$step" = oneline ] && [ "${names[$i]}" = qsci ] && [ "$round" -gt "$qsciOnelineRounds" ] && continue
      # shellcheck disable=SC2046
      run "$step" "$round" "${names[$i]}" "$program" $(argsOf "$step" "${names[$i]}" "$round")
      rm -f "$work/saved.txt" "$work/copied.txt"
    done
  done
  echo "step $step: $rounds rounds in $(($(date +%s) - stepStart)) s" >&2
done
echo "ran in $(($(date +%s) - start)) s; CPUs ${cpus:-unpinned}; load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2

python3 - "$results" "$rounds" "$keys" "$qsciKeys" "$paintKeys" "$onelineMB" "$qsciOnelineRounds" <<'EOF'
import sys, collections
path, rounds, keys, qsciKeys, paintKeys, onelineMB, qsciOneline = sys.argv[1:]
values = collections.defaultdict(dict)  # (step, figure) -> {(side, round): value}
for line in open(path):
    step, rnd, side, figure, value = line.rstrip("\n").split("\t")
    values[(step, figure)][(side, int(rnd))] = float(value)

# A peer that refused the key on the one-line file typed nothing: its timing of that key is left out.
refused = sorted(r for (s, r), v in values.get(("oneline", "chars_added"), {}).items() if v == 0)
for (step, figure), got in values.items():
    if step == "oneline" and figure.startswith("P8_type_x."):
        for r in refused:
            got.pop(("kte", r), None)

def median(v):
    v = sorted(v)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2

def number(x):
    return "%.0f" % x if abs(x) >= 100 else "%.1f" % x if abs(x) >= 10 else "%.2f" % x

def form(v, fmt=number):
    if not v:
        return "n/a"
    if len(v) == 1:
        return fmt(v[0]) + " (1 run)"
    return "%s (%s-%s)" % (fmt(median(v)), fmt(min(v)), fmt(max(v)))

ratio = lambda x: "%.3g" % x
# step, figure, label, target
rows = [
    ("key", "P3_insert_key.p50_us", "key handler p50, 200 MB (us)", "<= 50"),
    ("key", "P3_insert_key.p99_us", "key handler p99, 200 MB (us)", "<= 150"),
    ("key", "P5_undo.p50_us", "undo of one key p50 (us)", "-"),
    ("key", "peak_MB", "peak memory, typing 200 MB (MB)", "-"),
    ("api", "P3_insert_api.p50_us", "insert call p50, 200 MB (us)", "-"),
    ("api", "P3_insert_api.p99_us", "insert call p99, 200 MB (us)", "<= 50"),
    ("paint", "P6_key_to_paint.p50_us", "key to row painted p50, 1 M rows (us)", "<= 150"),
    ("paint", "P6_key_to_paint.p99_us", "key to row painted p99, 1 M rows (us)", "<= 300"),
    ("paint", "P6_rows_per_paint.p50_rows", "rows per paint p50", "-"),
    ("save", "P2_save.p50_ms", "save after a one-line edit (ms)", "-"),
    ("save", "P2_ratio.p50_x", "save / plain copy of the file", "(*)"),
    ("oneline", "P8_open.to_paint_ms", "one-line: open to paint (ms)", "-"),
    ("oneline", "P8_open.longest_stall_ms", "one-line: open, longest stall (ms)", "-"),
    ("oneline", "P8_ctrl_end.to_paint_ms", "one-line: Ctrl+End to paint (ms)", "-"),
    ("oneline", "P8_type_x.to_paint_ms", "one-line: key to paint (ms)", "-"),
    ("oneline", "P8_type_x.longest_stall_ms", "one-line: key, longest stall (ms)", "-"),
    ("oneline", "peak_MB", "one-line: peak memory (MB)", "-"),
]
if int(keys) < 1000:
    rows = [r for r in rows if not r[1].startswith("P5_undo")]
sides = ["wexo", "kte", "qsci"]
layout = "%-38s %-7s| %-22s %-22s %-22s| %-22s %-22s"
print("Medians over %s rounds with their spread (lowest-highest); ratios per round, Wexo / peer." % rounds)
print("Typing runs: %s keys (QScintilla %s); paint: %s keys (QScintilla %s); one-line file %s MB (QScintilla in %s round(s))."
      % (keys, qsciKeys, paintKeys, qsciKeys, onelineMB, qsciOneline))
print(layout % ("figure", "target", "Wexo", "KTextEditor", "QScintilla", "Wexo / KTextEditor", "Wexo / QScintilla"))
for step, figure, label, target in rows:
    got = values.get((step, figure))
    if not got:
        continue
    cells = [form([v for (s, r), v in got.items() if s == side]) for side in sides]
    ratios = []
    for peer in ("kte", "qsci"):
        per = [got[("wexo", r)] / got[(peer, r)] for (s, r) in got if s == peer and ("wexo", r) in got and got[(peer, r)] > 0]
        ratios.append(form(per, ratio))
    print(layout % (label, target, *cells, *ratios))
if refused:
    print("KTextEditor did not take the key on the one-line file (read-only past its line-length limit) in rounds %s:"
          " its key figures there are left out." % refused)
print("(*) Wexo's target is a save within 250 ms of CPU and twice a copy with fdatasync; the harnesses' copy is a plain cp"
      " without it. memo_save_bench's BM_SaveVersusCopy200MB measures the target (peer_kit.sh runs it).")
EOF
