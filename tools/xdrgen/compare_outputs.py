#!/usr/bin/env python3
"""Compares what two versions of the description compiler generate from the same descriptions.

    python3 tools/xdrgen/compare_outputs.py BUILD_DIR [--base REV] [--keep DIR]

Runs every generator command of a configured Ninja build tree (each subsystem's full run, and the
same with --exports-only as at configure time) once with the compiler of git revision REV
(default HEAD) and once with the compiler of this working tree, on this tree's descriptions, and
prints `diff -ru` of the two output trees. Exit status 0 when they are byte for byte the same,
1 when they differ. A refactoring of the compiler must leave the diff empty; a change of what it
generates shows exactly there.
"""

import argparse
import os
import shlex
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def generator_commands(build_dir):
    """The argument lists (after the compiler) of the build tree's generator commands."""
    cmds = []
    with open(os.path.join(build_dir, 'build.ninja'), encoding='utf-8') as f:
        for line in f:
            line = line.strip()
            if not line.startswith('COMMAND = ') or '--emit' not in line:
                continue
            words = shlex.split(line[len('COMMAND = '):].rpartition('&&')[2])
            at = next((i for i, w in enumerate(words)
                       if w.rstrip('/').endswith(('tools/xdrgen', 'tools/xdrgen/xdrgen.py'))), None)
            if at is not None:
                cmds.append(words[at + 1:])
    if not cmds:
        sys.exit(f"no description compiler commands in {build_dir}/build.ninja (configure it first)")
    return cmds


def compiler(tree):
    """How to run the compiler of a source tree: the package, or the single script before it."""
    pkg = os.path.join(tree, 'tools', 'xdrgen')
    if os.path.exists(os.path.join(pkg, '__main__.py')):
        return [sys.executable, pkg]
    return [sys.executable, os.path.join(pkg, 'xdrgen.py')]


def run_all(tree, cmds, out):
    for args in cmds:
        args = list(args)
        i = args.index('--out')
        for sub, extra in (('full', []), ('exports-only', ['--exports-only'])):
            args[i + 1] = os.path.join(out, sub)
            r = subprocess.run(compiler(tree) + args + extra)
            if r.returncode != 0:
                sys.exit(f"the compiler of {tree} failed on {' '.join(args)}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('build_dir', help='a configured Ninja build tree of this source tree')
    ap.add_argument('--base', default='HEAD', help='git revision of the compiler to compare with')
    ap.add_argument('--keep', help='write both output trees here (base/, work/) and keep them')
    a = ap.parse_args()
    cmds = generator_commands(a.build_dir)
    with tempfile.TemporaryDirectory() as tmp:
        out = a.keep or tmp
        base_tree = os.path.join(tmp, 'base-tree')
        os.makedirs(base_tree)
        archive = subprocess.run(['git', '-C', ROOT, 'archive', a.base, 'tools/xdrgen'],
                                 check=True, stdout=subprocess.PIPE).stdout
        subprocess.run(['tar', '-x', '-C', base_tree], input=archive, check=True)
        run_all(base_tree, cmds, os.path.join(out, 'base'))
        run_all(ROOT, cmds, os.path.join(out, 'work'))
        r = subprocess.run(['diff', '-ru', 'base', 'work'], cwd=out)
        if r.returncode == 0:
            print(f"generated output is the same as with the compiler of {a.base}")
        return 0 if r.returncode == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
