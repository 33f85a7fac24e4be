#!/bin/sh
# A small shell script: variables, expansions, quoting, escapes.
set -eu

name="world \"quoted\" $HOME"
raw='no $expansion here'
today=`date +%F`
count=${COUNT:-3}

greet() {
  local who=$1
  echo "Hello, ${who}!" >&2
}

for i in 1 2 3; do
  if [ "$i" -gt 2 ]; then
    greet "$name" && echo \$literal
  fi
done

case "$1" in
  start) ls -l | grep sh ;;
  *) exit 1 ;;
esac
cat <<EOF > out.txt
Hello $USER, "quoted" # not a comment
EOF
cat <<-'END'
	literal $HOME
	END
echo $((1 << 2)) "after"
