"""The checked model: resolution errors, record versions and their checks, union tables and
derived types, layout twins, recursion."""

import unittest

from xdrgen.diagnostics import DescriptionError
from xdrgen.testing import ExpectError, GENERATIONS, model


class Errors(ExpectError, unittest.TestCase):
    def test_cases(self):
        cases = [
            ('struct A\n  x Nope\nend', 2, "unknown type 'Nope'"),
            ('union U on kind\n  1 a u32\n  2 a text\nend', 3, 'memory differs'),
            ('list L of u32\nstruct A\n  x L@inline\nend', 3, "'@inline' codes a fixed slot"),
            ('struct A\n  x A\nend', 1, 'holds itself by value'),
            ('struct A = B: x u32', 1, "unknown type 'B'"),
            ('struct B\n  x u32\nend\nstruct A = B: y text', 4, "no member 'y'"),
            ('list L of u32\nlist M of i32 layout L', 2, 'memory differs'),
            ('size Q 8', 1, "unknown type 'Q'"),
            ('list L of u32\nfree F L reset nothing', 2, "no member 'nothing'"),
            # kept-record states: members held by value, numbers, name slots, the whole record
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset u.nope', 10, "'U' has no member 'nope'"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset t.kind', 10, "does not hold a struct or union by value"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset t=1', 10, "'t' is not a number to set"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset name=1', 10, "'name' is not a number to set"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset u.kind=\"\"', 10, "'u.kind' is not a name slot"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset u.kind=x', 10, "not a number or"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\nfree F R reset all,u.kind', 10, "stands alone"),
            ('fixed N 8\nunion U on kind\n  1 id u32\nend\nstruct R\n  name N\n  u U\n  t text\nend\ndup D R slot', 10, "unknown option 'slot'"),
        ]
        for text, line, fragment in cases:
            with self.subTest(text=text):
                self.expect(text, line, fragment)

    def test_record_checks(self):
        base = GENERATIONS.count('\n') + 1
        cases = [
            # G4 may differ from the last G3 only in its control record
            ('record R filled G5\n  control @control\n  name text<=255\nversions\n'
             '  G3: name text<=31\n  G4: name text<=64\n  G5\nend', 6, 'beyond its control record'),
            ('record R filled G5\n  control @control\nversions\n  G4\n  G3\n  G5\nend', 5,
             'protocol order'),
            ('record R filled G5\n  control @control\nversions\n  G3\n  G3\n  G5\nend', 5,
             'listed twice'),
            ('record R filled G5\n  control @control\nversions\n  G4\nend', 1,
             'is not among the rows'),
            ('record R filled G5 vs above\n  control @control\n  x u32\nversions\n'
             '  G3: -x\n  G5\nend', 6, 'marked filled'),
            ('record R filled G5\n  control @control\nversions\n  G3: control C4\n  G5\nend', 4,
             'its control record is C3'),
            ('record R filled G5\n  control @control\n  n ZQName\nversions\n'
             '  G3a: n ZQLegacyName\n  G3b | twin G3a\n  G5\nend', 6, 'memory differs'),
            ('record R filled G5\n  control @control\n  n ZQName\nversions\n'
             '  G3a\n  G3b: n ZQName@inline | twin G3a\n  G5\nend', 6, 'code different bytes'),
        ]
        for text, line, fragment in cases:
            with self.subTest(text=text):
                with self.assertRaises(DescriptionError) as cm:
                    model(GENERATIONS + text)
                self.assertEqual(cm.exception.loc.line, base + line - 1, str(cm.exception))
                self.assertIn(fragment, str(cm.exception))


class WithoutCodec(unittest.TestCase):
    def test_union_arms(self):
        shape = 'struct S codec none\n  x text\nend\nunion U on k{}\n  1 s S\nend'
        self.assertIn('U', model(shape.format(' codec none')).types)
        with self.assertRaises(DescriptionError) as cm:
            model(shape.format(''))
        self.assertIn("'S' has no codec", str(cm.exception))


