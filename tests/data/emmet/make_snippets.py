#!/usr/bin/env python3
"""Writes data/Data/Snippets.ini, the abbreviation and snippet tables of the Emmet engine.

The HTML abbreviations cover every element of the shipped HTML custom data (data/Syntax/Html.Json)
and the style sheet snippets every property of the shipped CSS data (data/Syntax/css.json) with
the keyword values listed there; XSLT, SVG and Markdown are written out below. The names follow
one rule, so that a user can guess them:

- a CSS property is the initials of its words ("border-top-left-radius" -> "btlr"); when two
  properties would share a name, the more common one keeps it and the other takes further
  letters of its last word ("background-repeat" -> "bgr" is set by hand, "transition" -> "tra");
- a keyword value is the property's name, ":" and the initials of the value's words
  ("d:ib" -> "display: inline-block;", "tr:rx" -> "transform: rotateX();"), settled the same
  way within the property;
- an HTML element is its own name; typed variants are "element:kind" ("input:email").

Run it from the source tree's root: python3 tests/data/emmet/make_snippets.py [--check]
With --check it writes nothing and fails when the shipped file differs from what it would write.
"""
import json
import os
import re
import sys


sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from emmet_data_files import write_or_check  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
TARGET = os.path.join(ROOT, "data", "Data", "Snippets.ini")

# ----------------------------------------------------------------------------------------------
# HTML

# What an element's abbreviation gives when it is more than the bare tag: the attributes a page
# cannot do without, with "|" where the caret goes. Void elements end in " />".
HTML_VALUES = {
    "a": '<a href="|">',
    "abbr": '<abbr title="|">',
    "area": '<area shape="|" coords="|" href="|" alt="|" />',
    "audio": '<audio src="|" controls>',
    "base": '<base href="|" />',
    "bdo": '<bdo dir="|">',
    "blockquote": '<blockquote cite="|">',
    "button": '<button type="button">',
    "canvas": '<canvas width="|" height="|">',
    "col": "<col />",
    "colgroup": "<colgroup>",
    "data": '<data value="|">',
    "del": '<del datetime="|">',
    "details": "<details>",
    "dialog": "<dialog>",
    "embed": '<embed src="|" type="|" />',
    "form": '<form action="|" method="post">',
    "html": '<html lang="en">',
    "iframe": '<iframe src="|" title="|">',
    "img": '<img src="|" alt="|" />',
    "input": '<input type="text" name="|" />',
    "ins": '<ins datetime="|">',
    "label": '<label for="|">',
    "link": '<link rel="stylesheet" href="|" />',
    "map": '<map name="|">',
    "meta": '<meta name="|" content="|" />',
    "meter": '<meter value="|" min="|" max="|">',
    "object": '<object data="|" type="|">',
    "optgroup": '<optgroup label="|">',
    "option": '<option value="|">',
    "output": '<output name="|" for="|">',
    "progress": '<progress value="|" max="|">',
    "q": '<q cite="|">',
    "select": '<select name="|">',
    "slot": '<slot name="|">',
    "source": '<source src="|" type="|" />',
    "textarea": '<textarea name="|" rows="|" cols="|">',
    "time": '<time datetime="|">',
    "track": '<track kind="|" src="|" srclang="|" />',
    "video": '<video src="|" controls>',
}

# Typed and shaped variants: "name:kind" = value (a tag, or an abbreviation when it does not
# begin with "<").
HTML_VARIANTS = {
    "a:blank": '<a href="|" target="_blank" rel="noopener">',
    "a:mail": '<a href="mailto:|">',
    "a:tel": '<a href="tel:|">',
    "bq": "blockquote",
    "btn": "button",
    "dl+": "dl>dt+dd",
    "fig": "figure>img+figcaption",
    "fset": "fieldset>legend",
    "iframe:lazy": '<iframe src="|" title="|" loading="lazy">',
    "img:lazy": '<img src="|" alt="|" loading="lazy" />',
    "img:size": '<img src="|" alt="|" width="|" height="|" />',
    "label+": "label>input",
    "link:css": '<link rel="stylesheet" href="|" />',
    "link:icon": '<link rel="icon" href="|" />',
    "link:manifest": '<link rel="manifest" href="|" />',
    "link:preload": '<link rel="preload" href="|" as="|" />',
    "meta:desc": '<meta name="description" content="|" />',
    "meta:utf": '<meta charset="UTF-8" />',
    "meta:vp": '<meta name="viewport" content="width=device-width, initial-scale=1" />',
    "nav+": "nav>ul>li>a",
    "ol+": "ol>li",
    "script:module": '<script type="module" src="|">',
    "script:src": '<script src="|">',
    "select+": "select>option",
    "table+": "table>tr>td",
    "tr+": "tr>td",
    "ul+": "ul>li",
}

