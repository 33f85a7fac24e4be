#!/usr/bin/env python3
"""Checks the highlighters we ship (data/Syntax) against the rules the loader reads them by.

The loader is forgiving: it skips lines it does not know, stops a section at the first empty line
and ignores keys it has no use for, so a typing error in a definition file does not fail, it just
silently loses a setting. This check fails on every such case instead, and on the consistency of
the files around the definitions: the support .ini beside each one, the composition files, the
list of display names, the first start's settings and the test expectations.

How the shipped definitions are written (the check holds them to it):
- UTF-8 with a byte-order mark; a definition whose first line redirects (";{$name;file}") is
  UTF-16 little-endian, since the redirect is read so.
- Sections in the order [StandardExtensions], [Options], [FoldOptions], [Region], [Block], [Fold],
  [Tags], [Keywords], each once, each ended by one empty line; values carry no blanks at their
  ends (the loader keeps them).
- Group prefixes count 1_, 2_, ... in file order; a flag is written "1", or "0" where the default
  is to be stated.
- The file name without ".syx" is the highlighter's name, which the program compares exactly in
  places: "Html", "XML", "JSON", "css", "sass", "less", "Markdown", "PHP", "ASPX". The display
  name is in _list.ver.
- Every extension belongs to one definition; the first start's settings (data/Wexo.defaults.ini)
  activate every definition but "Default" with all of its extensions.

Usage: check_syntax_data.py [repository root]   (default: two folders above this file)
       check_syntax_data.py --self-test         (plants faults in a copy and expects each found)
"""
import json
import os
import re
import sys

HEADERS = ["[StandardExtensions]", "[Options]", "[FoldOptions]", "[Region]", "[Block]", "[Fold]",
           "[Tags]", "[Keywords]"]

# [Options]: key -> kind of value.
TEXT, FLAG, CHAR, SPECIAL = "text", "flag", "char", "special"
OPTION_KEYS = {
    "LineCommentA": TEXT, "LineCommentB": TEXT, "CommentStartA": TEXT, "CommentEndA": SPECIAL,
    "CommentStartB": TEXT, "CommentEndB": SPECIAL, "CommentDocA": TEXT, "CommentDocB": TEXT,
    "AllowNestedComments": FLAG, "OnlyLineCommentIfFirstChar": SPECIAL,
    "OnlyLineCommentIfFirstCharA": SPECIAL, "OnlyLineCommentIfFirstCharB": SPECIAL, "Char": CHAR,
    "ShortChar": FLAG, "StringPrefixes": TEXT,
    "String": CHAR, "String2": CHAR, "StringOnLine": FLAG, "VerbatimStringStart": CHAR,
    "HexIdentifier": TEXT, "Escape": TEXT, "AllowEscapeOutsideString": FLAG, "Symbols": TEXT,
    "Numbers": TEXT, "Case": FLAG, "CaseTags": FLAG, "HighlightUrl": FLAG, "BlockEsc": TEXT,
    "CommentEsc": TEXT, "AutoCompleteTags": FLAG, "AddProjectClassesToCompletion": FLAG,
    "AutoCloseBraceStart": TEXT, "AutoCloseBraceEnd": TEXT, "AutoCloseBlockStart": TEXT,
    "AutoCloseBlockEnd": TEXT, "OnlyHighlightInBlock": FLAG, "EndOpenBlockAt": TEXT,
    "AutoCompleteCharA": CHAR, "AutoCompleteCharB": CHAR, "AutoCompleteCharC": CHAR,
    "AutoCompleteSort": SPECIAL, "HintCharStart": CHAR, "HintCharEnd": CHAR,
    "AllowHighlightBetweenTags": FLAG, "SymbolWordsA": SPECIAL, "SymbolWordsB": SPECIAL,
    "SymbolWordsC": SPECIAL, "HereDocSymbol": TEXT, "DigitSeparator": TEXT,
}
# [FoldOptions]: the two flags that default to on are switched off by "0", the rest on by "1".
FOLD_OPTION_KEYS = {"AllowedWordSymbols": TEXT, "Case": FLAG, "DefaultBegin": TEXT, "DefaultEnd": TEXT,
                    "FoldLineComments": "flag-off", "FoldOnIndention": "flag-off",
                    "List_ClassSeparator": TEXT, "List_Exclude": TEXT, "Preprocessor": TEXT}
