"""The description compiler's own tests: what it accepts, what it derives, and that every
description error names its file and line."""

import os
import tempfile
import unittest

import xdrgen

GENERATIONS = """
generation 1 control C1 status S1
generation 2 control C2 status S1
generation 3 control C3 status S3
generation 4 control C4 status S3
generation 5 control C5 status S3
struct C1
  a u32
end
struct C2 = C1: +b u32
struct C3 = C1: +c u32
struct C4 = C1: +d u32
struct C5 = C1: +e text
list S1 of u32
list S3 of i32
fixed ZQName 255
fixed ZQLegacyName 31
"""


def model(text, name='model/t.zqd'):
    p = xdrgen.Parser()
    p.parse_lines(text.split('\n'), name)
    return xdrgen.Model(p)


class Errors(unittest.TestCase):
    def expect(self, text, line, fragment):
        with self.assertRaises(xdrgen.DescriptionError) as cm:
            model(text)
        self.assertEqual(cm.exception.loc.line, line, str(cm.exception))
        self.assertIn(fragment, str(cm.exception))
        self.assertTrue(str(cm.exception).startswith(f'model/t.zqd:{line}: error: '))

    def test_cases(self):
        cases = [
            ('struct A\n  x Nope\nend', 2, "unknown type 'Nope'"),
            ('struct A\n  x u32\n', 1, "not closed with 'end'"),
            ('list L of u32\nlist L of u32', 2, 'declared twice'),
            ('union U on kind\n  1 a u32\n  2 a text\nend', 3, 'memory differs'),
            ('fixed N 4\nstruct A\n  x N@inline\n  y u32@inline\nend', 4, "codes a fixed slot"),
            ('list L of u32\nstruct A\n  x L@inline\nend', 3, "'@inline' codes a fixed slot"),
            ('struct A\n  x u32 maybe\nend', 2, "unknown option 'maybe'"),
            ('frobnicate A', 1, "unknown statement 'frobnicate'"),
            ('struct A\n  x A\nend', 1, 'holds itself by value'),
            ('struct A = B: x u32', 1, "unknown type 'B'"),
            ('struct B\n  x u32\nend\nstruct A = B: y text', 4, "no member 'y'"),
            ('list L of u32\nlist M of i32 layout L', 2, 'memory differs'),
            ('size Q 8', 1, "unknown type 'Q'"),
            ('list L of u32\nfree F L reset nothing', 2, "no member 'nothing'"),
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
                with self.assertRaises(xdrgen.DescriptionError) as cm:
                    model(GENERATIONS + text)
                self.assertEqual(cm.exception.loc.line, base + line - 1, str(cm.exception))
                self.assertIn(fragment, str(cm.exception))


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
        with self.assertRaises(xdrgen.DescriptionError) as cm:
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

    def test_samples_limit_the_filler(self):
        m = model('union U on kind codec hand samples 1,3-4\n  1 a u32\n  2 b text\n  3,4 a u32\n'
                  '  5 -\nend\nunion V = U codec hand samples 2: 5 !')
        self.assertEqual(m.types['U'].samples, [1, 3, 4])
        self.assertEqual(m.types['V'].samples, [2])
        with self.assertRaises(xdrgen.DescriptionError):
            model('struct A = B samples 1: =')

    def test_lossy_copies(self):
        # hand-written or generated over members whose copies are lossy
        for text in ('list L of u32\nhand dup DupL L lossy', 'list L of u32\ndup DupL L lossy'):
            self.assertTrue(model(text).p.routines[0].lossy)

    def test_character_vectors(self):
        m = model('struct A\n  t char[4]@vector\n  s char[4]\nend\nstruct B = A: t char[4]')
        t = m.types['A'].fields[0].ft
        self.assertEqual((t.kind, t.n, t.elem.name), ('vec', 4, 'char'))
        self.assertEqual(str(t), 'char[4]@vector')
        self.assertIs(m.types['B'].primary, m.types['A'])  # one memory, two codings
        with self.assertRaises(xdrgen.DescriptionError):
            model('struct A\n  t char[0]@vector\nend')

    def test_guard_hooks(self):
        text = ('bytes B\nstruct A\n  slot u32 memonly\n  on @on(slot)\n  b B\n  off @off\nend\n'
                'struct C = A: -slot; on @on')
        m = model(text)
        self.assertEqual([str(f.ft) for f in m.types['A'].fields][1:], ['@on(slot)', 'B', '@off'])
        self.assertIsNone(m.types['C'].primary)  # the slot is gone: other memory
        e = xdrgen.Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.codec_body(m.types['A']))
        self.assertIn('ZQGuardOpaqueOnHook(xdrs, &objp->slot)', body)
        self.assertIn('ZQGuardOpaqueOffHook(xdrs, nullptr)', body)
        self.assertEqual(e.decl(m.types['A'].fields[1].ft, 'on'), [])
        for bad, fragment in [('struct A\n  x u32\n  on @on(x)\nend', 'no memory-only member'),
                              ('list L of @on', 'cannot be a list element'),
                              ('union U on k\n  1 a @off\nend', 'member line')]:
            with self.subTest(bad=bad):
                with self.assertRaises(xdrgen.DescriptionError) as cm:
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


class Emission(unittest.TestCase):
    def test_files_and_exports(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, 'model')
            os.makedirs(src)
            path = os.path.join(src, 'x.zqd')
            with open(path, 'w') as f:
                f.write("""
fixed ZQName 255
list ZQNameList of ZQName
struct Pair
  name ZQName@inline
  note text<=16
  ids u32[]
end
size Pair 280
free FreeNameList ZQNameList
dup DupNameList ZQNameList cap 10
""")
            self.assertEqual(xdrgen.main(['--emit', 'model', '--out', d, '--root', d, path]), 0)
            with open(os.path.join(d, 'model', 'x_xdr.h')) as f:
                h = f.read()
            self.assertIn('ZQ_EXPORT bool_t xdr_Pair(XDR *xdrs, Pair *objp);', h)
            self.assertIn('uint32_t idsCount;', h)
            with open(os.path.join(d, 'model', 'x_xdr.cpp')) as f:
                c = f.read()
            self.assertIn('zq::gen::InlineSlot(xdrs, objp->name, 255u)', c)
            self.assertIn('static_assert(sizeof(Pair) == 280', c)
            self.assertIn('/ 10 + 1) * 10', c)
            with open(os.path.join(d, 'model', 'exports.txt')) as f:
                ex = f.read().split()
            for n in ('xdr_ZQName', 'xdr_ZQNameList', 'xdr_Pair', 'FreeNameList', 'DupNameList'):
                self.assertIn(n, ex)

    def test_error_exit(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'bad.zqd')
            with open(path, 'w') as f:
                f.write('struct A\n  x Missing\nend\n')
            self.assertEqual(xdrgen.main(['--emit', 'model', '--out', d, path]), 1)


if __name__ == '__main__':
    unittest.main()