HTML_SNIPPETS = {
    "!": (
        '<!DOCTYPE html>\\n<html lang="en">\\n<head>\\n\\t<meta charset="UTF-8" />\\n'
        '\\t<meta name="viewport" content="width=device-width, initial-scale=1" />\\n\\t<title>|</title>\\n'
        "</head>\\n<body>\\n\\t|\\n</body>\\n</html>"
    ),
    "!!!": "<!DOCTYPE html>",
    "cm": "<!-- | -->",
    "pic": '<picture>\\n\\t<source srcset="|" type="|" />\\n\\t<img src="|" alt="|" />\\n</picture>',
}

# Implicit names: an element without a name inside such a parent.
ELEMENT_MAP = {
    "audio": "source",
    "colgroup": "col",
    "datalist": "option",
    "dl": "dt",
    "map": "area",
    "menu": "li",
    "ol": "li",
    "optgroup": "option",
    "picture": "source",
    "select": "option",
    "svg": "g",
    "table": "tr",
    "tbody": "tr",
    "tfoot": "tr",
    "thead": "tr",
    "tr": "td",
    "ul": "li",
    "video": "source",
    "xsl:choose": "xsl:when",
}

# ----------------------------------------------------------------------------------------------
# XSLT: every element of the XSLT 1.0 recommendation by its local name, and short names for the
# ones written most.

XSL_ELEMENTS = {
    "apply-imports": "<xsl:apply-imports />",
    "apply-templates": '<xsl:apply-templates select="|" />',
    "attribute": '<xsl:attribute name="|">',
    "attribute-set": '<xsl:attribute-set name="|">',
    "call-template": '<xsl:call-template name="|">',
    "choose": "<xsl:choose>",
    "comment": "<xsl:comment>",
    "copy": "<xsl:copy>",
    "copy-of": '<xsl:copy-of select="|" />',
    "decimal-format": '<xsl:decimal-format name="|" />',
    "element": '<xsl:element name="|">',
    "fallback": "<xsl:fallback>",
    "for-each": '<xsl:for-each select="|">',
    "if": '<xsl:if test="|">',
    "import": '<xsl:import href="|" />',
    "include": '<xsl:include href="|" />',
    "key": '<xsl:key name="|" match="|" use="|" />',
    "message": "<xsl:message>",
    "namespace-alias": '<xsl:namespace-alias stylesheet-prefix="|" result-prefix="|" />',
    "number": '<xsl:number value="|" />',
    "otherwise": "<xsl:otherwise>",
    "output": '<xsl:output method="|" />',
    "param": '<xsl:param name="|" select="|" />',
    "preserve-space": '<xsl:preserve-space elements="|" />',
    "processing-instruction": '<xsl:processing-instruction name="|">',
    "sort": '<xsl:sort select="|" />',
    "strip-space": '<xsl:strip-space elements="|" />',
    "template": '<xsl:template match="|">',
    "text": "<xsl:text>",
    "value-of": '<xsl:value-of select="|" />',
    "variable": '<xsl:variable name="|" select="|" />',
    "when": '<xsl:when test="|">',
    "with-param": '<xsl:with-param name="|" select="|" />',
}
XSL_SHORT = {
    "ap": "apply-templates",
    "apm": '<xsl:apply-templates select="|" mode="|" />',
    "attr": "attribute",
    "call": "call-template",
    "co": "copy-of",
    "each": "for-each",
    "ot": "otherwise",
    "par": "param",
    "tm": "template",
    "tmm": '<xsl:template match="|" mode="|">',
    "tn": '<xsl:template name="|">',
    "val": "value-of",
    "var": "variable",
    "wp": "with-param",
    "choose+": "choose>when+otherwise",
    "call+": "call-template>with-param",
}
XSL_SNIPPETS = {
    "xsl": (
        '<?xml version="1.0" encoding="UTF-8"?>\\n'
        '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">\\n'
        '\\t<xsl:output method="|" indent="yes" />\\n\\t<xsl:template match="/">\\n\\t\\t|\\n\\t</xsl:template>\\n'
        "</xsl:stylesheet>"
    ),
    "stylesheet": '<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">\\n\\t|\\n</xsl:stylesheet>',
    "transform": '<xsl:transform version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">\\n\\t|\\n</xsl:transform>',
}

