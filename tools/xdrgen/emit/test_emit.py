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

    def test_bytes_maximum(self):
        m = model('bytes B\nbytes S max 256 layout B')
        self.assertIs(m.types['S'].primary, m.types['B'])  # one memory, two codings
        self.assertFalse(m.same_coding(m.types['S'], m.types['B'], set()))
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        self.assertIn('CountedBytes(xdrs, &objp->bytes, &objp->length, 256u)',
                      '\n'.join(e.codec_body(m.types['S'])))
        self.assertIn('CountedBytes(xdrs, &objp->bytes, &objp->length);',
                      '\n'.join(e.codec_body(m.types['B'])))
        with self.assertRaises(DescriptionError) as cm:
            model('bytes S max many')
        self.assertIn('max needs a number', str(cm.exception))

    def test_slotless_hooks_run_once_in_every_mode(self):
        m = model('bytes B\nstruct S\n  k u32\n  on @on\n  b B\n  off @off\nend')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.codec_body(m.types['S']))
        free, _, coding = body.partition('return TRUE;\n  }')
        for path in (free, coding):
            self.assertEqual(path.count('ZQGuardOpaqueOnHook(xdrs, nullptr)'), 1)
            self.assertEqual(path.count('ZQGuardOpaqueOffHook(xdrs, nullptr)'), 1)
            self.assertLess(path.index('OnHook'), path.index('xdr_B('))
            self.assertLess(path.index('xdr_B('), path.index('OffHook'))

    def test_optional_character_gets_a_terminating_byte(self):
        m = model('struct N\n  k u32\nend\nstruct S\n  c char*\n  n N*\nend\ndup DupS S')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.codec_body(m.types['S']))
        self.assertIn('zq::xdr::pointer_of(xdrs, &objp->c, 2, [](XDR *s, char *o) -> bool_t '
                      '{ return zq::gen::OptionalChar(s, o); })', body)
        self.assertIn('zq::xdr::pointer(xdrs, &objp->n, [](XDR *s, N *o)', body)
        dup = '\n'.join(e.dup_body(m.types['S']))
        self.assertIn('static_cast<char *>(zq_calloc(1, 2))', dup)
        self.assertIn('static_cast<N *>(zq_calloc(1, sizeof(N)))', dup)

    def test_free_mode_visits_only_what_holds_memory(self):
        m = model('fixed N 8\nstruct P\n  n N\n  k u32\nend\n'
                  'struct R\n  k u32\n  t text\n  ps P[]\n  on @on\n  v u32[3]\n  off @off\nend\n'
                  'list PL of P\nlist RL of R\nlist IL of N@inline\nunion U on k\n  1 p P\nend\n'
                  'union V on k\n  1 r R*\nend\n'
                  'list NL of u32\nlist TL of text\nstruct In\n  k u32\n  t text\n  n NL\nend\n'
                  'struct Out\n  k u32\n  in In\n  texts TL\n  r R\n  v V\nend')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')

        def body(name):
            return '\n'.join(e.codec_body(m.types[name]))

        for name, primitive in [('PL', 'zq::xdr::flat_array('), ('IL', 'zq::xdr::flat_array('),
                                ('RL', 'zq::xdr::array(')]:
            with self.subTest(list=name):
                self.assertIn(primitive, body(name))
        for name, early in [('P', True), ('U', True), ('R', False), ('V', False)]:
            with self.subTest(early=name):
                self.assertEqual(body(name).startswith('  if (xdrs->x_op == XDR_FREE) return TRUE;'),
                                 early)
        # The free-mode block, statement by statement: no numbers, no vector of numbers; hooks in
        # their order; held structs and lists in place; a struct with hooks and a union through
        # their codecs.
        cases = [('R', ['zq::xdr::free_string(&objp->t', 'free_flat(&objp->ps',
                        'ZQGuardOpaqueOnHook', 'ZQGuardOpaqueOffHook']),
                 ('Out', ['zq::xdr::free_string(&objp->in.t',
                          'zq::xdr::free_flat(&objp->in.n.items',
                          'zq::xdr::free_array(xdrs, &objp->texts.items', 'xdr_R(xdrs, &objp->r)',
                          'xdr_V(xdrs, &objp->v)'])]
        for name, fragments in cases:
            with self.subTest(free=name):
                free = body(name).split('  if (xdrs->x_op == XDR_FREE) {\n')[1].split('\n  }\n')[0]
                lines = [line.strip() for line in free.split('\n')]
                self.assertEqual(len(lines), len(fragments) + 1, free)
                for line, fragment in zip(lines, fragments + ['return TRUE;']):
                    self.assertIn(fragment, line)
        self.assertIn('if (!xdr_In(xdrs, &objp->in)) return FALSE;', body('Out'))  # other modes

    def test_values_without_an_arm(self):
        m = model('union U on k\n  1 a u32\nend\nunion D on k\n  1 a u32\n  default -\nend')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        # refused when coding, passed over when releasing
        self.assertIn('default:\n      return xdrs->x_op == XDR_FREE;',
                      '\n'.join(e.codec_body(m.types['U'])))
        self.assertIn('default:\n      return TRUE;', '\n'.join(e.codec_body(m.types['D'])))


    def test_lists_coded_in_another_form(self):
        text = ('fixed N 8\nbytes CS\nlist Names of N\nlist Host of CS\n'
                'struct Item\n  names Names@host(Host)\nend\n'
                'union Ref on kind\n  1 names Names@host(Host)*\nend\n'
                'list Items of Item\nfree FreeItems Items\nfree FreeNames Names\n'
                'dup DupItems Items')
        m = model(text)
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        self.assertEqual(e.decl(m.types['Item'].fields[0].ft, 'names'), ['Names names;'])
        self.assertIn('xdr_Host(xdrs, reinterpret_cast<Host *>(&objp->names))',
                      '\n'.join(e.codec_body(m.types['Item'])))
        self.assertIn('[](XDR *s, Names *o) -> bool_t { return xdr_Host(s, reinterpret_cast<Host *>',
                      '\n'.join(e.codec_body(m.types['Ref'])))
        # releases and copies see the laid-out form, so a decoded sample is not theirs to test
        self.assertTrue(m.holds_host_form(m.types['Items']))
        self.assertFalse(m.holds_host_form(m.types['Names']))
        self.assertIn('FreeNames(&p->names, 0);', '\n'.join(e.release_body(m.types['Item'])))
        for bad in ('fixed N 8\nlist Names of N\nstruct S\n  n Names@host(N)\nend',
                    'fixed N 8\nlist Names of N\nstruct S\n  n N@host(Names)\nend'):
            with self.subTest(bad=bad):
                with self.assertRaises(DescriptionError) as cm:
                    model(bad)
                self.assertIn('not both lists', str(cm.exception))


