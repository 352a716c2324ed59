"""The command line: reads the descriptions, builds the checked model and writes the outputs of
one subsystem (or only its export list, which the build needs at configure time)."""

from __future__ import annotations

import argparse
import os
import sys

from .diagnostics import DescriptionError
from .emit import Emitter
from .emit.common import stem_of, subdir_of
from .model import Model
from .reading.statements import Parser


def load(paths, root=None):
    p = Parser()
    files = {}
    for path in paths:
        display = os.path.relpath(path, root) if root else path
        files[display] = (subdir_of(path), stem_of(path))
        p.parse_file(path, display)
    return Model(p), files


def main(argv=None):
    ap = argparse.ArgumentParser(prog="xdrgen", description=__doc__)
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
            em.emit_exports(a.emit)
        else:
            em.emit_all()
    except DescriptionError as e:
        print(str(e), file=sys.stderr)
        return 1
    except OSError as e:
        print(f"xdrgen: {e}", file=sys.stderr)
        return 1
    return 0
