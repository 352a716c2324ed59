"""Type and record description compiler: turns *.zqd descriptions into C layouts, XDR codecs,
release and copy routines, the export list and a codec registry for tests.

The stages, one subpackage each: `reading` (lines, statements, field types) gives the
declarations; `model` resolves and checks them (union tables, derived types, record versions,
routines, recursion, layout twins); `emit` writes one output per module. `cli` runs them.
The language is described in README.md beside this file. Standard library only.
"""

from .cli import load, main
from .diagnostics import DescriptionError, Loc
from .emit import Emitter
from .model import Model
from .reading import Parser

__all__ = ['DescriptionError', 'Emitter', 'Loc', 'Model', 'Parser', 'load', 'main']