class Routines(unittest.TestCase):
    def test_kept_states_and_slot_release(self):
        text = ('fixed N 8\nunion U on kind\n  1 id u32\n  2 t text\nend\n'
                'struct E\n  t text\nend\n'
                'struct R\n  name N\n  u U\n  n u32\n  e E*\nend\n'
                'free FreeR R reset name="",u.kind=1,n\nfree FreeZ R reset all\n'
                'free FreeE E slot\nfree FreeU U')
        m = model(text)
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        free_r = '\n'.join(e.free_def(m.types['R'].free, m.types['R'], m.types['R'], True))
        for line in ("object->name[0] = '\\0';", 'object->u.kind = 1;', 'object->n = 0;'):
            self.assertIn(line, free_r)
        zero = next(r for r in m.p.routines if r.name == 'FreeZ')
        self.assertIn('memset(static_cast<void *>(object), 0, sizeof *object);',
                      '\n'.join(e.free_def(zero, m.types['R'], m.types['R'], True)))
        # the slot form is handed the holder's pointer, which it nulls with the block
        free_e = '\n'.join(e.free_def(m.types['E'].free, m.types['E'], m.types['E'], True))
        self.assertIn('void FreeE(E **slot, unsigned char freeStruct)', free_e)
        self.assertIn('*slot = nullptr;', free_e)
        self.assertIn('FreeE(&p->e, 1);', '\n'.join(e.release_body(m.types['R'])))
        # a kept union without a reset of its own ends with kind 0
        self.assertIn('object->kind = 0;',
                      '\n'.join(e.free_def(m.types['U'].free, m.types['U'], m.types['U'], True)))


    def test_union_arms_zeroed_only_before_hand_copies(self):
        # a hand copy may fail before it sets its destination, which then must not hold the
        # source's pointers; generated copies set theirs first
        text = ('struct H\n  t text\nend\nstruct G\n  t text\nend\n'
                'union U on kind\n  1 h H\n  2 g G\n  3 t text\nend\n'
                'hand dup DupH H\ndup DupU U')
        m = model(text)
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.dup_body(m.types['U']))
        self.assertIn('memset(static_cast<void *>(&dst->u.h), 0, sizeof dst->u.h);', body)
        self.assertNotIn('&dst->u.g), 0', body)
        # the arm's bytes come with the union's: only what it owns is copied again
        self.assertIn('zq::gen::dup_in_place_G(&dst->u.g, &src->u.g)', body)
        self.assertIn('DupH(&dst->u.h, &src->u.h)', body)
        self.assertNotIn('&dst->u.t), 0', body)

    def test_list_copies_zero_only_what_their_items_may_leave_unwritten(self):
        # a generated copy of a record or union writes the whole item before it can fail and
        # releases its own partial copy; a null text, the padding of a byte string or list
        # header, a copy by hand or the room past the count are zeroed
        m = model('struct G\n  t text\nend\nstruct H\n  t text\nend\nunion U on kind\n  1 t text\n'
                  'end\nbytes B\nlist NL of u32\nlist GL of G\nlist UL of U\nlist BL of B\n'
                  'list LL of NL\nlist HL of H\nlist TL of text\nlist CL of G\n'
                  'hand dup DupH H\ndup DupGL GL\ndup DupUL UL\ndup DupBL BL\ndup DupLL LL\n'
                  'dup DupHL HL\ndup DupTL TL\ndup DupCL CL cap 10\ndup DupNL NL cap 10')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')

        def body(name, cap=0):
            return '\n'.join(e.dup_body(m.types[name], cap))

        for name, item in [('GL', 'G'), ('UL', 'U')]:
            with self.subTest(list=name):
                b = body(name)
                self.assertIn(f'zq_malloc(src->count * sizeof({item}))', b)
                self.assertNotIn('zq_calloc', b)
                # only whole items are left to release when one fails; all of them after the loop
                loop = b.index('for (uint32_t i = 0; i < src->count; ++i) {\n      dst->count = i;\n')
                self.assertLess(loop, b.index('    dst->count = src->count;\n  }'))
        for name, cap in [('HL', 0), ('TL', 0), ('BL', 0), ('LL', 0), ('CL', 10)]:
            with self.subTest(list=name):
                b = body(name, cap)
                self.assertIn('zq_calloc(', b)
                self.assertNotIn('zq_malloc', b)
                self.assertIn('      dst->count = i + 1;\n', b)
        # items that own nothing are copied whole; only the room past the count is zeroed
        b = body('NL', 10)
        self.assertIn('zq_malloc((static_cast<size_t>(src->count) / 10 + 1) * 10 * sizeof(uint32_t))',
                      b)
        self.assertIn('memcpy(dst->items, src->items, src->count * sizeof(uint32_t));\n'
                      '    memset(static_cast<void *>(dst->items + src->count), 0, '
                      '((static_cast<size_t>(src->count) / 10 + 1) * 10 - src->count) '
                      '* sizeof(uint32_t));', b)
        self.assertIn('zq_malloc(src->count * sizeof(uint32_t))', body('NL'))

    def test_copies_of_values_without_an_arm(self):
        m = model('union U on kind\n  0 -\n  1 t text\n  2 n u32\nend\nunion D on kind\n'
                  '  1 t text\n  default n u32\nend\nunion C on kind\n  1 t text\nend\n'
                  'dup DupU U others empty\ndup DupD D others empty\ndup DupC C')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.dup_body(m.types['U']))
        # arms that own nothing keep their bytes; any other value gets an empty payload
        self.assertIn('case 0: case 2:\n      break;\n    default:\n'
                      '      memset(static_cast<void *>(&dst->u), 0, sizeof dst->u);', body)
        # a default arm codes every value; without the option the bytes are copied
        for t in ('D', 'C'):
            self.assertNotIn('sizeof dst->u)', '\n'.join(e.dup_body(m.types[t])))

    def test_pointers_a_copy_always_allocates(self):
        m = model('union Q on op\n  0 -\n  1 t text\nend\nstruct N\n  a Q*\n  b Q*\nend\n'
                  'dup DupN N alloc b')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        body = '\n'.join(e.dup_body(m.types['N']))
        a, _, b = body.partition('dst->b = ')
        self.assertIn('if (src->a) {\n    dst->a = ', a)   # copied only when there
        self.assertIn('{\n    dst->b = ', body)            # always a block of its own ...
        self.assertIn('if (src->b) {', b)                   # ... filled from a source that has one
        for bad in ('dup DupN N alloc c', 'dup DupN N alloc a', 'dup DupQ Q alloc t'):
            with self.subTest(bad=bad):
                with self.assertRaises(DescriptionError) as cm:
                    model('union Q on op\n  1 t text\nend\nstruct N\n  a Q\n  b Q*\nend\n' + bad)
                self.assertIn('no pointer member', str(cm.exception))

    def test_unsigned_long_travels_as_one_unit(self):
        m = model('struct P\n  n u64\n  k u32\nend')
        e = Emitter(m, {'model/t.zqd': ('model', 't')}, 'model', '')
        self.assertEqual(e.ctype(m.types['P'].fields[0].ft), 'unsigned long')
        self.assertIn('zq::gen::LongUnit(xdrs, &objp->n)', '\n'.join(e.codec_body(m.types['P'])))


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