# ----------------------------------------------------------------------------------------------
# SVG: the elements of SVG 1.1 and 2 that documents use, by their names.

SVG_ELEMENTS = {
    "a": '<a href="|">',
    "animate": '<animate attributeName="|" dur="|" />',
    "animateMotion": '<animateMotion dur="|" path="|" />',
    "animateTransform": '<animateTransform attributeName="transform" type="|" dur="|" />',
    "circle": '<circle cx="|" cy="|" r="|" />',
    "clipPath": '<clipPath id="|">',
    "defs": "<defs>",
    "desc": "<desc>",
    "ellipse": '<ellipse cx="|" cy="|" rx="|" ry="|" />',
    "feBlend": '<feBlend in="|" in2="|" mode="|" />',
    "feColorMatrix": '<feColorMatrix type="|" values="|" />',
    "feGaussianBlur": '<feGaussianBlur stdDeviation="|" />',
    "feOffset": '<feOffset dx="|" dy="|" />',
    "filter": '<filter id="|">',
    "foreignObject": '<foreignObject x="|" y="|" width="|" height="|">',
    "g": "<g>",
    "image": '<image href="|" x="|" y="|" width="|" height="|" />',
    "line": '<line x1="|" y1="|" x2="|" y2="|" />',
    "linearGradient": '<linearGradient id="|">',
    "marker": '<marker id="|" markerWidth="|" markerHeight="|" refX="|" refY="|" orient="auto">',
    "mask": '<mask id="|">',
    "metadata": "<metadata>",
    "path": '<path d="|" />',
    "pattern": '<pattern id="|" width="|" height="|" patternUnits="userSpaceOnUse">',
    "polygon": '<polygon points="|" />',
    "polyline": '<polyline points="|" />',
    "radialGradient": '<radialGradient id="|">',
    "rect": '<rect x="|" y="|" width="|" height="|" />',
    "set": '<set attributeName="|" to="|" />',
    "stop": '<stop offset="|" stop-color="|" />',
    "style": "<style>",
    "svg": '<svg viewBox="|">',
    "switch": "<switch>",
    "symbol": '<symbol id="|" viewBox="|">',
    "text": '<text x="|" y="|">',
    "textPath": '<textPath href="|">',
    "title": "<title>",
    "tspan": "<tspan>",
    "use": '<use href="|" />',
    "view": '<view id="|" viewBox="|" />',
}
SVG_SNIPPETS = {
    "svg:doc": '<svg xmlns="http://www.w3.org/2000/svg" viewBox="|" width="|" height="|">\\n\\t|\\n</svg>',
}

# ----------------------------------------------------------------------------------------------
# Markdown (CommonMark, with the task lists and strike-through of the common extensions).

MD_SNIPPETS = {
    "h1": "# |",
    "h2": "## |",
    "h3": "### |",
    "h4": "#### |",
    "h5": "##### |",
    "h6": "###### |",
    "b": "**|**",
    "i": "*|*",
    "bi": "***|***",
    "s": "~~|~~",
    "code": "`|`",
    "pre": "```|\\n|\\n```",
    "quote": "> |",
    "ul": "- |",
    "ol": "1. |",
    "task": "- [ ] |",
    "done": "- [x] |",
    "a": "[|](|)",
    "link": "[|](|)",
    "img": "![|](|)",
    "ref": "[|][|]",
    "def": "[|]:|",
    "fn": "[^|]",
    "fnd": "[^|]:|",
    "hr": "---",
    "kbd": "<kbd>|</kbd>",
    "details": "<details>\\n<summary>|</summary>\\n\\n|\\n\\n</details>",
    "p": "@l",
    "lorem": "@l",
}

# ----------------------------------------------------------------------------------------------
# Style sheets

# The most common properties first: they keep the shortest names.
CSS_PRIORITY = """
display position top right bottom left width height margin padding color font-size font-weight
font-family line-height text-align border border-radius box-sizing overflow float clear z-index
opacity transform transition flex flex-direction flex-wrap justify-content align-items align-self
align-content gap grid-template-columns grid-template-rows grid-area grid-column grid-row cursor
text-decoration box-shadow visibility vertical-align white-space outline min-width max-width min-height
max-height margin-top margin-right margin-bottom margin-left padding-top padding-right padding-bottom
padding-left border-top border-right border-bottom border-left border-color border-style border-width
content list-style letter-spacing text-transform font-style animation filter object-fit
""".split()

