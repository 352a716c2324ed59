"""Emission: the generated code of a shape, and the files one run writes."""

import os
import tempfile
import unittest

from xdrgen.cli import main
from xdrgen.diagnostics import DescriptionError
from xdrgen.emit import Emitter
from xdrgen.testing import model


class Codecs(unittest.TestCase):
    def test_guard_hooks(self):
        text = ('bytes B\nstruct A\n  slot u32 memonly\n  on @on(slot)\n  b B\n  off @off\nend\n'
                'struct C = A: -slot; on @on')
        m = model(text)
        self.assertEqual([str(f.ft) for f in m.types['A'].fields][1:], ['@on(slot)', 'B', '@off'])
        self.assertIsNone(m.types['C'].primary)  # the slot is gone: other memory
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.codec_body(m.types['A']))
        self.assertIn('ZQGuardOpaqueOnHook(xdrs, &objp->slot)', body)
        self.assertIn('ZQGuardOpaqueOffHook(xdrs, nullptr)', body)
        self.assertEqual(e.decl(m.types['A'].fields[1].ft, 'on'), [])
        for bad, fragment in [('struct A\n  x u32\n  on @on(x)\nend', 'no memory-only member'),
                              ('list L of @on', 'cannot be a list element'),
                              ('union U on k\n  1 a @off\nend', 'member line')]:
            with self.subTest(bad=bad):
                with self.assertRaises(DescriptionError) as cm:
                    model(bad)
                self.assertIn(fragment, str(cm.exception))


    def test_values_without_an_arm(self):
        m = model('union U on k\n  1 a u32\nend\nunion D on k\n  1 a u32\n  default -\nend')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        # refused when coding, passed over when releasing
        self.assertIn('default:\n      return xdrs->x_op == XDR_FREE;',
                      '\n'.join(e.codec_body(m.types['U'])))
        self.assertIn('default:\n      return TRUE;', '\n'.join(e.codec_body(m.types['D'])))


class Files(unittest.TestCase):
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
            self.assertEqual(main(['--emit', 'model', '--out', d, '--root', d, path]), 0)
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


if __name__ == '__main__':
    unittest.main()
