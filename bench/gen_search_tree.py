#!/usr/bin/env python3
"""Generates the folder tree of the find-in-files benchmark from a fixed seed.

10,000 files of about 1 GB in all, in folders two levels deep: mostly UTF-8 text (some of it
outside ASCII), some Windows-1252, some UTF-16 with a byte-order mark (little- and big-endian).
The word WORD (default "quetzalcoatl") stands in the text about 10,000 times, spread over a few
thousand files, some of them UTF-16 and 1252. Writes a manifest (manifest.txt) beside the tree
with the counts per encoding and the number of hits placed.

usage: gen_search_tree.py OUTPUT_DIR [--files N] [--total-mb MB] [--hits N] [--word WORD] [--seed S]
"""
import argparse
import os
import random
import shutil
import sys

WORDS = ("the of and to in is that for it as with was on be by at this had not are but from or have an they "
         "which one you were her all she there would their we him been has when who will more no if out so said "
         "what up its about into than them can only other new some could time these two may then do first any my "
         "now such like our over man me even most made after also did many before must through back years where "
         "much your way well down should because each just those people how too little state good very make world "
         "still own see men work long get here between both life being under never day same another know while "
         "last might us great old year off come since against go came right used take three buffer parser token "
         "index render widget thread cursor column offset stream folder").split()
ACCENTED = ["caf\u00e9", "na\u00efve", "\u00fcber", "Stra\u00dfe", "r\u00e9sum\u00e9", "fa\u00e7ade", "jalape\u00f1o",
            "co\u00f6perate", "\u00e9l\u00e8ve", "M\u00fcller"]
WIDE = ["\u65e5\u672c\u8a9e", "\u30c6\u30ad\u30b9\u30c8", "\u0434\u0430\u043d\u043d\u044b\u0435",
        "\u03b4\u03b5\u03b4\u03bf\u03bc\u03ad\u03bd\u03b1", "\U0001F600"]
PUNCT = [",", ".", ";", ":", "(", ")", "=", "->", "{", "}", "\"", "'"]


def make_line(rng, accents, wide):
    count = rng.randint(3, 16)
    parts = []
    for _ in range(count):
        r = rng.random()
        if r < 0.04 and accents:
            parts.append(rng.choice(ACCENTED))
        elif r < 0.05 and wide:
            parts.append(rng.choice(WIDE))
        elif r < 0.12:
            parts.append(rng.choice(PUNCT))
        else:
            parts.append(rng.choice(WORDS))
    indent = " " * (rng.choice((0, 0, 2, 4, 8)))
    return indent + " ".join(parts)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    parser.add_argument("--files", type=int, default=10000)
    parser.add_argument("--total-mb", type=float, default=1024.0)
    parser.add_argument("--hits", type=int, default=10000)
    parser.add_argument("--word", default="quetzalcoatl")
    parser.add_argument("--seed", type=int, default=20261216)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    # Pools of lines: plain ASCII, with accented words, with CJK/Cyrillic/Greek/emoji.
    ascii_lines = [make_line(rng, False, False) for _ in range(40000)]
    accent_lines = [make_line(rng, True, False) for _ in range(8000)]
    wide_lines = [make_line(rng, True, True) for _ in range(4000)]

    # File sizes: lognormal around the mean, a few large ones, scaled to the total.
    sizes = [rng.lognormvariate(0, 1.0) for _ in range(args.files)]
    for i in rng.sample(range(args.files), max(1, args.files // 500)):
        sizes[i] *= 20
    scale = args.total_mb * 1024 * 1024 / sum(sizes)
    sizes = [max(200, int(s * scale)) for s in sizes]

    kinds = []
    for _ in range(args.files):
        r = rng.random()
        kinds.append("utf16le" if r < 0.03 else "utf16be" if r < 0.05 else "cp1252" if r < 0.15 else
                     "utf8bom" if r < 0.18 else "utf8")

    # Hits: in about a third of the files, a few each, weighted by size.
    hit_files = rng.sample(range(args.files), max(1, args.files // 3))
    weights = [sizes[i] for i in hit_files]
    hits_per_file = {}
    for i in rng.choices(hit_files, weights=weights, k=args.hits):
        hits_per_file[i] = hits_per_file.get(i, 0) + 1

    if os.path.exists(args.output):
        shutil.rmtree(args.output)
    counts = {}
    placed = {}
    line_breaks = ["\n", "\n", "\n", "\r\n"]
    for index in range(args.files):
        kind = kinds[index]
        folder = os.path.join(args.output, "d%02d" % (index % 25), "s%02d" % ((index // 25) % 16))
        os.makedirs(folder, exist_ok=True)
        ext = rng.choice((".txt", ".c", ".h", ".py", ".md", ".log", ".xml", ".js"))
        path = os.path.join(folder, "f%05d%s" % (index, ext))
        brk = rng.choice(line_breaks)
        lines = []
        total = 0
        target = sizes[index] // (2 if kind.startswith("utf16") else 1)
        while total < target:
            r = rng.random()
            line = rng.choice(wide_lines if r < 0.05 else accent_lines if r < 0.2 else ascii_lines)
            lines.append(line)
            total += len(line) + len(brk)
        for _ in range(hits_per_file.get(index, 0)):
            at = rng.randrange(len(lines))
            words = lines[at].split(" ")
            words[rng.randrange(len(words))] = args.word
            lines[at] = " ".join(words)
        text = brk.join(lines) + brk
        hits = text.count(args.word)
        if kind == "utf8":
            data = text.encode("utf-8")
        elif kind == "utf8bom":
            data = b"\xef\xbb\xbf" + text.encode("utf-8")
        elif kind == "cp1252":
            data = text.encode("cp1252", errors="replace")
        elif kind == "utf16le":
            data = b"\xff\xfe" + text.encode("utf-16-le")
        else:
            data = b"\xfe\xff" + text.encode("utf-16-be")
        with open(path, "wb") as out:
            out.write(data)
        counts[kind] = counts.get(kind, 0) + 1
        placed[kind] = placed.get(kind, 0) + hits
    total_bytes = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(args.output) for f in fs)
    with open(os.path.join(os.path.dirname(os.path.abspath(args.output)), "manifest.txt"), "w") as out:
        out.write("tree %s\nword %s\nfiles %d\nbytes %d\n" % (args.output, args.word, args.files, total_bytes))
        for kind in sorted(counts):
            out.write("%s files %d hits %d\n" % (kind, counts[kind], placed[kind]))
        out.write("hits %d\n" % sum(placed.values()))
    print("%d files, %.1f MB, %d hits" % (args.files, total_bytes / 1048576, sum(placed.values())), file=sys.stderr)


if __name__ == "__main__":
    main()