REGION_KEYS = {"Start", "End", "CommentStart"}
BLOCK_KEYS = {"Name": TEXT, "OnLine": "bool", "AsString": "bool", "Start": TEXT, "End": TEXT,
              "FirstOnLine": "bool", "OnlyAfter": TEXT, "HighlightKeywords": "bool",
              "HighlightSymbols": "bool", "HighlightBlocks": "bool", "HighlightNumbers": "bool",
              "HighlightStrings": "bool", "HighlightChars": "bool"}
FOLD_KEYS = {"Id", "Begin", "End", "Level", "ListItem", "Name"}
LEVEL_WORDS = {"nltnone", "nltfirst", "nltnestedonly", "nltregion", "nltnestedregion",
               "nltregionindent", "nltnestedregionindent", "nltskip"}
LIST_ITEM_WORDS = {"cenone", "cestruct", "ceenum", "ceclass", "cens", "cefunction", "cemethod",
                   "ceconstructor", "cedestructor", "ceproperty", "cetag", "cetagstyle",
                   "cetagscript", "cetaghead", "cetagbody", "ceunknown", "celine", "cedefine",
                   "ceregion", "ceskip"}
# Glyphs of completion entries that give an image; "-" gives a line without entry.
GLYPHS = set("lvpemftncxabghiuw0123456789-")
SUPPORT_SECTIONS = {"Comment", "Sample", "AutoComplete", "TagComplete", "UserMenu", "Hints"}
# Names the program compares exactly: these highlighters must exist under them.
REQUIRED_NAMES = ["Html", "XML", "JSON", "css", "Markdown", "PHP", "ASPX"]
# Hidden from the highlighter list and menus; never activated.
HIDDEN_NAMES = {"Default", "FastScriptCpp", "FastScriptJS", "FastScriptPas", "FastScriptVB"}
HTML_SLOTS = {str(i) for i in range(1, 9)}
ASPX_SLOTS = {"CodeLang1", "CodeLang2", "1"}


class Report:
    def __init__(self):
        self.errors = []

    def error(self, where, text):
        self.errors.append(f"{where}: {text}")


def decode(path, report, need_utf16=False):
    """The text of a file as the loader decodes it: by its byte-order mark, else 8-bit."""
    with open(path, "rb") as f:
        data = f.read()
    name = os.path.relpath(path)
    if data.startswith(b"\xff\xfe"):
        return data[2:].decode("utf-16-le")
    if need_utf16:
        report.error(name, "must be UTF-16 little-endian with a byte-order mark")
    if data.startswith(b"\xfe\xff"):
        return data[2:].decode("utf-16-be")
    if data.startswith(b"\xef\xbb\xbf"):
        try:
            return data[3:].decode("utf-8")
        except UnicodeDecodeError as e:
            report.error(name, f"invalid UTF-8 after the byte-order mark: {e}")
            return data[3:].decode("utf-8", "replace")
    if any(b >= 0x80 for b in data):
        # Without a mark the file is read in the system's code page: only ASCII reads the same
        # everywhere.
        report.error(name, "holds non-ASCII bytes without a byte-order mark")
    return data.decode("latin-1")


def split_lines(text):
    lines = re.split(r"\r\n|\n|\r", text)
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def check_value_text(where, key, value, report):
    if value != value.strip(" \t"):
        report.error(where, f"{key}: blanks at the ends of the value are kept by the loader")


def check_words(where, group, value, report):
    pieces = value.split("|")
    seen = set()
    for piece in pieces:
        if piece == "":
            report.error(where, f"group {group!r}: empty word (a stray or doubled '|')")
        elif piece != piece.strip():
            report.error(where, f"group {group!r}: blanks around the word {piece!r}")
        if piece in seen:
            report.error(where, f"group {group!r}: word {piece!r} listed twice")
        seen.add(piece)
    return [p for p in pieces if p]


