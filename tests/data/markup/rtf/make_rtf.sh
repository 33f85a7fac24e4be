#!/bin/sh
# Writes each *.md here as RTF with pandoc (a package of the Makefile's list). The .html beside
# each .rtf is the converter's reviewed output: WEXO_RTF_WRITE_GOLDEN=1 makes the test write it.
cd "$(dirname "$0")" || exit 1
for md in *.md; do
  pandoc -s -f markdown -t rtf -o "${md%.md}.rtf" "$md"
done
