#!/bin/sh
# Kills a save of a 50 MB document at random moments, 100 times, and checks that every time the
# file is either the old one or the new one. Usage: tests/save_kill.sh [build folder]
set -e
build=${1:-build/release}
ninja -C "$build" memo_saving_tests
WEXO_SAVE_KILL_ITERATIONS=${WEXO_SAVE_KILL_ITERATIONS:-100} WEXO_SAVE_KILL_MB=${WEXO_SAVE_KILL_MB:-50} \
  QT_QPA_PLATFORM=offscreen "$build/tests/memo_saving_tests" --gtest_filter='SaveKill.*'