def parse_syx(path, report):
    """Reads a definition as the loader does, failing on everything it would skip or reject."""
    name = os.path.relpath(path)
    text = decode(path, report)
    lines = split_lines(text)
    d = {"extensions": None, "options": {}, "foldoptions": {}, "region": {}, "blocks": [],
         "folds": [], "keywords": [], "tags": [], "redirect": None}
    seen_headers = set()
    j = 0
    if lines and lines[0].startswith(";{$"):
        d["redirect"] = lines[0]
    while j < len(lines):
        line = lines[j]
        where = f"{name}:{j + 1}"
        if line == "":
            j += 1
            continue
        if line.startswith(";"):
            if j != 0:
                report.error(where, "a comment line outside a section (only the first line may redirect)")
            j += 1
            continue
        if line not in HEADERS:
            report.error(where, f"unknown section header or text outside a section: {line!r}")
            j += 1
            continue
        if line in seen_headers:
            report.error(where, f"{line} appears twice")
        elif seen_headers and HEADERS.index(line) < max(HEADERS.index(h) for h in seen_headers):
            report.error(where, f"{line} out of the house order {' '.join(HEADERS)}")
        seen_headers.add(line)
        header = line
        j += 1
        if header == "[StandardExtensions]":
            if j >= len(lines):
                report.error(where, "[StandardExtensions] on the last line fails the load")
                break
            entry = lines[j]
            if "=" not in entry:
                report.error(f"{name}:{j + 1}", "the extension line has no '=': no extensions")
                d["extensions"] = []
            else:
                value = entry.split("=", 1)[1]
                d["extensions"] = value.split("|") if value else []
            j += 1
            if j < len(lines) and lines[j] != "":
                report.error(f"{name}:{j + 1}", "only one line of [StandardExtensions] is read: end it with an empty line")
            while j < len(lines) and lines[j] != "":
                j += 1
            continue
        group_started = False
        group_prefixes = {}
        while j < len(lines) and lines[j] != "":
            entry = lines[j]
            where = f"{name}:{j + 1}"
            j += 1
            if entry.startswith("["):
                report.error(where, f"header {entry!r} inside {header}: a section ends only at an empty line")
                continue
            if "=" not in entry:
                report.error(where, f"entry without '=' in {header} is ignored: {entry!r}")
                continue
            key, value = entry.split("=", 1)
            if header == "[Options]":
                kind = OPTION_KEYS.get(key)
                if kind is None:
                    report.error(where, f"unknown [Options] key {key!r} (keys are case-sensitive)")
                    continue
                if key in d["options"]:
                    report.error(where, f"[Options] key {key} set twice")
                check_value_text(where, key, value, report)
                if kind == FLAG and value not in ("0", "1"):
                    report.error(where, f"{key}={value!r}: a flag is '1' (on) or '0' (the default, off)")
                elif kind == CHAR and len(value) != 1:
                    report.error(where, f"{key}={value!r}: one character is read")
                elif key in ("CommentEndA", "CommentEndB") and "-line" in value and not value.endswith(" -line"):
                    report.error(where, f"{key}={value!r}: the line form is the text, a blank and '-line'")
                elif key.startswith("OnlyLineCommentIfFirstChar") and value not in ("1", "2"):
                    report.error(where, f"{key}={value!r}: only 1 and 2 are read")
                elif key == "AutoCompleteSort" and value not in ("0", "1", "2"):
                    report.error(where, f"{key}={value!r}: only 0, 1 and 2 are read")
                d["options"][key] = value
            elif header == "[FoldOptions]":
                kind = FOLD_OPTION_KEYS.get(key)
                if kind is None:
                    report.error(where, f"unknown [FoldOptions] key {key!r}")
                    continue
                check_value_text(where, key, value, report)
                if kind == FLAG and value not in ("0", "1"):
                    report.error(where, f"{key}={value!r}: a flag is '1' (on) or '0' (the default, off)")
                if kind == "flag-off" and value not in ("0", "1"):
                    report.error(where, f"{key}={value!r}: a flag is '0' (off) or '1' (the default, on)")
                if key in ("DefaultBegin", "DefaultEnd") and "|" in value:
                    report.error(where, f"{key}={value!r}: one word, not a list")
                d["foldoptions"][key] = value
            elif header == "[Region]":
                if key not in REGION_KEYS:
                    report.error(where, f"unknown [Region] key {key!r}")
                    continue
                check_value_text(where, key, value, report)
                d["region"][key] = value
            elif header in ("[Block]", "[Fold]"):
                if "_" not in key:
                    report.error(where, f"{header} key {key!r} without a group prefix is ignored")
                    continue
                prefix, bare = key.split("_", 1)
                keys = BLOCK_KEYS if header == "[Block]" else FOLD_KEYS
                opener = "Name" if header == "[Block]" else "Id"
                if bare not in keys:
                    report.error(where, f"unknown {header} key {bare!r}")
                    continue
                check_value_text(where, key, value, report)
                items = d["blocks"] if header == "[Block]" else d["folds"]
                if bare == opener:
                    if prefix in group_prefixes:
                        report.error(where, f"group prefix {prefix}_ used for two groups")
                    group_prefixes[prefix] = len(items)
                    items.append({"prefix": prefix, opener: value})
                    group_started = True
                    continue
                if not group_started:
                    report.error(where, f"{key} before the first {opener} fails the load")
                    continue
                current = items[-1]
                if prefix != current["prefix"]:
                    report.error(where, f"{key} belongs to group {current['prefix']}_ (the prefix is not read; keep it the group's)")
                if bare in current:
                    report.error(where, f"{key} set twice in one group")
                if header == "[Block]" and BLOCK_KEYS[bare] == "bool":
                    if not (re.fullmatch(r"-?\d+", value) or value.lower() in ("true", "false")):
                        report.error(where, f"{key}={value!r} is no Boolean: the load fails")
                if bare == "Level" and value.lower() not in LEVEL_WORDS:
                    report.error(where, f"{key}={value!r} is no fold level")
                if bare == "ListItem" and value.lower() not in LIST_ITEM_WORDS:
                    report.error(where, f"{key}={value!r} is no code-structure kind")
                current[bare] = value
            elif header in ("[Keywords]", "[Tags]"):
                target = d["keywords"] if header == "[Keywords]" else d["tags"]
                if key in [g for g, _ in target]:
                    report.error(where, f"{header} group name {key!r} used twice")
                if key == "":
                    report.error(where, f"{header} group without a name")
                if header == "[Keywords]" and key.startswith("#"):
                    try:
                        re.compile(value)
                    except re.error as e:
                        report.error(where, f"pattern group {key!r}: {e}")
                    target.append((key, [value]))
                else:
                    target.append((key, check_words(where, key, value, report)))
    o = d["options"]
    if len(o.get("AutoCloseBraceStart", "")) != len(o.get("AutoCloseBraceEnd", "")):
        report.error(name, "AutoCloseBraceStart and AutoCloseBraceEnd pair by position: give them the same length")
    for key in ("Char", "String", "String2"):
        if o.get(key) and o[key] in o.get("Symbols", ""):
            report.error(name, f"the {key} delimiter {o[key]!r} is also a symbol character")
    symbols = d["options"].get("Symbols", "")
    for group, ws in d["keywords"]:
        if group.startswith("#"):
            continue
        for w in ws:
            if len(w) > 1 and any(c in symbols for c in w):
                report.error(name, f"keyword {w!r} of {group!r} holds a symbol character: it is never read as one word")
    for fold in d["folds"]:
        word = fold["Id"].lstrip("^~")
        if len(fold["Id"]) - len(word) > 1 or word != word.strip():
            report.error(name, f"fold Id {fold['Id']!r}: at most one marker (^ or ~) before the word, and no blanks around it")
        level = fold.get("Level", "").lower()
        if level in ("nltregion", "nltnestedregion", "nltregionindent", "nltnestedregionindent") and not fold.get("End"):
            report.error(name, f"fold {fold['Id']!r}: a region level needs an End word")
    for block in d["blocks"]:
        if "Start" not in block:
            report.error(name, f"block {block['Name']!r} has no Start")
    block_names = [b["Name"] for b in d["blocks"]]
    for n in set(block_names):
        if block_names.count(n) > 1:
            report.error(name, f"block name {n!r} used twice")
    if d["extensions"] is None:
        report.error(name, "no [StandardExtensions]")
        d["extensions"] = []
    return d


