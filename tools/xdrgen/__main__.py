"""`python3 tools/xdrgen ARGS` (what the build runs), or `python3 -m xdrgen ARGS` from tools/."""

import os
import sys

if not __package__:  # run as a directory: its parent makes the package importable by name
    sys.path[0] = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

from xdrgen.cli import main  # noqa: E402

sys.exit(main())