CSS_NAMES_BY_HAND = {
    "background": "bg",
    "background-attachment": "bga",
    "background-blend-mode": "bgbm",
    "background-clip": "bgcl",
    "background-color": "bgc",
    "background-image": "bgi",
    "background-origin": "bgo",
    "background-position": "bgp",
    "background-repeat": "bgr",
    "background-size": "bgs",
    "z-index": "z",
    "opacity": "op",
}

CSS_AT_RULES = {
    "@m": "@media | {\\n\\t|\\n}",
    "@i": "@import url(|);",
    "@kf": "@keyframes | {\\n\\tfrom {\\n\\t\\t|\\n\\t}\\n\\tto {\\n\\t\\t|\\n\\t}\\n}",
    "@ff": "@font-face {\\n\\tfont-family:|;\\n\\tsrc: url(|);\\n}",
    "@s": "@supports (|) {\\n\\t|\\n}",
    "@c": "@container | {\\n\\t|\\n}",
    "@l": "@layer | {\\n\\t|\\n}",
    "!": "!important",
}
SCSS_SNIPPETS = {
    "@mx": "@mixin | {\\n\\t|\\n}",
    "@inc": "@include |;",
    "@ext": "@extend |;",
    "@use": '@use "|";',
    "@if": "@if | {\\n\\t|\\n}",
    "@each": "@each | in | {\\n\\t|\\n}",
    "@for": "@for | from | through | {\\n\\t|\\n}",
    "@fn": "@function |(|) {\\n\\t@return |;\\n}",
}
LESS_SNIPPETS = {
    "mx": ".|() {\\n\\t|\\n}",
    "when": ".|() when (|) {\\n\\t|\\n}",
    "@imp": '@import "|";',
}
SASS_SNIPPETS = {
    "@m": "@media |\\n\\t|",
    "@i": '@import "|"',
    "@mx": "=|\\n\\t|",
    "@inc": "+|",
    "@ext": "@extend |",
    "!": "!important",
}


def initials(words):
    return "".join(w[0] for w in words if w)


def candidates(words):
    """The names a word list may take: its initials, then ever more letters of its last word, then
    the words run together."""
    head = initials(words[:-1])
    last = words[-1]
    yield head + last[:1]
    for length in range(2, len(last) + 1):
        yield head + last[:length]
    yield "".join(words)


def settle(names_in_order, split, taken=None):
    """A name for each item, the first items first."""
    taken = set() if taken is None else taken
    result = {}
    for item in names_in_order:
        # The INI file compares names ignoring case.
        for name in candidates(split(item)):
            if name.lower() not in taken:
                break
        else:
            raise SystemExit("no free name for " + item)
        taken.add(name.lower())
        result[item] = name
    return result


def value_words(value):
    """The words of a keyword value: at blanks and hyphens, before a capital and before digits
    ("rotateX" -> rotate, x; "matrix3d" -> matrix, 3d)."""
    text = value.replace("()", "")
    text = re.sub(r"([a-z])([A-Z])", r"\1 \2", text)
    text = re.sub(r"([a-zA-Z])([0-9])", r"\1 \2", text)
    return [w.lower() for w in re.split(r"[ -]+", text) if w]


def css_tables(properties):
    order = [p for p in CSS_PRIORITY if p in properties] + sorted(p for p in properties if p not in CSS_PRIORITY)
    taken = {n.lower() for n in CSS_NAMES_BY_HAND.values()}
    by_rule = settle([p for p in order if p not in CSS_NAMES_BY_HAND], lambda p: p.split("-"), taken)
    names = dict(CSS_NAMES_BY_HAND)
    names.update(by_rule)
    entries = []  # (key, property, value or None)
    for prop in order:
        key = names[prop]
        entries.append((key, prop, None))
        values = [v for v in properties[prop] if v]
        value_names = settle(values, value_words)
        for value in values:
            entries.append((key + ":" + value_names[value], prop, value))
    return entries


def css_value(prop, value, semicolon):
    end = ";" if semicolon else ""
    if value is None:
        return prop + ":|" + end
    if value.endswith("()"):
        return prop + ":" + value[:-1] + "|)" + end
    return prop + ":" + value + end