def parse_ini(path, report, need_utf16=False):
    """Sections of an INI file as (key, value, line number) lists, keys and sections as written."""
    text = decode(path, report, need_utf16)
    sections = {}
    current = None
    for n, raw in enumerate(split_lines(text), 1):
        line = raw.strip()
        if line == "" or line.startswith(";"):
            continue
        if line.startswith("[") and line.endswith("]"):
            current = line[1:-1]
            if current.lower() in (s.lower() for s in sections):
                report.error(f"{os.path.relpath(path)}:{n}", f"section [{current}] appears twice")
            sections.setdefault(current, [])
            continue
        if current is None:
            report.error(f"{os.path.relpath(path)}:{n}", "text before the first section")
            continue
        key, value = (raw.split("=", 1) + [None])[:2] if "=" in raw else (None, raw)
        sections[current].append((key, value, n))
    return sections


def ini_value(value):
    """A value as the profile functions read it: trimmed, one pair of enclosing quotes removed."""
    v = value.strip()
    if len(v) >= 2 and v[0] in "\"'" and v[-1] == v[0]:
        v = v[1:-1]
    return v


def check_entry_list(where, key, value, keys, report):
    for entry in value.split("##"):
        if entry == "":
            report.error(where, f"{key}: empty entry")
            continue
        if "#" in entry:
            report.error(where, f"{key}: an entry ends at its first '#': {entry!r}")
        if entry.startswith("@"):
            include = entry.split("|", 1)[0]
            if include not in keys:
                report.error(where, f"{key}: include {include!r} names no key of the section")
            continue
        if "|" not in entry:
            report.error(where, f"{key}: entry without '|' shows an empty text: {entry!r}")
            continue
        insert = entry.split("|", 1)[1]
        if insert.count("+") != 1:
            report.error(where, f"{key}: the insert text ends at its first '+' and needs one glyph after it: {entry!r}")
            continue
        glyph = insert.split("+", 1)[1].strip()
        if len(glyph) != 1 or glyph not in GLYPHS:
            report.error(where, f"{key}: glyph {glyph!r} gives no image")


