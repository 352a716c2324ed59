"""What the statements declare: types, their members and arms, release and copy routines, record
families with their version rows, and arm-by-generation union tables. The model fills in what it
derives (layout primaries, union members, recursion) on the same objects."""

from __future__ import annotations

import re
from dataclasses import dataclass, field
from typing import Optional

from ..diagnostics import Loc, fail
from .fieldtypes import FT, NO_MAX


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
    reset: list = field(default_factory=list)  # (member path, number or '""')
    zero: bool = False  # kept, the whole record becomes zero (`reset all`)
    slot: bool = False  # takes the address of its holder's pointer and nulls it with the block
    cap: int = 0  # 0 exact, else round up to the next multiple strictly above count
    nullsrc: str = 'zero'
    lossy: bool = False  # a copy that by its definition (or a member's) does not reproduce every source
    others: str = 'copied'  # a union value without an arm: its payload 'copied' or left 'empty'
    alloc: tuple = ()  # pointer members a copy always allocates (zeroed when the source has none)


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
