"""Field types: what may be written wherever a member, list element or union arm is typed
(`u32`, `text<=255`, `ZQName@inline`, `T*`, `T[]`, `char[256]@vector`, `@control`, `@on(slot)`)."""

from __future__ import annotations

import re
from dataclasses import dataclass
from typing import Optional

from ..diagnostics import fail

SCALARS = {
    'u32': ('uint32_t', 'xdr_u_int'),
    'i32': ('int32_t', 'xdr_int'),
    'u8': ('unsigned char', 'xdr_u_char'),
    'u64': ('unsigned long', 'zq::gen::LongUnit'),  # one 32-bit unit through the stream's long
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
        if self.kind == 'named' and self.coding == 'host':
            return f'{self.name}@host({self.elem})'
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
        if inner.kind not in ('named', 'scalar') or inner.coding not in (None, 'host'):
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
    m = re.match(r'^([A-Za-z_][A-Za-z0-9_]*)@host\(([A-Za-z_][A-Za-z0-9_]*)\)$', s)
    if m:  # a list laid out, released and copied as one type and coded as another of its header
        return FT('named', name=m.group(1), coding='host', elem=FT('named', name=m.group(2)))
    m = re.match(r'^([A-Za-z_][A-Za-z0-9_]*)(?:@(inline))?$', s)
    if m and m.group(1) in SCALARS:
        fail(loc, f"'@inline' codes a fixed slot in place; '{m.group(1)}' is a number")
    if m:
        return FT('named', name=m.group(1), coding=m.group(2))
    fail(loc, f"cannot read the type '{s}'")