def check_support(path, report):
    name = os.path.relpath(path)
    if not os.path.exists(path):
        report.error(name, "the support .ini beside the definition is missing")
        return
    sections = parse_ini(path, report)
    for section, entries in sections.items():
        if section not in SUPPORT_SECTIONS:
            report.error(name, f"unknown section [{section}]")
            continue
        for key, value, n in entries:
            where = f"{name}:{n}"
            if key is None and section != "UserMenu":
                report.error(where, f"line without '=' in [{section}]")
                continue
            if value is not None and section not in ("Hints", "UserMenu") and value != value.strip() and \
                    not (value.strip()[:1] in "\"'" and value.strip()[-1:] == value.strip()[:1]):
                report.error(where, "blanks at the ends of a value are lost: quote it")
        keys = [k for k, _, _ in entries]
        if section in ("Comment", "Sample"):
            for i, (key, value, n) in enumerate(entries, 1):
                if key != str(i):
                    report.error(f"{name}:{n}", f"[{section}] keys run 1, 2, ... without gaps; found {key!r} for {i}")
                if not ini_value(value):
                    report.error(f"{name}:{n}", f"[{section}] {key} is empty: the reader stops there")
        elif section in ("AutoComplete", "TagComplete"):
            for key, value, n in entries:
                if keys.count(key) > 1:
                    report.error(f"{name}:{n}", f"key {key!r} twice: only the first is read")
                if key.startswith(("#", ";")):
                    report.error(f"{name}:{n}", f"key {key!r} reads as a comment line")
                check_entry_list(f"{name}:{n}", key, ini_value(value), keys, report)
        elif section == "UserMenu":
            for key, value, n in entries:
                line = value if key is None else value
                if "|" not in line or "+" not in line.split("|", 1)[1]:
                    report.error(f"{name}:{n}", "a menu line is display text, '|', insert text, '+' and a glyph")
                    continue
                glyph = line.rsplit("+", 1)[1].strip()
                if len(glyph) != 1 or glyph not in GLYPHS:
                    report.error(f"{name}:{n}", f"glyph {glyph!r} gives no image")
                if line.split("|", 1)[0] == "":
                    report.error(f"{name}:{n}", "empty display text")
        elif section == "Hints":
            for key, value, n in entries:
                if value is None or "\u00a6" not in value:
                    report.error(f"{name}:{n}", "a hint is a signature, '\u00a6' and a description")
    for required in ("Comment", "Sample"):
        if required not in sections:
            report.error(name, f"no [{required}] section")


def check_tree(root):
    """The problems of the data under `root`, one line each."""
    here = os.getcwd()
    os.chdir(root)
    try:
        return check_data()
    finally:
        os.chdir(here)


