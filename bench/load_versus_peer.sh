#!/usr/bin/env bash
# The store's load of the standard document with automatic detection against a peer editor
# component's load of the same file, as whole processes in turn: N pairs, the order swapped from
# pair to pair (a run right after the other one's few hundred megabytes is slower). Each pair
# gives the ratios of CPU time (user + system), peak memory and wall time, Wexo over the peer;
# printed are the medians of the ratios and their spread (lowest–highest), and each side's
# medians. Single wall times swing by several times on a shared machine; the CPU and memory
# ratios are the figures that hold.
#   bench/load_versus_peer.sh LOADSAVE_BENCH PEER [FILE] [N] [CPUS]
# LOADSAVE_BENCH is the loading benchmark program (its ^BM_Load_Utf8SourceLike200MB_Detected/
# case, one load), PEER a program that loads FILE given as its argument (the KTextEditor harness
# kte_load of the shared peers folder), FILE defaults to build/bench-data/source_like_200mb.txt,
# N to 7, CPUS (a taskset list, e.g. 6,7) pins both sides.
# GAP (seconds, default 0) is waited before every run. Where the machine is a virtual one that
# hands freed memory back to its host after a moment (free page reporting), a run right after the
# other one reuses pages the host still backs, while a run after a pause pays for every page
# again: a gap of ten seconds puts both sides in the second state, which is also a user's.
# FLOOR=1 also runs, in each pair, the benchmark's ^BM_MemoryFloor/ case at the peak the Wexo run
# reached: fresh memory of that size touched and nothing else. Its CPU time over the peer's is
# the least any store that keeps that much memory pays on this machine.
# Needs GNU time (/usr/bin/time).
set -u
gap=${GAP:-0}
floor=${FLOOR:-0}
store=${1:?usage: load_versus_peer.sh LOADSAVE_BENCH PEER [FILE] [N] [CPUS]}
peer=${2:?usage: load_versus_peer.sh LOADSAVE_BENCH PEER [FILE] [N] [CPUS]}
file=${3:-build/bench-data/source_like_200mb.txt}
runs=${4:-7}
cpus=${5:-}
[ -x /usr/bin/time ] || { echo "load_versus_peer: /usr/bin/time is missing" >&2; exit 2; }
[ -f "$file" ] || { echo "load_versus_peer: no $file (make bench generates it)" >&2; exit 2; }
path=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")

# Runs a command under GNU time; prints "wall_s cpu_s peak_kB".
measure() {
  sleep "$gap"
  "${pin[@]}" /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >"$work/out" 2>&1 ||
    { echo "load_versus_peer: $1 failed:" >&2; tail -5 "$work/out" >&2; exit 1; }
  awk '{printf "%s %.3f %s\n", $1, $2 + $3, $4}' "$work/time"
}
wexo() { WEXO_BENCH_DATA=$(dirname "$path") measure "$store" --benchmark_filter='^BM_Load_Utf8SourceLike200MB_Detected/'; }
other() { QT_QPA_PLATFORM=offscreen measure "$peer" "$path"; }
# The floor at the peak (kB) of a Wexo run.
bare() { WEXO_FLOOR_MB=$(($1 / 1024)) measure "$store" --benchmark_filter='^BM_MemoryFloor/'; }

pairs=
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    a=$(wexo) || exit 1
    b=$(other) || exit 1
  else
    b=$(other) || exit 1
    a=$(wexo) || exit 1
  fi
  pair="$a $b"
  if [ "$floor" = 1 ]; then
    f=$(bare "${a##* }") || exit 1
    pair+=" $f"
  fi
  pairs+="$pair"$'\n'
  echo "$pair" | awk '{printf "  pair: wexo %.2f s wall, %.2f s CPU, %d MB; peer %.2f s wall, %.2f s CPU, %d MB; CPU ratio %.3f, peak ratio %.3f",
                        $1, $2, $3 / 1024, $4, $5, $6 / 1024, $2 / $5, $3 / $6}
                       NF > 6 {printf "; floor %.2f s CPU, ratio %.3f", $8, $8 / $5} {printf "\n"}'
done
# Median and spread of column $1 of the lines given.
summary() {
  sort -g | awk '{a[NR] = $1} END {m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2;
                                   printf "median %.3f (spread %.3f-%.3f)", m, a[1], a[NR]}'
}
echo "over $runs pairs, Wexo's store over the peer:"
echo "  CPU time (user + system): $(echo -n "$pairs" | awk '{print $2 / $5}' | summary)"
echo "  peak memory:              $(echo -n "$pairs" | awk '{print $3 / $6}' | summary)"
echo "  wall time:                $(echo -n "$pairs" | awk '{print $1 / $4}' | summary)"
echo "  wexo alone: CPU s $(echo -n "$pairs" | awk '{print $2}' | summary), peak MB $(echo -n "$pairs" | awk '{print $3 / 1024}' | summary)"
echo "  peer alone: CPU s $(echo -n "$pairs" | awk '{print $5}' | summary), peak MB $(echo -n "$pairs" | awk '{print $6 / 1024}' | summary)"
if [ "$floor" = 1 ]; then
  echo "  memory floor over the peer (CPU): $(echo -n "$pairs" | awk '{print $8 / $5}' | summary)"
  echo "  memory floor alone: CPU s $(echo -n "$pairs" | awk '{print $8}' | summary)"
  echo "  Wexo's CPU above its floor, over the peer's: $(echo -n "$pairs" | awk '{print ($2 - $8) / $5}' | summary)"
fi
