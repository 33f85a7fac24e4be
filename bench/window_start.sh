#!/usr/bin/env bash
# Wall time of whole program starts under a virtual X display (Xvfb): from starting `wexo` until
# its window, titled with the new empty document, first paints, and from `wexo FILE` until the
# window, once titled with FILE (the title names the document as soon as it is loaded), first
# paints. Medians of N runs.
#   bench/window_start.sh [PROGRAM] [FILE] [N] [LOADSAVE_BENCH]
# PROGRAM defaults to build/release/bin/wexo, FILE to build/bench-data/source_like_200mb.txt.
# With LOADSAVE_BENCH (the loadsave_bench program), the store's own load of FILE with automatic
# detection and the program's open of FILE also run in turn N times, and their ratio is printed.
# The end point comes from window_watch (in the build's bench folder, or WINDOW_WATCH), which
# follows the window's title and drawing through the X server's events without loading the
# machine. Without it, the titles are polled with xwininfo: that end point is the title alone, and
# the polling starts a process every few milliseconds, which slows the program it measures.
# Needs Xvfb and xwininfo (x11-utils); peak memory of the FILE case is read from the program's VmHWM.
set -u
program=${1:-build/release/bin/wexo}
file=${2:-build/bench-data/source_like_200mb.txt}
runs=${3:-5}
store_bench=${4:-}
watch=${WINDOW_WATCH:-$(dirname "$(dirname "$program")")/bench/window_watch}
[ -x "$watch" ] || { watch=; echo "window_start: no window_watch, polling titles with xwininfo (slower starts)" >&2; }
for tool in Xvfb xwininfo; do command -v $tool >/dev/null || { echo "window_start: $tool is missing" >&2; exit 2; }; done
work=$(mktemp -d)
display=:$((50 + RANDOM % 20))
Xvfb $display -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$work/config/Wexo" "$work/runtime"
chmod 700 "$work/runtime"

# Runs the program with its arguments until a window titled $1 paints; prints ms and peak MB.
one() {
  local title=$1; shift
  local start end pid peak watcher
  if [ -n "$watch" ]; then
    # Through a named pipe: a coprocess's descriptors vanish as soon as the watcher has ended.
    local pipe=$work/watch fd
    rm -f "$pipe" && mkfifo "$pipe"
    "$watch" "$title" 120 >"$pipe" &
    watcher=$!
    exec {fd}<"$pipe"
    read -r -u $fd _
    start=$(date +%s%N)
    "$program" "$@" >/dev/null 2>&1 &
    pid=$!
    read -r -u $fd end || { end=$(date +%s%N); echo "window_start: no paint of \"$title\" seen; this run's time is void" >&2; }
    exec {fd}<&-
    wait $watcher 2>/dev/null
  else
    start=$(date +%s%N)
    "$program" "$@" >/dev/null 2>&1 &
    pid=$!
    # Polled every few milliseconds (xdotool's own wait polls only twice a second).
    until xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; do
      kill -0 $pid 2>/dev/null || break
      sleep 0.005
    done
    end=$(date +%s%N)
  fi
  peak=$(awk '/VmHWM/ {print int($2 / 1024)}' /proc/$pid/status 2>/dev/null)
  kill $pid 2>/dev/null
  wait $pid 2>/dev/null
  echo "$(( (end - start) / 1000000 )) ${peak:-0}"
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : int((a[NR / 2] + a[NR / 2 + 1]) / 2)}'; }

empty=$(for i in $(seq "$runs"); do one "Wexo - New1.txt"; done)
echo "wexo to the painted window with its new empty document: median $(echo "$empty" | cut -d' ' -f1 | median) ms over $runs runs"
if [ -f "$file" ]; then
  path=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
  loaded=$(for i in $(seq "$runs"); do one "Wexo - $path" "$path"; done)
  echo "wexo FILE to the painted window showing FILE: median $(echo "$loaded" | cut -d' ' -f1 | median) ms," \
       "peak RSS median $(echo "$loaded" | cut -d' ' -f2 | median) MB over $runs runs"
  # With the loading benchmark at hand, the store's own load of the file (automatic detection)
  # and the program's open run in turn, so that the ratio holds while the machine's speed drifts.
  if [ -n "$store_bench" ] && [ -x "$store_bench" ]; then
    # The order changes from pair to pair: a run right after the other one's 440 MB is slower.
    storeLoad() {
      WEXO_BENCH_DATA=$(dirname "$path") "$store_bench" --benchmark_filter='^BM_Load_Utf8SourceLike200MB_Detected' 2>/dev/null |
        awk '/^BM_/ {print int($2)}'
    }
    ratios=$(for i in $(seq "$runs"); do
      if [ $((i % 2)) -eq 1 ]; then
        store=$(storeLoad)
        window=$(one "Wexo - $path" "$path" | cut -d' ' -f1)
      else
        window=$(one "Wexo - $path" "$path" | cut -d' ' -f1)
        store=$(storeLoad)
      fi
      echo "$window $store" | awk '{printf "%d %d %.3f\n", $1, $2, $1 / $2}'
    done)
    echo "$ratios" | awk '{printf "  pair: window %d ms, store %d ms, ratio %.2f\n", $1, $2, $3}'
    echo "window / store load, paired: median ratio $(echo "$ratios" | awk '{print $3}' | sort -g |
         awk '{a[NR]=$1} END {printf "%.3f (spread %.3f-%.3f)", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[1], a[NR]}') over $runs pairs"
  fi
fi