def check_data():
    syntax = os.path.join("data", "Syntax")
    report = Report()
    files = sorted(f for f in os.listdir(syntax) if f.endswith(".syx"))
    if not files:
        report.error(syntax, "no definitions")
    definitions = {}
    owner = {}
    for f in files:
        path = os.path.join(syntax, f)
        d = parse_syx(path, report)
        base = f[:-4]
        definitions[base] = d
        for ext in d["extensions"]:
            where = f"{path} [StandardExtensions]"
            if not re.fullmatch(r"\.[a-z0-9_+\-.]+", ext):
                report.error(where, f"extension {ext!r}: a '.' and lower-case letters, digits, '_', '+', '-'")
            if ext in owner:
                report.error(where, f"extension {ext} is also {owner[ext]}'s")
            owner.setdefault(ext, base)
        if not d["extensions"] and base not in HIDDEN_NAMES:
            report.error(path, "no standard extensions")
        check_support(os.path.join(syntax, base + ".ini"), report)
        if d["redirect"]:
            m = re.fullmatch(r";\{\$[^;]*;([^|}]+)(\|[^}]*)?\}", d["redirect"].strip())
            if not m:
                report.error(path, f"malformed redirect line {d['redirect']!r}")
            elif not os.path.exists(os.path.join(syntax, m.group(1))):
                report.error(path, f"the redirect names {m.group(1)}, which is not shipped")
            with open(path, "rb") as fh:
                if not fh.read(2) == b"\xff\xfe":
                    report.error(path, "a redirecting definition must be UTF-16 little-endian (the redirect is read so)")
        if "[Tags]" and d["tags"] and base.lower() not in ("html", "aspx"):
            report.error(path, "tag groups make an HTML-like definition, but only Html and ASPX compose")
    for ini in sorted(f for f in os.listdir(syntax) if f.endswith(".ini")):
        if ini[:-4] not in definitions and ini not in ("HtmlMulti.ini", "ASPXMulti.ini"):
            report.error(os.path.join(syntax, ini), "a support file without a definition")
    for required in REQUIRED_NAMES:
        if required not in definitions:
            report.error(syntax, f"no {required}.syx: the program gives that name a meaning of its own")

    # The compositions.
    composed = {}
    for composer, compo, slots in (("Html", "HtmlMulti.ini", HTML_SLOTS), ("ASPX", "ASPXMulti.ini", ASPX_SLOTS)):
        path = os.path.join(syntax, compo)
        if not os.path.exists(path):
            report.error(path, "missing")
            continue
        sections = parse_ini(path, report)
        if set(sections) != {"Highlighters"}:
            report.error(path, "holds the one section [Highlighters]")
        for key, value, n in sections.get("Highlighters", []):
            if key not in slots:
                report.error(f"{path}:{n}", f"key {key!r} is no slot")
                continue
            value = ini_value(value)
            composed[(composer, key)] = value or None
            if value and not os.path.exists(os.path.join(syntax, value)):
                report.error(f"{path}:{n}", f"slot {key} names {value}, which is not shipped")
            if value and value[:-4] in ("Html", "ASPX"):
                report.error(f"{path}:{n}", "a composition cannot embed a composing definition")

    # The custom data beside a definition is found by the definition's exact name.
    for f in sorted(os.listdir(syntax)):
        stem, ext = os.path.splitext(f)
        if ext.lower() != ".json":
            continue
        if ext not in (".Json", ".json", ".JSON") or stem not in definitions:
            report.error(os.path.join(syntax, f), "custom data is read as <definition name>.Json, .json or .JSON "
                         "(names compared exactly): no shipped definition pairs with it")
    for base in ("Html", "css"):
        if base in definitions and not any(os.path.exists(os.path.join(syntax, base + e)) for e in (".Json", ".json", ".JSON")):
            report.error(os.path.join(syntax, base + ".syx"), f"no custom data {base}.Json beside the definition")

    # The list of display names.
    path = os.path.join(syntax, "_list.ver")
    if not os.path.exists(path):
        report.error(path, "missing")
    else:
        sections = parse_ini(path, report, need_utf16=True)
        for base, d in definitions.items():
            entries = dict((k, ini_value(v)) for k, v, _ in sections.get(base, []))
            if base not in sections:
                report.error(path, f"no section for {base}")
                continue
            if not entries.get("Name"):
                report.error(path, f"[{base}] has no Name")
            expected = "".join(e + "|" for e in d["extensions"])
            if entries.get("Extensions", "") != expected:
                report.error(path, f"[{base}] Extensions {entries.get('Extensions')!r} differ from the definition's {expected!r}")
        for section in sections:
            if section not in definitions:
                report.error(path, f"[{section}] names no shipped definition")

    # The first start's settings.
    path = os.path.join("data", "Wexo.defaults.ini")
    if not os.path.exists(path):
        report.error(path, "missing")
    else:
        sections = {k.lower(): v for k, v in parse_ini(path, report, need_utf16=True).items()}
        def get(section, key):
            for k, v, _ in sections.get(section.lower(), []):
                if k is not None and k.lower() == key.lower():
                    return ini_value(v)
            return None
        listed = [n for n in (get("Syntaxlist", "List") or "").split("|") if n]
        expected = sorted((b for b in definitions if b not in HIDDEN_NAMES), key=str.lower)
        if sorted(listed, key=str.lower) != expected:
            report.error(path, f"Syntaxlist List {listed} is not every shipped highlighter {expected}")
        if get("Syntaxlist", "Count") != str(len(listed)):
            report.error(path, "Syntaxlist Count differs from the number of names in List")
        mapped = {k: ini_value(v) for k, v, _ in sections.get("fileext", [])}
        for ext, base in owner.items():
            if base in HIDDEN_NAMES:
                continue
            if mapped.get(ext) != base:
                report.error(path, f"FileExt {ext} maps to {mapped.get(ext)!r}, not {base}")
        for ext, base in mapped.items():
            if owner.get(ext) != base:
                report.error(path, f"FileExt {ext}={base}: not a standard extension of {base}")
        for base in listed:
            f = get(base, "File")
            if f != base + ".syx" or not os.path.exists(os.path.join(syntax, f or "")):
                report.error(path, f"[{base}] File {f!r} is not {base}.syx")
            if get(base, "Ext") != "|".join(definitions.get(base, {"extensions": []})["extensions"]):
                report.error(path, f"[{base}] Ext differs from the definition's extensions")

    # The expectations of the loader-based table test.
    path = os.path.join("tests", "data", "syntax_expectations.json")
    try:
        with open(path, encoding="utf-8") as f:
            loaded = json.load(f)
        expectations = {e["file"]: e for e in loaded["definitions"]}
        compositions = loaded["compositions"]
    except (OSError, ValueError, KeyError) as e:
        report.error(path, f"unreadable: {e}")
        expectations, compositions = {}, {}
    for f in files:
        base = f[:-4]
        d = definitions[base]
        e = expectations.get(f)
        if e is None:
            report.error(path, f"no entry for {f}")
            continue
        o = d["options"]
        if e["name"] != base or e["extensions"] != d["extensions"]:
            report.error(path, f"{f}: name or extensions differ from the definition")
        if e["lineComment"] != [c for c in (o.get("LineCommentA", ""), o.get("LineCommentB", "")) if c]:
            report.error(path, f"{f}: line comments differ from the definition")
        blocks = [[o[s], o[t].replace(" -line", "")] for s, t in
                  (("CommentStartA", "CommentEndA"), ("CommentStartB", "CommentEndB")) if o.get(s)]
        if e["blockComment"] != blocks:
            report.error(path, f"{f}: block comments differ from the definition")
        if e["stringDelimiters"] != [o[k] for k in ("String", "String2", "Char") if o.get(k)]:
            report.error(path, f"{f}: string delimiters differ from the definition")
        for field, actual in (("keywordGroups", [g for g, _ in d["keywords"]]), ("tagGroups", [g for g, _ in d["tags"]]),
                              ("blocks", [b["Name"] for b in d["blocks"]])):
            if e.get(field) != actual:
                report.error(path, f"{f}: {field} {e.get(field)} differ from the definition's {actual}")
        words = {w for _, ws in d["keywords"] for w in ws}
        for w in e["sampleKeywords"]:
            if w not in words:
                report.error(path, f"{f}: sample keyword {w!r} is in no keyword group")
        tags = {w for _, ws in d["tags"] for w in ws}
        for w in e.get("sampleTags", []):
            if w not in tags:
                report.error(path, f"{f}: sample tag {w!r} is in no tag group")
    slot_keys = {"Html.syx": dict(zip(["ASP", "PHP", "JS", "VB", "CSS", "CF", "SVG", "Hyperscript"],
                                      [("Html", str(i)) for i in range(1, 9)])),
                 "ASPX.syx": {"ASP": ("ASPX", "CodeLang1"), "JS": ("ASPX", "CodeLang1"),
                              "VB": ("ASPX", "CodeLang2"), "CSS": ("ASPX", "1")}}
    for composer, slots in compositions.items():
        for slot, expected in slots.items():
            key = slot_keys.get(composer, {}).get(slot)
            if key is None or composed.get(key) != expected:
                report.error(path, f"composition {composer} slot {slot}: {expected!r} differs from the composition file")
    for f in expectations:
        if f not in files:
            report.error(path, f"entry for {f}, which is not shipped")

    return report.errors, len(files)


