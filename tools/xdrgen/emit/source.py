"""The `<stem>_xdr.cpp` of a description file: includes, pinned sizes, codecs, helpers, routines."""

from __future__ import annotations

from .common import HEADER_NOTE


class Source:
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
        out += self.codec_defs(types)
        out += self.helper_defs(types)
        out += self.routine_defs(file)
        self.write(f"{self.files[file][0]}/{self.files[file][1]}_xdr.cpp", '\n'.join(out))
