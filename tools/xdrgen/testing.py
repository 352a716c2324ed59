"""What the compiler's own tests share: generations to write records against, the model of a
description given as text, and the check that a description fails at a given line."""

from .diagnostics import DescriptionError
from .model import Model
from .reading import Parser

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
    p = Parser()
    p.parse_lines(text.split('\n'), name)
    return Model(p)


class ExpectError:
    """Mixed into a TestCase: `text` fails at `line` with a message holding `fragment`."""

    def expect(self, text, line, fragment):
        with self.assertRaises(DescriptionError) as cm:
            model(text)
        self.assertEqual(cm.exception.loc.line, line, str(cm.exception))
        self.assertIn(fragment, str(cm.exception))
        self.assertTrue(str(cm.exception).startswith(f'model/t.zqd:{line}: error: '))
