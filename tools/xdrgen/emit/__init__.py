"""Emitters, one per output; `Emitter.emit_all` writes every output of one subsystem."""

from __future__ import annotations

from ..model import Model
from .codecs import Codecs
from .common import Files
from .exports import Exports
from .headers import Headers
from .registry import Registry
from .routines import Routines
from .source import Source


class Emitter(Files, Headers, Codecs, Routines, Source, Exports, Registry):
    def __init__(self, model: Model, files, emit_dir, outdir):
        self.m = model
        self.types = model.types
        self.files = files  # display path -> (subdir, stem)
        self.emit_dir = emit_dir
        self.outdir = outdir
        self.helpers = self.helper_set()

    def emit_all(self):
        sub = self.emit_dir
        self.emit_forward(sub)
        for file in self.files:
            if self.files[file][0] == sub:
                self.emit_header(file)
                self.emit_impl(file)
                self.emit_source(file)
        self.emit_exports(sub)
        self.emit_registry(sub)
