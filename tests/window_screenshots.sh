#!/usr/bin/env bash
# The main window as a new user meets it, driven in a virtual X display (Xvfb) with xdotool and
# shot along the way:
#   tests/window_screenshots.sh [PROGRAM] [OUTPUT_FOLDER] [LARGE_FILE]
# PROGRAM defaults to build/release/bin/wexo, OUTPUT_FOLDER to build/screenshots, LARGE_FILE to
# the standard 200 MB input in $WEXO_BENCH_DATA, else in build/bench-data (`make bench` makes
# it); without it that step is left out. A manual check, not part of ctest.
#
# The program's folder is copied to a temporary place with an empty Wexo.ini beside it, so that
# every run starts as a first start with the built-in settings and nothing of the build folder is
# changed. The walk:
#   1. `wexo unicode.txt`, then a second start `wexo table.csv` hands its file over: two tabs.
#   2. `wexo` alone: the new document, typed into (the caret panel follows).
#   3. File > Open, the path typed into the dialog's file-name field, for a UTF-16 file, a
#      Shift-JIS file (chosen in the dialog's encoding box), a binary .exe, a CSV file and the
#      large file; each gets its own tab, caption "Wexo - <path>" and its status-bar texts.
#   4. A selection, the File and Edit menus open, then File > Exit without saving.
# window.log in the output folder lists the caption after every step; the script ends with
# status 1 when a caption is not the expected one. Needs Xvfb, xdotool, ImageMagick and iconv.
set -u
program=${1:-build/release/bin/wexo}
out=${2:-build/screenshots}
large=${3:-}
if [ -z "$large" ]; then
  for candidate in "${WEXO_BENCH_DATA:-}/source_like_200mb.txt" build/bench-data/source_like_200mb.txt; do
    [ -f "$candidate" ] && { large=$candidate; break; }
  done
