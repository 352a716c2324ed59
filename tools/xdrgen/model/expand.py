"""Expansion: arm-by-generation union tables become one union per generation, and derived types
(`struct A = B: changes`, `union A = B: arms`) take their base's members with the changes applied."""

from __future__ import annotations

from ..diagnostics import fail
from ..reading.declarations import Arm, Field
from ..reading.fieldtypes import parse_ft
from ..reading.statements import apply_arm, parse_field


def apply_deltas(fields, deltas, loc):
    fields = [Field(f.name, f.ft, f.loc, f.memonly) for f in fields]
    for op in [o.strip() for o in deltas.split(';')]:
        if not op or op == '=':
            continue
        idx = {f.name: i for i, f in enumerate(fields)}

        def need(name):
            if name not in idx:
                fail(loc, f"no member '{name}' to change (members: {', '.join(idx) or 'none'})")
            return idx[name]

        if op.startswith('all '):
            fields = []
            for item in op[4:].split(','):
                fields.append(parse_field(item.strip(), loc))
            continue
        if op.startswith('-'):
            for name in op[1:].split(','):
                fields.pop(need(name.strip()))
                idx = {f.name: i for i, f in enumerate(fields)}
            continue
        if op.startswith('+'):
            parts = op[1:].split()
            if len(parts) not in (2, 3, 4, 5):
                fail(loc, f"expected '+MEMBER TYPE [memonly] [after|before MEMBER]' in '{op}'")
            pos = len(fields)
            memonly = False
            rest = parts[2:]
            if rest and rest[0] == 'memonly':
                memonly = True
                rest = rest[1:]
            if rest:
                if len(rest) != 2 or rest[0] not in ('after', 'before'):
                    fail(loc, f"expected 'after MEMBER' or 'before MEMBER' in '{op}'")
                pos = need(rest[1]) + (1 if rest[0] == 'after' else 0)
            if parts[0] in idx:
                fail(loc, f"member '{parts[0]}' is already there")
            fields.insert(pos, Field(parts[0], parse_ft(parts[1], loc), loc, memonly))
            continue
        if '->' in op:
            old, _, new = op.partition('->')
            parts = new.split()
            if len(parts) != 2:
                fail(loc, f"expected 'MEMBER -> NEWMEMBER TYPE' in '{op}'")
            i = need(old.strip())
            fields[i] = Field(parts[0], parse_ft(parts[1], loc), loc)
            continue
        parts = op.split()
        if len(parts) != 2:
            fail(loc, f"cannot read the change '{op}' (expected 'MEMBER[,MEMBER] TYPE', "
                 "'-MEMBER', '+MEMBER TYPE [after|before MEMBER]', 'MEMBER -> NEW TYPE' or "
                 "'all MEMBER TYPE, ...')")
        ft = parse_ft(parts[1], loc)
        for name in parts[0].split(','):
            f = fields[need(name.strip())]
            fields[need(name.strip())] = Field(f.name, ft, loc, f.memonly)
    names = [f.name for f in fields]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        fail(loc, f"member '{sorted(dup)[0]}' appears twice")
    return fields


class Expansion:
    def expand_matrices(self):
        for mx in self.p.matrices:
            for g, nm in enumerate(mx.names):
                t = self.types[nm]
                rows = list(mx.rows)
                if mx.default:
                    rows.append(('default', mx.default[0], mx.default[1], mx.default[2]))
                for vals, member, entries, loc in rows:
                    e = entries[g]
                    k = g
                    while e == '=':
                        if k == 0:
                            fail(loc, "'=' in the first column has nothing to repeat")
                        k -= 1
                        e = entries[k]
                    if e == '!':
                        arm = None
                    elif e == '-':
                        arm = Arm(None, None, loc)
                    else:
                        arm = Arm(member, parse_ft(e, loc), loc)
                    if vals == 'default':
                        t.default = arm
                    else:
                        for v in vals:
                            if arm is not None:
                                t.arms[v] = arm

    def expand_derived(self):
        done = set()

        def resolve(t, stack):
            if t.base is None or t.name in done:
                return
            if t.name in stack:
                fail(t.loc, f"'{t.name}' is derived from itself")
            b = self.t(t.base, t.loc)
            if b.kind != t.kind:
                fail(t.loc, f"'{t.name}' is a {t.kind} but '{b.name}' is a {b.kind}")
            resolve(b, stack | {t.name})
            if t.kind == 'struct':
                t.fields = apply_deltas(b.fields, t._deltas, t.loc)
            else:
                t.disc, t.disc_scalar = b.disc, b.disc_scalar
                t.arms = dict(b.arms)
                t.default = b.default
                for op in [o.strip() for o in t._deltas.split(';') if o.strip()]:
                    apply_arm(t, op, t.loc)
            done.add(t.name)

        for t in list(self.types.values()):
            resolve(t, set())
