#!/usr/bin/env bash
# The whole comparison with the peer editor components in one command: builds what it needs
# (Release) and runs typing_versus_peer.sh, load_versus_peer.sh, window_start.sh and the editor's
# save against a copy with fdatasync, all pinned to the same CPUs.
#   bench/peer_kit.sh SOURCE [KIT]
# SOURCE is a Wexo source tree (the one to measure), KIT the folder the kit builds in (default
# SOURCE/build/peer-kit; a second run only rebuilds what changed). The Wexo typing harness links
# the product's wexo_memo: the kit writes a small CMake project in KIT/wrapper that adds SOURCE and
# the harness (bench/peers-local/typing/wexo beside this script), so SOURCE itself stays untouched.
# Environment:
#   PEERS            the peer harnesses' folder, default /work/shared/bench/peers
#   WEXO_BENCH_DATA  folder of the inputs, default SOURCE/build/bench-data (source_like_200mb.txt
#                    is generated there if missing)
#   ROUNDS           rounds of typing_versus_peer.sh, default 5; LOAD_PAIRS default 7;
#                    START_RUNS (window_start.sh) default 5
#   CPUS             default 6,7
#   JOBS             build jobs, default 4
#   SKIP             any of "typing load start save" to leave a part out
# Also honours the variables of typing_versus_peer.sh (KEYS, QSCI_KEYS, STEPS, ...), and GAP and
# FLOOR of load_versus_peer.sh.
# Needs the peers' packages, installed by hand: libkf5texteditor-dev (KTextEditor, Qt 5) and
# libqscintilla2-qt6-dev (QScintilla); Xvfb and x11-utils for window_start.sh.
set -u
source=${1:?usage: peer_kit.sh SOURCE [KIT]}
source=$(cd "$source" && pwd) || exit 2
kit=${2:-$source/build/peer-kit}
here=$(cd "$(dirname "$0")" && pwd)
peers=${PEERS:-/work/shared/bench/peers}
data=${WEXO_BENCH_DATA:-$source/build/bench-data}
rounds=${ROUNDS:-5}
loadPairs=${LOAD_PAIRS:-7}
startRuns=${START_RUNS:-5}
export CPUS=${CPUS-6,7}
jobs=${JOBS:-4}
skip=" ${SKIP:-} "
harness=$here/peers-local/typing/wexo
[ -f "$source/CMakeLists.txt" ] || { echo "peer_kit: $source is not a source tree" >&2; exit 2; }
[ -d "$peers/typing" ] || { echo "peer_kit: no peer harnesses in $peers (set PEERS)" >&2; exit 2; }
mkdir -p "$kit/wrapper" "$data"
kit=$(cd "$kit" && pwd)
data=$(cd "$data" && pwd)
export WEXO_BENCH_DATA=$data GENERATORS=${GENERATORS:-$(dirname "$peers")}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

step() { echo; echo "=== $*"; }

step "building in $kit"
cat >"$kit/wrapper/CMakeLists.txt" <<EOF
# Written by bench/peer_kit.sh: the product and the Wexo typing harness in one Release build.
cmake_minimum_required(VERSION 3.25)
project(wexo_peer_kit LANGUAGES C CXX)
add_subdirectory("$source" wexo)
add_subdirectory("$harness" typing)
EOF
build() {  # build SOURCE_DIR BUILD_DIR TARGETS... [-- CMAKE_ARGS...]
  local src=$1 dir=$2
  shift 2
  local targets=() args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
  [ $# -gt 0 ] && shift && args=("$@")
  { cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${args[@]}" >"$dir.configure.log" 2>&1 &&
    cmake --build "$dir" -j"$jobs" --target "${targets[@]}" >"$dir.build.log" 2>&1; } ||
    { echo "peer_kit: building ${targets[*]} failed; see $dir.configure.log and $dir.build.log" >&2; tail -20 "$dir.build.log" >&2; exit 1; }
}
build "$kit/wrapper" "$kit/wexo" wexo_perf loadsave_bench memo_save_bench window_watch wexo -- \
  -DWEXO_BUILD_BENCH=ON -DWEXO_BUILD_TESTS=OFF
build "$peers/typing/kte" "$kit/kte-typing" kte_perf
build "$peers/typing/qsci" "$kit/qsci-typing" qsci_perf
build "$peers/kte" "$kit/kte-load" kte_load
wexoBuild=$kit/wexo
echo "built: $wexoBuild/typing/wexo_perf, $kit/kte-typing/kte_perf, $kit/qsci-typing/qsci_perf, $kit/kte-load/kte_load"

big=$data/source_like_200mb.txt
if [ ! -s "$big" ]; then
  step "generating $big"
  python3 "$source/bench/gen_source_like.py" "$big" || exit 1
fi

echo "commit: $(git -C "$source" rev-parse --short HEAD 2>/dev/null || echo unknown); load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Figures on a machine shared with other work are upper bounds."

if [[ $skip != *" load "* ]]; then
  step "load of the 200 MB file against KTextEditor ($loadPairs pairs)"
  "$here/load_versus_peer.sh" "$wexoBuild/wexo/bench/loadsave_bench" "$kit/kte-load/kte_load" "$big" "$loadPairs" "$CPUS"
fi

if [[ $skip != *" start "* ]]; then
  step "start of the program to its first paint ($startRuns runs; against the store's load in pairs)"
  WINDOW_WATCH=$wexoBuild/wexo/bench/window_watch "$here/window_start.sh" "$wexoBuild/bin/wexo" "$big" "$startRuns" \
    "$wexoBuild/wexo/bench/loadsave_bench" "$kit/kte-load/kte_load"
fi

if [[ $skip != *" save "* ]]; then
  step "Wexo's save against a copy with fdatasync, on disk (target: <= 250 ms CPU, wall <= 2x the copy)"
  pin=()
  [ -n "$CPUS" ] && pin=(taskset -c "$CPUS")
  "${pin[@]}" "$wexoBuild/wexo/bench/memo_save_bench" --benchmark_filter='BM_SaveVersusCopy200MB/cp:65001/disk:1' 2>&1 |
    grep -E '^BM_|error' | sed 's/^/  /'
fi

if [[ $skip != *" typing "* ]]; then
  step "typing, painting, saving and the one-line file against KTextEditor and QScintilla ($rounds rounds)"
  "$here/typing_versus_peer.sh" "$wexoBuild/typing/wexo_perf" "$kit/kte-typing/kte_perf" "$kit/qsci-typing/qsci_perf" "$rounds"
fi
