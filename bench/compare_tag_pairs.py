#!/usr/bin/env python3
"""The editor's tag pairs against python3's html.parser, on real HTML pages.

    compare_tag_pairs.py DUMP FILE.html...

DUMP is memo_structure_dump (built with the benchmarks). The reference pairs each end tag with
the nearest open start tag of its name, as a parser does: elements that never have an end tag
(void elements) and self-closed ones ("<x/>") open nothing, elements left open inside another
("<li>" without "</li>") are closed by its end tag, and an end tag that closes nothing is passed. For every pair the caret is put in
the start tag's name and in the end tag's name; the editor must find the other tag of the pair.
Prints the differences and a summary line per file; the exit status is 1 when any differ.
"""
import html.parser
import subprocess
import sys

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr",
        "param", "keygen", "frame", "basefont", "bgsound"}


class Pairs(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.pairs = []  # ((row, col) of "<" of the start tag, (row, col) of "</")

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            row, col = self.getpos()
            self.stack.append((tag, (row - 1, col)))

    def handle_startendtag(self, tag, attrs):
        pass  # "<x/>" opens nothing

    def handle_endtag(self, tag):
        row, col = self.getpos()
        for i in range(len(self.stack) - 1, -1, -1):
            if self.stack[i][0] == tag:
                self.pairs.append((self.stack[i][1], (row - 1, col)))
                del self.stack[i:]
                return


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    dump = sys.argv[1]
    differ = False
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8", errors="replace", newline=None) as f:
            text = f.read()
        parser = Pairs()
        parser.feed(text)
        parser.close()
        # The editor counts columns in UTF-16 units: a character beyond the BMP takes two.
        lines = text.split("\n")

        def utf16(point):
            row, col = point
            return row, col + sum(1 for ch in lines[row][:col] if ord(ch) > 0xFFFF)

        parser.pairs = [(utf16(start), utf16(end)) for start, end in parser.pairs]
        queries = []
        for start, end in parser.pairs:
            queries.append((start[0], start[1] + 2))  # in the start tag's name
            queries.append((end[0], end[1] + 3))  # in the end tag's name
        out = subprocess.run([dump, "tags", "Html.syx", "HTML", path], input="".join(f"{r} {c}\n" for r, c in queries),
                             capture_output=True, text=True, check=True).stdout.split("\n")
        bad = 0
        for k, (start, end) in enumerate(parser.pairs):
            for which in (0, 1):
                got = [int(v) for v in out[2 * k + which].split()]
                if (got[0], got[1]) != start or (got[2], got[3]) != end:
                    bad += 1
                    if bad <= 20:
                        side = "start" if which == 0 else "end"
                        print(f"{path}: from the {side} tag: expected {start[0] + 1}:{start[1]}-{end[0] + 1}:{end[1]}, "
                              f"got {got[0] + 1}:{got[1]}-{got[2] + 1}:{got[3]}")
        print(f"{path}: {len(parser.pairs)} pairs, {bad} searches differ")
        differ = differ or bad > 0
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
