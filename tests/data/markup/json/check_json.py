#!/usr/bin/env python3
"""Checks reformatted JSON against python3's json module: each argument triple ORIGINAL MINIFIED
PRETTY must parse to equal values. Prints the files that differ; exit status 1 when any do."""
import json, sys

def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)

failed = 0
args = sys.argv[1:]
for i in range(0, len(args), 3):
    original, minified, pretty = (load(p) for p in args[i:i + 3])
    if original != minified or original != pretty:
        print("differs:", args[i])
        failed = 1
sys.exit(failed)
