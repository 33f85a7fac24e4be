#!/usr/bin/env bash
# Screenshots of the main window with several tabs, in a virtual X display (Xvfb):
#   tests/window_screenshots.sh [PROGRAM] [OUTPUT_FOLDER]
# PROGRAM defaults to build/release/bin/wexo, OUTPUT_FOLDER to build/screenshots. The program runs
# with a settings folder of its own, opens files of several kinds (UTF-16, Shift-JIS, binary,
# CSV) from its command line, and is shot once with the last tab active and once after Ctrl+Tab
# when xdotool is there. Needs Xvfb and ImageMagick (import, or xwd with convert).
set -u
program=${1:-build/release/bin/wexo}
out=${2:-build/screenshots}
[ -x "$program" ] || { echo "window_screenshots: $program is not built" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window_screenshots: Xvfb is missing" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
display=:$((70 + RANDOM % 20))
Xvfb $display -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=
trap 'kill $app 2>/dev/null; kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/config/Wexo" "$work/runtime" "$work/files"
chmod 700 "$work/runtime"

# The files: one of each kind, in a folder of their own.
python3 - "$work/files" <<'PY'
import sys, os
d = sys.argv[1]
text = "Wexo shows each file in a tab of its own.\r\nThe status bar names its encoding and line breaks.\r\n"
open(os.path.join(d, "unicode.txt"), "wb").write(b"\xff\xfe" + (text * 20).encode("utf-16-le"))
japanese = "今日はとてもいい天気ですね。私は毎朝、駅まで歩いて行きます。\n"
open(os.path.join(d, "japanese.txt"), "wb").write((japanese * 40).encode("shift_jis"))
open(os.path.join(d, "program.bin"), "wb").write(bytes(range(256)) * 8)
open(os.path.join(d, "table.csv"), "wb").write('name,note\r\n"Zoë","two\nlines"\r\nend,x\r\n'.encode("utf-8"))
PY
# Detection among every code page is a setting: on here, so that Shift-JIS is recognised.
printf '\xff\xfe' > "$work/config/Wexo/Wexo.ini"
printf '[EditorMisc]\r\nDetectAll=1\r\n[Window]\r\nLeft=40\r\nTop=30\r\nWidth=1100\r\nHeight=700\r\n' |
  iconv -f utf-8 -t utf-16le >> "$work/config/Wexo/Wexo.ini"

shoot() {
  if command -v import >/dev/null; then
    DISPLAY=$display import -window root "$1"
  else
    DISPLAY=$display xwd -root -silent | convert xwd:- "$1"
  fi
  echo "$1"
}

sleep 1
DISPLAY=$display QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" \
  "$program" "$work/files/unicode.txt" "$work/files/japanese.txt" "$work/files/program.bin" "$work/files/table.csv" \
  >"$out/window.log" 2>&1 &
app=$!
sleep 3
shoot "$out/window_tabs.png"
if command -v xdotool >/dev/null; then
  DISPLAY=$display xdotool key ctrl+Tab
  sleep 1
  shoot "$out/window_tabs_next.png"
fi
