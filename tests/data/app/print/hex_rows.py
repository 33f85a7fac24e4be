#!/usr/bin/env python3
"""Hex rows of a file as the hex view shows them, from the file's bytes, written independently of
the editor: address, hex area, two blanks, text area.

usage: hex_rows.py FILE binary|text BYTES_PER_ROW DIGITS
  binary: every byte is a unit, two digits (DIGITS 4: two bytes per group of four digits);
  text:   the file read as UTF-8 (a byte order mark is not text), every UTF-16 code unit a unit of four digits, a CR LF as one
          form feed unit, a lone CR or LF as itself.
One row per line, UTF-8, the rows' trailing blanks kept."""
import sys

path, mode, n, digits = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
data = open(path, 'rb').read()

if mode == 'binary':
    units = list(data)
else:
    text = data.decode('utf-8-sig').replace('\r\n', '\f')
    raw = text.encode('utf-16-le')
    units = [int.from_bytes(raw[i:i + 2], 'little') for i in range(0, len(raw), 2)]


def token(u):
    if mode == 'text':
        return {13: '<CR>', 10: '<LF>', 12: '<BR>'}.get(u, '%04X' % u)
    return '%02X' % u


def glyph(u):
    if mode == 'text':
        marks = {10: '\u00ac', 13: '\u00a4', 12: '\u00b6', 9: '\u25cb'}
        if u in marks:
            return marks[u]
    if u < 0x20 or u == 0x7f:
        return '.'
    if 0x80 <= u <= 0x9f:
        try:
            return bytes([u]).decode('cp1252')
        except UnicodeDecodeError:
            return '.'
    return chr(u)


width = 2 if mode == 'binary' else 4
out = []
for start in range(0, len(units), n):
    row = units[start:start + n]
    toks = [token(u) for u in row] + [' ' * width] * (n - len(row))
    if mode == 'binary' and digits == 4:
        hexarea = ' '.join(''.join(toks[i:i + 2]) for i in range(0, n, 2))
    else:
        hexarea = ' '.join(toks)
    glyphs = ''.join(glyph(u) for u in row) + ' ' * (n - len(row))
    out.append(' %08X %s  %s' % (start, hexarea, glyphs))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
