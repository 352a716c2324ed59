"""Record families: every version row becomes a struct `FAMILY_LABEL`, its `@control` and
`@status` typed by the version's generation; checks the protocol order, the filled version, the
control record a generation implies and G4 against the last G3; collects the named twins."""

from __future__ import annotations

from ..diagnostics import fail
from ..reading.declarations import LABEL_RE, Field, Type, label_key
from ..reading.fieldtypes import FT
from .expand import apply_deltas


class Records:
    def expand_records(self):
        for rd in self.p.records:
            self.expand_record(rd)

    def gen_types(self, gen, loc):
        g = self.p.generations.get(gen)
        if g is None:
            fail(loc, f"generation {gen} has no 'generation {gen} control ... status ...' line")
        return g

    def concrete(self, f, gen, loc):
        if f.ft.kind != 'ph':
            return f
        control, status, _ = self.gen_types(gen, loc)
        return Field(f.name, FT('named', name=control if f.ft.name == 'control' else status),
                     f.loc, f.memonly)

    def expand_record(self, rd):
        seen = {}
        order = []
        base = rd.fields
        if not rd.headerless and not any(f.ft.kind == 'ph' and f.ft.name == 'control'
                                         for f in base):
            fail(rd.loc, f"record '{rd.family}' has no member of type @control (records of the "
                 "alternate header or without one are 'headerless')")
        prev = base
        versions = {}
        for row in rd.rows:
            for lb in row.labels:
                if lb in seen:
                    fail(row.loc, f"version {lb} of '{rd.family}' is listed twice "
                         f"(first at line {seen[lb].line})")
                seen[lb] = row.loc
                order.append((lb, row))
            start = base if rd.mode == 'filled' else prev
            fields = apply_deltas(start, row.deltas, row.loc)
            for lb in row.labels:
                versions[lb] = self.placeholders(fields, lb, row.loc)
            prev = fields
        glabels = all(LABEL_RE.match(lb) for lb, _ in order)
        keys = [label_key(lb, row.loc) for lb, row in order] if glabels else []
        for (a, (la, _)), (b, (lb, rb)) in zip(zip(keys, order), zip(keys[1:], order[1:])):
            if b <= a:
                fail(rb.loc, f"version {lb} of '{rd.family}' comes after {la}: list the versions "
                     "in protocol order")
        if rd.filled not in versions:
            fail(rd.loc, f"the filled version {rd.filled} of '{rd.family}' is not among the rows")
        frow = dict(order)[rd.filled]
        filled_fields = self.placeholders(base, rd.filled, frow.loc)
        if rd.mode == 'filled' and frow.deltas and frow.deltas != '=':
            fail(frow.loc, f"the filled version {rd.filled} cannot have changes against itself")
        if not same_fields(versions[rd.filled], filled_fields):
            fail(frow.loc, f"version {rd.filled} of '{rd.family}' is marked filled but its rows give "
                 f"{fields_str(versions[rd.filled])} instead of {fields_str(filled_fields)}")
        for lb, row in order:
            gen = label_key(lb, row.loc)[0] if LABEL_RE.match(lb) else 0
            name = f"{rd.family}_{lb}"
            if name in self.types:
                fail(row.loc, f"'{name}' is declared twice (first at {self.types[name].loc})")
            t = Type(name, 'struct', row.loc, rd.file, family=rd.family, label=lb)
            self.p.order += 1
            t.order = self.p.order
            t.fields = [self.concrete(f, gen, row.loc) for f in versions[lb]]
            t._gen = gen
            t._row = row
            self.types[name] = t
        self.bare[rd.family] = f"{rd.family}_{rd.filled}"
        # Twins the description names, and G4 against the last G3.
        vnames = [f"{rd.family}_{lb}" for lb, _ in order]
        for lb, row in order:
            t = self.types[f"{rd.family}_{lb}"]
            for key in ('twin', 'layout'):
                if key in row.flags:
                    other = row.flags[key]
                    if LABEL_RE.match(other):
                        other = f"{rd.family}_{other}"
                    if key == 'twin':
                        self.twins.append((other, t.name, row.loc))
                    else:
                        t.layout_of = other
        g3 = [n for n in vnames if self.types[n]._gen == 3]
        for n in vnames:
            t = self.types[n]
            if t._gen == 4 and g3 and 'g4-differs' not in t._row.flags:
                last = self.types[g3[-1]]
                a = [f for f in last.fields if not is_control(f, rd)]
                b = [f for f in t.fields if not is_control(f, rd)]
                if not same_fields(a, b):
                    fail(t._row.loc, f"{n} differs from {last.name} beyond its control record "
                         f"({fields_str(b)} against {fields_str(a)}); mark the row "
                         "'| g4-differs' if the definition says so")

    def placeholders(self, fields, label, loc):
        """Explicit control/status types that the generation implies become placeholders again,
        so chains of rows follow the label."""
        if not LABEL_RE.match(label):  # a headerless family's own labels: nothing to follow
            for f in fields:
                if f.ft.kind == 'ph':
                    fail(f.loc, f"'@{f.ft.name}' needs a version labelled by its generation")
            return [Field(f.name, f.ft, f.loc, f.memonly) for f in fields]
        gen = label_key(label, loc)[0]
        control, status, _ = self.gen_types(gen, loc)
        out = []
        for f in fields:
            ft = f.ft
            if ft.kind == 'named' and not ft.coding:
                ctl = {g[0] for g in self.p.generations.values()}
                if ft.name == control:
                    ft = FT('ph', name='control')
                elif ft.name == status:
                    ft = FT('ph', name='status')
                elif ft.name in ctl:
                    fail(f.loc, f"version {label} is of generation {gen}: its control record is "
                         f"{control}, not {ft.name}")
            out.append(Field(f.name, ft, f.loc, f.memonly))
        return out


def is_control(f, rd):
    return f.ft.kind == 'ph' and f.ft.name == 'control' or f.name == rd.fields[0].name


def same_fields(a, b):
    return [(f.name, f.ft, f.memonly) for f in a] == [(f.name, f.ft, f.memonly) for f in b]


def fields_str(fs):
    return '{' + '; '.join(f"{f.name} {f.ft}" for f in fs) + '}'
