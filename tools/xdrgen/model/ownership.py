"""Memory ownership: whether a field type or a type holds memory that a release frees and a copy
duplicates (texts, pointers, counted arrays, byte strings, lists, and what holds them)."""

from __future__ import annotations

from ..reading.fieldtypes import FT


class Ownership:
    def owns(self, ft_or_t, seen=None, hooks=False):
        seen = seen if seen is not None else set()
        if isinstance(ft_or_t, FT):
            ft = ft_or_t
            if ft.kind in ('text', 'ptr', 'carray'):
                return True
            if ft.kind == 'guard':
                return hooks
            if ft.kind == 'vec':
                return self.owns(ft.elem, seen, hooks)
            if ft.kind == 'named':
                return self.owns(self.types[ft.name], seen, hooks)
            return False
        t = ft_or_t.prim()
        if t.kind == 'extern':
            return not t.flat
        if t.name in seen:
            return False
        seen.add(t.name)
        if t.kind in ('bytes', 'list'):
            return True
        if t.kind == 'struct':
            return any(self.owns(f.ft, seen, hooks) for f in t.fields)
        if t.kind == 'union':
            return any(self.owns(ft, seen, hooks) for ft in t.members.values())
        return False

    def holds_host_form(self, t, seen=None):
        """Whether t holds, anywhere below it, a list coded in another list's form (`@host`)."""
        seen = seen if seen is not None else set()
        t = t.prim()
        if t.name in seen:
            return False
        seen.add(t.name)

        def reaches(ft):
            if ft.kind == 'named':
                return ft.coding == 'host' or self.holds_host_form(self.types[ft.name], seen)
            return ft.kind in ('ptr', 'vec', 'carray') and reaches(ft.elem)

        return any(reaches(ft) for ft in self.member_types(t))

    def free_visits(self, ft_or_t):
        """Whether free mode of a codec has anything to do with it: memory to release, or a guard
        hook, which is called in every mode."""
        return self.owns(ft_or_t, hooks=True)
