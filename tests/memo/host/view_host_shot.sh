#!/usr/bin/env bash
# Screenshots of the view host under Xvfb: a file shown at its top, middle and end.
#   view_host_shot.sh HOST FILE OUTDIR
# HOST is the built wexo_view_host; the pictures land in OUTDIR as top.png, middle.png, end.png,
# each with the host's report of the rows it shows beside it (.log).
set -u
host=$1; file=$2; outdir=$3
for tool in Xvfb xwd; do command -v $tool >/dev/null || { echo "view_host_shot: $tool is missing" >&2; exit 2; }; done
mkdir -p "$outdir"
status=0
for where in top middle end; do
  disp=:$((90 + RANDOM % 9))
  Xvfb $disp -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
  sleep 1
  : "${XDG_RUNTIME_DIR:=$(mktemp -d)}"; chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
  DISPLAY=$disp QT_QPA_PLATFORM=xcb "$host" "$file" "$where" >"$outdir/$where.log" 2>&1 & app=$!
  # Wait until the host reports its rows (the file is loaded and painted), at most 120 s.
  for _ in $(seq 1 240); do grep -q "^rows" "$outdir/$where.log" 2>/dev/null && break; sleep 0.5; done
  sleep 1
  if command -v import >/dev/null; then DISPLAY=$disp import -window root "$outdir/$where.png"
  else DISPLAY=$disp xwd -root -silent | convert xwd:- "$outdir/$where.png"; fi
  grep -q "^rows" "$outdir/$where.log" || status=1
  kill $app 2>/dev/null; wait $app 2>/dev/null
  kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
  echo "$where: $(cat "$outdir/$where.log" | grep '^rows')"
done
exit $status
