#!/usr/bin/env bash
# Wall time of whole program starts under a virtual X display (Xvfb): from starting `wexo` until
# its window, titled with the new empty document, first paints, and from `wexo FILE` until the
# window, once titled with FILE (the title names the document as soon as it is loaded), first
# paints. Medians of N runs with their spread (lowest-highest).
#   bench/window_start.sh [PROGRAM] [FILE] [N] [LOADSAVE_BENCH] [PEER]
# PROGRAM defaults to build/release/bin/wexo, FILE to build/bench-data/source_like_200mb.txt.
# With LOADSAVE_BENCH (the loadsave_bench program), the store's own load of FILE with automatic
# detection and the program's open of FILE also run in turn N times, and their ratio is printed,
# with the ratio of their peak memory. With PEER too (a program that loads FILE given as its
# argument, such as the KTextEditor harness kte_load), the peer's load joins each pair and the
# ratio of the program's peak memory to the peer's is printed.
# The end point comes from window_watch (in the build's bench folder, or WINDOW_WATCH), which
# follows the window's title and drawing through the X server's events without loading the
# machine. Without it, the titles are polled with xwininfo: that end point is the title alone, and
# the polling starts a process every few milliseconds, which slows the program it measures.
# GAP (seconds, default 0) is waited before every run: see load_versus_peer.sh.
# Needs Xvfb and xwininfo (x11-utils); peak memory of the FILE case is read from the program's VmHWM.
set -u
program=${1:-build/release/bin/wexo}
file=${2:-build/bench-data/source_like_200mb.txt}
runs=${3:-5}
store_bench=${4:-}
gap=${GAP:-0}
peer=${5:-}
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
  sleep "$gap"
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

# Median and spread of the numbers given, one a line, with the digits asked for.
spread() {
  sort -g | awk -v d="${1:-0}" '{a[NR] = $1} END {f = "%." d "f"; m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2;
                                 printf f " (spread " f "-" f ")", m, a[1], a[NR]}'
}

empty=$(for i in $(seq "$runs"); do one "Wexo - New1.txt"; done)
echo "wexo to the painted window with its new empty document: median $(echo "$empty" | cut -d' ' -f1 | spread) ms over $runs runs"
if [ -f "$file" ]; then
  path=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
  loaded=$(for i in $(seq "$runs"); do one "Wexo - $path" "$path"; done)
  echo "wexo FILE to the painted window showing FILE: median $(echo "$loaded" | cut -d' ' -f1 | spread) ms," \
       "peak RSS median $(echo "$loaded" | cut -d' ' -f2 | spread) MB over $runs runs"
  # With the loading benchmark at hand, the store's own load of the file (automatic detection)
  # and the program's open run in turn, so that the ratio holds while the machine's speed drifts.
  if [ -n "$store_bench" ] && [ -x "$store_bench" ]; then
    [ -x /usr/bin/time ] || { echo "window_start: /usr/bin/time is missing" >&2; exit 2; }
    # The store's load: "ms peak_MB".
    storeLoad() {
      local ms
      sleep "$gap"
      ms=$(WEXO_BENCH_DATA=$(dirname "$path") /usr/bin/time -f %M -o "$work/store.time" "$store_bench" \
             --benchmark_filter='^BM_Load_Utf8SourceLike200MB_Detected' 2>/dev/null | awk '/^BM_/ {print int($2)}')
      echo "${ms:-0} $(awk '{print int($1 / 1024)}' "$work/store.time")"
    }
    # The peer's load: peak MB (0 without a peer).
    peerLoad() {
      [ -n "$peer" ] || { echo 0; return; }
      sleep "$gap"
      QT_QPA_PLATFORM=offscreen /usr/bin/time -f %M -o "$work/peer.time" "$peer" "$path" >/dev/null 2>&1 ||
        { echo "window_start: $peer failed" >&2; echo 0; return; }
      awk '{print int($1 / 1024)}' "$work/peer.time"
    }
    # The order changes from pair to pair: a run right after another one's few hundred MB is slower.
    # Each line: window ms, store ms, window peak MB, store peak MB, peer peak MB.
    pairs=$(for i in $(seq "$runs"); do
      if [ $((i % 2)) -eq 1 ]; then
        store=$(storeLoad)
        window=$(one "Wexo - $path" "$path")
        other=$(peerLoad)
      else
        other=$(peerLoad)
        window=$(one "Wexo - $path" "$path")
        store=$(storeLoad)
      fi
      set -- $window $store $other
      echo "$1 $3 $2 $4 $5"
    done)
    echo "$pairs" | awk '{printf "  pair: window %d ms, store %d ms, ratio %.2f; peak window %d MB, store %d MB", $1, $2, ($2 > 0 ? $1 / $2 : 0), $3, $4;
                          if ($5 > 0) printf ", peer %d MB", $5; printf "\n"}'
    echo "window / store load, paired: median ratio $(echo "$pairs" | awk '$2 > 0 {print $1 / $2}' | spread 3) over $runs pairs"
    echo "window / store load peak memory, paired: median ratio $(echo "$pairs" | awk '$4 > 0 {print $3 / $4}' | spread 3)"
    if [ -n "$peer" ]; then
      echo "window / peer load peak memory, paired: median ratio $(echo "$pairs" | awk '$5 > 0 {print $3 / $5}' | spread 3)" \
           "(peer peak $(echo "$pairs" | awk '{print $5}' | spread) MB)"
    fi
  fi
fi
