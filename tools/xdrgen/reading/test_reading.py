"""Reading: the errors a line or a block shows on its own, options of statements, field types."""

import unittest

from xdrgen.diagnostics import DescriptionError
from xdrgen.testing import ExpectError, model


class Errors(ExpectError, unittest.TestCase):
    def test_cases(self):
        cases = [
            ('struct A\n  x u32\n', 1, "not closed with 'end'"),
            ('list L of u32\nlist L of u32', 2, 'declared twice'),
            ('fixed N 4\nstruct A\n  x N@inline\n  y u32@inline\nend', 4, "codes a fixed slot"),
            ('struct A\n  x u32 maybe\nend', 2, "unknown option 'maybe'"),
            ('frobnicate A', 1, "unknown statement 'frobnicate'"),
        ]
        for text, line, fragment in cases:
            with self.subTest(text=text):
                self.expect(text, line, fragment)


class Statements(unittest.TestCase):
    def test_samples_limit_the_filler(self):
        m = model('union U on kind codec hand samples 1,3-4\n  1 a u32\n  2 b text\n  3,4 a u32\n'
                  '  5 -\nend\nunion V = U codec hand samples 2: 5 !')
        self.assertEqual(m.types['U'].samples, [1, 3, 4])
        self.assertEqual(m.types['V'].samples, [2])
        with self.assertRaises(DescriptionError):
            model('struct A = B samples 1: =')

    def test_lossy_copies(self):
        # hand-written or generated over members whose copies are lossy
        for text in ('list L of u32\nhand dup DupL L lossy', 'list L of u32\ndup DupL L lossy'):
            self.assertTrue(model(text).p.routines[0].lossy)


class FieldTypes(unittest.TestCase):
    def test_character_vectors(self):
        m = model('struct A\n  t char[4]@vector\n  s char[4]\nend\nstruct B = A: t char[4]')
        t = m.types['A'].fields[0].ft
        self.assertEqual((t.kind, t.n, t.elem.name), ('vec', 4, 'char'))
        self.assertEqual(str(t), 'char[4]@vector')
        self.assertIs(m.types['B'].primary, m.types['A'])  # one memory, two codings
        with self.assertRaises(DescriptionError):
            model('struct A\n  t char[0]@vector\nend')


if __name__ == '__main__':
    unittest.main()