# Faults the check must find: (what, file below the copied tree, text to replace, replacement,
# part of the expected message). Without a text to replace the file is removed, or renamed to
# the replacement when one is given.
SELF_TEST_CASES = [
    ("unknown section", "data/Syntax/C.syx", "[Keywords]", "[KeyWords]", "unknown section header"),
    ("header without an empty line", "data/Syntax/C.syx", "\n\n[Keywords]", "\n[Keywords]", "inside [Fold]"),
    ("lower-case option key", "data/Syntax/C.syx", "LineCommentA=", "linecommenta=", "unknown [Options] key"),
    ("bad flag", "data/Syntax/C.syx", "StringOnLine=1", "StringOnLine=yes", "a flag is"),
    ("bad block Boolean", "data/Syntax/Java.syx", "1_AsString=1", "1_AsString=maybe", "no Boolean"),
    ("block key before its name", "data/Syntax/Java.syx", "1_Name=Text block\n", "", "before the first Name"),
    ("fold key without prefix", "data/Syntax/C.syx", "1_Begin={", "Begin={", "without a group prefix"),
    ("unknown fold level", "data/Syntax/C.syx", "nltNestedRegion", "nltNested", "no fold level"),
    ("region fold without an end", "data/Syntax/C.syx", "1_End=}\n", "", "needs an End word"),
    ("duplicate keyword group", "data/Syntax/C.syx", "Constants=", "Types=", "used twice"),
    ("empty keyword", "data/Syntax/C.syx", "break|case", "break||case", "empty word"),
    ("unpaired closing braces", "data/Syntax/C.syx", "AutoCloseBraceEnd=)]}", "AutoCloseBraceEnd=)]", "same length"),
    ("keyword split by a symbol", "data/Syntax/C.syx", "break|case", "break|case-of", "never read as one word"),
    ("extension listed twice", "data/Syntax/Go.syx", "Extensions=.go", "Extensions=.go|.c", "also C's"),
    ("two-character string delimiter", "data/Syntax/C.syx", "String=\"", "String=\"\"", "one character"),
    ("missing support file", "data/Syntax/Lua.ini", None, None, "support .ini beside the definition is missing"),
    ("composition names a file not shipped", "data/Syntax/HtmlMulti.ini", "3=JavaScript.syx", "3=JScript.syx", "not shipped"),
    ("ASPX composition names a file not shipped", "data/Syntax/ASPXMulti.ini", "CodeLang1=CSharp.syx", "CodeLang1=VBNet.syx", "not shipped"),
    ("entry list with a lone '#'", "data/Syntax/Go.ini", "Println|Println(?)+f", "Println|Print#ln(?)+f", "first '#'"),
    ("glyph without image", "data/Syntax/Go.ini", "Printf|Printf(?)+f", "Printf|Printf(?)+K", "gives no image"),
    ("sample with a gap", "data/Syntax/Go.ini", "\n2=", "\n3=", "without gaps"),
    ("first start misses an extension", "data/Wexo.defaults.ini", ".go=Go\n", "", "FileExt .go"),
    ("expectation disagrees", "tests/data/syntax_expectations.json", "\"name\": \"Go\"", "\"name\": \"Golang\"", "name or extensions differ"),
    ("list of names misses one", "data/Syntax/_list.ver", "[Lua]", "[Luaa]", "no section for Lua"),
    ("custom data missing", "data/Syntax/Html.Json", None, None, "no custom data Html.Json"),
    ("custom data named in another case", "data/Syntax/Html.Json", None, "data/Syntax/html.Json", "no shipped definition pairs"),
]


