#!/usr/bin/env python3
"""Checks the shipped Emmet data against outside references:

- data/Data/Snippets.ini and data/Data/Clips/Abbreviations.XML are what their generators write;
- every element of the HTML custom data has an abbreviation, and every property of the CSS data
  a snippet, as has each keyword value listed for it;
- the clip file is well-formed XML (Python's parser) and every clip has its variable header;
- SnippetsConfig.ini holds the option keys, as numbers, for the syntaxes the engine serves;
- the reviewed golden expansions (tests/data/emmet/golden) are well-formed: the HTML ones as
  HTML (Python's html.parser: every element closed in order, except the void ones), the XSLT and
  SVG ones as XML (Python's XML parser), the style sheet ones as declarations of known
  properties with their known values.

Usage: check_emmet_data.py SOURCE_ROOT
"""
import configparser
import json
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET
from html.parser import HTMLParser

FIELD = re.compile(r"\$\{\d+(?::[^}]*)?\}")
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}

failures = []


def fail(message):
    failures.append(message)


def golden_records(path):
    """(key, text) per record of a golden file."""
    records = []
    key = None
    lines = []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("%%%% "):
                if key is not None:
                    records.append((key, "\n".join(lines)))
                key = line[5:]
                lines = []
            else:
                lines.append(line)
    if key is not None:
        records.append((key, "\n".join(lines).rstrip("\n")))
    return records


class Balance(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.open = []
        self.errors = []

    def handle_starttag(self, tag, attrs):
        if tag not in VOID:
            self.open.append(tag)

    def handle_startendtag(self, tag, attrs):
        if tag not in VOID:
            self.errors.append("<%s/> is no void element" % tag)

    def handle_endtag(self, tag):
        if not self.open or self.open[-1] != tag:
            self.errors.append("</%s> closes %s" % (tag, self.open[-1] if self.open else "nothing"))
        else:
            self.open.pop()


def check_html(name, text):
    parser = Balance()
    parser.feed(FIELD.sub("x", text))
    parser.close()
    if parser.open:
        parser.errors.append("left open: " + ", ".join(parser.open))
    for error in parser.errors:
        fail("%s: %s" % (name, error))


def check_xml(name, text):
    body = FIELD.sub("x", text)
    body = re.sub(r"^<\?xml[^>]*\?>\s*", "", body)
    document = ('<root xmlns:xsl="http://www.w3.org/1999/XSL/Transform" '
                'xmlns="http://www.w3.org/2000/svg">' + body + "</root>")
    try:
        ET.fromstring(document)
    except ET.ParseError as error:
        fail("%s: not well-formed XML: %s" % (name, error))


def check_css(name, text, properties, semicolon):
    if name.split(" ", 1)[1].startswith(("@", "!")):
        return
    declaration = re.fullmatch(r"([a-z-]+): (.*)" + (";" if semicolon else ""), text)
    if not declaration:
        fail("%s: not one declaration: %r" % (name, text))
        return
    prop, value = declaration.groups()
    if prop not in properties:
        fail("%s: unknown property %s" % (name, prop))
    elif value != "${1}":
        plain = re.sub(r"\(\$\{1\}\)$", "()", value)
        if plain not in properties[prop]:
            fail("%s: %s is no value of %s" % (name, value, prop))


def main():
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.getcwd()
    here = os.path.join(root, "tests", "data", "emmet")
    for generator in ("make_snippets.py", "make_clips.py"):
        result = subprocess.run([sys.executable, os.path.join(here, generator), "--check"], capture_output=True, text=True)
        if result.returncode != 0:
            fail(result.stdout.strip() or result.stderr.strip())

    with open(os.path.join(root, "data", "Syntax", "Html.Json"), encoding="utf-8") as f:
        html = json.load(f)
    with open(os.path.join(root, "data", "Syntax", "css.json"), encoding="utf-8") as f:
        css = json.load(f)
    properties = {p["name"]: [v["name"] for v in p.get("values", [])] for p in css["properties"]}

    snippets = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=(";",), strict=True)
    snippets.optionxform = str
    snippets.read(os.path.join(root, "data", "Data", "Snippets.ini"), encoding="utf-8")
    abbreviations = {k.lower() for k in snippets["abbreviations-html"]}
    for tag in html["tags"]:
        if tag["name"] not in abbreviations:
            fail("no abbreviation for the element " + tag["name"])
    declared = {}
    for key, value in snippets["snippets-css"].items():
        match = re.fullmatch(r"([a-z-]+):(.*);", value)
        if match:
            declared.setdefault(match.group(1), set()).add(match.group(2))
    for prop, values in properties.items():
        if "|" not in declared.get(prop, set()):
            fail("no snippet for the property " + prop)
        for value in values:
            written = value[:-1] + "|)" if value.endswith("()") else value
            if written not in declared.get(prop, set()):
                fail("no snippet for %s: %s" % (prop, value))
    for syntax in ("html", "css", "xml", "xsl", "jsx", "scss", "sass", "less", "md", "svg"):
        if not snippets.has_section(syntax) or snippets[syntax].get("type") not in ("xml", "css", "md"):
            fail("no type for the syntax " + syntax)

    clips = ET.parse(os.path.join(root, "data", "Data", "Clips", "Abbreviations.XML")).getroot()
    container = list(clips)[0]
    for syntax in container:
        for clip in syntax:
            text = clip.get("valueA", "").replace("\u00C2\u00A0\u00C2\u00BB\u00C2\u00A0", "\n")
            if not text.startswith("%%\n") or text.find("%%", 2) < 0:
                fail("the clip %s of %s has no variable header" % (clip.get("text"), syntax.get("text")))

    config = configparser.RawConfigParser()
    config.optionxform = str
    config.read(os.path.join(root, "data", "Data", "SnippetsConfig.ini"), encoding="utf-8")
    keys = {"AddSlashToEmptyTags", "AlwaysAddNewLine", "CommentTags", "IndentChilds", "SingleLine",
            "TrimLineMarkers", "Wordwrap", "WordwrapAt"}
    for syntax in ("html", "css", "xml", "xsl", "jsx", "scss", "sass", "less", "md", "svg", "php", "asp", "jsp"):
        if not config.has_section(syntax) or set(config[syntax]) != keys:
            fail("SnippetsConfig.ini: the section %s lacks keys or has others" % syntax)
        elif not all(re.fullmatch(r"-?\d+", v) for v in config[syntax].values()):
            fail("SnippetsConfig.ini: a value of %s is no number" % syntax)

    golden = os.path.join(here, "golden")
    for name, text in golden_records(os.path.join(golden, "html.txt")):
        if not name.endswith(("!", "!!!")):
            check_html(name, text)
    for family in ("xsl", "svg"):
        for name, text in golden_records(os.path.join(golden, family + ".txt")):
            check_xml(name, text)
    for name, text in golden_records(os.path.join(golden, "css.txt")):
        check_css(name, text, properties, True)
    for name, text in golden_records(os.path.join(golden, "sass.txt")):
        check_css(name, text, properties, False)
    for family in ("scss", "less", "md"):
        for name, text in golden_records(os.path.join(golden, family + ".txt")):
            if not text.strip():
                fail(name + ": empty")

    for message in failures:
        print(message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
