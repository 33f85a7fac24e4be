#!/usr/bin/env python3
"""Writes the tag-list benchmark's input: an XML document of about 50,000,000 bytes (CR LF
breaks): a prolog and a document type, then records nested three to six deep with attributes
(some values holding ">" or "/"), text, character references and entities, CDATA sections,
empty elements written both ways, processing instructions, comments on one row and over several
rows, and opening tags whose attributes run over several rows.

The seed is fixed, so every machine writes the same bytes.

usage: gen_xml_like.py OUT [BYTES]
"""
import random
import sys

NAMES = ["record", "item", "entry", "field", "value", "group", "node", "part", "note", "meta",
         "link", "title", "price", "author", "tag", "ns:element", "x-data", "list"]
ATTRS = ["id", "name", "type", "ref", "lang", "class", "href", "xml:space", "version", "unit"]
WORDS = ["alpha", "beta", "gamma", "delta", "scan", "row", "list", "tree", "&amp;", "&lt;tag&gt;",
         "&#233;", "caf\u00e9", "\u00fcber", "42", "3.14", "true", "none", "a/b", "x > y"]


def attrs(r, n):
    out = []
    for _ in range(n):
        value = r.choice(WORDS) if r.random() < 0.8 else "%s/%d" % (r.choice(WORDS), r.randint(0, 999))
        out.append('%s="%s"' % (r.choice(ATTRS), value.replace("&lt;tag&gt;", "t").replace(">", "&gt;")))
    return " ".join(out)


def text(r):
    return " ".join(r.choice(WORDS) for _ in range(r.randint(1, 8)))


def element(r, depth, out):
    pad = "  " * depth
    name = r.choice(NAMES)
    roll = r.random()
    if depth >= r.randint(3, 6) or roll < 0.25:
        kind = r.random()
        if kind < 0.35:
            out.append('%s<%s %s>%s</%s>' % (pad, name, attrs(r, r.randint(1, 3)), text(r), name))
        elif kind < 0.55:
            out.append('%s<%s %s/>' % (pad, name, attrs(r, r.randint(0, 2))))
        elif kind < 0.65:
            out.append('%s<%s></%s>' % (pad, name, name))
        elif kind < 0.75:
            out.append('%s<%s><![CDATA[ if (a < b && c > d) { x = "<y/>"; } ]]></%s>' % (pad, name, name))
        elif kind < 0.85:
            out.append('%s<!-- %s -->' % (pad, text(r)))
        elif kind < 0.90:
            out.append('%s<?render %s?>' % (pad, text(r)))
        else:
            out.append('%s<%s>%s</%s>' % (pad, name, text(r), name))
        return
    if roll < 0.32:
        # An opening tag whose attributes run over several rows.
        out.append('%s<%s %s' % (pad, name, attrs(r, 1)))
        for _ in range(r.randint(1, 3)):
            out.append('%s    %s' % (pad, attrs(r, r.randint(1, 2))))
        out.append('%s    %s>' % (pad, attrs(r, 1)))
    else:
        out.append('%s<%s %s>' % (pad, name, attrs(r, r.randint(0, 3))))
    if r.random() < 0.05:
        out.append('%s  <!--' % pad)
        for _ in range(r.randint(1, 4)):
            out.append('%s    %s <not-a-tag> %s' % (pad, text(r), text(r)))
        out.append('%s  -->' % pad)
    for _ in range(r.randint(1, 6)):
        element(r, depth + 1, out)
    out.append('%s</%s>' % (pad, name))


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    target = int(sys.argv[2]) if len(sys.argv) > 2 else 50_000_000
    r = random.Random(20261216)
    written = 0
    with open(sys.argv[1], "w", encoding="utf-8", newline="\r\n") as f:
        head = ['<?xml version="1.0" encoding="UTF-8"?>', '<!DOCTYPE catalog SYSTEM "catalog.dtd">',
                '<catalog xmlns:ns="urn:example">']
        for line in head:
            f.write(line + "\n")
            written += len(line) + 2
        while written < target - 64:
            out = []
            element(r, 1, out)
            for line in out:
                f.write(line + "\n")
                written += len(line.encode("utf-8")) + 2
        f.write("</catalog>\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