fi
[ -x "$program" ] || { echo "window_screenshots: $program is not built" >&2; exit 2; }
for tool in Xvfb xdotool convert iconv python3; do
  command -v $tool >/dev/null || { echo "window_screenshots: $tool is missing" >&2; exit 2; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
log=$out/window.log
: >"$log"
work=$(mktemp -d)
failures=0

# A display number no other server holds.
display=
for n in $(seq 70 99); do
  [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || { display=:$n; break; }
done
[ -n "$display" ] || { echo "window_screenshots: no free display number" >&2; exit 2; }
Xvfb $display -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
apps=()
cleanup() {
  for pid in "${apps[@]}"; do kill "$pid" 2>/dev/null; done
  kill $xvfb 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
unset WAYLAND_DISPLAY
mkdir -p "$work/config" "$work/runtime" "$work/files" "$work/app"
chmod 700 "$work/runtime"
cp -r "$(dirname "$program")/." "$work/app/"
: >"$work/app/Wexo.ini"
rm -f "$work/app/Data/MRU.txt"
wexo=$work/app/$(basename "$program")

# The files: one of each kind.
python3 - "$work/files" <<'PY'
import sys, os
d = sys.argv[1]
text = "Wexo shows each file in a tab of its own.\r\nThe status bar names its encoding and line breaks.\r\n"
open(os.path.join(d, "unicode.txt"), "wb").write(b"\xff\xfe" + (text * 20).encode("utf-16-le"))
open(os.path.join(d, "program.exe"), "wb").write(b"MZ\x90\x00\x03\x00\x00\x00" + bytes(range(256)) * 8)
open(os.path.join(d, "table.csv"), "wb").write('name,note,count\r\n"Zoë","two\nlines",3\r\nend,x,4\r\n'.encode("utf-8"))
PY
for i in $(seq 30); do printf '今日はとてもいい天気ですね。私は毎朝、駅まで歩いて行きます。\n日本語のテキストファイルです。\n'; done |
  iconv -f utf-8 -t shift_jis >"$work/files/japanese.txt"

shoot() {
  if command -v import >/dev/null; then import -window root "$out/$1.png"; else xwd -root -silent | convert xwd:- "$out/$1.png"; fi
  echo "$out/$1.png"
}
# The visible main window and its geometry (X, Y, WIDTH, HEIGHT).
window() { xdotool search --onlyvisible --name '^Wexo( - |$)' 2>/dev/null | head -1; }
geometry() { eval "$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null)"; }
caption() { xdotool getwindowname "$(window)" 2>/dev/null; }
# Without a window manager a click is what makes the window active (and its shortcuts live).
click_editor() { geometry; xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1; sleep 0.3; }
wait_for() {  # a window title pattern, a number of tenths of a second
  for _ in $(seq "${2:-50}"); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
expect_caption() {
  local now
  for _ in $(seq 100); do now=$(caption); [ "$now" = "$1" ] && break; sleep 0.2; done
  echo "$2: $now" >>"$log"
  if [ "$now" != "$1" ]; then echo "window_screenshots: $2: caption \"$now\", expected \"$1\"" >&2; failures=$((failures + 1)); fi
}
start() {
  (cd "$work/files" && exec "$wexo" "$@" >>"$out/program.log" 2>&1) &
  apps+=($!)
}
exit_program() {  # File > Exit; a question about unsaved documents is answered No to All
  click_editor
  xdotool key alt+f; sleep 0.5; xdotool key x; sleep 1
  if wait_for '^Wexo Message$' 10; then xdotool key alt+o; sleep 1; fi
  for _ in $(seq 50); do [ -z "$(window)" ] && return 0; sleep 0.1; done
  echo "window_screenshots: the window did not close" >&2
  failures=$((failures + 1))
}
# File > Open with the path typed into the file-name field; `encoding` picks the dialog's
# encoding entry that begins with it.
open_file() {
  local path=$1 encoding=${2:-}
  click_editor
  xdotool key alt+f; sleep 0.5; xdotool key o
  wait_for '^Open$' 50 || { echo "window_screenshots: no open dialog for $path" >&2; failures=$((failures + 1)); return; }
  sleep 0.5
  if [ -n "$encoding" ]; then
    # The encoding box sits at the dialog's bottom right; Alt+N goes back to the file name.
    eval "$(xdotool getwindowgeometry --shell "$(xdotool search --onlyvisible --name '^Open$' | head -1)")"
    xdotool mousemove $((X + WIDTH - 119)) $((Y + HEIGHT - 24)) click 1; sleep 0.6
    xdotool type --delay 60 "$encoding"; xdotool key Return; sleep 0.4
    xdotool key alt+n; sleep 0.2
  fi
  xdotool type --delay 5 "$path"
  sleep 0.3
  [ -n "$encoding" ] && shoot open_dialog_encoding >/dev/null
  xdotool key Return
  expect_caption "Wexo - $path" "File > Open $(basename "$path")"
  # A dialog left open (a step went wrong) is closed, so that the next steps can run.
  if xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1; then xdotool key Escape; sleep 0.5; fi
  sleep 0.5
  click_editor
}

sleep 1
# 1. The command line and the hand-over to the running program.
start "$work/files/unicode.txt"
wait_for '^Wexo - ' 100
expect_caption "Wexo - $work/files/unicode.txt" "wexo unicode.txt"
"$wexo" "$work/files/table.csv" >>"$out/program.log" 2>&1
echo "second start ended with status $?" >>"$log"
expect_caption "Wexo - $work/files/table.csv" "second start: wexo table.csv"
sleep 0.5
shoot command_line_two_tabs
exit_program

# 2. A start without files: the new document, typed into.
start
wait_for '^Wexo - ' 100
expect_caption "Wexo - New1.txt" "wexo without files"
click_editor
xdotool type --delay 20 "Typed by a new user"
sleep 0.5
shoot new_document_typed

# 3. File > Open of each kind of file.
open_file "$work/files/unicode.txt"
shoot open_utf16
open_file "$work/files/japanese.txt" "Japanese (S"
shoot open_shift_jis
open_file "$work/files/program.exe"
shoot open_binary
open_file "$work/files/table.csv"
shoot open_csv
if [ -n "$large" ]; then
  open_file "$large"
  shoot open_large
else
  echo "large file: left out (none found)" >>"$log"
fi

# 4. A selection, open menus, the end.
click_editor
xdotool key ctrl+Home shift+Down shift+Down shift+End
sleep 0.5
shoot window_tabs_selection
xdotool key alt+f; sleep 0.7
shoot window_menu_file
xdotool key Escape; sleep 0.3
click_editor
xdotool key alt+e; sleep 0.7
shoot window_menu_edit
xdotool key Escape; sleep 0.3
exit_program

cat "$log"
[ $failures -eq 0 ] || { echo "window_screenshots: $failures step(s) went wrong" >&2; exit 1; }
