#!/usr/bin/env python3
"""The editor's function list against universal-ctags (Debian package universal-ctags), on real
files.

    compare_function_list.py DUMP FILE...

DUMP is memo_structure_dump (built with the benchmarks). The language comes from the file's
extension (.c: C; .h, .hpp, .cc, .cpp, .tcc and files without one under an include folder: C++;
.py: Python; .pl, .pm: Perl). The reference is ctags' function definitions (C, C++: kind f;
Python: f, m; Perl: s), by line. For every file it prints
  - the lines both list whose names differ,
  - the functions ctags lists that the editor does not (with the row's text),
  - the editor's function entries ctags does not list,
and a summary line; the exit status is 1 when any line both list differs in name.
"""
import os
import re
import subprocess
import sys

LANGUAGES = {
    ".c": ("C.syx", "C", "C", "f"),
    ".h": ("Cpp.syx", "Cpp", "C++", "f"),
    ".hpp": ("Cpp.syx", "Cpp", "C++", "f"),
    ".cc": ("Cpp.syx", "Cpp", "C++", "f"),
    ".cpp": ("Cpp.syx", "Cpp", "C++", "f"),
    ".tcc": ("Cpp.syx", "Cpp", "C++", "f"),
    ".py": ("Python.syx", "Python", "Python", "fm"),
    ".pl": ("Perl.syx", "Perl", "Perl", "s"),
    ".pm": ("Perl.syx", "Perl", "Perl", "s"),
}
# Entries of the editor's list that stand for functions (TCEListItemType ceFunction .. ceLocalMethod).
FUNCTION_KINDS = {6, 7, 8, 9, 10, 11}


def language(path):
    ext = os.path.splitext(path)[1]
    if ext in LANGUAGES:
        return LANGUAGES[ext]
    if ext == "" and "/include/" in path:
        return LANGUAGES[".h"]
    return None


def ctags(path, lang, kinds):
    out = subprocess.run(["ctags", "-x", f"--language-force={lang}", f"--kinds-{lang}={kinds}",
                          "--_xformat=%n\t%N", path], capture_output=True, text=True, check=False).stdout
    found = {}
    for line in out.splitlines():
        number, name = line.split("\t", 1)
        found.setdefault(int(number), name)
    return found


def editor(dump, path, syx, name):
    out = subprocess.run([dump, "functions", syx, name, path], capture_output=True, text=True, check=False)
    if out.returncode != 0:
        return None
    entries = {}
    for line in out.stdout.splitlines():
        number, kind, text = line.split("\t", 2)
        entries.setdefault(int(number), (int(kind), text))
    return entries


def same_name(reference, listed):
    # The editor lists "name(parameters)", "Class::name" or "Class.name": the reference's name
    # stands at its start or after a scope. Operators are compared without their blanks.
    if reference.startswith("operator"):
        return re.sub(r"\s", "", listed).startswith(re.sub(r"\s", "", reference))
    return re.search(r"(^|::|\.|[\s*&~])" + re.escape(reference) + r"($|\W)", listed) is not None


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    dump = sys.argv[1]
    differ = False
    totals = [0, 0, 0, 0]
    for path in sys.argv[2:]:
        lang = language(path)
        if lang is None:
            continue
        syx, name, ctags_lang, kinds = lang
        reference = ctags(path, ctags_lang, kinds)
        listed = editor(dump, path, syx, name)
        if listed is None:
            print(f"{path}: the editor could not read it")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            rows = f.read().split("\n")
        both = sorted(set(reference) & set(listed))
        wrong = [n for n in both if not same_name(reference[n], listed[n][1])]
        missing = sorted(set(reference) - set(listed))
        extra = sorted(n for n in set(listed) - set(reference) if listed[n][0] in FUNCTION_KINDS)
        for n in wrong:
            print(f"{path}:{n}: ctags {reference[n]!r}, editor {listed[n][1]!r}")
        for n in missing:
            print(f"{path}:{n}: only ctags: {reference[n]!r}: {rows[n - 1].strip()[:80]!r}")
        for n in extra:
            print(f"{path}:{n}: only the editor: {listed[n][1]!r}")
        print(f"{path}: ctags {len(reference)}, editor {len(listed)}, both {len(both)}, names differ {len(wrong)}, "
              f"only ctags {len(missing)}, only the editor {len(extra)}")
        totals = [totals[0] + len(reference), totals[1] + len(both), totals[2] + len(missing), totals[3] + len(extra)]
        differ = differ or bool(wrong)
    print(f"total: ctags {totals[0]}, both {totals[1]}, only ctags {totals[2]}, only the editor {totals[3]}")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