def self_test():
    """Copies the data, plants each fault in turn and checks that the check reports it."""
    import shutil
    import tempfile
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    failures = []
    errors, _ = check_tree(root)
    if errors:
        failures.append("the shipped data is not clean:\n  " + "\n  ".join(errors))
    for what, rel, old, new, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as tmp:
            for part in ("data/Syntax", "tests/data"):
                shutil.copytree(os.path.join(root, part), os.path.join(tmp, part),
                                ignore=shutil.ignore_patterns("memo", "syntax"))
            shutil.copy(os.path.join(root, "data", "Wexo.defaults.ini"), os.path.join(tmp, "data"))
            target = os.path.join(tmp, rel)
            if old is None and new is not None:
                os.rename(target, os.path.join(tmp, new))
            elif old is None:
                os.remove(target)
            else:
                raw = open(target, "rb").read()
                utf16 = raw.startswith(b"\xff\xfe")
                text = raw.decode("utf-16") if utf16 else raw.decode("utf-8")
                newline = "\r\n" if utf16 else "\n"
                old_text, new_text = old.replace("\n", newline), new.replace("\n", newline)
                if old_text not in text:
                    failures.append(f"{what}: {old!r} not found in {rel}")
                    continue
                text = text.replace(old_text, new_text, 1)
                open(target, "wb").write(text.encode("utf-16") if utf16 else text.encode("utf-8"))
            errors, _ = check_tree(tmp)
            if not any(expected in e for e in errors):
                failures.append(f"{what}: not reported (got {errors})")
    for f in failures:
        print("SELF-TEST FAILED:", f)
    print(f"{len(SELF_TEST_CASES)} planted faults, {len(failures)} failures")
    return 1 if failures else 0


def main():
    args = sys.argv[1:]
    if args and args[0] == "--self-test":
        return self_test()
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), "..", ".."))
    errors, count = check_tree(root)
    for line in errors:
        print(line)
    print(f"{count} definitions checked, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
