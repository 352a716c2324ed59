"""Statements and blocks: each declaration read into the objects of `declarations`, with the
errors a single line can show (unknown options, malformed values, names declared twice)."""

from __future__ import annotations

import re

from ..diagnostics import fail
from .declarations import Arm, Field, RecordDecl, Routine, Row, Type, UnionMatrix, label_key
from .fieldtypes import NAME_RE, SCALARS, parse_ft
from .lines import LineReader


def parse_values(s, loc):
    vals = []
    for part in s.split(','):
        part = part.strip()
        m = re.match(r'^(\d+)-(\d+)$', part)
        if m:
            a, b = int(m.group(1)), int(m.group(2))
            if b < a:
                fail(loc, f"empty range '{part}'")
            vals.extend(range(a, b + 1))
        elif re.match(r'^\d+$', part):
            vals.append(int(part))
        else:
            fail(loc, f"'{part}' is not a discriminant value or range")
    return vals


def parse_options(tokens, loc, allowed):
    opts = {}
    i = 0
    while i < len(tokens):
        t = tokens[i]
        if t not in allowed:
            fail(loc, f"unknown option '{t}' (expected one of: {', '.join(sorted(allowed))})")
        if allowed[t]:
            if i + 1 >= len(tokens):
                fail(loc, f"option '{t}' needs a value")
            opts[t] = tokens[i + 1]
            i += 2
        else:
            opts[t] = True
            i += 1
    return opts


