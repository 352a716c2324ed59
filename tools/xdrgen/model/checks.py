"""Checks of each type on its own: named types exist and are coded where they are used, members
are unique, union arms sharing a member agree in memory; routines attach to their types, resets
name real members; pinned sizes name known types."""

from __future__ import annotations

import re

from ..diagnostics import fail
from ..reading.fieldtypes import FT


class Checks:
    def check_ft(self, ft, loc, ctx):
        if ft.kind == 'named':
            t = self.t(ft.name, loc)
            if ft.coding == 'inline' and t.kind != 'fixed':
                fail(loc, f"'@inline' codes a fixed slot in place; '{t.name}' is a {t.kind}")
            if ft.coding == 'host':
                h = self.t(ft.elem.name, loc)
                if t.kind != 'list' or h.kind != 'list':
                    fail(loc, f"'@host' codes one list in the form of another under the same "
                         f"header; '{t.name}' and '{h.name}' are not both lists")
                t = h
            if t.codec == 'none' and ctx != 'memonly':
                fail(loc, f"'{t.name}' has no codec and cannot be coded here")
        elif ft.kind in ('ptr', 'vec', 'carray'):
            self.check_ft(ft.elem, loc, ctx)
            if ft.kind == 'vec' and ft.n < 1:
                fail(loc, 'a vector needs at least one element')
        elif ft.kind == 'ph':
            fail(loc, f"'@{ft.name}' stands only in records")
        elif ft.kind == 'guard' and ctx != 'field':
            fail(loc, f"'{ft}' is a member line of a struct or record")

    def check_type(self, t):
        if t.kind == 'list':
            self.check_ft(t.elem, t.loc, 'memonly' if t.codec == 'none' else 'list')
        elif t.kind == 'struct':
            if not t.fields:
                fail(t.loc, f"struct '{t.name}' has no members")
            seen = set()
            for f in t.fields:
                if f.name in seen:
                    fail(f.loc, f"member '{f.name}' appears twice in '{t.name}'")
                seen.add(f.name)
                self.check_ft(f.ft, f.loc, 'memonly' if f.memonly or t.codec == 'none' else 'field')
                if f.ft.kind == 'guard' and f.ft.name and not any(
                        g.name == f.ft.name and g.memonly for g in t.fields):
                    fail(f.loc, f"'{f.ft}' hands the hook '{f.ft.name}', which is no memory-only "
                         f"member of '{t.name}'")
                if f.ft.kind == 'carray':
                    seen.add(f.name + 'Count')
            if all(f.memonly for f in t.fields) and t.codec == 'gen':
                fail(t.loc, f"struct '{t.name}' codes nothing")
        elif t.kind == 'union':
            t.members = {}
            arms = list(t.arms.values()) + ([t.default] if t.default else [])
            if t.disc_scalar not in ('u32', 'i32'):
                fail(t.loc, 'a discriminant is u32 or i32')
            for a in arms:
                if a.member is None:
                    continue
                if a.member == t.disc:
                    fail(a.loc, f"arm member '{a.member}' has the discriminant's name")
                self.check_ft(a.ft, a.loc, 'memonly' if t.codec == 'none' else 'arm')
                if a.ft.kind == 'carray':
                    fail(a.loc, 'an arm cannot be an inline counted array; use a list type')
                old = t.members.get(a.member)
                numbers = {self.ctype_of(x) if x.kind in ('scalar', 'named') else None
                           for x in (old, a.ft)} if old else set()
                if old is None:
                    t.members[a.member] = a.ft
                elif numbers == {'uint32_t', 'int32_t'}:
                    pass  # one member coded both ways (through a cast)
                elif not self.ft_same_layout(old, a.ft, set()):
                    fail(a.loc, f"arm member '{a.member}' of '{t.name}' is {old} in one arm and "
                         f"{a.ft} in another: the memory differs")
        elif t.kind in ('fixed', 'scalar', 'bytes'):
            pass

    def attach_routines(self):
        names = {}
        for r in self.p.routines:
            if r.name in names:
                fail(r.loc, f"routine '{r.name}' is declared twice (first at {names[r.name].loc})")
            names[r.name] = r
            t = self.t(r.type, r.loc)
            if t.kind in ('scalar', 'fixed'):
                fail(r.loc, f"'{t.name}' holds no memory to release or copy")
            # the first routine declared for a type is the one its holders use
            if getattr(t, r.what) is None:
                setattr(t, r.what, r)
            if r.cap and t.kind != 'list':
                fail(r.loc, 'cap applies to the copy of a list')
            if r.slot and r.what != 'free':
                fail(r.loc, "'slot' applies to a release")
            for m in r.alloc:
                ft = self.member_ft(t.prim(), m) if t.prim().kind == 'struct' else None
                if ft is None or ft.kind != 'ptr':
                    fail(r.loc, f"'{t.name}' has no pointer member '{m}' to allocate")
            for m, v in r.reset:
                self.check_reset(t, m, v, r.loc)

    def check_reset(self, t, path, value, loc):
        """A reset names a member of the record, or of a struct or union it holds by value
        (`target.kind`); a number goes to a number, `""` empties a name slot."""
        ft = None
        for part in path.split('.'):
            if ft is not None:
                if ft.kind != 'named' or self.types[ft.name].prim().kind not in ('struct', 'union'):
                    fail(loc, f"'{path}': '{t.name}' does not hold a struct or union by value there")
                t = self.types[ft.name].prim()
            ft = self.member_ft(t, part)
            if ft is None:
                fail(loc, f"'{t.name}' has no member '{part}' to reset")
        slot = ft.kind == 'slot' or (ft.kind == 'named' and self.types[ft.name].kind == 'fixed')
        if value == '""':
            if not slot:
                fail(loc, f"'{path}' is not a name slot to empty")
        elif not re.match(r'^-?\d+$', value):
            fail(loc, f"reset value '{value}' is not a number or \"\"")
        elif ft.kind not in ('scalar', 'named') or slot or (
                ft.kind == 'named' and self.types[ft.name].kind != 'scalar'):
            fail(loc, f"'{path}' is not a number to set")

    def member_ft(self, t, name):
        """The field type of a member the reset may set: a struct's field, a union's
        discriminant, a list's count."""
        if t.kind == 'struct':
            return next((f.ft for f in t.fields if f.name == name), None)
        if t.kind == 'union':
            return FT('scalar', name='u32') if name == t.disc else None
        return FT('scalar', name='u32') if name == t.m1 else None

    def check_sizes(self):
        self.pins = []
        for name, n, loc in self.p.sizes:
            self.t(name, loc)
            self.pins.append((name, n, loc))
