// Generated code for the shapes the descriptions may use: bytes worked out by hand, the depth limit
// of trees, release and reset states, copies and their rollback under every allocation failure.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"
#include "support/alloc_fault.h"
#include "support/xdr_memory.h"
#include "xdrgen_test/sample_xdr.h"

namespace zq::gen {
// RoundTripOfTheSamples walks this table and reaches each sample type through its codec, fill, dup
// and free entries. The declaration has to keep the name and namespace of the definition, or the
// test does not link.
std::span<const CodecInfo> Xdrgen_testCodecs();
}

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Word;

void Add(Bytes &b, const Bytes &more) {
  b.insert(b.end(), more.begin(), more.end());
}

TEST(GeneratedShapes, TreeBytesAndDepthLimit) {
  // or(not(id 9), null): 2, present, 3, present, 5, 9, absent
  SampleTree leaf = {5, {}};
  leaf.u.id = 9;
  SampleTree neg = {3, {}};
  neg.u.negated = &leaf;
  SampleTree root = {2, {}};
  root.u.pair = {&neg, nullptr};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleTree, &root, &wire));
  Bytes expected;
  // Each pointer travels as a presence word, followed by the node when the word is 1. The first of
  // the pair gives 1, 3, 1, 5, 9 and the null second gives the closing 0.
  for (uint32_t w : {2u, 1u, 3u, 1u, 5u, 9u, 0u}) Add(expected, Word(w));
  EXPECT_EQ(wire, expected);

  // an operation without an arm fails after its discriminant
  SampleTree bad = {4, {}};
  // Encode hands back the bytes written up to the failure, so wire now holds the single word 4 and
  // nothing of the earlier tree.
  EXPECT_FALSE(Encode(xdr_SampleTree, &bad, &wire));
  EXPECT_EQ(wire, Word(4));

  // nesting deeper than the limit fails to decode and what was decoded is released
  auto nested = [](unsigned depth) {
    Bytes b;
    // One level takes eight bytes, operation 3 and a presence word of 1, and operation 0 ends the
    // chain without a payload. nested(2) is 3, 1, 3, 1, 0 and decodes to three nodes.
    for (unsigned i = 0; i < depth; ++i) Add(b, Bytes{0, 0, 0, 3, 0, 0, 0, 1});
    Add(b, Word(0));
    return b;
  };
  SampleTree shallow = {};
  ASSERT_TRUE(Decode(xdr_SampleTree, nested(200), &shallow));
  FreeSampleTree(&shallow, 0);
  EXPECT_EQ(shallow.op, 0u);
  SampleTree deep = {};
  EXPECT_FALSE(Decode(xdr_SampleTree, nested(5000), &deep));
  // The failed decode has already released its nodes, so this call must find nothing left to free
  // a second time.
  FreeSampleTree(&deep, 0);

  // a deep tree built by a caller still releases
  SampleTree *top = static_cast<SampleTree *>(calloc(1, sizeof(SampleTree)));
  SampleTree *at = top;
  // Builds 3001 nodes. The last keeps operation 0 from calloc, which ends the chain for the
  // release.
  for (int i = 0; i < 3000; ++i) {
    at->op = 3;
    at->u.negated = static_cast<SampleTree *>(calloc(1, sizeof(SampleTree)));
    at = at->u.negated;
  }
  FreeSampleTree(top, 1);
}

