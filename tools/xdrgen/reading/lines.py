"""Lines: comments, blank lines, one statement per line and indented blocks closed by `end`;
each statement or block goes to its handler (`stmt_KEYWORD`, `block_KEYWORD`)."""

from __future__ import annotations

from ..diagnostics import Loc, fail


def strip_comment(line):
    i = line.find('#')
    return line if i < 0 else line[:i]


class LineReader:
    def parse_file(self, path, display=None):
        display = display or path
        with open(path, encoding='utf-8') as f:
            lines = f.read().split('\n')
        self.parse_lines(lines, display)

    def parse_lines(self, lines, display):
        i = 0
        n = len(lines)
        while i < n:
            loc = Loc(display, i + 1)
            line = strip_comment(lines[i]).rstrip()
            i += 1
            if not line.strip():
                continue
            if line[0].isspace():
                fail(loc, 'indented line outside a block')
            words = line.split()
            kw = words[0]
            if kw in ('struct', 'union', 'unions', 'record') and ('=' not in words or kw == 'record'):
                body = []
                while True:
                    if i >= n:
                        fail(loc, f"'{kw}' block is not closed with 'end'")
                    bl = strip_comment(lines[i]).rstrip()
                    bloc = Loc(display, i + 1)
                    i += 1
                    if bl.strip() == 'end':
                        break
                    if bl.strip():
                        if not bl[0].isspace() and bl.strip() != 'versions':
                            fail(bloc, f"expected an indented line or 'end' in the '{kw}' block "
                                 f"begun at line {loc.line}")
                        body.append((bl.strip(), bloc))
                getattr(self, 'block_' + kw)(words, body, loc, display)
            else:
                handler = getattr(self, 'stmt_' + kw, None)
                if handler is None:
                    fail(loc, f"unknown statement '{kw}'")
                handler(line, words, loc, display)