class Derivations(unittest.TestCase):
    def test_record_versions_and_layouts(self):
        m = model(GENERATIONS + """
record R filled G5b
  control @control
  names ZQInlineNameList
  status @status
versions
  G1 G2 G3a G3b G4: names ZQLegacyNameList
  G5a: names ZQNameList
  G5b
end
list ZQNameList of ZQName
list ZQInlineNameList of ZQName@inline layout ZQNameList
list ZQLegacyNameList of ZQLegacyName
""")
        t = m.types
        self.assertEqual([f.ft.name for f in t['R_G1'].fields], ['C1', 'ZQLegacyNameList', 'S1'])
        self.assertEqual([f.ft.name for f in t['R_G3b'].fields], ['C3', 'ZQLegacyNameList', 'S3'])
        self.assertEqual(t['R_G5b'].fields[1].ft.name, 'ZQInlineNameList')
        # the filled version is the layout; G5a has the same memory and becomes a typedef
        self.assertIsNone(t['R_G5b'].primary)
        self.assertIs(t['R_G5a'].primary, t['R_G5b'])
        self.assertIs(t['R_G3b'].primary, t['R_G3a'])
        self.assertIs(t['ZQInlineNameList'].primary, t['ZQNameList'])
        self.assertEqual(m.bare['R'], 'R_G5b')

    def test_versions_share_a_struct_only_over_one_member_type(self):
        # two lists of the same memory declared apart stay two C types, and so do the versions
        # that hold them; a list declared with the other's layout is one type
        m = model(GENERATIONS + """
struct Item
  t text<=255
end
struct ItemV2 = Item: t text<=129
list ListV2 of ItemV2
list Wide of Item
list Same of ItemV2 layout Wide
record R filled G5
  control @control
  entries Wide
versions
  G3a: entries ListV2
  G3b
  G3c: entries Same
  G4: entries Same
  G5
end
""")
        t = m.types
        self.assertIs(t['ItemV2'].primary, t['Item'])
        self.assertIsNone(t['ListV2'].primary)
        self.assertIsNone(t['R_G3a'].primary)
        self.assertIsNone(t['R_G3b'].primary)
        self.assertIs(t['R_G3c'].primary, t['R_G3b'])

    def test_vs_above_chain(self):
        m = model(GENERATIONS + """
record R filled G5 vs above
  control @control
  a u32
  b text<=255
  p u32
end_placeholder
""".replace('end_placeholder', 'versions\n  G3: b text<=31; -p\n  G4\n  G5: b text<=255; +p u32\nend'))
        self.assertEqual([f.name for f in m.types['R_G4'].fields], ['control', 'a', 'b'])
        self.assertEqual(m.types['R_G4'].fields[2].ft.max, 31)

    def test_added_memory_only_member_in_place(self):
        m = model('bytes B\nstruct A\n  b B\n  n u32\nend\n'
                  'struct C = A: +s u32 memonly before b; +on @on(s) before b')
        self.assertEqual([(f.name, f.memonly) for f in m.types['C'].fields],
                         [('s', True), ('on', False), ('b', False), ('n', False)])

    def test_headerless_families_and_optional_numbers(self):
        m = model(GENERATIONS + """
struct AltHeader
  user text
end
record ZQAltThing filled Current headerless
  header AltHeader
  one    char*
  status S3
versions
  Older: header C1; status S1
  Current
end
""")
        self.assertEqual(m.types['ZQAltThing_Older'].fields[0].ft.name, 'C1')
        self.assertEqual(m.types['ZQAltThing_Current'].fields[1].ft.kind, 'ptr')
        self.assertEqual(m.bare['ZQAltThing'], 'ZQAltThing_Current')
        with self.assertRaises(DescriptionError) as cm:
            model(GENERATIONS + 'record R filled G5\n  name text\nversions\n  G5\nend')
        self.assertIn("headerless", str(cm.exception))

    def test_union_matrix_and_derived_union(self):
        m = model("""
struct A
  x u32
end
struct B = A: +y u32
unions U1 U2 U3 on kind
  0   -
  2   v: A = B
  3   w: ! A =
end
union V = U3: 3 !; 9 z text
""")
        t = m.types
        self.assertEqual(sorted(t['U1'].arms), [0, 2])
        self.assertEqual(t['U2'].arms[2].ft.name, 'A')
        self.assertEqual(t['U3'].arms[2].ft.name, 'B')
        self.assertEqual(sorted(t['U3'].arms), [0, 2, 3])
        self.assertEqual(sorted(t['V'].arms), [0, 2, 9])

    def test_declared_layout_of_a_table_column(self):
        text = """
struct A
  x u32
end
struct B = A: x u32@int
unions U1 U2 on kind
  2   v: B A
end
layout U1 U2
"""
        t = model(text).types
        # the declared layout stays primary although declared after its twin
        self.assertIs(t['U1'].primary, t['U2'])
        self.assertIsNone(t['U2'].primary)
        self.assertIs(t['B'].primary, t['A'])
        for bad, fragment in [('layout U1 U2\nunions U1 U2 on kind\n  2 v: A A\nend',
                               'not declared'),
                              (text.replace('B A', 'u32 text'), 'memory differs'),
                              (text + 'layout U1 U2', 'already has')]:
            with self.subTest(bad=bad):
                with self.assertRaises(DescriptionError) as cm:
                    model(bad)
                self.assertIn(fragment, str(cm.exception))

    def test_recursion_is_found(self):
        m = model("""
union Q on op
  0 -
  3 neg Q*
  4 rel R*
end
struct R
  left Q
end
struct Flat
  x u32
end
""")
        self.assertTrue(m.types['Q'].recursive)
        self.assertTrue(m.types['R'].recursive)
        self.assertFalse(m.types['Flat'].recursive)


class Ownership(unittest.TestCase):
    def test_memory_and_free_mode(self):
        m = model("""
fixed N 8
bytes B
extern X flat header x.h
extern Y free FreeY dup DupY header y.h
struct Flat
  n N
  inl N@inline
  ids u32[4]
  when double
end
struct Hooked
  slot u32 memonly
  on @on(slot)
  x u32
end
struct Deep
  f Flat
  h Hooked
end
union FlatU on k
  1 f Flat
  2 x X
end
union OwnU on k
  1 f Flat
  2 t text
end
list FlatL of Deep
list NumL of u32
list SlotL of N@inline
struct Texts
  t text
end
struct Later
  n u32
  o OwnU
end
""")
        # (type, holds memory, free mode has something to do)
        cases = [('N', False, False), ('B', True, True), ('X', False, False), ('Y', True, True),
                 ('Flat', False, False), ('Hooked', False, True), ('Deep', False, True),
                 ('FlatU', False, False), ('OwnU', True, True), ('FlatL', True, True),
                 ('NumL', True, True), ('SlotL', True, True), ('Texts', True, True),
                 ('Later', True, True)]
        for name, owns, visits in cases:
            with self.subTest(name=name):
                self.assertEqual(m.owns(m.types[name]), owns)
                self.assertEqual(m.free_visits(m.types[name]), visits)
        # list items: what a release must visit
        for name, visits in [('FlatL', True), ('NumL', False), ('SlotL', False)]:
            with self.subTest(items_of=name):
                self.assertEqual(m.free_visits(m.types[name].elem), visits)


if __name__ == '__main__':
    unittest.main()
