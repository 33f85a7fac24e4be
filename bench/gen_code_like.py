#!/usr/bin/env python3
"""Writes the syntax-colouring benchmarks' inputs.

cpp: a C++ source of 1,000,000 LF-terminated lines (about 40 MB): file headers in block
     comments, documentation comments, preprocessor lines (includes, guarded blocks, macros
     continued over several lines), namespaces, classes and functions with nested braces, string
     literals with escapes (quotes, backslashes, \\n, \\x41, \\u00e9), raw strings, character
     literals, numbers in every base with digit separators, line comments, commented-out code,
     blank lines, and the odd block comment that spans many lines.
js:  minified JavaScript on a single line of 20,000,000 bytes (no line break at all): functions,
     objects, regular-expression literals, template strings, strings with escapes, and short
     comments, as a bundler leaves them.
repeat: one line of BYTES bytes made of a real file (a minified script) repeated, its own line
     breaks left out: the same measurements on code nobody generated.

The seed is fixed, so every machine writes the same bytes.

usage: gen_code_like.py cpp OUT [LINES]
       gen_code_like.py js OUT [BYTES]
       gen_code_like.py repeat OUT BYTES SOURCE
"""
import random
import sys

IDENTS = ["value", "count", "index", "buffer", "result", "node", "parent", "child", "offset",
          "length", "width", "height", "state", "token", "cursor", "style", "range", "entry",
          "handle", "data", "size", "first", "last", "key", "item", "row", "column", "text"]
TYPES = ["int", "bool", "double", "std::size_t", "std::string", "std::vector<int>", "char",
         "std::uint32_t", "const char*", "std::map<std::string, int>", "auto", "Node*"]
WORDS = ["the", "row", "cache", "scan", "keeps", "state", "of", "every", "line", "when", "edited",
         "returns", "false", "if", "nothing", "changed", "see", "below", "fast", "path", "for",
         "ASCII", "text", "and", "a", "slow", "one", "otherwise"]
ESCAPES = ["\\n", "\\t", "\\\"", "\\\\", "\\x41", "\\u00e9", "\\0", "\\'", "\\r\\n"]


def ident(r):
    name = r.choice(IDENTS)
    return name if r.random() < 0.6 else name + r.choice(["_", ""]) + str(r.randint(0, 99))


def words(r, lo, hi):
    return " ".join(r.choice(WORDS) for _ in range(r.randint(lo, hi)))


def string_literal(r):
    parts = []
    for _ in range(r.randint(1, 6)):
        parts.append(r.choice(WORDS) if r.random() < 0.75 else r.choice(ESCAPES))
    body = " ".join(parts)
    kind = r.random()
    if kind < 0.08:
        return 'R"(' + body.replace("\\", "/") + ' "quoted" )"'
    if kind < 0.14:
        return 'u8"' + body + '"'
    return '"' + body + '"'


def number(r):
    kind = r.random()
    if kind < 0.5:
        return str(r.randint(0, 1000))
    if kind < 0.65:
        return "0x" + format(r.randint(0, 0xFFFFFF), "X")
    if kind < 0.75:
        return "1'000'" + str(r.randint(100, 999))
    if kind < 0.85:
        return "0b1010'0101"
    return "%d.%dE-%d" % (r.randint(0, 99), r.randint(0, 999), r.randint(1, 9))


def expression(r, depth=0):
    kind = r.random()
    if depth > 2 or kind < 0.3:
        return ident(r)
    if kind < 0.45:
        return number(r)
    if kind < 0.55:
        return string_literal(r)
    if kind < 0.6:
        return "'" + r.choice(["a", "\\n", "\\'", "\\\\", "{", "\""]) + "'"
    if kind < 0.8:
        return expression(r, depth + 1) + " " + r.choice(["+", "-", "*", "/", "<", "==", "&&", "||", "<<"]) + " " + expression(r, depth + 1)
    args = ", ".join(expression(r, depth + 1) for _ in range(r.randint(0, 3)))
    return ident(r) + "(" + args + ")"


class Writer:
    def __init__(self, out, limit, r):
        self.out, self.limit, self.r = out, limit, r
        self.lines = 0
        self.bytes = 0

    def line(self, text):
        if self.lines >= self.limit:
            return
        self.out.write(text + "\n")
        self.lines += 1
        self.bytes += len(text.encode()) + 1

    def full(self):
        return self.lines >= self.limit


def statement(w, indent, depth):
    r = w.r
    pad = "    " * indent
    kind = r.random()
    if depth < 4 and kind < 0.14:
        head = r.choice(["if (%s) {", "for (int i = 0; i < %s; ++i) {", "while (%s) {", "switch (%s) {"])
        w.line(pad + head % expression(r))
        for _ in range(r.randint(1, 5)):
            statement(w, indent + 1, depth + 1)
        if r.random() < 0.3:
            w.line(pad + "} else {")
            statement(w, indent + 1, depth + 1)
        w.line(pad + "}")
    elif kind < 0.2:
        w.line(pad + "// " + words(r, 4, 16))
    elif kind < 0.23:
        w.line(pad + "/* " + words(r, 1, 6) + " */ " + ident(r) + " = " + expression(r) + ";")
    elif kind < 0.25:
        w.line(pad + "// TODO " + words(r, 2, 6))
    elif kind < 0.27:
        w.line("")
    elif kind < 0.32:
        w.line(pad + "const " + r.choice(TYPES) + " " + ident(r) + " = " + string_literal(r) + ";")
    elif kind < 0.34:
        w.line(pad + "// " + ident(r) + " = " + expression(r) + ";  // commented-out code")
    elif kind < 0.36:
        w.line(pad + "auto* p = strchr(" + string_literal(r) + ", '\"');  /* not a comment: \"/*\" */")
    else:
        w.line(pad + r.choice(TYPES) + " " + ident(r) + " = " + expression(r) + ";" +
               ("  // " + words(r, 2, 7) if r.random() < 0.2 else ""))


