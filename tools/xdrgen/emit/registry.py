"""The registry of every codec for tests, fuzzers and benchmarks: name, size, codec, a sample
filler, Free, Dup and named twin (`model/xdrregistry.h`)."""

from __future__ import annotations

from ..reading.fieldtypes import NO_MAX, SCALARS
from .common import HEADER_NOTE


class Registry:
    def fill_stmts(self, ft, lv, out, ind, count_lv=None):
        if ft.kind == 'slot':
            out.append(f"{ind}f.Slot({lv}, {ft.n}u);")
        elif ft.kind == 'named' and ft.coding == 'host':
            h = ft.elem.name
            out.append(f"{ind}fill_{h}(reinterpret_cast<{h} *>(&{lv}), f);")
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
            out.append(f"{ind}  {lv} = static_cast<{el} *>(f.Alloc(1, {self.pointee_size(ft)}));")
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
            # What a codec decodes in the host form, the routines would read in the other form.
            host = self.m.holds_host_form(t)
            fr = t.free.name if t.free and not host else None
            dp = t.dup.name if t.dup and not host else None
            # A lossy copy (an empty location, a list whose definition drops parts) codes other bytes.
            lossy = 'true' if t.dup and t.dup.lossy else 'false'
            release = (f'{{ {t.name} *o = static_cast<{t.name} *>(p); {fr}(&o, s); }}'
                       if t.free and t.free.slot else f'{{ {fr}(static_cast<{t.name} *>(p), s); }}')
            out.append(f'  {{"{t.name}", sizeof({t.name}), '
                       f'[](XDR *x, void *p) -> bool_t {{ return xdr_{t.name}(x, static_cast<{ot} *>(p)); }}, '
                       f'[](void *p, Filler &f) {{ fill_{t.name}(static_cast<{ot} *>(p), f); }}, '
                       + (f'[](void *p, unsigned char s) {release}, ' if fr else 'nullptr, ')
                       + (f'[](void *d, const void *s) {{ return {dp}(static_cast<{t.name} *>(d), '
                          f'static_cast<const {t.name} *>(s)); }}, ' if dp else 'nullptr, ')
                       + (f'"{twin}"' if twin else 'nullptr') + f', {lossy}}},')
        if not types:
            out.append('  {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, false},')
        out += ['};', '', '}  // namespace', '',
                f"std::span<const CodecInfo> {sub.capitalize()}Codecs() {{",
                f"  return std::span<const CodecInfo>(kCodecs, {len(types)});", '}', '',
                '}  // namespace zq::gen', '']
        self.write(f"{sub}/registry_xdr.cpp", '\n'.join(out))
