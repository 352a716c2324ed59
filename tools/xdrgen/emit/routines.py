"""Release and copy routines: the hidden `zq::gen::release_T` / `dup_T` helpers of the layouts a
generated Free or Dup reaches, their declarations in `<stem>_xdr_impl.h`, and the exported Free
and Dup routines."""

from __future__ import annotations

from ..diagnostics import fail
from .common import HEADER_NOTE


class Routines:
    def helper_set(self):
        """Layouts that need the hidden release_/dup_ helpers: those reached from a generated
        Free or Dup routine, down to types that have both routines of their own."""
        need = set()

        def visit(t, root):
            p = t.prim()
            if p.kind not in ('bytes', 'list', 'struct', 'union') or not self.m.owns(p):
                return
            # a release that takes its holder's pointer slot cannot release a held-in-place copy
            if p.name in need or (not root and p.free and not p.free.slot and p.dup):
                return
            need.add(p.name)
            for name in self.m.refs(p):
                visit(self.types[name], False)

        for r in self.m.p.routines:
            if not r.hand:
                visit(self.types[r.type], True)
        return need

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
            elif r and not r.slot:
                out.append(f"{ind}{r.name}(&{lv}, 0);")
            elif t.kind == 'extern':
                fail(t.loc, f"'{t.name}' is laid out by hand and has no free routine to release it "
                     "with (extern ... free NAME)")
            else:
                out.append(f"{ind}zq::gen::release_{t.prim().name}(&{lv});")
        elif ft.kind == 'ptr':
            r = self.free_of(ft.elem.name) if ft.elem.kind == 'named' else None
            if r and r.slot:
                out.append(f"{ind}{r.name}(&{lv}, 1);")
                return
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

    def union_switch_without_arm(self, t, out, body):
        """union_switch for a copy: a value without an arm (which its codec refuses) keeps its
        discriminant and gets an empty payload, so the copy holds no pointer of the source."""
        cases = self.union_owning(t)
        for mem, labels in cases:
            out.append('    ' + ' '.join(labels))
            body(mem)
            out.append('      break;')
        owning = {l for _, labels in cases for l in labels}
        rest = [f"case {v}:" for v in sorted(t.arms) if f"case {v}:" not in owning]
        if rest:
            out.append('    ' + ' '.join(rest))
            out.append('      break;')
        out.append('    default:')
        out.append('      memset(static_cast<void *>(&dst->u), 0, sizeof dst->u);')
        out.append('      break;')

    def dup_stmts(self, ft, d, s, out, ind, dcount=None, scount=None, copied=False, alloc=False):
        """Deep-copy s into d (d zeroed, or with `copied` already a byte copy of s); on failure
        set rc and goto fail. With `alloc` a pointer gets its block whether or not s has one."""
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
            if copied and t.prim().kind == 'struct' and (r is None or not r.hand):
                fn = f"zq::gen::dup_in_place_{t.prim().name}"  # its bytes are there already
            out.append(f"{ind}if ((rc = {fn}(&{d}, &{s})) != 0) goto fail;")
        elif ft.kind == 'ptr':
            el = self.ctype(ft.elem)
            out.append(f"{ind}{{" if alloc else f"{ind}if ({s}) {{")
            out.append(f"{ind}  {d} = static_cast<{el} *>(zq_calloc(1, {self.pointee_size(ft)}));")
            out.append(f"{ind}  if ({d} == nullptr) {{")
            out.append(f"{ind}    rc = 300;")
            out.append(f"{ind}    goto fail;")
            out.append(f"{ind}  }}")
            inner = ind + '  '
            if alloc:
                out.append(f"{inner}if ({s}) {{")
                inner += '  '
            if self.m.owns(ft.elem):
                self.dup_stmts(ft.elem, f"(*{d})", f"(*{s})", out, inner)
            else:
                out.append(f"{inner}*{d} = *{s};")
            if alloc:
                out.append(f"{ind}  }}")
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
        owns = self.m.owns(elem)
        # Zeroing pays only for bytes a copy may leave unwritten: a null text or pointer, a
        # header's padding, the room past the count, or what a copy by hand does not set.
        whole = not owns or (not cap and self.copy_writes_whole(elem))
        out.append(f"{ind}if ({scount} != 0 && {sitems} != nullptr) {{")
        if whole:
            out.append(f"{ind}  {ditems} = static_cast<{et}{sep}*>(zq_malloc({capx} * sizeof({et})));")
        else:
            out.append(f"{ind}  {ditems} = static_cast<{et}{sep}*>(zq_calloc({capx}, sizeof({et})));")
        out.append(f"{ind}  if ({ditems} == nullptr) {{")
        out.append(f"{ind}    rc = 300;")
        out.append(f"{ind}    goto fail;")
        out.append(f"{ind}  }}")
        if owns:
            out.append(f"{ind}  for (uint32_t i = 0; i < {scount}; ++i) {{")
            # a failing item has released its own partial copy: only the earlier ones are left
            out.append(f"{ind}    {dcount} = {'i' if whole else 'i + 1'};")
            self.dup_stmts(elem, f"{ditems}[i]", f"{sitems}[i]", out, ind + '    ')
            out.append(f"{ind}  }}")
            if whole:
                out.append(f"{ind}  {dcount} = {scount};")
        else:
            out.append(f"{ind}  memcpy({ditems}, {sitems}, {scount} * sizeof({et}));")
            if cap:
                out.append(f"{ind}  memset(static_cast<void *>({ditems} + {scount}), 0, "
                           f"({capx} - {scount}) * sizeof({et}));")
            out.append(f"{ind}  {dcount} = {scount};")
        out.append(f"{ind}}}")

    def copy_writes_whole(self, ft):
        """Whether a copy of ft writes every byte of its destination, padding included, before
        anything can fail, and on failure releases what it copied: the generated copies of records
        and unions, which start with `*dst = *src` (those of lists and byte strings set only their
        two members)."""
        return (ft.kind == 'named' and self.types[ft.name].prim().kind in ('struct', 'union')
                and self.sets_destination(ft))

    def sets_destination(self, ft):
        """Whether the copy of ft leaves its destination releasable on every path by itself (a
        text or pointer copied from the source's null stays null; generated copies start by
        setting the whole destination), so that a union arm need not be zeroed first."""
        if ft.kind in ('text', 'ptr'):
            return True
        if ft.kind != 'named':
            return False
        t = self.types[ft.name]
        if t.kind == 'extern':
            return False
        r = self.dup_of(t.name)
        return t.prim().kind == 'bytes' or r is None or not r.hand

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
            r = self.dup_of(t.name)
            alloc = r.alloc if r is not None else ()
            for f in owning:
                self.dup_stmts(f.ft, f"dst->{f.name}", f"src->{f.name}", out, '  ',
                               f"dst->{f.name}Count", f"src->{f.name}Count",
                               alloc=f.name in alloc)
        elif t.kind == 'union':
            out.append("  *dst = *src;")
            out.append(f"  switch (src->{t.disc}) {{")
            def arm(mem):
                copied = self.sets_destination(t.members[mem])
                if not copied:
                    out.append(f"      memset(static_cast<void *>(&dst->u.{mem}), 0, "
                               f"sizeof dst->u.{mem});")
                self.dup_stmts(t.members[mem], f"dst->u.{mem}", f"src->u.{mem}", out, '      ',
                               copied=copied)

            r = self.dup_of(t.name)
            if t.default is None and t.members and r is not None and r.others == 'empty':
                self.union_switch_without_arm(t, out, arm)
            else:
                self.union_switch(t, out, arm)
            out.append('  }')
        out.append("  return 0;")
        out.append("fail:")
        out.append(f"  zq::gen::release_{t.name}(dst);")
        out.append("  return rc;")
        return out

    def helper_defs(self, types):
        """The hidden helpers of a file's layouts, in the library's namespace."""
        out = ['namespace zq::gen {', '']
        for t in types:
            if t.primary is None and t.name in self.helpers:
                out.append(f"void release_{t.name}({t.name} *p) {{")
                out += self.release_body(t)
                out += ['}', '']
                body = self.dup_body(t)
                if t.kind == 'struct':
                    # a held copy whose bytes are already there copies only what the record owns
                    assert body[1] == "  *dst = *src;"
                    out.append(f"int dup_{t.name}({t.name} *dst, const {t.name} *src) {{")
                    out += ["  *dst = *src;", f"  return dup_in_place_{t.name}(dst, src);", '}', '']
                    out.append(f"int dup_in_place_{t.name}({t.name} *dst, const {t.name} *src) {{")
                    body = body[:1] + body[2:]
                else:
                    out.append(f"int dup_{t.name}({t.name} *dst, const {t.name} *src) {{")
                out += body
                out += ['}', '']
        out.append('}  // namespace zq::gen')
        out.append('')
        return out

    def routine_defs(self, file):
        """The generated Free and Dup routines of a file's types, with C linkage."""
        out = []
        for r in self.m.p.routines:
            t = self.types[r.type]
            if t.file != file or r.hand:
                continue
            p = t.prim()
            owning = self.m.owns(p)
            if r.what == 'free':
                out += self.free_def(r, t, p, owning)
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
        return out

    def free_def(self, r, t, p, owning):
        out = []
        if r.slot:
            out.append(f"extern \"C\" void {r.name}({t.name} **slot, unsigned char freeStruct) {{")
            out.append("  if (slot == nullptr || *slot == nullptr) return;")
            out.append(f"  {t.name} *object = *slot;")
        else:
            out.append(f"extern \"C\" void {r.name}({t.name} *object, unsigned char freeStruct) {{")
            out.append("  if (object == nullptr) return;")
        if owning:
            out.append(f"  zq::gen::release_{p.name}(object);")
        out.append("  if (freeStruct) {")
        out.append("    zq_free(object);")
        if r.slot:
            out.append("    *slot = nullptr;")
        out.append("    return;")
        out.append("  }")
        if r.zero:
            out.append("  memset(static_cast<void *>(object), 0, sizeof *object);")
        elif p.kind == 'union' and not any(m == p.disc for m, _ in r.reset):
            out.append(f"  object->{p.disc} = 0;")
        for m, v in r.reset:
            out.append(f"  object->{m}[0] = '\\0';" if v == '""' else f"  object->{m} = {v};")
        out += ['}', '']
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
                if t.kind == 'struct':
                    out.append(f"int dup_in_place_{t.name}({t.name} *dst, const {t.name} *src);")
        for t in self.file_types(file):
            if t.codec == 'hand':
                out.append(f"// Written by hand beside the description: xdr_{t.name}.")
        out += ['', '}  // namespace zq::gen', '', '#endif', '']
        self.write(self.impl(file), '\n'.join(out))
