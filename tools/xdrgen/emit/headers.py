"""C layouts: `zqforward_xdr.h` (every typedef of a subsystem) and `<stem>_xdr.h` (the struct of
every distinct layout, the exported prototypes, the bare family names)."""

from __future__ import annotations

from ..reading.fieldtypes import SCALARS
from .common import HEADER_NOTE


class Headers:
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
                    held = f"{t.name} **slot" if r.slot else f"{t.name} *object"
                    out.append(f"ZQ_EXPORT void {r.name}({held}, unsigned char freeStruct);")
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
