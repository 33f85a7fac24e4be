#!/usr/bin/env python3
"""Writes data/Data/Clips/Abbreviations.XML, the clips offered per highlighter.

Each clip text begins with its variable header: "%%", one "name=value" line per variable
("@tab" makes it a field, "@tab text" a field with that text, "@csel" the selection), "%%", and
then the body. In the file, line breaks are written as the characters U+00C2 U+00A0 U+00C2 U+00BB
U+00C2 U+00A0 and tabs as U+00C2 U+00A6, since an attribute value cannot keep them.

Run it from the source tree's root: python3 tests/data/emmet/make_clips.py [--check]
"""
import os
import sys

from xml.sax.saxutils import quoteattr

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emmet_data_files import write_or_check  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
TARGET = os.path.join(ROOT, "data", "Data", "Clips", "Abbreviations.XML")

LINE_BREAK = "\u00C2\u00A0\u00C2\u00BB\u00C2\u00A0"
TAB = "\u00C2\u00A6"


def clip(variables, body):
    header = "".join(name + "=" + value + "\n" for name, value in variables)
    return "%%\n" + header + "%%\n" + body


SEL = ("%sel%", "@csel")

CLIPS = {
    "Html": {
        "doc": clip([("[[title]]", "@tab Untitled"), ("[[lang]]", "@tab en")],
                    '<!DOCTYPE html>\n<html lang="[[lang]]">\n<head>\n\t<meta charset="UTF-8" />\n'
                    "\t<title>[[title]]</title>\n</head>\n<body>\n\t<h1>[[title]]</h1>\n</body>\n</html>"),
        "link": clip([("[[url]]", "@tab https://"), SEL], '<a href="[[url]]">%sel%</a>'),
        "img": clip([("[[src]]", "@tab"), ("[[alt]]", "@tab")], '<img src="[[src]]" alt="[[alt]]" />'),
        "strong": clip([SEL], "<strong>%sel%</strong>"),
        "em": clip([SEL], "<em>%sel%</em>"),
        "code": clip([SEL], "<code>%sel%</code>"),
        "comment": clip([SEL], "<!-- %sel% -->"),
        "table": clip([("[[a]]", "@tab Name"), ("[[b]]", "@tab Value")],
                      "<table>\n\t<thead>\n\t\t<tr>\n\t\t\t<th>[[a]]</th>\n\t\t\t<th>[[b]]</th>\n\t\t</tr>\n"
                      "\t</thead>\n\t<tbody>\n\t\t<tr>\n\t\t\t<td></td>\n\t\t\t<td></td>\n\t\t</tr>\n\t</tbody>\n</table>"),
        "form": clip([("[[action]]", "@tab"), ("[[name]]", "@tab name")],
                     '<form action="[[action]]" method="post">\n\t<label for="[[name]]">[[name]]</label>\n'
                     '\t<input type="text" id="[[name]]" name="[[name]]" />\n\t<button type="submit">Send</button>\n</form>'),
    },
    "css": {
        "media": clip([("[[query]]", "@tab (max-width: 40em)"), SEL], "@media [[query]] {\n\t%sel%\n}"),
        "center": clip([], "display: flex;\njustify-content: center;\nalign-items: center;"),
        "font": clip([("[[family]]", "@tab"), ("[[url]]", "@tab")],
                     "@font-face {\n\tfont-family: \"[[family]]\";\n\tsrc: url(\"[[url]]\") format(\"woff2\");\n}"),
        "rule": clip([("[[selector]]", "@tab"), SEL], "[[selector]] {\n\t%sel%\n}"),
    },
    "JavaScript": {
        "fn": clip([("[[name]]", "@tab name"), ("[[args]]", "@tab"), SEL], "function [[name]]([[args]]) {\n\t%sel%\n}"),
        "arrow": clip([("[[args]]", "@tab"), SEL], "([[args]]) => {\n\t%sel%\n}"),
        "for": clip([("[[i]]", "@tab i"), ("[[n]]", "@tab n")], "for (let [[i]] = 0; [[i]] < [[n]]; [[i]]++) {\n\t\n}"),
        "forof": clip([("[[item]]", "@tab item"), ("[[list]]", "@tab list")], "for (const [[item]] of [[list]]) {\n\t\n}"),
        "try": clip([SEL], "try {\n\t%sel%\n} catch (error) {\n\tconsole.error(error);\n}"),
        "log": clip([("[[value]]", "@tab"), SEL], "console.log([[value]]%sel%);"),
    },
    "Python": {
        "def": clip([("[[name]]", "@tab name"), ("[[args]]", "@tab"), SEL], "def [[name]]([[args]]):\n\t%sel%"),
        "class": clip([("[[name]]", "@tab Name")],
                      "class [[name]]:\n\tdef __init__(self):\n\t\tpass"),
        "main": clip([SEL], 'if __name__ == "__main__":\n\t%sel%'),
        "for": clip([("[[item]]", "@tab item"), ("[[items]]", "@tab items")], "for [[item]] in [[items]]:\n\t"),
        "with": clip([("[[path]]", "@tab"), ("[[f]]", "@tab f")], 'with open("[[path]]", encoding="utf-8") as [[f]]:\n\t'),
    },
    "C": {
        "main": clip([SEL], "int main(int argc, char *argv[])\n{\n\t%sel%\n\treturn 0;\n}"),
        "for": clip([("[[i]]", "@tab i"), ("[[n]]", "@tab n")], "for ([[i]] = 0; [[i]] < [[n]]; [[i]]++) {\n\t\n}"),
        "guard": clip([("[[NAME]]", "@tab NAME_H")], "#ifndef [[NAME]]\n#define [[NAME]]\n\n\n\n#endif /* [[NAME]] */"),
    },
    "Cpp": {
        "main": clip([SEL], "int main(int argc, char* argv[])\n{\n\t%sel%\n\treturn 0;\n}"),
        "for": clip([("[[item]]", "@tab item"), ("[[range]]", "@tab range")], "for (const auto& [[item]] : [[range]]) {\n\t\n}"),
        "class": clip([("[[Name]]", "@tab Name")], "class [[Name]] {\npublic:\n\t[[Name]]();\n\t~[[Name]]();\n};"),
        "ns": clip([("[[name]]", "@tab name"), SEL], "namespace [[name]] {\n\n%sel%\n\n}  // namespace [[name]]"),
    },
    "PHP": {
        "php": clip([SEL], "<?php %sel% ?>"),
        "echo": clip([("[[value]]", "@tab"), SEL], "<?= [[value]]%sel% ?>"),
        "foreach": clip([("[[list]]", "@tab $items"), ("[[item]]", "@tab $item")],
                        "foreach ([[list]] as [[item]]) {\n\t\n}"),
    },
    "XML": {
        "xml": clip([("[[encoding]]", "@tab UTF-8")], '<?xml version="1.0" encoding="[[encoding]]"?>'),
        "cdata": clip([SEL], "<![CDATA[%sel%]]>"),
        "comment": clip([SEL], "<!-- %sel% -->"),
    },
    "Markdown": {
        "link": clip([("[[url]]", "@tab https://"), SEL], "[%sel%]([[url]])"),
        "table": clip([("[[a]]", "@tab Column"), ("[[b]]", "@tab Column")],
                      "| [[a]] | [[b]] |\n| --- | --- |\n|  |  |"),
        "code": clip([("[[lang]]", "@tab"), SEL], "```[[lang]]\n%sel%\n```"),
    },
    "Shell": {
        "shebang": clip([], "#!/bin/sh\nset -eu\n"),
        "if": clip([("[[test]]", "@tab"), SEL], "if [ [[test]] ]; then\n\t%sel%\nfi"),
        "for": clip([("[[item]]", "@tab item"), ("[[list]]", "@tab")], 'for [[item]] in [[list]]; do\n\t\ndone'),
    },
    "SQL": {
        "select": clip([("[[columns]]", "@tab *"), ("[[table]]", "@tab"), ("[[where]]", "@tab")],
                       "SELECT [[columns]]\nFROM [[table]]\nWHERE [[where]];"),
    },
    "Text File": {
        "quote": clip([SEL], "\u201C%sel%\u201D"),
        "box": clip([SEL], "+--------------------+\n| %sel%\n+--------------------+"),
    },
}


def encode(text):
    return text.replace("\n", LINE_BREAK).replace("\t", TAB)


def build():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<Abbreviations>", "  <Syntaxes>"]
    for syntax, clips in CLIPS.items():
        lines.append("    <Syntax text=" + quoteattr(syntax) + ">")
        for name, text in clips.items():
            lines.append("      <Clip text=" + quoteattr(name) + " valueA=" + quoteattr(encode(text)) + " />")
        lines.append("    </Syntax>")
    lines += ["  </Syntaxes>", "</Abbreviations>", ""]
    return "\n".join(lines)


def main():
    return write_or_check(TARGET, build(), __file__, ROOT, "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
