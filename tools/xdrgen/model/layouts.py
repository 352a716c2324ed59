"""Layouts and codings: when two types have the same memory or code the same bytes; layout twins
(`layout X`, derived types, record versions of equal memory, named twins) are merged so each
distinct memory is one C struct and the others typedefs of it (`Type.primary`)."""

from __future__ import annotations

from ..diagnostics import fail
from ..reading.fieldtypes import FT, SCALARS


class Layouts:
    def ft_same_layout(self, a, b, assume):
        chars = FT('scalar', 'char')
        slot = {a.kind, b.kind} & {'slot'} or (a.kind == 'vec' and a.elem == chars) != \
            (b.kind == 'vec' and b.elem == chars)
        if slot:  # character arrays: a slot, a slot type or a character vector of one size
            size = [x.n if x.kind == 'slot' or x.kind == 'vec' and x.elem == chars else
                    self.types[x.name].size if x.kind == 'named' and
                    self.types[x.name].kind == 'fixed' else None for x in (a, b)]
            return size[0] is not None and size[0] == size[1]
        if a.kind != b.kind:
            if {a.kind, b.kind} == {'scalar', 'named'}:
                return self.ctype_of(a) == self.ctype_of(b)
            return False
        if a.kind == 'scalar':
            return self.ctype_of(a) == self.ctype_of(b)
        if a.kind == 'text':
            return True
        if a.kind == 'named':
            return self.same_layout(self.types[a.name], self.types[b.name], assume)
        if a.kind == 'vec' and a.n != b.n:
            return False
        return self.ft_same_layout(a.elem, b.elem, assume)

    def ctype_of(self, ft):
        if ft.kind == 'scalar':
            return SCALARS[ft.name][0]
        t = self.types[ft.name]
        return SCALARS[t.scalar][0] if t.kind == 'scalar' else None

    def same_layout(self, a, b, assume):
        if a is b or (a.name, b.name) in assume:
            return True
        if a.kind != b.kind or a.kind == 'extern':
            return False
        if a.kind == 'scalar':
            return SCALARS[a.scalar][0] == SCALARS[b.scalar][0]
        if a.kind == 'fixed':
            return a.size == b.size
        if (a.m1, a.m2) != (b.m1, b.m2):
            return False
        if a.kind == 'bytes':
            assume.add((a.name, b.name))
            return True
        assume.add((a.name, b.name))
        if a.kind == 'list':
            return self.ft_same_layout(a.elem, b.elem, assume)
        if a.kind == 'struct':
            fa = [f for f in a.fields if f.ft.kind != 'guard']
            fb = [f for f in b.fields if f.ft.kind != 'guard']
            return (len(fa) == len(fb) and
                    all(x.name == y.name and self.ft_same_layout(x.ft, y.ft, assume)
                        for x, y in zip(fa, fb)))
        if a.kind == 'union':
            return (a.disc == b.disc and a.disc_scalar == b.disc_scalar and
                    list(a.members) == list(b.members) and
                    all(self.ft_same_layout(a.members[m], b.members[m], assume)
                        for m in a.members))
        return False

    def ft_same_coding(self, a, b, assume):
        if a.kind != b.kind:
            if {a.kind, b.kind} == {'scalar', 'named'}:
                return self.prim_of(a) == self.prim_of(b) and self.prim_of(a) is not None
            return False
        if a.kind == 'scalar':
            return self.prim_of(a) == self.prim_of(b)
        if a.kind == 'text':
            return a.max == b.max
        if a.kind == 'slot':
            return a.n == b.n and a.coding == b.coding
        if a.kind == 'guard':  # the slot a hook is handed puts nothing on the wire
            return a.coding == b.coding
        if a.kind == 'named':
            # the type whose codec codes the member, and how
            (na, ca), (nb, cb) = [(x.elem.name, None) if x.coding == 'host' else (x.name, x.coding)
                                  for x in (a, b)]
            return ca == cb and self.same_coding(self.types[na], self.types[nb], assume)
        if a.kind == 'vec' and a.n != b.n:
            return False
        return self.ft_same_coding(a.elem, b.elem, assume)

    def prim_of(self, ft):
        if ft.kind == 'scalar' and ft.coding:
            return 'xdr_int' if ft.coding == 'int' else 'xdr_u_int'
        if ft.kind == 'scalar':
            return SCALARS[ft.name][1]
        t = self.types[ft.name]
        return SCALARS[t.scalar][1] if t.kind == 'scalar' else None

    def same_coding(self, a, b, assume):
        if a is b or (a.name, b.name) in assume:
            return True
        if a.kind != b.kind or a.codec != 'gen' or b.codec != 'gen':
            return False
        if a.kind == 'scalar':
            return SCALARS[a.scalar][1] == SCALARS[b.scalar][1]
        if a.kind == 'fixed':
            return a.size == b.size and a.raw == b.raw
        if a.kind == 'bytes':
            return a.guarded == b.guarded and a.max == b.max
        assume.add((a.name, b.name))
        if a.kind == 'list':
            return a.max == b.max and self.ft_same_coding(a.elem, b.elem, assume)
        if a.kind == 'struct':
            fa = [f for f in a.fields if not f.memonly]
            fb = [f for f in b.fields if not f.memonly]
            return (len(fa) == len(fb) and
                    all(self.ft_same_coding(x.ft, y.ft, assume) for x, y in zip(fa, fb)))
        if a.kind == 'union':
            if a.disc_scalar != b.disc_scalar or set(a.arms) != set(b.arms):
                return False
            if (a.default is None) != (b.default is None):
                return False
            pairs = [(a.arms[v], b.arms[v]) for v in a.arms]
            if a.default:
                pairs.append((a.default, b.default))
            for x, y in pairs:
                if (x.ft is None) != (y.ft is None):
                    return False
                if x.ft is not None and not self.ft_same_coding(x.ft, y.ft, assume):
                    return False
            return True
        return False

    def analyse_layouts(self):
        parent = {}

        def find(n):
            while parent.get(n, n) != n:
                n = parent[n]
            return n

        def union(a, b, keep=False):
            ra, rb = find(a), find(b)
            if ra == rb:
                return
            ta, tb = self.types[ra], self.types[rb]
            if (not keep and (tb.order, tb.name) < (ta.order, ta.name)
                    and not getattr(ta, '_filled_first', False)):
                ra, rb = rb, ra
            parent[rb] = ra

        def merge(a, b, loc, why, keep=False):
            assume = set()
            ta, tb = self.types[a], self.types[b]
            if not self.same_layout(ta, tb, assume):
                fail(loc, f"'{b}' {why} '{a}' but their memory differs")
            for x, y in assume:
                if self.types[x].kind in ('struct', 'union', 'list', 'bytes'):
                    union(x, y, keep and x == a)

        # a declared layout keeps its type as the primary one, wherever it is declared
        for t in sorted(self.types.values(), key=lambda t: t.order):
            if t.layout_of:
                self.t(t.layout_of, t.loc)
                merge(t.layout_of, t.name, t.loc, 'is declared with the layout of', keep=True)
        for t in sorted(self.types.values(), key=lambda t: t.order):
            if t.base and self.same_layout(self.types[t.base], t, set()):
                merge(t.base, t.name, t.loc, 'derives from')
        # record versions: the filled version's layout first, then protocol order
        fams = {}
        for t in self.types.values():
            if t.family:
                fams.setdefault(t.family, []).append(t)
        for fam, vs in fams.items():
            filled = self.types[self.bare[fam]]
            filled._filled_first = True
            vs = [filled] + sorted([v for v in vs if v is not filled], key=lambda v: v.order)
            reps = []
            for v in vs:
                for r in reps:
                    # Only when their members are already one C type each: sharing a struct must
                    # not merge member types that another subsystem's run has emitted apart.
                    assume = set()
                    if self.same_layout(r, v, assume) and all(
                            find(x) == find(y) for x, y in assume
                            if (x, y) != (r.name, v.name) and
                            self.types[x].kind in ('struct', 'union', 'list', 'bytes')):
                        merge(r.name, v.name, v.loc, 'shares the layout of')
                        break
                else:
                    reps.append(v)
        for a, b, loc in self.twins:
            ta, tb = self.t(a, loc), self.t(b, loc)
            if not self.same_layout(ta, tb, set()):
                fail(loc, f"'{b}' is named a twin of '{a}' but their memory differs")
            if not self.same_coding(ta, tb, set()):
                fail(loc, f"'{b}' is named a twin of '{a}' but they code different bytes")
            merge(a, b, loc, 'is a twin of')
        for t in self.types.values():
            r = self.types[find(t.name)]
            t.primary = r if r is not t else None