def function(w, indent):
    r = w.r
    pad = "    " * indent
    if r.random() < 0.5:
        w.line(pad + "/**")
        for _ in range(r.randint(1, 4)):
            w.line(pad + " * " + words(r, 3, 12))
        w.line(pad + " * @param " + ident(r) + " " + words(r, 2, 6))
        w.line(pad + " */")
    params = ", ".join(r.choice(TYPES) + " " + ident(r) for _ in range(r.randint(0, 3)))
    w.line(pad + r.choice(TYPES) + " " + ident(r).capitalize() + "(" + params + ")" + (" const" if r.random() < 0.3 else "") + " {")
    for _ in range(r.randint(2, 14)):
        statement(w, indent + 1, 1)
    w.line(pad + "  return " + expression(r) + ";")
    w.line(pad + "}")
    w.line("")


def preprocessor(w):
    r = w.r
    kind = r.random()
    if kind < 0.4:
        w.line("#include " + r.choice(["<vector>", "<string>", "<map>", "\"core/" + ident(r) + ".h\""]))
    elif kind < 0.6:
        w.line("#define " + ident(r).upper() + "(x) \\")
        w.line("  do { \\")
        w.line("    (x) += " + number(r) + "; \\")
        w.line("  } while (0)")
    elif kind < 0.8:
        w.line("#if defined(" + ident(r).upper() + ") && " + ident(r).upper() + " > " + str(r.randint(0, 9)))
        statement(w, 0, 3)
        w.line("#else")
        statement(w, 0, 3)
        w.line("#endif  // " + ident(r).upper())
    else:
        w.line("#pragma once")


def write_cpp(path, limit):
    r = random.Random(28)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        w = Writer(out, limit, r)
        unit = 0
        while not w.full():
            unit += 1
            w.line("/*")
            w.line(" * unit %d: %s" % (unit, words(r, 4, 10)))
            w.line(" * Copyright (c) the authors. " + words(r, 2, 6))
            w.line(" */")
            for _ in range(r.randint(1, 4)):
                preprocessor(w)
            w.line("")
            w.line("namespace " + ident(r) + " {")
            if r.random() < 0.1:
                # A long commented-out stretch: states carry across many rows.
                w.line("/*")
                for _ in range(r.randint(20, 200)):
                    w.line("   " + ident(r) + " = " + expression(r) + ";  \"not a string end")
                w.line("*/")
            for _ in range(r.randint(1, 3)):
                w.line("class " + ident(r).capitalize() + " {")
                w.line(" public:")
                for _ in range(r.randint(1, 4)):
                    function(w, 1)
                w.line(" private:")
                for _ in range(r.randint(1, 4)):
                    w.line("  " + r.choice(TYPES) + " " + ident(r) + "_ = " + expression(r) + ";")
                w.line("};")
                w.line("")
            for _ in range(r.randint(1, 5)):
                function(w, 0)
            w.line("}  // namespace")
            if r.random() < 0.3:
                preprocessor(w)
            w.line("")


def write_js(path, size):
    r = random.Random(29)
    pieces = []
    total = 0
    while total < size:
        kind = r.random()
        name = ident(r)[:2]
        if kind < 0.25:
            piece = "function %s(a,b){var c=a+%s;if(c>b){return c}else{return b-%d}}" % (name, number(r).replace("'", ""), r.randint(0, 99))
        elif kind < 0.45:
            piece = "var %s={k:%s,s:%s,l:[1,2,3],f:function(x){return x*2}};" % (name, number(r).replace("'", ""), string_literal(r).replace("R\"(", "\"").replace(")\"", "\"").replace("u8\"", "\""))
        elif kind < 0.55:
            piece = "%s=/^[a-z]+\\/(\\d{2,4})$/gi.test(%s);" % (name, ident(r)[:2])
        elif kind < 0.65:
            piece = "%s=`tmpl ${%s} and ${%s+1}`;" % (name, ident(r)[:2], ident(r)[:2])
        elif kind < 0.72:
            piece = "/*!%s*/" % words(r, 1, 4)
        elif kind < 0.85:
            piece = "for(var i=0;i<%s.length;i++){%s[i]=\"\\\"q\\\"\"+i}" % (name, name)
        else:
            piece = "%s.prototype.%s=function(){return this.%s&&'x\\'y'};" % (name, ident(r)[:3], ident(r)[:2])
        pieces.append(piece)
        total += len(piece)
    text = "".join(pieces)[:size]
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def write_repeat(path, size, source):
    with open(source, "r", encoding="utf-8") as f:
        piece = "".join(f.read().splitlines())
    if not piece:
        raise SystemExit("gen_code_like.py: %s holds no text" % source)
    text = (piece * (size // len(piece) + 1))[:size]
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("cpp", "js", "repeat"):
        sys.stderr.write(__doc__)
        return 2
    if sys.argv[1] == "repeat":
        if len(sys.argv) < 5:
            sys.stderr.write(__doc__)
            return 2
        write_repeat(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    elif sys.argv[1] == "cpp":
        write_cpp(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000)
    else:
        write_js(sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 20_000_000)
    return 0


if __name__ == "__main__":
    sys.exit(main())
