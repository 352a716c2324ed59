"""Codecs: the straight-line `xdr_T` of every generated type on the library's XDR layer."""

from __future__ import annotations

from ..diagnostics import fail
from ..reading.fieldtypes import FT, NO_MAX, SCALARS


class Codecs:
    # coding expressions over the stream x and the lvalue lv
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
        if ft.kind == 'named' and ft.coding == 'host':
            h = ft.elem.name
            return f"xdr_{h}({x}, reinterpret_cast<{h} *>(&{lv}))"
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
            if ft.elem == FT('scalar', 'char'):  # the optional character
                return (f"zq::xdr::pointer_of({x}, &{lv}, {self.pointee_size(ft)}, "
                        f"[](XDR *s, char *o) -> bool_t {{ return zq::gen::OptionalChar(s, o); }})")
            return (f"zq::xdr::pointer({x}, &{lv}, [](XDR *s, {el} *o) -> bool_t {{ "
                    f"return {self.code_expr(ft.elem, '(*o)', 's')}; }})")
        fail(None, f'cannot code {ft} as an expression')

    def code_stmts(self, ft, lv, out, ind, count_lv=None, x='xdrs'):
        if ft.kind == 'vec':
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i)")
            out.append(f"{ind}  if (!{self.code_expr(ft.elem, f'{lv}[i]', x)}) return FALSE;")
        elif ft.kind == 'carray':
            out.append(f"{ind}if (!{self.array_expr(ft.elem, '&' + lv, '&' + count_lv, NO_MAX, x)}) "
                       "return FALSE;")
        else:
            out.append(f"{ind}if (!{self.code_expr(ft, lv, x)}) return FALSE;")

    def free_stmts(self, ft, lv, out, ind, count_lv=None, x='xdrs'):
        """Free mode of a member, for a stream known to be in free mode: texts, arrays and pointers
        are released directly, and the free-mode statements of a generated struct or
        list it holds are written in place, so a release makes no call per level and none per item
        of a list of generated structs. Anything else (byte strings, a struct with hooks, a tree
        type, a union, a hand codec, a list in another form) goes through its codec."""
        t = self.types.get(ft.name) if ft.kind == 'named' and ft.coding is None else None
        if t is not None and t.codec == 'gen' and not t.recursive:
            if t.kind == 'struct' and not any(f.ft.kind == 'guard' for f in t.fields):
                for f in t.fields:
                    if not f.memonly and self.m.free_visits(f.ft):
                        self.free_stmts(f.ft, f"{lv}.{f.name}", out, ind, f"{lv}.{f.name}Count", x)
                return
            if t.kind == 'list':
                out.append(f"{ind}{self.free_array_expr(t.elem, f'&{lv}.{t.m2}', f'&{lv}.{t.m1}', x)};")
                return
        if ft.kind == 'text':
            out.append(f"{ind}zq::xdr::free_string(&{lv});")
        elif ft.kind == 'carray':
            out.append(f"{ind}{self.free_array_expr(ft.elem, '&' + lv, '&' + count_lv, x)};")
        elif ft.kind == 'ptr' and ft.elem != FT('scalar', 'char'):
            out.append(f"{ind}zq::xdr::free_pointer({x}, &{lv}, {self.free_lambda(ft.elem, 'o')});")
        elif ft.kind == 'vec':
            inner = []
            self.free_stmts(ft.elem, f'{lv}[i]', inner, ind + '  ', x=x)
            out.append(f"{ind}for (u_int i = 0; i < {ft.n}u; ++i) {{")
            out += inner
            out.append(f"{ind}}}")
        else:
            self.code_stmts(ft, lv, out, ind, count_lv, x)

    def free_lambda(self, elem, var):
        """What an item or pointee of type elem holds, released, as a lambda over the stream s and
        a pointer to it; one whose release is a codec call returns that call's result."""
        et = self.ctype(elem)
        sep = '' if et.endswith('*') else ' '
        if not self.m.free_visits(elem):
            return f"[](XDR *, {et}{sep}*) -> bool_t {{ return TRUE; }}"
        stmts = []
        self.free_stmts(elem, f'(*{var})', stmts, '', x='s')
        stream = 's' if any('(s, ' in line for line in stmts) else ''
        head = f"[](XDR *{stream}, {et}{sep}*{var}) -> bool_t {{"
        if len(stmts) == 1 and stmts[0].startswith('if (!') and stmts[0].endswith(') return FALSE;'):
            return f"{head} return {stmts[0][len('if (!'):-len(') return FALSE;')]}; }}"
        return f"{head} {' '.join(stmts)} return TRUE; }}"

    def free_array_expr(self, elem, items, count, x='xdrs'):
        if not self.m.free_visits(elem):
            return f"zq::xdr::free_flat({items}, {count})"
        return f"zq::xdr::free_array({x}, {items}, {count}, {self.free_lambda(elem, 'e')})"

    def array_fn(self, elem):
        """Items that hold no memory are not visited in free mode."""
        return 'zq::xdr::array' if self.m.free_visits(elem) else 'zq::xdr::flat_array'

    def array_expr(self, elem, items, count, mx, x='xdrs'):
        et = self.ctype(elem)
        sep = '' if et.endswith('*') else ' '
        return (f"{self.array_fn(elem)}({x}, {items}, {count}, "
                f"{'~0u' if mx == NO_MAX else str(mx) + 'u'}, "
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
            mx = '' if t.max == NO_MAX else f", {t.max}u"
            coded = f"zq::gen::CountedBytes(xdrs, &objp->{t.m2}, &objp->{t.m1}{mx})"
            if t.guarded:
                out.append("  return ZQGuardOpaqueOnHook(xdrs, nullptr) &&")
                out.append(f"         {coded} &&")
                out.append("         ZQGuardOpaqueOffHook(xdrs, nullptr);")
            else:
                out.append(f"  return {coded};")
        elif t.kind == 'list':
            if t.elem.kind == 'named' and t.elem.coding == 'inline':
                # slots of an array the primitive allocates are zeroed already
                et = self.types[t.elem.name]
                out.append("  if (xdrs->x_op == XDR_FREE) {")
                out.append(f"    zq::xdr::free_flat(&objp->{t.m2}, &objp->{t.m1});")
                out.append("    return TRUE;")
                out.append("  }")
                out.append(f"  const bool fresh = xdrs->x_op == XDR_DECODE && objp->{t.m2} == nullptr;")
                out.append(f"  return zq::xdr::flat_array(xdrs, &objp->{t.m2}, &objp->{t.m1}, "
                           f"{'~0u' if t.max == NO_MAX else str(t.max) + 'u'}, "
                           f"[fresh](XDR *s, {et.name} *e) -> bool_t {{ "
                           f"return zq::gen::InlineSlot(s, *e, {et.size}u, fresh); }});")
            else:
                if self.m.free_visits(t.elem):
                    # the items are released in place, without a call per item
                    out.append("  if (xdrs->x_op == XDR_FREE) {")
                    out.append(f"    {self.free_array_expr(t.elem, f'&objp->{t.m2}', f'&objp->{t.m1}')};")
                    out.append("    return TRUE;")
                    out.append("  }")
                out.append(f"  return {self.array_expr(t.elem, f'&objp->{t.m2}', f'&objp->{t.m1}', t.max)};")
        elif t.kind == 'struct':
            coded = [f for f in t.fields if not f.memonly]
            body, free = [], []
            for f in coded:
                self.code_stmts(f.ft, f"objp->{f.name}", body, '  ', f"objp->{f.name}Count")
                if self.m.free_visits(f.ft):
                    self.free_stmts(f.ft, f"objp->{f.name}", free, '    ', f"objp->{f.name}Count")
            if not free:
                out.append("  if (xdrs->x_op == XDR_FREE) return TRUE;")
            elif [line[2:] for line in free] != body:
                # free mode visits only what it has something to do with, in place
                out.append("  if (xdrs->x_op == XDR_FREE) {")
                out += free
                out.append("    return TRUE;")
                out.append("  }")
            out += body
            out.append("  return TRUE;")
        elif t.kind == 'union':
            if not self.m.free_visits(t):
                out.append("  if (xdrs->x_op == XDR_FREE) return TRUE;")
            else:
                out += self.union_free_block(t)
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
                # a value without an arm holds nothing to release, so free mode goes on
                out.append("    default:")
                out.append("      return xdrs->x_op == XDR_FREE;")
            else:
                a = t.default
                body = ('return TRUE;' if a.member is None else
                        f"return {self.code_expr(self.arm_ft(t, a), f'objp->u.{a.member}')};")
                out.append("    default:")
                out.append(f"      {body}")
            out.append("  }")
        return out

    def union_free_block(self, t):
        """Free mode of a union: only the arms that hold memory are released, each in place; the
        discriminant is not coded and any other value holds nothing."""
        def visits(a):
            return a is not None and a.member is not None and self.m.free_visits(a.ft)

        groups = {}
        for v in sorted(t.arms):
            if visits(t.arms[v]):
                a = t.arms[v]
                groups.setdefault((a.member, str(a.ft)), (a, []))[1].append(v)
        out = ["  if (xdrs->x_op == XDR_FREE) {", f"    switch (objp->{t.disc}) {{"]

        def arm(labels, a):
            out.append(f"      {labels}")
            self.free_stmts(a.ft, f'objp->u.{a.member}', out, '        ')
            out.append("        return TRUE;")

        for a, values in groups.values():
            arm(' '.join(f"case {v}:" for v in values), a)
        if visits(t.default):
            # the values of the other arms must not reach the default arm's release
            others = [v for v in sorted(t.arms) if not visits(t.arms[v])]
            if others:
                out.append(f"      {' '.join(f'case {v}:' for v in others)}")
                out.append("        return TRUE;")
            arm('default:', t.default)
        else:
            out.append("      default:")
            out.append("        return TRUE;")
        out += ["    }", "  }"]
        return out

    def codec_defs(self, types):
        """The generated codecs of a file's types, with C linkage."""
        out = []
        for t in types:
            if t.codec != 'gen':
                continue
            out.append(f"extern \"C\" {self.codec_proto(t)} {{")
            out += self.codec_body(t)
            out += ['}', '']
        return out