class Parser(LineReader):
    def __init__(self):
        self.types = {}  # name -> Type
        self.records = []
        self.matrices = []
        self.routines = []
        self.generations = {}  # gen -> (control, status, loc)
        self.sizes = []  # (type, n, loc)
        self.order = 0

    def add_type(self, t):
        if t.name in self.types:
            fail(t.loc, f"'{t.name}' is declared twice (first at {self.types[t.name].loc})")
        self.order += 1
        t.order = self.order
        self.types[t.name] = t
        return t

    # --- simple statements

    def stmt_scalar(self, line, w, loc, file):
        if len(w) != 3 or w[2] not in SCALARS:
            fail(loc, "expected 'scalar NAME u32|i32|u8|double|bool'")
        self.add_type(Type(w[1], 'scalar', loc, file, scalar=w[2]))

    def stmt_fixed(self, line, w, loc, file):
        if len(w) < 3 or not w[2].isdigit():
            fail(loc, "expected 'fixed NAME SIZE [raw]'")
        opts = parse_options(w[3:], loc, {'raw': False})
        size = int(w[2])
        if size < 1:
            fail(loc, 'a fixed slot needs at least one byte')
        self.add_type(Type(w[1], 'fixed', loc, file, size=size, raw='raw' in opts))

    def stmt_bytes(self, line, w, loc, file):
        if len(w) < 2:
            fail(loc, "expected 'bytes NAME [guarded] [max N] [layout TYPE]'")
        opts = parse_options(w[2:], loc, {'guarded': False, 'layout': True, 'codec': True,
                                          'length': True, 'data': True, 'max': True})
        t = Type(w[1], 'bytes', loc, file, guarded='guarded' in opts, layout_of=opts.get('layout'),
                 m1=opts.get('length', 'length'), m2=opts.get('data', 'bytes'))
        if 'max' in opts:
            if not opts['max'].isdigit():
                fail(loc, 'max needs a number')
            t.max = int(opts['max'])
        self.codec_opt(t, opts, loc)
        self.add_type(t)

    def stmt_list(self, line, w, loc, file):
        if len(w) < 4 or w[2] != 'of':
            fail(loc, "expected 'list NAME of ELEMENT [max N] [layout TYPE] [codec hand|none]'")
        opts = parse_options(w[4:], loc, {'max': True, 'layout': True, 'codec': True,
                                          'count': True, 'items': True})
        elem = parse_ft(w[3], loc)
        if elem.kind in ('carray', 'ph', 'vec', 'slot', 'guard'):
            fail(loc, f"'{elem}' cannot be a list element")
        t = Type(w[1], 'list', loc, file, elem=elem, layout_of=opts.get('layout'),
                 m1=opts.get('count', 'count'), m2=opts.get('items', 'items'))
        if 'max' in opts:
            if not opts['max'].isdigit():
                fail(loc, 'max needs a number')
            t.max = int(opts['max'])
        self.codec_opt(t, opts, loc)
        self.add_type(t)

    def codec_opt(self, t, opts, loc):
        if 'codec' in opts:
            if opts['codec'] not in ('hand', 'none'):
                fail(loc, "codec is 'hand' (written beside the description) or 'none'")
            t.codec = opts['codec']

    # A hand codec that refuses some arms or rewrites its discriminant (the value kinds 49 and 50)
    # names the discriminants whose samples round-trip: the registry's filler picks only these.
    def samples_opt(self, t, opts, loc):
        if 'samples' in opts:
            t.samples = parse_values(opts['samples'], loc)

    def stmt_extern(self, line, w, loc, file):
        if len(w) < 2:
            fail(loc, "expected 'extern NAME [flat] [free F] [dup D] [header H]'")
        opts = parse_options(w[2:], loc, {'flat': False, 'free': True, 'dup': True,
                                          'header': True})
        t = Type(w[1], 'extern', loc, file, codec='extern')
        t.flat = 'flat' in opts
        t.header = opts.get('header', 'model/zqapi.h')
        for what in ('free', 'dup'):
            if what in opts:
                setattr(t, what, Routine(opts[what], what, t.name, loc, hand=True))
        self.add_type(t)

    def stmt_size(self, line, w, loc, file):
        if len(w) != 3 or not w[2].isdigit():
            fail(loc, "expected 'size TYPE BYTES'")
        self.sizes.append((w[1], int(w[2]), loc))

    def stmt_layout(self, line, w, loc, file):  # layout TYPE OTHER: TYPE has OTHER's memory
        if len(w) != 3:
            fail(loc, "expected 'layout TYPE OTHER'")
        t = self.types.get(w[1])
        if t is None:
            fail(loc, f"'{w[1]}' is not declared before this line")
        if t.layout_of:
            fail(loc, f"'{w[1]}' already has the layout of '{t.layout_of}'")
        t.layout_of = w[2]

    def stmt_generation(self, line, w, loc, file):
        if len(w) != 6 or w[2] != 'control' or w[4] != 'status' or not w[1].isdigit():
            fail(loc, "expected 'generation N control TYPE status TYPE'")
        self.generations[int(w[1])] = (w[3], w[5], loc)

    def stmt_free(self, line, w, loc, file, hand=False):
        if len(w) < 3:
            fail(loc, "expected 'free NAME TYPE [slot] [reset all | reset a,b.c=1,name=\"\",...]'")
        opts = parse_options(w[3:], loc, {'reset': True, 'slot': False})
        r = Routine(w[1], 'free', w[2], loc, hand=hand, slot='slot' in opts)
        items = [i for i in opts.get('reset', '').split(',') if i]
        if items == ['all']:
            r.zero = True
        else:
            for item in items:
                m, _, v = item.partition('=')
                if m == 'all':
                    fail(loc, "'reset all' zeroes the whole record and stands alone")
                r.reset.append((m, v or '0'))
        self.routines.append(r)

    def stmt_dup(self, line, w, loc, file, hand=False):
        if len(w) < 3:
            fail(loc, "expected 'dup NAME TYPE [cap 10|100] [nullsrc zero|keep] [others copied|empty] "
                 "[alloc a,b]'")
        opts = parse_options(w[3:], loc, {'cap': True, 'nullsrc': True, 'lossy': False,
                                          'others': True, 'alloc': True})
        r = Routine(w[1], 'dup', w[2], loc, hand=hand, lossy='lossy' in opts)
        if 'cap' in opts:
            if not opts['cap'].isdigit() or int(opts['cap']) < 1:
                fail(loc, 'cap needs a positive number')
            r.cap = int(opts['cap'])
        r.nullsrc = opts.get('nullsrc', 'zero')
        if r.nullsrc not in ('zero', 'keep'):
            fail(loc, "nullsrc is 'zero' or 'keep'")
        r.others = opts.get('others', 'copied')
        if r.others not in ('copied', 'empty'):
            fail(loc, "others is 'copied' or 'empty'")
        r.alloc = tuple(m for m in opts.get('alloc', '').split(',') if m)
        self.routines.append(r)

    def stmt_hand(self, line, w, loc, file):
        if len(w) < 2 or w[1] not in ('free', 'dup'):
            fail(loc, "expected 'hand free NAME TYPE' or 'hand dup NAME TYPE'")
        getattr(self, 'stmt_' + w[1])(line, w[1:], loc, file, hand=True)

    def stmt_struct(self, line, w, loc, file):  # struct NAME = BASE [opts]: deltas
        self.derived(line, loc, file, 'struct')

    def stmt_union(self, line, w, loc, file):
        self.derived(line, loc, file, 'union')

    def derived(self, line, loc, file, kind):
        head, colon, deltas = line.partition(':')
        hw = head.split()
        if len(hw) < 4 or hw[2] != '=':
            fail(loc, f"expected '{kind} NAME = BASE [options]: changes'")
        allowed = {'layout': True, 'codec': True}
        if kind == 'union':
            allowed['samples'] = True
        opts = parse_options(hw[4:], loc, allowed)
        t = Type(hw[1], kind, loc, file, base=hw[3], layout_of=opts.get('layout'))
        t._deltas = deltas if colon else ''
        self.codec_opt(t, opts, loc)
        self.samples_opt(t, opts, loc)
        self.add_type(t)

    # --- blocks

    def block_struct(self, w, body, loc, file):
        if len(w) < 2:
            fail(loc, "expected 'struct NAME [options]'")
        opts = parse_options(w[2:], loc, {'layout': True, 'codec': True})
        t = Type(w[1], 'struct', loc, file, layout_of=opts.get('layout'))
        self.codec_opt(t, opts, loc)
        t.fields = [parse_field(text, bloc) for text, bloc in body]
        self.add_type(t)

    def block_union(self, w, body, loc, file):
        if len(w) < 4 or w[2] != 'on':
            fail(loc, "expected 'union NAME on DISCRIMINANT [u32|i32] [options]'")
        rest = w[4:]
        ds = 'u32'
        if rest and rest[0] in ('u32', 'i32'):
            ds = rest[0]
            rest = rest[1:]
        opts = parse_options(rest, loc, {'layout': True, 'codec': True, 'samples': True})
        t = Type(w[1], 'union', loc, file, disc=w[3], disc_scalar=ds, layout_of=opts.get('layout'))
        self.codec_opt(t, opts, loc)
        self.samples_opt(t, opts, loc)
        for text, bloc in body:
            apply_arm(t, text, bloc)
        self.add_type(t)

    def block_unions(self, w, body, loc, file):
        try:
            on = w.index('on')
        except ValueError:
            fail(loc, "expected 'unions NAME... on DISCRIMINANT [u32|i32]'")
        names = w[1:on]
        if len(names) < 2 or on + 1 >= len(w):
            fail(loc, "expected 'unions NAME NAME... on DISCRIMINANT [u32|i32]'")
        ds = w[on + 2] if on + 2 < len(w) else 'u32'
        rows = []
        default = None
        for text, bloc in body:
            vals_s, _, rest = text.partition(' ')
            rest = rest.strip()
            if rest == '-':
                entries = ['-'] * len(names)
                member = None
            else:
                member, colon, ents = rest.partition(':')
                if not colon:
                    fail(bloc, "expected 'VALUES MEMBER: ENTRY ENTRY ...' or 'VALUES -'")
                member = member.strip()
                entries = ents.split()
                if len(entries) != len(names):
                    fail(bloc, f"{len(entries)} entries for {len(names)} unions")
            if vals_s == 'default':
                default = (member, entries, bloc)
            else:
                rows.append((parse_values(vals_s, bloc), member, entries, bloc))
        for nm in names:
            t = Type(nm, 'union', loc, file, disc=w[on + 1], disc_scalar=ds)
            self.add_type(t)
        self.matrices.append(UnionMatrix(names, w[on + 1], ds, rows, default, loc, file))

    def block_record(self, w, body, loc, file):
        if len(w) < 4 or w[2] != 'filled':
            fail(loc, "expected 'record FAMILY filled LABEL [vs filled|vs above] [headerless]'")
        opts = parse_options(w[4:], loc, {'vs': True, 'headerless': False})
        mode = opts.get('vs', 'filled')
        if mode not in ('filled', 'above'):
            fail(loc, "the version rows are 'vs filled' (each against the filled version) or "
                 "'vs above' (each against the row above; the first against the filled version)")
        headerless = 'headerless' in opts
        check_label = (lambda lb, l: NAME_RE.match(lb) or fail(l, f"'{lb}' is not a label")) \
            if headerless else label_key
        check_label(w[3], loc)
        fields = []
        rows = []
        in_versions = False
        for text, bloc in body:
            if text == 'versions':
                in_versions = True
                continue
            if not in_versions:
                fields.append(parse_field(text, bloc))
                continue
            main, bar, flags_s = text.partition('|')
            labels_s, colon, deltas = main.partition(':')
            labels = labels_s.split()
            for lb in labels:
                check_label(lb, bloc)
            flags = parse_options(flags_s.split(), bloc,
                                  {'twin': True, 'layout': True, 'g4-differs': False})
            rows.append(Row(labels, deltas.strip(), flags, bloc))
        if not in_versions:
            fail(loc, f"record '{w[1]}' has no 'versions' rows")
        rd = RecordDecl(w[1], w[3], mode, fields, rows, loc, file)
        rd.headerless = headerless
        self.records.append(rd)


def parse_field(text, loc):
    parts = text.split()
    if len(parts) < 2:
        fail(loc, "expected 'MEMBER TYPE [memonly]'")
    if not NAME_RE.match(parts[0]):
        fail(loc, f"'{parts[0]}' is not a member name")
    opts = parse_options(parts[2:], loc, {'memonly': False})
    return Field(parts[0], parse_ft(parts[1], loc), loc, memonly='memonly' in opts)


def apply_arm(t, text, loc):
    vals_s, _, rest = text.partition(' ')
    rest = rest.strip()
    if rest == '!':
        arm = 'fail'
    elif rest == '-':
        arm = Arm(None, None, loc)
    else:
        parts = rest.split()
        if len(parts) != 2 or not NAME_RE.match(parts[0]):
            fail(loc, "expected 'VALUES MEMBER TYPE', 'VALUES -' (nothing) or 'VALUES !' (fails)")
        arm = Arm(parts[0], parse_ft(parts[1], loc), loc)
    if vals_s == 'default':
        t.default = None if arm == 'fail' else arm
        return
    for v in parse_values(vals_s, loc):
        if arm == 'fail':
            t.arms.pop(v, None)
        else:
            t.arms[v] = arm
