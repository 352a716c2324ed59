#!/usr/bin/env python3
"""Type and record description compiler: turns *.zqd descriptions into C layouts, XDR codecs,
release and copy routines, the export list and a codec registry for tests.

The language is described in README.md beside this file. Standard library only.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from dataclasses import dataclass, field
from typing import Optional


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


# ---------------------------------------------------------------------------------------------
# Field types

SCALARS = {
    'u32': ('uint32_t', 'xdr_u_int'),
    'i32': ('int32_t', 'xdr_int'),
    'u8': ('unsigned char', 'xdr_u_char'),
    'double': ('double', 'xdr_double'),
    'bool': ('bool_t', 'xdr_bool'),
    'char': ('char', 'xdr_char'),
}
NO_MAX = 0xFFFFFFFF


@dataclass(frozen=True)
class FT:
    kind: str  # scalar, named, text, ptr, vec, carray, ph, guard
    name: Optional[str] = None
    coding: Optional[str] = None
    max: object = None
    elem: Optional['FT'] = None
    n: int = 0

    def __str__(self):
        if self.kind == 'scalar':
            return self.name + ('@' + self.coding if self.coding else '')
        if self.kind == 'named':
            return self.name + ('@' + self.coding if self.coding else '')
        if self.kind == 'text':
            return 'text' if self.max is None else f'text<={self.max}'
        if self.kind == 'ptr':
            return f'{self.elem}*'
        if self.kind == 'vec':
            return f'{self.elem}[{self.n}]' + ('@vector' if self.elem == FT('scalar', 'char') else '')
        if self.kind == 'carray':
            return f'{self.elem}[]'
        if self.kind == 'slot':
            base = 'opaque' if self.coding == 'raw' else 'char'
            return f"{base}[{self.n}]" + ('@inline' if self.coding == 'inline' else '')
        if self.kind == 'guard':
            return '@' + self.coding + (f'({self.name})' if self.name else '')
        return '@' + self.name


NAME_RE = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')


def parse_ft(s, loc):
    s = s.strip()
    if not s:
        fail(loc, 'missing type')
    m = re.match(r'^char\[(\d+)\]@vector$', s)
    if m:  # the same array sent character by character, each as a 4-byte unit (xdr_char)
        if int(m.group(1)) < 1:
            fail(loc, 'a vector needs at least one element')
        return FT('vec', elem=FT('scalar', name='char'), n=int(m.group(1)))
    m = re.match(r'^(char|opaque)\[(\d+)\](?:@(inline))?$', s)
    if m:  # a character slot (terminated on decode) or raw bytes held in the record
        n = int(m.group(2))
        if n < 1:
            fail(loc, 'a slot needs at least one byte')
        if m.group(3) and m.group(1) == 'opaque':
            fail(loc, "'@inline' codes a character slot, not raw bytes")
        return FT('slot', n=n, coding=m.group(3) or ('raw' if m.group(1) == 'opaque' else None))
    if s.endswith('*'):
        inner = parse_ft(s[:-1], loc)
        if inner.kind not in ('named', 'scalar') or inner.coding:
            fail(loc, f"a pointer points to a named type or a number, not '{inner}'")
        return FT('ptr', elem=inner)
    if s.endswith('[]'):
        return FT('carray', elem=parse_ft(s[:-2], loc))
    m = re.match(r'^(.*)\[(\d+)\]$', s)
    if m:
        return FT('vec', elem=parse_ft(m.group(1), loc), n=int(m.group(2)))
    if s == 'text':
        return FT('text', max=None)
    m = re.match(r'^text<=(\d+|versioned)$', s)
    if m:
        v = m.group(1)
        return FT('text', max=v if v == 'versioned' else int(v))
    if s in ('@control', '@status'):
        return FT('ph', name=s[1:])
    m = re.match(r'^@(on|off)(?:\(([A-Za-z_][A-Za-z0-9_]*)\))?$', s)
    if m:  # a guard hook before or after the fields it guards, handed a memory-only slot or null
        return FT('guard', name=m.group(2), coding=m.group(1))
    if s in SCALARS:
        return FT('scalar', name=s)
    m = re.match(r'^(u32|i32)@(int|uint)$', s)
    if m:  # a number declared one way and coded the other (same four bytes)
        return FT('scalar', name=m.group(1), coding=m.group(2))
    m = re.match(r'^([A-Za-z_][A-Za-z0-9_]*)(?:@(inline))?$', s)
    if m and m.group(1) in SCALARS:
        fail(loc, f"'@inline' codes a fixed slot in place; '{m.group(1)}' is a number")
    if m:
        return FT('named', name=m.group(1), coding=m.group(2))
    fail(loc, f"cannot read the type '{s}'")


# ---------------------------------------------------------------------------------------------
# Types


@dataclass(eq=False)
class Type:
    name: str
    kind: str
    loc: Loc
    file: str = ''
    order: int = 0
    codec: str = 'gen'  # gen, hand, none
    layout_of: Optional[str] = None
    base: Optional[str] = None  # '=' derivation
    family: Optional[str] = None
    label: Optional[str] = None
    primary: Optional['Type'] = None  # layout primary after twin analysis
    free: Optional['Routine'] = None
    dup: Optional['Routine'] = None
    # scalar
    scalar: Optional[str] = None
    # fixed
    size: int = 0
    raw: bool = False
    # bytes
    guarded: bool = False
    # list and bytes: the names of the count (length) and item (byte) members
    m1: str = 'count'
    m2: str = 'items'
    # list
    elem: Optional[FT] = None
    max: int = NO_MAX
    # struct
    fields: list = field(default_factory=list)
    # union
    disc: str = 'kind'
    disc_scalar: str = 'u32'
    arms: dict = field(default_factory=dict)  # value -> Arm
    default: Optional['Arm'] = None  # None: other values fail
    samples: Optional[list] = None  # the discriminants the registry's filler may choose
    members: dict = field(default_factory=dict)  # member -> FT (insertion order)
    recursive: bool = False

    def prim(self):
        return self.primary or self


@dataclass
class Field:
    name: str
    ft: FT
    loc: Loc
    memonly: bool = False


@dataclass
class Arm:
    member: Optional[str]  # None: nothing
    ft: Optional[FT]
    loc: Loc


@dataclass
class Routine:
    name: str
    what: str  # free, dup
    type: str
    loc: Loc
    hand: bool = False
    reset: list = field(default_factory=list)  # (member, value)
    cap: int = 0  # 0 exact, else round up to the next multiple strictly above count
    nullsrc: str = 'zero'
    lossy: bool = False  # a copy that by its definition (or a member's) does not reproduce every source


@dataclass
class RecordDecl:
    family: str
    filled: str
    mode: str
    fields: list
    rows: list  # Row
    loc: Loc
    file: str


@dataclass
class Row:
    labels: list
    deltas: str
    flags: dict
    loc: Loc


@dataclass
class UnionMatrix:
    names: list
    disc: str
    disc_scalar: str
    rows: list  # (values, member, [entries], loc)
    default: Optional[tuple]
    loc: Loc
    file: str


LABEL_RE = re.compile(r'^G(\d)([a-z]?)$')


def label_key(label, loc):
    m = LABEL_RE.match(label)
    if not m:
        fail(loc, f"'{label}' is not a version label (G and a generation, then a, b, ...)")
    return (int(m.group(1)), m.group(2))


# ---------------------------------------------------------------------------------------------
# Parsing


def strip_comment(line):
    i = line.find('#')
    return line if i < 0 else line[:i]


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


class Parser:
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
            fail(loc, "expected 'bytes NAME [guarded] [layout TYPE]'")
        opts = parse_options(w[2:], loc, {'guarded': False, 'layout': True, 'codec': True,
                                          'length': True, 'data': True})
        t = Type(w[1], 'bytes', loc, file, guarded='guarded' in opts, layout_of=opts.get('layout'),
                 m1=opts.get('length', 'length'), m2=opts.get('data', 'bytes'))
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

    def stmt_generation(self, line, w, loc, file):
        if len(w) != 6 or w[2] != 'control' or w[4] != 'status' or not w[1].isdigit():
            fail(loc, "expected 'generation N control TYPE status TYPE'")
        self.generations[int(w[1])] = (w[3], w[5], loc)

    def stmt_free(self, line, w, loc, file, hand=False):
        if len(w) < 3:
            fail(loc, "expected 'free NAME TYPE [reset a,b=1,...]'")
        opts = parse_options(w[3:], loc, {'reset': True})
        r = Routine(w[1], 'free', w[2], loc, hand=hand)
        for item in opts.get('reset', '').split(','):
            if item:
                m, _, v = item.partition('=')
                r.reset.append((m, v or '0'))
        self.routines.append(r)

    def stmt_dup(self, line, w, loc, file, hand=False):
        if len(w) < 3:
            fail(loc, "expected 'dup NAME TYPE [cap 10|100] [nullsrc zero|keep]'")
        opts = parse_options(w[3:], loc, {'cap': True, 'nullsrc': True, 'lossy': False})
        r = Routine(w[1], 'dup', w[2], loc, hand=hand, lossy='lossy' in opts)
        if 'cap' in opts:
            if not opts['cap'].isdigit() or int(opts['cap']) < 1:
                fail(loc, 'cap needs a positive number')
            r.cap = int(opts['cap'])
        r.nullsrc = opts.get('nullsrc', 'zero')
        if r.nullsrc not in ('zero', 'keep'):
            fail(loc, "nullsrc is 'zero' or 'keep'")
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


# ---------------------------------------------------------------------------------------------
# Field list deltas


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
            if len(parts) not in (2, 3, 4):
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


# ---------------------------------------------------------------------------------------------
# Model: resolution and checks


class Model:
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

    # --- expansion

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

    # --- checks

    def check_ft(self, ft, loc, ctx):
        if ft.kind == 'named':
            t = self.t(ft.name, loc)
            if ft.coding == 'inline' and t.kind != 'fixed':
                fail(loc, f"'@inline' codes a fixed slot in place; '{t.name}' is a {t.kind}")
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
                self.check_ft(a.ft, a.loc, 'arm')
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
            for m, v in r.reset:
                members = self.memory_members(t)
                if m not in members:
                    fail(r.loc, f"'{t.name}' has no member '{m}' to reset")
                if not re.match(r'^-?\d+$', v):
                    fail(r.loc, f"reset value '{v}' is not a number")

    def memory_members(self, t):
        if t.kind == 'struct':
            return {f.name for f in t.fields}
        if t.kind == 'union':
            return {t.disc}
        return {t.m1}

    def check_sizes(self):
        self.pins = []
        for name, n, loc in self.p.sizes:
            self.t(name, loc)
            self.pins.append((name, n, loc))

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

    # --- layouts and codings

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
            return a.coding == b.coding and self.same_coding(self.types[a.name],
                                                             self.types[b.name], assume)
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
            return a.guarded == b.guarded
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

        def union(a, b):
            ra, rb = find(a), find(b)
            if ra == rb:
                return
            ta, tb = self.types[ra], self.types[rb]
            if (tb.order, tb.name) < (ta.order, ta.name) and not getattr(ta, '_filled_first', False):
                ra, rb = rb, ra
            parent[rb] = ra

        def merge(a, b, loc, why):
            assume = set()
            ta, tb = self.types[a], self.types[b]
            if not self.same_layout(ta, tb, assume):
                fail(loc, f"'{b}' {why} '{a}' but their memory differs")
            for x, y in assume:
                if self.types[x].kind in ('struct', 'union', 'list', 'bytes'):
                    union(x, y)

        for t in sorted(self.types.values(), key=lambda t: t.order):
            if t.layout_of:
                self.t(t.layout_of, t.loc)
                merge(t.layout_of, t.name, t.loc, 'is declared with the layout of')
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
                    if self.same_layout(r, v, set()):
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

    # --- memory ownership

    def owns(self, ft_or_t, seen=None):
        seen = seen if seen is not None else set()
        if isinstance(ft_or_t, FT):
            ft = ft_or_t
            if ft.kind in ('text', 'ptr', 'carray'):
                return True
            if ft.kind == 'vec':
                return self.owns(ft.elem, seen)
            if ft.kind == 'named':
                return self.owns(self.types[ft.name], seen)
            return False
        t = ft_or_t.prim()
        if t.kind == 'extern':
            return not t.flat
        if t.name in seen:
            return False
        seen.add(t.name)
        if t.kind in ('bytes', 'list'):
            return True
        if t.kind == 'struct':
            return any(self.owns(f.ft, seen) for f in t.fields)
        if t.kind == 'union':
            return any(self.owns(ft, seen) for ft in t.members.values())
        return False


def is_control(f, rd):
    return f.ft.kind == 'ph' and f.ft.name == 'control' or f.name == rd.fields[0].name


def same_fields(a, b):
    return [(f.name, f.ft, f.memonly) for f in a] == [(f.name, f.ft, f.memonly) for f in b]


def fields_str(fs):
    return '{' + '; '.join(f"{f.name} {f.ft}" for f in fs) + '}'


# ---------------------------------------------------------------------------------------------
# Emission

HEADER_NOTE = '/* Generated by tools/xdrgen from {src}; do not edit. */\n'


def subdir_of(path):
    return os.path.basename(os.path.dirname(os.path.abspath(path)))


def stem_of(path):
    return os.path.splitext(os.path.basename(path))[0]


class Emitter:
    def __init__(self, model: Model, files, emit_dir, outdir):
        self.m = model
        self.types = model.types
        self.files = files  # display path -> (subdir, stem)
        self.emit_dir = emit_dir
        self.outdir = outdir
        self.helpers = self.helper_set()

    def helper_set(self):
        """Layouts that need the hidden release_/dup_ helpers: those reached from a generated
        Free or Dup routine, down to types that have both routines of their own."""
        need = set()

        def visit(t, root):
            p = t.prim()
            if p.kind not in ('bytes', 'list', 'struct', 'union') or not self.m.owns(p):
                return
            if p.name in need or (not root and p.free and p.dup):
                return
            need.add(p.name)
            for name in self.m.refs(p):
                visit(self.types[name], False)

        for r in self.m.p.routines:
            if not r.hand:
                visit(self.types[r.type], True)
        return need

    # names of generated files
    def hdr(self, file):
        sub, stem = self.files[file]
        return f"{sub}/{stem}_xdr.h"

    def impl(self, file):
        sub, stem = self.files[file]
        return f"{sub}/{stem}_xdr_impl.h"

    def forward(self, sub):
        return f"{sub}/zqforward_xdr.h"

    def emitted(self, t):
        return self.files[t.file][0] == self.emit_dir

    # C types
    def ctype(self, ft):
        if ft.kind == 'scalar':
            return SCALARS[ft.name][0]
        if ft.kind == 'named':
            return ft.name
        if ft.kind == 'text':
            return 'char *'
        if ft.kind == 'ptr':
            return self.ctype(ft.elem) + ' *'
        fail(None, f'no C type for {ft}')

    def decl(self, ft, name):
        if ft.kind == 'guard':
            return []
        if ft.kind == 'slot':
            return [f"char {name}[{ft.n}];"]
        if ft.kind == 'vec':
            return [f"{self.ctype(ft.elem)} {name}[{ft.n}];"]
        if ft.kind == 'carray':
            return [f"uint32_t {name}Count;", f"{self.ctype(ft.elem)} *{name};"]
        ct = self.ctype(ft)
        sep = '' if ct.endswith('*') else ' '
        return [f"{ct}{sep}{name};"]

    def objtype(self, t):
        return 'char' if t.kind == 'fixed' else t.name

    def codec_proto(self, t):
        return f"bool_t xdr_{t.name}(XDR *xdrs, {self.objtype(t)} *objp)"

    # --- coding expressions: expression over stream x, lvalue lv
    def code_expr(self, ft, lv, x='xdrs'):
        if ft.kind == 'guard':
            hook = 'ZQGuardOpaqueOnHook' if ft.coding == 'on' else 'ZQGuardOpaqueOffHook'
            slot = f"&{lv.rpartition('->')[0]}->{ft.name}" if ft.name else 'nullptr'
            return f"{hook}({x}, {slot})"
        if ft.kind == 'slot':
            fn = {'inline': 'InlineSlot', 'raw': 'OpaqueSlot'}.get(ft.coding, 'FixedSlot')
            return f"zq::gen::{fn}({x}, {lv}, {ft.n}u)"
        if ft.kind == 'scalar' and ft.coding:
            prim, ct = ('xdr_int', 'int') if ft.coding == 'int' else ('xdr_u_int', 'u_int')
            return f"{prim}({x}, reinterpret_cast<{ct} *>(&{lv}))"
        if ft.kind == 'scalar':
            return f"{SCALARS[ft.name][1]}({x}, &{lv})"
        if ft.kind == 'text':
            mx = ('Zq_xdr_versioned_string_max()' if ft.max == 'versioned' else
                  '~0u' if ft.max is None else f"{ft.max}u")
            return f"zq::xdr::string({x}, &{lv}, {mx})"
        if ft.kind == 'named':
            t = self.types[ft.name]
            if t.kind == 'scalar':
                return f"{SCALARS[t.scalar][1]}({x}, &{lv})"
            if t.kind == 'fixed':
                if ft.coding == 'inline':
                    return f"zq::gen::InlineSlot({x}, {lv}, {t.size}u)"
                if t.raw:
                    return f"zq::gen::OpaqueSlot({x}, {lv}, {t.size}u)"
                return f"zq::gen::FixedSlot({x}, {lv}, {t.size}u)"
            return f"xdr_{t.name}({x}, &{lv})"
        if ft.kind == 'ptr':
            el = self.ctype(ft.elem)
            return (f"zq::xdr::pointer({x}, &{lv}, [](XDR *s, {el} *o) -> bool_t {{ "
                    f"return {self.code_expr(ft.elem, '(*o)', 's')}; }})")
        fail(None, f'cannot code {ft} as an expression')

    def code_stmts(self, ft, lv, out, ind, count_lv=None):
        if ft.kind == 'vec':
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i)")
            out.append(f"{ind}  if (!{self.code_expr(ft.elem, f'{lv}[i]')}) return FALSE;")
        elif ft.kind == 'carray':
            out.append(f"{ind}if (!{self.array_expr(ft.elem, '&' + lv, '&' + count_lv, NO_MAX)}) "
                       "return FALSE;")
        else:
            out.append(f"{ind}if (!{self.code_expr(ft, lv)}) return FALSE;")

    def array_expr(self, elem, items, count, mx, x='xdrs'):
        et = self.ctype(elem)
        sep = '' if et.endswith('*') else ' '
        return (f"zq::xdr::array({x}, {items}, {count}, {'~0u' if mx == NO_MAX else str(mx) + 'u'}, "
                f"[](XDR *s, {et}{sep}*e) -> bool_t {{ return {self.code_expr(elem, '(*e)', 's')}; }})")

    def arm_ft(self, t, a):
        """An arm's coding on its union's member: a number of the other signedness is coded through
        a cast of the member."""
        m = t.members[a.member]
        ca, cm = self.m.ctype_of(a.ft) if a.ft.kind in ('scalar', 'named') else None, \
            self.m.ctype_of(m) if m.kind in ('scalar', 'named') else None
        if ca and cm and ca != cm:
            return FT('scalar', name='u32' if cm == 'uint32_t' else 'i32',
                      coding='int' if self.m.prim_of(a.ft) == 'xdr_int' else 'uint')
        return a.ft

    def codec_body(self, t):
        out = []
        guard = t.recursive
        if guard:
            out.append("  zq::gen::DepthGuard depth(xdrs);")
            out.append("  if (!depth.ok()) return FALSE;")
        if t.kind == 'scalar':
            out.append(f"  return {SCALARS[t.scalar][1]}(xdrs, objp);")
        elif t.kind == 'fixed':
            fn = 'OpaqueSlot' if t.raw else 'FixedSlot'
            out.append(f"  return zq::gen::{fn}(xdrs, objp, {t.size}u);")
        elif t.kind == 'bytes':
            if t.guarded:
                out.append("  return ZQGuardOpaqueOnHook(xdrs, nullptr) &&")
                out.append(f"         zq::gen::CountedBytes(xdrs, &objp->{t.m2}, &objp->{t.m1}) &&")
                out.append("         ZQGuardOpaqueOffHook(xdrs, nullptr);")
            else:
                out.append(f"  return zq::gen::CountedBytes(xdrs, &objp->{t.m2}, &objp->{t.m1});")
        elif t.kind == 'list':
            if t.elem.kind == 'named' and t.elem.coding == 'inline':
                # slots of an array the primitive allocates are zeroed already
                et = self.types[t.elem.name]
                out.append(f"  const bool fresh = xdrs->x_op == XDR_DECODE && objp->{t.m2} == nullptr;")
                out.append(f"  return zq::xdr::array(xdrs, &objp->{t.m2}, &objp->{t.m1}, "
                           f"{'~0u' if t.max == NO_MAX else str(t.max) + 'u'}, "
                           f"[fresh](XDR *s, {et.name} *e) -> bool_t {{ "
                           f"return zq::gen::InlineSlot(s, *e, {et.size}u, fresh); }});")
            else:
                out.append(f"  return {self.array_expr(t.elem, f'&objp->{t.m2}', f'&objp->{t.m1}', t.max)};")
        elif t.kind == 'struct':
            for f in t.fields:
                if f.memonly:
                    continue
                self.code_stmts(f.ft, f"objp->{f.name}", out, '  ', f"objp->{f.name}Count")
            out.append("  return TRUE;")
        elif t.kind == 'union':
            out.append(f"  if (!{SCALARS[t.disc_scalar][1]}(xdrs, &objp->{t.disc})) return FALSE;")
            out.append(f"  switch (objp->{t.disc}) {{")
            groups = {}
            for v in sorted(t.arms):
                a = t.arms[v]
                groups.setdefault(id(a) if a.member is None else (a.member, str(a.ft)), []).append(
                    (v, a))
            for key, items in groups.items():
                cases = ' '.join(f"case {v}:" for v, _ in items)
                a = items[0][1]
                body = ('return TRUE;' if a.member is None else
                        f"return {self.code_expr(self.arm_ft(t, a), f'objp->u.{a.member}')};")
                out.append(f"    {cases}")
                out.append(f"      {body}")
            if t.default is None:
                out.append("    default:")
                out.append("      return FALSE;")
            else:
                a = t.default
                body = ('return TRUE;' if a.member is None else
                        f"return {self.code_expr(self.arm_ft(t, a), f'objp->u.{a.member}')};")
                out.append("    default:")
                out.append(f"      {body}")
            out.append("  }")
        return out

    # --- release and copy (per layout)

    def free_of(self, name):
        t = self.types[name]
        r = t.free or (t.prim().free)
        return r

    def dup_of(self, name):
        t = self.types[name]
        return t.dup or t.prim().dup

    def release_stmts(self, ft, lv, out, ind, count_lv=None):
        m = self.m
        if not m.owns(ft):
            return
        if ft.kind == 'text':
            out.append(f"{ind}zq_free({lv});")
            out.append(f"{ind}{lv} = nullptr;")
        elif ft.kind == 'named':
            t = self.types[ft.name]
            r = self.free_of(t.name)
            if t.prim().kind == 'bytes':
                b = t.prim()
                out.append(f"{ind}zq_free({lv}.{b.m2});")
                out.append(f"{ind}{lv}.{b.m2} = nullptr;")
                out.append(f"{ind}{lv}.{b.m1} = 0;")
            elif r:
                out.append(f"{ind}{r.name}(&{lv}, 0);")
            elif t.kind == 'extern':
                fail(t.loc, f"'{t.name}' is laid out by hand and has no free routine to release it "
                     "with (extern ... free NAME)")
            else:
                out.append(f"{ind}zq::gen::release_{t.prim().name}(&{lv});")
        elif ft.kind == 'ptr':
            r = self.free_of(ft.elem.name) if ft.elem.kind == 'named' else None
            out.append(f"{ind}if ({lv}) {{")
            if r:
                out.append(f"{ind}  {r.name}({lv}, 1);")
            else:
                self.release_stmts(ft.elem, f"(*{lv})", out, ind + '  ')
                out.append(f"{ind}  zq_free({lv});")
            out.append(f"{ind}  {lv} = nullptr;")
            out.append(f"{ind}}}")
        elif ft.kind == 'vec':
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i) {{")
            self.release_stmts(ft.elem, f"{lv}[i]", out, ind + '  ')
            out.append(f"{ind}}}")
        elif ft.kind == 'carray':
            self.release_array(ft.elem, lv, count_lv, out, ind)

    def release_array(self, elem, items, count, out, ind):
        if self.m.owns(elem):
            out.append(f"{ind}if ({items}) {{")
            out.append(f"{ind}  for (uint32_t i = 0; i < {count}; ++i) {{")
            self.release_stmts(elem, f"{items}[i]", out, ind + '    ')
            out.append(f"{ind}  }}")
            out.append(f"{ind}}}")
        out.append(f"{ind}zq_free({items});")
        out.append(f"{ind}{items} = nullptr;")
        out.append(f"{ind}{count} = 0;")

    def release_body(self, t):
        out = []
        if t.kind == 'list':
            self.release_array(t.elem, f'p->{t.m2}', f'p->{t.m1}', out, '  ')
        elif t.kind == 'bytes':
            out += [f"  zq_free(p->{t.m2});", f"  p->{t.m2} = nullptr;", f"  p->{t.m1} = 0;"]
        elif t.kind == 'struct':
            for f in t.fields:
                self.release_stmts(f.ft, f"p->{f.name}", out, '  ', f"p->{f.name}Count")
        elif t.kind == 'union':
            out.append(f"  switch (p->{t.disc}) {{")
            self.union_switch(t, out, lambda mem: self.release_stmts(
                t.members[mem], f"p->u.{mem}", out, '      '))
            out.append('  }')
        return out

    def union_owning(self, t):
        """(member, case labels) for the arms that own memory; the default arm last."""
        by = {}
        for v in sorted(t.arms):
            a = t.arms[v]
            if a.member and self.m.owns(a.ft):
                by.setdefault(a.member, []).append(f"case {v}:")
        res = list(by.items())
        if t.default and t.default.member and self.m.owns(t.default.ft):
            # the default arm owns memory: the values of the other arms must not reach it
            others = [f"case {v}:" for v in sorted(t.arms)
                      if not (t.arms[v].member and self.m.owns(t.arms[v].ft))]
            if others:
                res.append((None, others))
            res.append((t.default.member, ['default:']))
        return res

    def union_switch(self, t, out, body):
        """switch over the owning arms; body(member) adds an arm's statements."""
        cases = self.union_owning(t)
        for mem, labels in cases:
            out.append('    ' + ' '.join(labels))
            if mem is not None:
                body(mem)
            out.append('      break;')
        if not cases or cases[-1][1] != ['default:']:
            out.append('    default:')
            out.append('      break;')

    def dup_stmts(self, ft, d, s, out, ind, dcount=None, scount=None):
        """Deep-copy s into d (d zeroed); on failure set rc and goto fail."""
        if ft.kind == 'text':
            out.append(f"{ind}if ({s} && ({d} = zq_strdup({s})) == nullptr) {{")
            out.append(f"{ind}  rc = 300;")
            out.append(f"{ind}  goto fail;")
            out.append(f"{ind}}}")
        elif ft.kind == 'named':
            t = self.types[ft.name]
            if t.prim().kind == 'bytes':
                b = t.prim()
                out.append(f"{ind}if ((rc = zq::gen::DupBytes(&{d}.{b.m2}, &{d}.{b.m1}, {s}.{b.m2}, "
                           f"{s}.{b.m1})) != 0) goto fail;")
                return
            r = self.dup_of(t.name)
            if r is None and t.kind == 'extern':
                fail(t.loc, f"'{t.name}' is laid out by hand and has no dup routine to copy it "
                     "with (extern ... dup NAME)")
            fn = r.name if r else f"zq::gen::dup_{t.prim().name}"
            out.append(f"{ind}if ((rc = {fn}(&{d}, &{s})) != 0) goto fail;")
        elif ft.kind == 'ptr':
            el = self.ctype(ft.elem)
            out.append(f"{ind}if ({s}) {{")
            out.append(f"{ind}  {d} = static_cast<{el} *>(zq_calloc(1, sizeof({el})));")
            out.append(f"{ind}  if ({d} == nullptr) {{")
            out.append(f"{ind}    rc = 300;")
            out.append(f"{ind}    goto fail;")
            out.append(f"{ind}  }}")
            if self.m.owns(ft.elem):
                self.dup_stmts(ft.elem, f"(*{d})", f"(*{s})", out, ind + '  ')
            else:
                out.append(f"{ind}  *{d} = *{s};")
            out.append(f"{ind}}}")
        elif ft.kind == 'vec':
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i) {{")
            self.dup_stmts(ft.elem, f"{d}[i]", f"{s}[i]", out, ind + '  ')
            out.append(f"{ind}}}")
        elif ft.kind == 'carray':
            self.dup_array(ft.elem, d, dcount, s, scount, 0, out, ind)

    def dup_array(self, elem, ditems, dcount, sitems, scount, cap, out, ind):
        et = self.ctype(elem)
        sep = '' if et.endswith('*') else ' '
        capx = scount if not cap else f"(static_cast<size_t>({scount}) / {cap} + 1) * {cap}"
        out.append(f"{ind}if ({scount} != 0 && {sitems} != nullptr) {{")
        out.append(f"{ind}  {ditems} = static_cast<{et}{sep}*>(zq_calloc({capx}, sizeof({et})));")
        out.append(f"{ind}  if ({ditems} == nullptr) {{")
        out.append(f"{ind}    rc = 300;")
        out.append(f"{ind}    goto fail;")
        out.append(f"{ind}  }}")
        if self.m.owns(elem):
            out.append(f"{ind}  for (uint32_t i = 0; i < {scount}; ++i) {{")
            out.append(f"{ind}    {dcount} = i + 1;")
            self.dup_stmts(elem, f"{ditems}[i]", f"{sitems}[i]", out, ind + '    ')
            out.append(f"{ind}  }}")
        else:
            out.append(f"{ind}  memcpy({ditems}, {sitems}, {scount} * sizeof({et}));")
            out.append(f"{ind}  {dcount} = {scount};")
        out.append(f"{ind}}}")

    def dup_body(self, t, cap=0):
        """Body of int f(T *dst, const T *src) for a layout that owns memory."""
        out = ["  int rc = 0;"]
        if t.kind == 'list':
            out.append(f"  dst->{t.m1} = 0;")
            out.append(f"  dst->{t.m2} = nullptr;")
            self.dup_array(t.elem, f'dst->{t.m2}', f'dst->{t.m1}', f'src->{t.m2}', f'src->{t.m1}', cap,
                           out, '  ')
        elif t.kind == 'bytes':
            out.append(f"  dst->{t.m2} = nullptr;")
            out.append(f"  dst->{t.m1} = 0;")
            out.append(f"  if ((rc = zq::gen::DupBytes(&dst->{t.m2}, &dst->{t.m1}, src->{t.m2}, "
                       f"src->{t.m1})) != 0) goto fail;")
        elif t.kind == 'struct':
            out.append("  *dst = *src;")
            owning = [f for f in t.fields if self.m.owns(f.ft)]
            for f in owning:
                if f.ft.kind == 'carray':
                    out.append(f"  dst->{f.name}Count = 0;")
                    out.append(f"  dst->{f.name} = nullptr;")
                else:
                    out.append(f"  memset(static_cast<void *>(&dst->{f.name}), 0, "
                               f"sizeof dst->{f.name});")
            for f in owning:
                self.dup_stmts(f.ft, f"dst->{f.name}", f"src->{f.name}", out, '  ',
                               f"dst->{f.name}Count", f"src->{f.name}Count")
        elif t.kind == 'union':
            out.append("  *dst = *src;")
            out.append(f"  switch (src->{t.disc}) {{")
            def arm(mem):
                out.append(f"      memset(static_cast<void *>(&dst->u.{mem}), 0, "
                           f"sizeof dst->u.{mem});")
                self.dup_stmts(t.members[mem], f"dst->u.{mem}", f"src->u.{mem}", out, '      ')

            self.union_switch(t, out, arm)
            out.append('  }')
        out.append("  return 0;")
        out.append("fail:")
        out.append(f"  zq::gen::release_{t.name}(dst);")
        out.append("  return rc;")
        return out

    # --- files

    def file_types(self, file):
        return [t for t in sorted(self.types.values(), key=lambda t: t.order) if t.file == file]

    def topo(self, types):
        order = []
        state = {}
        names = {t.name for t in types}

        def visit(t):
            if state.get(t.name):
                return
            state[t.name] = 1
            for r in self.m.value_refs(t):
                rt = self.types[r].prim()
                if rt.name in names:
                    visit(rt)
            order.append(t)

        for t in types:
            visit(t)
        return order

    def write(self, rel, text):
        path = os.path.join(self.outdir, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        old = None
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                old = f.read()
        if old != text:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)

    def exports(self):
        names = []
        for t in sorted(self.types.values(), key=lambda t: t.order):
            if not self.emitted(t):
                continue
            if t.codec in ('gen', 'hand'):
                names.append(f"xdr_{t.name}")
        for r in self.m.p.routines:
            if self.emitted(self.types[r.type]):
                names.append(r.name)
        return names

    def emit_all(self):
        sub = self.emit_dir
        self.emit_forward(sub)
        for file in self.files:
            if self.files[file][0] == sub:
                self.emit_header(file)
                self.emit_impl(file)
                self.emit_source(file)
        self.write(f"{sub}/exports.txt",
                   "# Generated by tools/xdrgen; do not edit.\n" + ''.join(
                       n + '\n' for n in self.exports()))
        self.emit_registry(sub)

    def emit_forward(self, sub):
        out = [HEADER_NOTE.format(src='the descriptions of ' + sub + '/'),
               f"#ifndef ZQ_GEN_{sub.upper()}_FORWARD_H", f"#define ZQ_GEN_{sub.upper()}_FORWARD_H",
               '', '#include <stdint.h>', '#include <rpc/types.h>', '#include <rpc/xdr.h>', '']
        deps = sorted({self.files[self.types[r].file][0] for t in self.types.values()
                       if self.files[t.file][0] == sub
                       for r in self.m.refs(t) + ([t.primary.name] if t.primary else [])} - {sub})
        for d in deps:
            out.append(f'#include "{self.forward(d)}"')
        mine = [t for t in sorted(self.types.values(), key=lambda t: t.order)
                if self.files[t.file][0] == sub]
        for t in mine:
            if t.kind == 'extern':
                continue
            if t.kind == 'scalar':
                out.append(f"typedef {SCALARS[t.scalar][0]} {t.name};")
            elif t.kind == 'fixed':
                out.append(f"typedef char {t.name}[{t.size}];")
            elif t.primary is None:
                out.append(f"typedef struct {t.name} {t.name};")
        for t in mine:
            if t.primary is not None and t.kind not in ('scalar', 'fixed', 'extern'):
                out.append(f"typedef {t.primary.name} {t.name};")
        out += ['', '#endif', '']
        self.write(self.forward(sub), '\n'.join(out))

    def emit_header(self, file):
        sub, stem = self.files[file]
        types = self.file_types(file)
        guard = f"ZQ_GEN_{sub.upper()}_{stem.upper()}_XDR_H"
        out = [HEADER_NOTE.format(src=file), f"#ifndef {guard}", f"#define {guard}", '',
               '#include "common/zqexport.h"', f'#include "{self.forward(sub)}"']
        inc = set()
        for t in types:
            for r in self.m.refs(t):
                if self.types[r].kind == 'extern':
                    inc.add(self.types[r].header)
            if t.primary is None:
                for r in self.m.value_refs(t):
                    rt = self.types[r].prim()
                    if rt.file != file and rt.kind not in ('scalar', 'fixed', 'extern'):
                        inc.add(self.hdr(rt.file))
            elif t.primary.file != file:
                inc.add(self.hdr(t.primary.file))
        for h in sorted(inc):
            out.append(f'#include "{h}"')
        out += ['', 'ZQ_BEGIN_DECLS', '']
        for t in self.topo([t for t in types if t.primary is None and
                            t.kind in ('bytes', 'list', 'struct', 'union')]):
            out += self.struct_def(t)
        for t in types:
            if t.codec in ('gen', 'hand'):
                out.append(f"ZQ_EXPORT {self.codec_proto(t)};")
        for r in self.m.p.routines:
            t = self.types[r.type]
            if t.file == file:
                if r.what == 'free':
                    out.append(f"ZQ_EXPORT void {r.name}({t.name} *object, unsigned char freeStruct);")
                else:
                    out.append(f"ZQ_EXPORT int {r.name}({t.name} *destination, "
                               f"const {t.name} *source);")
        for fam, ver in self.m.bare.items():
            if self.types[ver].file == file:
                out.append(f"typedef {ver} {fam};")
                out.append(f"#define xdr_{fam} xdr_{ver}")
        out += ['', 'ZQ_END_DECLS', '', '#endif', '']
        self.write(self.hdr(file), '\n'.join(out))

    def struct_def(self, t):
        out = [f"struct {t.name} {{"]
        if t.kind == 'bytes':
            out += [f"  uint32_t {t.m1};", f"  char *{t.m2};"]
        elif t.kind == 'list':
            et = self.ctype(t.elem)
            sep = '' if et.endswith('*') else ' '
            out += [f"  uint32_t {t.m1};", f"  {et}{sep}*{t.m2};"]
        elif t.kind == 'struct':
            for f in t.fields:
                out += ['  ' + d for d in self.decl(f.ft, f.name)]
        elif t.kind == 'union':
            out.append(f"  {SCALARS[t.disc_scalar][0]} {t.disc};")
            if t.members:
                out.append("  union {")
                for m, ft in t.members.items():
                    out += ['    ' + d for d in self.decl(ft, m)]
                out.append("  } u;")
        out += ["};", '']
        return out

    def emit_impl(self, file):
        sub, stem = self.files[file]
        guard = f"ZQ_GEN_{sub.upper()}_{stem.upper()}_XDR_IMPL_H"
        out = [HEADER_NOTE.format(src=file), f"#ifndef {guard}", f"#define {guard}", '',
               f'#include "{self.hdr(file)}"', '', 'namespace zq::gen {', '']
        for t in self.file_types(file):
            if t.primary is None and t.name in self.helpers:
                out.append(f"void release_{t.name}({t.name} *p);")
                out.append(f"int dup_{t.name}({t.name} *dst, const {t.name} *src);")
        for t in self.file_types(file):
            if t.codec == 'hand':
                out.append(f"// Written by hand beside the description: xdr_{t.name}.")
        out += ['', '}  // namespace zq::gen', '', '#endif', '']
        self.write(self.impl(file), '\n'.join(out))

    def impl_deps(self, file):
        deps = set()
        for t in self.file_types(file):
            refs = list(self.m.refs(t))
            if t.primary is not None:
                refs.append(t.primary.name)
            for r in refs:
                rt = self.types[r]
                deps.add(rt.file)
                deps.add(rt.prim().file)
        for r in self.m.p.routines:
            if self.types[r.type].file == file:
                deps.add(self.types[r.type].prim().file)
        deps.discard(file)
        return sorted(deps)

    def emit_source(self, file):
        out = [HEADER_NOTE.format(src=file), f'#include "{self.impl(file)}"', '']
        for d in self.impl_deps(file):
            out.append(f'#include "{self.impl(d)}"')
        out += ['#include <cstring>', '', '#include "common/alloc.h"', '#include "model/xdrsupport.h"',
                '#include "rpcrt/zqxdr.h"', '']
        for name, n, loc in self.m.pins:
            if self.types[name].file == file:
                out.append(f'static_assert(sizeof({name}) == {n}, "{loc}: {name} must take {n} bytes");')
        out.append('')
        types = self.file_types(file)
        # codecs
        for t in types:
            if t.codec != 'gen':
                continue
            out.append(f"extern \"C\" {self.codec_proto(t)} {{")
            out += self.codec_body(t)
            out += ['}', '']
        # release and copy
        out.append('namespace zq::gen {')
        out.append('')
        for t in types:
            if t.primary is None and t.name in self.helpers:
                out.append(f"void release_{t.name}({t.name} *p) {{")
                out += self.release_body(t)
                out += ['}', '']
                out.append(f"int dup_{t.name}({t.name} *dst, const {t.name} *src) {{")
                out += self.dup_body(t)
                out += ['}', '']
        out.append('}  // namespace zq::gen')
        out.append('')
        for r in self.m.p.routines:
            t = self.types[r.type]
            if t.file != file or r.hand:
                continue
            p = t.prim()
            owning = self.m.owns(p)
            if r.what == 'free':
                out.append(f"extern \"C\" void {r.name}({t.name} *object, unsigned char freeStruct) {{")
                out.append("  if (object == nullptr) return;")
                if owning:
                    out.append(f"  zq::gen::release_{p.name}(object);")
                out.append("  if (freeStruct) {")
                out.append("    zq_free(object);")
                out.append("    return;")
                out.append("  }")
                if p.kind == 'union' and not any(m == p.disc for m, _ in r.reset):
                    out.append(f"  object->{p.disc} = 0;")
                for m, v in r.reset:
                    out.append(f"  object->{m} = {v};")
                out += ['}', '']
            else:
                out.append(f"extern \"C\" int {r.name}({t.name} *destination, "
                           f"const {t.name} *source) {{")
                out.append("  if (destination == nullptr) return 0;")
                if r.nullsrc == 'zero':
                    out.append("  if (source == nullptr) {")
                    out.append("    memset(static_cast<void *>(destination), 0, sizeof *destination);")
                    out.append("    return 0;")
                    out.append("  }")
                else:
                    out.append("  if (source == nullptr) return 0;")
                if not owning:
                    out.append("  *destination = *source;")
                    out.append("  return 0;")
                elif r.cap and p.kind == 'list':
                    out.append(f"  {t.name} *dst = destination;")
                    out.append(f"  const {t.name} *src = source;")
                    body = self.dup_body(p, r.cap)
                    out += body
                else:
                    out.append(f"  return zq::gen::dup_{p.name}(destination, source);")
                out += ['}', '']
        self.write(f"{self.files[file][0]}/{self.files[file][1]}_xdr.cpp", '\n'.join(out))

    # --- registry of codecs with sample fillers (tests, fuzzing, benchmarks)

    def fill_stmts(self, ft, lv, out, ind, count_lv=None):
        if ft.kind == 'slot':
            out.append(f"{ind}f.Slot({lv}, {ft.n}u);")
        elif ft.kind == 'named' and self.types[ft.name].kind == 'extern':
            pass  # laid out by hand: left zero
        elif ft.kind == 'scalar':
            out.append(f"{ind}f.Number(&{lv});")
        elif ft.kind == 'text':
            mx = 16 if ft.max == 'versioned' else 24 if ft.max is None else min(ft.max, 24)
            out.append(f"{ind}{lv} = f.Text({mx});")
        elif ft.kind == 'named':
            t = self.types[ft.name]
            if t.kind == 'scalar':
                out.append(f"{ind}f.Number(&{lv});")
            elif t.kind == 'fixed':
                out.append(f"{ind}f.Slot({lv}, {t.size}u);")
            elif t.kind == 'bytes':
                out.append(f"{ind}f.Bytes(&{lv}.{t.m2}, &{lv}.{t.m1});")
            else:
                out.append(f"{ind}fill_{t.name}(&{lv}, f);")
        elif ft.kind == 'ptr':
            el = self.ctype(ft.elem)
            out.append(f"{ind}if (f.Deeper()) {{")
            out.append(f"{ind}  {lv} = static_cast<{el} *>(f.Alloc(1, sizeof({el})));")
            out.append(f"{ind}  zq::gen::Filler::Level level(f);")
            self.fill_stmts(ft.elem, f"(*{lv})", out, ind + '  ')
            out.append(f"{ind}}}")
        elif ft.kind == 'vec':
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i) {{")
            self.fill_stmts(ft.elem, f"{lv}[i]", out, ind + '  ')
            out.append(f"{ind}}}")
        elif ft.kind == 'carray':
            self.fill_array(ft.elem, lv, count_lv, out, ind)

    def fill_array(self, elem, items, count, out, ind, mx=NO_MAX):
        et = self.ctype(elem)
        sep = '' if et.endswith('*') else ' '
        out.append(f"{ind}{count} = f.Count({mx}u);")
        out.append(f"{ind}if ({count} != 0) {{")
        out.append(f"{ind}  {items} = static_cast<{et}{sep}*>(f.Alloc({count}, sizeof({et})));")
        out.append(f"{ind}  zq::gen::Filler::Level level(f);")
        out.append(f"{ind}  for (uint32_t i = 0; i < {count}; ++i) {{")
        self.fill_stmts(elem, f"{items}[i]", out, ind + '    ')
        out.append(f"{ind}  }}")
        out.append(f"{ind}}}")

    def fill_body(self, t):
        out = []
        if t.kind == 'scalar':
            out.append("  f.Number(p);")
        elif t.kind == 'fixed':
            out.append(f"  f.Slot(p, {t.size}u);")
        elif t.kind == 'bytes':
            out.append(f"  f.Bytes(&p->{t.m2}, &p->{t.m1});")
        elif t.kind == 'list':
            self.fill_array(t.elem, f'p->{t.m2}', f'p->{t.m1}', out, '  ', t.max)
        elif t.kind == 'struct':
            for f in t.fields:
                if not f.memonly:
                    self.fill_stmts(f.ft, f"p->{f.name}", out, '  ', f"p->{f.name}Count")
        elif t.kind == 'union':
            choices = sorted(t.arms)
            if t.default is not None:
                choices.append(max(choices + [0]) + 1000)
            if t.samples is not None:
                choices = [c for c in choices if c in t.samples]
            if not choices:
                out.append(f"  p->{t.disc} = 0;")
                return out
            out.append(f"  static const {SCALARS[t.disc_scalar][0]} kChoices[] = {{"
                       f"{', '.join(str(c) for c in choices)}}};")
            out.append(f"  p->{t.disc} = kChoices[f.Choice({len(choices)}u)];")
            out.append(f"  switch (p->{t.disc}) {{")
            for v in choices:
                a = t.arms.get(v, t.default)
                out.append(f"    case {v}:")
                if a.member:
                    self.fill_stmts(a.ft, f"p->u.{a.member}", out, '      ')
                out.append("      break;")
            out.append("    default:")
            out.append("      break;")
            out.append("  }")
        return out

    def emit_registry(self, sub):
        types = [t for t in sorted(self.types.values(), key=lambda t: t.order)
                 if self.files[t.file][0] == sub and t.codec in ('gen', 'hand')]
        files = sorted({t.file for t in self.types.values() if t.codec in ('gen', 'hand')})
        out = [HEADER_NOTE.format(src='the descriptions of ' + sub + '/'),
               '#include <cstring>', '', '#include "model/xdrregistry.h"', '#include "rpcrt/zqxdr.h"']
        for f in files:
            out.append(f'#include "{self.impl(f)}"')
        out += ['', 'namespace zq::gen {', 'namespace {', '']
        allt = [t for t in sorted(self.types.values(), key=lambda t: t.order) if t.codec in ('gen', 'hand')]
        for t in allt:
            out.append(f"[[maybe_unused]] void fill_{t.name}({self.objtype(t)} *p, Filler &f);")
        out.append('')
        for t in allt:
            out.append(f"void fill_{t.name}({self.objtype(t)} *p, Filler &f) {{")
            body = self.fill_body(t)
            out += body if body else ['  (void)p;', '  (void)f;']
            out += ['}', '']
        out.append('const CodecInfo kCodecs[] = {')
        for t in types:
            ot = self.objtype(t)
            twin = next((a for a, b, _ in self.m.twins if b == t.name), None)
            fr = t.free.name if t.free else None
            # A lossy copy (an empty location, a list whose definition drops parts) codes other bytes.
            dp = t.dup.name if t.dup and not t.dup.lossy else None
            out.append(f'  {{"{t.name}", sizeof({t.name}), '
                       f'[](XDR *x, void *p) -> bool_t {{ return xdr_{t.name}(x, static_cast<{ot} *>(p)); }}, '
                       f'[](void *p, Filler &f) {{ fill_{t.name}(static_cast<{ot} *>(p), f); }}, '
                       + (f'[](void *p, unsigned char s) {{ {fr}(static_cast<{t.name} *>(p), s); }}, '
                          if fr else 'nullptr, ')
                       + (f'[](void *d, const void *s) {{ return {dp}(static_cast<{t.name} *>(d), '
                          f'static_cast<const {t.name} *>(s)); }}, ' if dp else 'nullptr, ')
                       + (f'"{twin}"' if twin else 'nullptr') + '},')
        if not types:
            out.append('  {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr},')
        out += ['};', '', '}  // namespace', '',
                f"std::span<const CodecInfo> {sub.capitalize()}Codecs() {{",
                f"  return std::span<const CodecInfo>(kCodecs, {len(types)});", '}', '',
                '}  // namespace zq::gen', '']
        self.write(f"{sub}/registry_xdr.cpp", '\n'.join(out))


# ---------------------------------------------------------------------------------------------


def load(paths, root=None):
    p = Parser()
    files = {}
    for path in paths:
        display = os.path.relpath(path, root) if root else path
        files[display] = (subdir_of(path), stem_of(path))
        p.parse_file(path, display)
    return Model(p), files


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('--emit', required=True, help='subsystem directory whose outputs to write')
    ap.add_argument('--out', required=True, help='output root (the generated include directory)')
    ap.add_argument('--root', help='source root, for the file names in messages')
    ap.add_argument('--exports-only', action='store_true')
    ap.add_argument('descriptions', nargs='+')
    a = ap.parse_args(argv)
    try:
        model, files = load(a.descriptions, a.root)
        em = Emitter(model, files, a.emit, a.out)
        if a.exports_only:
            em.write(f"{a.emit}/exports.txt", "# Generated by tools/xdrgen; do not edit.\n" +
                     ''.join(n + '\n' for n in em.exports()))
        else:
            em.emit_all()
    except DescriptionError as e:
        print(str(e), file=sys.stderr)
        return 1
    except OSError as e:
        print(f"xdrgen: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