# ----------------------------------------------------------------------------------------------


def section(lines, name, entries):
    lines.append("[" + name + "]")
    for key, value in entries:
        if "=" in key or key.startswith(";") or key.startswith("["):
            raise SystemExit("a key the INI file cannot hold: " + key)
        if len(value) >= 2 and value[0] == value[-1] and value[0] in "\"'":
            raise SystemExit("a value the INI file would unquote: " + value)
        lines.append(key + "=" + value)
    lines.append("")


def build():
    with open(os.path.join(ROOT, "data", "Syntax", "Html.Json"), encoding="utf-8") as f:
        html = json.load(f)
    with open(os.path.join(ROOT, "data", "Syntax", "css.json"), encoding="utf-8") as f:
        css = json.load(f)
    value_sets = {v["name"]: [x["name"] for x in v["values"]] for v in html["valueSets"]}

    html_entries = []
    for tag in html["tags"]:
        name = tag["name"]
        if name in HTML_VALUES:
            value = HTML_VALUES[name]
        elif tag.get("void"):
            value = "<" + name + " />"
        else:
            value = "<" + name + ">"
        html_entries.append((name, value))
    variants = dict(HTML_VARIANTS)
    for kind in value_sets["inputtype"]:
        variants["input:" + kind] = '<input type="' + kind + '" name="|" />'
    for kind in value_sets["buttontype"]:
        variants["btn:" + kind] = '<button type="' + kind + '">'
    for method in value_sets["method"]:
        variants["form:" + method] = '<form action="|" method="' + method + '">'
    html_entries += sorted(variants.items())

    properties = {p["name"]: [v["name"] for v in p.get("values", [])] for p in css["properties"]}
    css_entries = css_tables(properties)

    lines = [
        "; The abbreviation and snippet tables of the Emmet engine, per syntax.",
        "; [<syntax>] type: xml, css or md; extends: a syntax whose tables follow this one's;",
        ";   filters: default filters (and with them the filters after \"|\" in an abbreviation).",
        "; [abbreviations-<syntax>] name=tag text, or name=another abbreviation.",
        "; [snippets-<syntax>] name=text inserted as it stands.",
        "; [elementmap] parent=the name an element without one takes inside that parent.",
        "; In values \\n is a line break, \\t a tab, | the caret, ${1:text} a field.",
        "",
    ]
    section(lines, "html", [("type", "xml"), ("filters", "html")])
    section(lines, "xml", [("type", "xml"), ("filters", "xml")])
    section(lines, "xsl", [("type", "xml"), ("extends", "html"), ("filters", "html")])
    section(lines, "jsx", [("type", "xml"), ("extends", "html"), ("filters", "html")])
    section(lines, "svg", [("type", "xml"), ("filters", "xml")])
    section(lines, "css", [("type", "css")])
    section(lines, "scss", [("type", "css"), ("extends", "css")])
    section(lines, "less", [("type", "css"), ("extends", "css")])
    section(lines, "sass", [("type", "css")])
    section(lines, "md", [("type", "md")])
    section(lines, "elementmap", sorted(ELEMENT_MAP.items()))
    section(lines, "abbreviations-html", html_entries)
    section(lines, "snippets-html", list(HTML_SNIPPETS.items()))
    xsl = dict(XSL_ELEMENTS)
    xsl.update(XSL_SHORT)
    section(lines, "abbreviations-xsl", sorted(xsl.items()))
    section(lines, "snippets-xsl", list(XSL_SNIPPETS.items()))
    section(lines, "abbreviations-svg", sorted(SVG_ELEMENTS.items()))
    section(lines, "snippets-svg", list(SVG_SNIPPETS.items()))
    section(lines, "snippets-css",
            [(k, css_value(p, v, True)) for k, p, v in css_entries] + list(CSS_AT_RULES.items()))
    section(lines, "snippets-scss", list(SCSS_SNIPPETS.items()))
    section(lines, "snippets-less", list(LESS_SNIPPETS.items()))
    section(lines, "snippets-sass",
            [(k, css_value(p, v, False)) for k, p, v in css_entries] + list(SASS_SNIPPETS.items()))
    section(lines, "snippets-md", list(MD_SNIPPETS.items()))
    return "\n".join(lines)


def main():
    return write_or_check(TARGET, build(), __file__, ROOT, "--check" in sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