TEST(GeneratedShapes, MixedMembersOnTheWire) {
  ZQName names[1] = {"n"};
  uint32_t count = 5;
  char one = 'Q';
  SampleMix m;
  memset(&m, 0, sizeof m);
  m.ids[0] = 1, m.ids[1] = 2, m.ids[2] = 3;
  m.namesCount = 1;
  m.names = names;
  memcpy(m.key, "\x01\x02\x03\x04\x05\x06", 6);
  strcpy(m.label, "abcd");
  strcpy(m.small, "xy");
  m.one = &one;
  m.count = &count;
  m.text = nullptr;
  m.note = const_cast<char *>("memory only");
  m.signedly = -1;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleMix, &m, &wire));
  Bytes e;
  for (uint32_t w : {1u, 2u, 3u, 1u}) Add(e, Word(w));
  Add(e, Bytes(256, 0));
  // The ids and the count take four words, so the only name starts at byte 16 and fills a fixed
  // 256-byte slot.
  e[16] = 'n';
  // The key and the label are fixed slots without a length, each padded to eight bytes; the
  // in-place text after them carries its length, 2, first.
  Add(e, Bytes{1, 2, 3, 4, 5, 6, 0, 0});
  Add(e, Bytes{'a', 'b', 'c', 'd', 0, 0, 0, 0});
  Add(e, Bytes{0, 0, 0, 2, 'x', 'y', 0, 0});
  Add(e, Word(1));
  Add(e, Word('Q'));
  Add(e, Word(1));
  Add(e, Word(5));
  Add(e, Word(0));  // null text
  Add(e, Word(0xFFFFFFFF));
  EXPECT_EQ(wire, e);

  // the in-place slot holds 7 characters; the memory-only text is neither sent nor read
  SampleMix back;
  // The pointers must start null, since decoding allocates only where it finds null and would
  // otherwise write through whatever address is there.
  memset(&back, 0, sizeof back);
  ASSERT_TRUE(Decode(xdr_SampleMix, wire, &back));
  EXPECT_EQ(back.note, nullptr);
  EXPECT_EQ(*back.one, 'Q');
  EXPECT_EQ(*back.count, 5u);
  EXPECT_STREQ(back.text, "");
  EXPECT_EQ(back.signedly, -1);
  // The copy starts with indeterminate bytes, so DupSampleMix must set the fields without reading
  // or releasing what was there before.
  SampleMix copy;
  ASSERT_EQ(DupSampleMix(&copy, &back), 0);
  EXPECT_NE(copy.count, back.count);
  EXPECT_NE(copy.names, back.names);
  FreeSampleMix(&back, 0);
  EXPECT_EQ(back.names, nullptr);
  EXPECT_EQ(back.namesCount, 0u);
  EXPECT_EQ(back.one, nullptr);
  EXPECT_EQ(back.signedly, -1);  // the reset value
  FreeSampleMix(&copy, 0);
  strcpy(m.small, "12345678");  // no terminator within the slot
  EXPECT_FALSE(Encode(xdr_SampleMix, &m, &wire));
}

TEST(GeneratedShapes, CharacterVectorsAndSlotsOfOneMemory) {
  SampleText t;
  memset(&t, 0, sizeof t);
  strcpy(t.text, "ab");
  strcpy(t.label, "ab");
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleText, &t, &wire));
  Bytes e;
  // As a vector, each of the six characters takes a whole word, 24 bytes in all; coded as a slot
  // further down, the same characters take 8.
  for (uint32_t w : {97u, 98u, 0u, 0u, 0u, 0u}) Add(e, Word(w));  // "ab"
  Add(e, Bytes{'a', 'b', 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(wire, e);
  SampleText back;
  memset(&back, 'x', sizeof back);
  ASSERT_TRUE(Decode(xdr_SampleText, wire, &back));
  // Compares the whole array, so the zeros after "ab" must have replaced the 'x' fill too.
  EXPECT_EQ(memcmp(back.text, t.text, sizeof t.text), 0);
  EXPECT_STREQ(back.label, "ab");
  // the same memory coded as a slot
  SampleTextAsSlot *slots = &t;
  ASSERT_TRUE(Encode(xdr_SampleTextAsSlot, slots, &wire));
  EXPECT_EQ(wire, (Bytes{'a', 'b', 0, 0, 0, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0}));
}

TEST(GeneratedShapes, GuardHooksCodeNothing) {
  SampleGuarded g;
  memset(&g, 0, sizeof g);
  g.id = 5;
  g.text = {3, const_cast<char *>("ab")};
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleGuarded, &g, &wire));
  // The id, a length of 3 that counts the NUL, the text padded to four bytes and a closing zero
  // word make 16 bytes. A hook that wrote anything would change this length.
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 5, 0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 0, 0}));
  SampleGuardedLater later;
  memset(&later, 0, sizeof later);
  later.id = 5;
  // Both structs borrow the same literal, so neither may go to a release routine.
  later.text = g.text;
  Bytes again;
  ASSERT_TRUE(Encode(xdr_SampleGuardedLater, &later, &again));
  EXPECT_EQ(again, wire);
}

