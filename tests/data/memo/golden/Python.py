#!/usr/bin/env python3
# A small Python unit: comments, long strings, decorators, numbers.
"""Module documentation
over two rows."""
import os

LIMIT = 0x1F + 1_000_000 + 3.5e-2


@dataclass
class Point:
    '''A point, with 'single' quotes inside.'''

    def scaled(self, factor: float = 2.0) -> "Point":
        text = "tab\there \"quoted\" \\ end"
        raw = r"C:\new\table"
        pattern = re.compile(r'(?P<key>\w+)=')  # not a string
        data = b'\x00' + rb'\d' + f'{factor!r}' + u'x'
        if factor is None or not isinstance(factor, int):
            raise ValueError(f"bad {factor}")  # trailing comment
        return Point(len(text), max(1, 2))

    @property
    def norm(self):
        return self.x @ self.y
