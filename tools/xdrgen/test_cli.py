"""The command line: a description error fails the run."""

import os
import tempfile
import unittest

from xdrgen.cli import main


class CommandLine(unittest.TestCase):
    def test_error_exit(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, 'bad.zqd')
            with open(path, 'w') as f:
                f.write('struct A\n  x Missing\nend\n')
            self.assertEqual(main(['--emit', 'model', '--out', d, path]), 1)


if __name__ == '__main__':
    unittest.main()