TEST(GeneratedShapes, SharedMembersDefaultArmAndReset) {
  SampleShared s = {2, {}};
  s.u.number = 0xFFFFFFFE;
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleShared, &s, &wire));
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFE}));
  // Kind 99 is coded by the default arm as a counted blob, and the wire keeps the 99 itself.
  SampleShared blob = {99, {}};
  blob.u.blob = {2, const_cast<char *>("hi")};
  ASSERT_TRUE(Encode(xdr_SampleShared, &blob, &wire));
  EXPECT_EQ(wire, (Bytes{0, 0, 0, 99, 0, 0, 0, 2, 'h', 'i', 0, 0}));
  SampleShared back = {};
  ASSERT_TRUE(Decode(xdr_SampleShared, wire, &back));
  SampleShared copy;
  ASSERT_EQ(DupSampleShared(&copy, &back), 0);
  EXPECT_STREQ(copy.u.blob.bytes, "hi");
  FreeSampleShared(&copy, 0);
  // A released object goes back to kind 7, not to zero.
  EXPECT_EQ(copy.kind, 7);
  EXPECT_EQ(copy.u.blob.bytes, nullptr);
  FreeSampleShared(&back, 0);
}

TEST(GeneratedShapes, ListCopyCapacityAndRollback) {
  std::vector<SampleMix> items(3);
  memset(items.data(), 0, items.size() * sizeof(SampleMix));
  char t[] = "t";
  for (SampleMix &i : items) i.text = t;
  SampleMixList list = {3, items.data()};
  SampleMixList copy = {};
  ASSERT_EQ(DupSampleMixList(&copy, &list), 0);
  // The copy counts 3 items but has zeroed room up to index 9, which is what makes this read
  // valid.
  EXPECT_EQ(copy.items[9].text, nullptr);  // room for 10
  FreeSampleMixList(&copy, 0);
  // Fails each allocation in turn. A failure at the third item's text comes when the array and two
  // texts already exist, and the copy must give them back before it returns 300.
  zq::test::ForEachAllocationFailure([&] {
    SampleMixList c = {};
    int rc = DupSampleMixList(&c, &list);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(rc, 300);
      EXPECT_EQ(c.count, 0u);
      EXPECT_EQ(c.items, nullptr);
    }
    FreeSampleMixList(&c, 0);
  });
}

// Builds an object that owns four heap blocks: the shared text, the note, the inner struct and its
// text. They must not be literals, because the release routines free them.
SampleKept Kept() {
  SampleKept k;
  memset(&k, 0, sizeof k);
  strcpy(k.label, "abc");
  k.shared.kind = 4;
  k.shared.u.text = strdup("x");
  k.count = 5;
  k.note = strdup("n");
  k.inner = static_cast<SampleInner *>(calloc(1, sizeof(SampleInner)));
  k.inner->text = strdup("i");
  k.inner->n = 2;
  return k;
}

