"""Description errors: every message names the file and line it comes from."""

from __future__ import annotations

from dataclasses import dataclass


class DescriptionError(Exception):
    def __init__(self, loc, msg):
        super().__init__(f"{loc}: error: {msg}" if loc else f"error: {msg}")
        self.loc = loc
        self.msg = msg


@dataclass(frozen=True)
class Loc:
    file: str
    line: int

    def __str__(self):
        return f"{self.file}:{self.line}"


def fail(loc, msg):
    raise DescriptionError(loc, msg)
