"""References between types: what a type holds by value or through pointers and lists; types on
a reference cycle get the depth guard, types that hold themselves by value are refused."""

from __future__ import annotations

import sys

from ..diagnostics import fail


class References:
    @staticmethod
    def member_types(t):
        """The field types a list, struct or union holds."""
        if t.kind == 'list':
            return [t.elem]
        if t.kind == 'struct':
            return [f.ft for f in t.fields]
        if t.kind == 'union':
            return list(t.members.values())
        return []

    def named_in(self, t, through):
        """Names of the types t refers to, through the given kinds of field type."""
        out = []

        def walk(ft):
            if ft.kind == 'named':
                out.append(ft.name)
                if ft.coding == 'host' and 'ptr' in through:
                    out.append(ft.elem.name)
            elif ft.kind in through:
                walk(ft.elem)

        for ft in self.member_types(t):
            walk(ft)
        return out

    def refs(self, t):
        return self.named_in(t, ('ptr', 'vec', 'carray'))

    def value_refs(self, t):
        """Types t holds by value (they must be complete before t)."""
        return [] if t.kind == 'list' else self.named_in(t, ('vec',))

    def find_recursion(self):
        # Tarjan's SCC over all references; types on a cycle get the decoding depth guard.
        index = {}
        low = {}
        stack = []
        on = set()
        counter = [0]
        sys.setrecursionlimit(max(10000, sys.getrecursionlimit()))

        def strong(v):
            index[v] = low[v] = counter[0]
            counter[0] += 1
            stack.append(v)
            on.add(v)
            for w in self.refs(self.types[v]):
                if w not in index:
                    strong(w)
                    low[v] = min(low[v], low[w])
                elif w in on:
                    low[v] = min(low[v], index[w])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop()
                    on.discard(w)
                    comp.append(w)
                    if w == v:
                        break
                if len(comp) > 1 or v in self.refs(self.types[v]):
                    for w in comp:
                        self.types[w].recursive = True

        for v in self.types:
            if v not in index:
                strong(v)
        # by-value cycles cannot be laid out
        state = {}

        def visit(v, path):
            if state.get(v) == 2:
                return
            if state.get(v) == 1:
                fail(self.types[v].loc, f"'{v}' holds itself by value ({' -> '.join(path + [v])}); "
                     "use a pointer or a list")
            state[v] = 1
            for w in self.value_refs(self.types[v]):
                visit(w, path + [v])
            state[v] = 2

        for v in self.types:
            visit(v, [])