TEST(GeneratedShapes, KeptStatesOfEveryForm) {
  SampleKept k = Kept();
  FreeSampleKept(&k, 0);
  EXPECT_EQ(k.label[0], '\0');
  EXPECT_STREQ(k.label + 1, "bc");  // emptied, not cleared
  // The order matters: the member's release sets 7 and the holder then writes 3. The other way
  // round, 7 would remain.
  EXPECT_EQ(k.shared.kind, 3);      // the holder's reset after the member's own (7)
  EXPECT_EQ(k.shared.u.text, nullptr);
  EXPECT_EQ(k.count, 0u);
  EXPECT_EQ(k.note, nullptr);
  EXPECT_EQ(k.inner, nullptr);  // released through its slot
  // A shallow copy is harmless here because the pointers are already null. The second release must
  // leave the object byte for byte the same.
  SampleKept again = k;
  FreeSampleKept(&k, 0);
  EXPECT_EQ(memcmp(&again, &k, sizeof k), 0);

  SampleKept z = Kept();
  FreeSampleKeptZero(&z, 0);
  const auto *bytes = reinterpret_cast<const unsigned char *>(&z);
  // Covers the label's tail and the kind too, which FreeSampleKept leaves as "bc" and 3.
  for (size_t i = 0; i < sizeof z; ++i) ASSERT_EQ(bytes[i], 0) << i;

  SampleInner *inner = static_cast<SampleInner *>(calloc(1, sizeof(SampleInner)));
  inner->text = strdup("t");
  inner->n = 4;
  // This release takes the address of the caller's pointer, so that with 1 it can free the block
  // and set the pointer to null.
  FreeSampleInner(&inner, 0);  // kept: the block and its numbers stay
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->text, nullptr);
  EXPECT_EQ(inner->n, 4u);
  FreeSampleInner(&inner, 1);
  EXPECT_EQ(inner, nullptr);
  FreeSampleInner(&inner, 1);
}

TEST(GeneratedShapes, StructInAUnionArmCopiedInPlace) {
  SampleHolder h;
  memset(&h, 0, sizeof h);
  h.kind = 1;
  h.u.kept = Kept();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_SampleHolder, &h, &wire));
  zq::test::ForEachAllocationFailure([&] {
    SampleHolder copy;
    // The fill puts non-null garbage in the pointers. After a failed copy the release below still
    // runs, so DupSampleHolder must not leave any of it where the release would free it.
    memset(&copy, 0x5a, sizeof copy);
    int rc = DupSampleHolder(&copy, &h);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(rc, 300);
    } else {
      ASSERT_EQ(rc, 0);
      EXPECT_STREQ(copy.u.kept.label, "abc");
      EXPECT_NE(copy.u.kept.note, h.u.kept.note);
      Bytes again;
      ASSERT_TRUE(Encode(xdr_SampleHolder, &copy, &again));
      EXPECT_EQ(again, wire);
    }
    FreeSampleHolder(&copy, 0);
  });
  FreeSampleHolder(&h, 0);
}

TEST(GeneratedShapes, RoundTripOfTheSamples) {
  for (const zq::gen::CodecInfo &c : zq::gen::Xdrgen_testCodecs()) {
    for (unsigned seed = 0; seed < 8; ++seed) {
      SCOPED_TRACE(c.name);
      void *a = calloc(1, c.size), *b = calloc(1, c.size);
      zq::gen::Filler f(seed);
      c.fill(a, f);
      std::vector<char> one(1 << 16), two(1 << 16);
      XDR x;
      zq_xdrmem_create(&x, one.data(), static_cast<u_int>(one.size()), XDR_ENCODE, nullptr);
      ASSERT_TRUE(c.codec(&x, a));
      u_int n = xdr_getpos(&x);
      // The stream ends at n, the exact encoded length, so a decoder that reads further fails.
      zq_xdrmem_create(&x, one.data(), n, XDR_DECODE, nullptr);
      ASSERT_TRUE(c.codec(&x, b));
      zq_xdrmem_create(&x, two.data(), static_cast<u_int>(two.size()), XDR_ENCODE, nullptr);
      ASSERT_TRUE(c.codec(&x, b));
      ASSERT_EQ(xdr_getpos(&x), n);
      // The two objects are compared by their bytes on the wire, because their pointers differ and
      // a null text comes back as an allocated empty one.
      EXPECT_EQ(memcmp(one.data(), two.data(), n), 0);
      if (c.dup) {
        zq::test::ForEachAllocationFailure([&] {
          void *d = calloc(1, c.size);
          int rc = c.dup(d, b);
          EXPECT_EQ(rc, zq::test::InjectedFailure() ? 300 : 0);
          c.free(d, 1);
        });
      }
      // Free mode releases what the members own but not the object itself, so a and b still need
      // free afterwards.
      zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
      c.codec(&x, a);
      c.codec(&x, b);
      free(a);
      free(b);
    }
  }
}

}  // namespace
