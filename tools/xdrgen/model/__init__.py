"""The checked model: the declarations resolved (union tables, derived types, record versions),
checked, with routines attached, recursion found and layout twins merged. Each stage is a module;
`Model.resolve` runs them in order."""

from __future__ import annotations

from ..diagnostics import fail
from ..reading.statements import Parser
from .checks import Checks
from .expand import Expansion
from .graph import References
from .layouts import Layouts
from .ownership import Ownership
from .records import Records


class Model(Expansion, Records, Checks, References, Layouts, Ownership):
    def __init__(self, parser: Parser):
        self.p = parser
        self.types = parser.types
        self.twins = []  # (a, b) coding twins to check and to test
        self.bare = {}  # family -> version type name
        self.resolve()

    def t(self, name, loc):
        t = self.types.get(name)
        if t is None:
            close = [n for n in self.types if n.lower() == name.lower()]
            hint = f" (did you mean '{close[0]}'?)" if close else ''
            fail(loc, f"unknown type '{name}'{hint}")
        return t

    def resolve(self):
        self.expand_matrices()
        self.expand_derived()
        self.expand_records()
        for t in self.types.values():
            self.check_type(t)
        self.attach_routines()
        self.check_sizes()
        self.find_recursion()
        self.analyse_layouts()
