#!/usr/bin/env python3
"""Reads an exported file back as an outside reference for the export tests.

  read_export.py html FILE   the text of the page's <pre>; fails on any markup error
  read_export.py xhtml FILE  the same through an XML parser
  read_export.py unrtf FILE  the text that the unrtf reader finds in an RTF document (exit 3
                             when unrtf is not installed)
  read_export.py rtf FILE    the text of an RTF document; fails on unbalanced groups or a colour
                             reference outside the colour table; prints "colors N" first

The text is written as UTF-8 with LF line ends."""
import html.parser
import re
import sys
import xml.etree.ElementTree as ET

VOID = {"meta", "br", "img", "hr", "link", "input"}


class StrictHtml(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.pre = None
        self.errors = []

    def handle_starttag(self, tag, attrs):
        if tag in VOID:
            return
        self.stack.append(tag)
        if tag == "pre":
            self.pre = []
        for name, value in attrs:
            if value is None:
                self.errors.append("attribute without value: %s" % name)

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID:
            self.errors.append("<%s/> is no void element" % tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            self.errors.append("unexpected </%s> with open %s" % (tag, self.stack))
            return
        self.stack.pop()

    def handle_data(self, data):
        if self.pre is not None and "pre" in self.stack:
            self.pre.append(data)


def read_html(path):
    with open(path, "rb") as f:
        data = f.read()
    # The page is read in the character set its head names, as a browser reads it.
    m = re.search(rb"charset=([A-Za-z0-9_.:-]+)", data)
    charset = m.group(1).decode("ascii") if m else "utf-8"
    if charset.lower() in ("utf-8", "utf8"):
        charset = "utf-8-sig"
    text = data.decode(charset)
    # A bare "<" or "&" in the text is an escaping fault even where a lenient parser copes.
    body = text[text.find("<pre"):]
    for m in re.finditer(r"&(?!(amp|lt|gt|quot|#39|#x27|nbsp|#[0-9]+);)", body):
        raise SystemExit("unescaped & at %d" % m.start())
    p = StrictHtml()
    p.feed(text)
    p.close()
    if p.stack:
        p.errors.append("unclosed %s" % p.stack)
    if p.errors:
        raise SystemExit("\n".join(p.errors))
    return "".join(p.pre or [])


def read_xhtml(path):
    root = ET.parse(path).getroot()
    # A fragment (the selection) is the pre element alone.
    pre = root if root.tag == "pre" else root.find(".//pre")
    if pre is None:
        raise SystemExit("no pre")
    return "".join(pre.itertext())


SKIP = {"fonttbl", "colortbl", "stylesheet", "info"}


def read_rtf(path):
    with open(path, "rb") as f:
        data = f.read().decode("ascii")
    out = []
    stack = []
    skip = False
    uc = 1
    pending_skip = 0
    colors = None
    max_cf = 0
    i = 0
    n = len(data)
    while i < n:
        c = data[i]
        if c == "{":
            stack.append((skip, uc))
            i += 1
        elif c == "}":
            if not stack:
                raise SystemExit("unbalanced }")
            skip, uc = stack.pop()
            i += 1
        elif c == "\\":
            m = re.compile(r"\\([a-z]+)(-?\d+)? ?|\\(.)").match(data, i)
            i = m.end()
            word, arg, sym = m.group(1), m.group(2), m.group(3)
            if sym is not None:
                if sym in "\\{}" and not skip:
                    out.append(sym)
                continue
            if word in SKIP:
                if word == "colortbl":
                    end = data.index("}", i)
                    colors = data[i:end].count(";")
                skip = True
            elif word == "u" and not skip:
                v = int(arg)
                out.append(chr(v & 0xFFFF))
                pending_skip = uc
            elif word == "uc":
                uc = int(arg)
            elif word == "par" and not skip:
                out.append("\n")
            elif word == "tab" and not skip:
                out.append("\t")
            elif word == "cf":
                max_cf = max(max_cf, int(arg))
        elif c in "\r\n":
            i += 1
        else:
            if pending_skip:
                pending_skip -= 1
            elif not skip:
                out.append(c)
            i += 1
    if stack:
        raise SystemExit("unbalanced {")
    if colors is None or max_cf > colors:
        raise SystemExit("colour %d outside the table of %s" % (max_cf, colors))
    text = "".join(out)
    # UTF-16 units written one by one: join the surrogate pairs.
    text = text.encode("utf-16", "surrogatepass").decode("utf-16")
    return "colors %d\n" % colors + text


def read_unrtf(path):
    import shutil
    import subprocess
    if shutil.which("unrtf") is None:
        raise SystemExit(3)
    page = subprocess.run(["unrtf", "--html", path], check=True, capture_output=True).stdout.decode("utf-8", "replace")
    body = page[page.index("<body>") + 6:page.rindex("</body>")]
    body = body.replace("\n", "").replace("<br>", "\n")
    body = re.sub(r"<[^>]*>", "", body)
    # The reader writes each UTF-16 unit as a reference of its own.
    body = re.sub(r"&#(\d+);", lambda m: chr(int(m.group(1))), body)
    text = __import__("html").unescape(body)
    return text.encode("utf-16", "surrogatepass").decode("utf-16")


def main():
    kind, path = sys.argv[1], sys.argv[2]
    text = {"html": read_html, "xhtml": read_xhtml, "rtf": read_rtf, "unrtf": read_unrtf}[kind](path)
    sys.stdout.buffer.write(text.replace("\r\n", "\n").encode("utf-8"))


main()
