#!/usr/bin/env python3
"""Count the words of the files given on the command line.

Prints one line per file and a total; files that cannot be read are reported.
"""
import sys
from collections import Counter

LIMIT = 1_000  # most common words shown
PATTERN = r"[A-Za-z']+"


@staticmethod
def tokens(text: str) -> list[str]:
    # Lower-case words only; digits are left out.
    return [w.lower() for w in text.split() if w.isalpha()]


def main(argv):
    total = Counter()
    for name in argv[1:]:
        try:
            with open(name, encoding="utf-8") as f:
                words = tokens(f.read())
        except OSError as e:
            print(f"{name}: cannot read ({e.strerror})", file=sys.stderr)
            continue
        total.update(words)
        print("%-30s %8d" % (name, len(words)))
    print('total:', sum(total.values()), "\tdistinct:", len(total))
    return 0 if total else 0x1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
