// The XDR primitives: the same bytes as libtirpc's, bounded decoding, out-of-memory reports and
// free mode.
#include <rpc/rpc.h>

#include <climits>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"
#include "support/alloc_fault.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A context whose log hook records every message.
struct LoggingContext {
  struct Entry {
    int level;
    std::string text;
  };
  std::vector<Entry> log;
  rpc_ctx *ctx = nullptr;

  LoggingContext() {
    // The object's own address is handed over here and comes back as the hook's arg, so a
    // LoggingContext must stay where it was built. A copy would also destroy the same ctx twice.
    ctx = rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr, nullptr, this, 0, 0,
                         0, 0, 0);
    rpc_ctx_set_log_hook(ctx, [](int level, const char *message, void *arg) {
      static_cast<LoggingContext *>(arg)->log.push_back({level, message});
    });
  }
  ~LoggingContext() { rpc_ctx_destroy(ctx); }
};

// Encodes with fn into a fresh buffer and returns the bytes written; nullopt-like empty + false on
// failure.
template <class F>
bool Encode(F &&fn, Bytes *out) {
  // 4096 bytes leave room for the largest encoding made here, a 1000-byte text behind its 4-byte
  // length.
  alignas(8) char buf[4096];
  XDR x;
  zq_xdrmem_create(&x, buf, sizeof buf, XDR_ENCODE, nullptr);
  bool ok = fn(&x);
  // The position is read whatever fn returned, so after a failure out holds the prefix written
  // before it. The limit tests rely on this to see that a refused text wrote nothing at all.
  out->assign(buf, buf + xdr_getpos(&x));
  return ok;
}

// Keeps the wire bytes alive for as long as the stream that reads them. x points into data, so
// data must not be resized and a copied Decoder would still read the first one's buffer.
struct Decoder {
  Bytes data;
  XDR x;
  explicit Decoder(Bytes bytes, rpc_ctx *ctx = nullptr) : data(std::move(bytes)) {
    zq_xdrmem_create(&x, reinterpret_cast<char *>(data.data()), static_cast<u_int>(data.size()),
                     XDR_DECODE, ctx);
  }
};

// Builds wire data from 32-bit words, most significant byte first, on any host: 0x01020304 becomes
// the bytes 1, 2, 3, 4.
Bytes BE(std::initializer_list<uint32_t> words) {
  Bytes b;
  for (uint32_t w : words) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<unsigned char>(w >> s));
  }
  return b;
}

// Takes the item as void *, the signature zq_xdr_array, zq_xdr_pointer and zq_xdr_reference are
// given here. The libtirpc calls get xdr_int through a cast to xdrproc_t instead.
bool_t IntItem(XDR *x, void *p) {
  return xdr_int(x, static_cast<int *>(p));
}
bool_t StringItem(XDR *x, void *p) {
  return zq_xdr_string(x, static_cast<char **>(p), 64);
}

TEST(XdrWire, StringsAndBytesMatchLibtirpc) {
  // The short lengths cover every remainder modulo 4, so all padding sizes occur: 5 bytes take 4
  // for the length, 5 for the text and 3 of padding, 12 in all. 1000 equals the maximum passed
  // below and must still be accepted.
  for (size_t n : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 255u, 1000u}) {
    std::string text(n, 'a');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
    char *mine = text.data();
    Bytes ours, theirs;
    ASSERT_TRUE(Encode([&](XDR *x) { return zq_xdr_string(x, &mine, 1000); }, &ours));
    ASSERT_TRUE(Encode([&](XDR *x) { return xdr_string(x, &mine, 1000); }, &theirs));
    EXPECT_EQ(ours, theirs) << n;
    u_int len = static_cast<u_int>(n);
    ASSERT_TRUE(Encode([&](XDR *x) { return zq_xdr_bytes(x, &mine, &len, 1000); }, &ours));
    ASSERT_TRUE(Encode([&](XDR *x) { return xdr_bytes(x, &mine, &len, 1000); }, &theirs));
    EXPECT_EQ(ours, theirs) << n;

    // Both directions decode each other's bytes.
    Decoder d(theirs);
    // A null pointer asks the decoder to allocate; the block is released with plain free below
    // because this stream has no context.
    char *back = nullptr;
    u_int backLen = 0;
    ASSERT_TRUE(zq_xdr_bytes(&d.x, &back, &backLen, 1000));
    EXPECT_EQ(std::string(back, backLen), text);
    // Nothing may remain, which shows that the padding was consumed along with the text.
    EXPECT_EQ(zq_xdr_remaining(&d.x), 0u);
    free(back);
  }
}

TEST(XdrWire, ArraysPointersAndReferencesMatchLibtirpc) {
  for (u_int count : {0u, 1u, 3u}) {
    // The values expose sign and byte-order mistakes. For a count of 3 the wire is the words 3,
    // 0xFFFFFFFF, 0x01020304 and 7.
    int storage[3] = {-1, 0x01020304, 7};
    int *items = count != 0 ? storage : nullptr;
    u_int c = count;
    Bytes ours, theirs, typed;
    ASSERT_TRUE(Encode(
        [&](XDR *x) {
          return zq_xdr_array(x, reinterpret_cast<char **>(&items), &c, 10, sizeof(int), IntItem);
        },
        &ours));
    ASSERT_TRUE(Encode(
        [&](XDR *x) {
          return xdr_array(x, reinterpret_cast<char **>(&items), &c, 10, sizeof(int),
                           reinterpret_cast<xdrproc_t>(xdr_int));
        },
        &theirs));
    ASSERT_TRUE(Encode([&](XDR *x) { return zq::xdr::array(x, &items, &c, 10, xdr_int); }, &typed));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(typed, theirs);
  }
  int value = 0x55667788;
  // An optional object is a flag word followed by the object if there is one: null gives the
  // single word 0, &value gives 1 and 0x55667788.
  for (int *object : {static_cast<int *>(nullptr), &value}) {
    Bytes ours, theirs, typed;
    ASSERT_TRUE(Encode(
        [&](XDR *x) {
          return zq_xdr_pointer(x, reinterpret_cast<char **>(&object), sizeof(int), IntItem);
        },
        &ours));
    ASSERT_TRUE(Encode(
        [&](XDR *x) {
          return xdr_pointer(x, reinterpret_cast<char **>(&object), sizeof(int),
                             reinterpret_cast<xdrproc_t>(xdr_int));
        },
        &theirs));
    ASSERT_TRUE(Encode([&](XDR *x) { return zq::xdr::pointer(x, &object, xdr_int); }, &typed));
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(typed, theirs);
  }
  // A reference has no flag word, so its target must exist and the wire is the bare value, as the
  // last expectation of this test spells out.
  int *object = &value;
  Bytes ours, theirs;
  ASSERT_TRUE(Encode(
      [&](XDR *x) {
        return zq_xdr_reference(x, reinterpret_cast<char **>(&object), sizeof(int), IntItem);
      },
      &ours));
  ASSERT_TRUE(Encode(
      [&](XDR *x) {
        return xdr_reference(x, reinterpret_cast<char **>(&object), sizeof(int),
                             reinterpret_cast<xdrproc_t>(xdr_int));
      },
      &theirs));
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(ours, BE({0x55667788}));
}

TEST(XdrEncode, NullTextIsEmptyAndLimitsHold) {
  char *none = nullptr;
  Bytes out;
  ASSERT_TRUE(Encode([&](XDR *x) { return zq_xdr_string(x, &none, 10); }, &out));
  EXPECT_EQ(out, BE({0}));
  u_int zero = 0;
  ASSERT_TRUE(Encode([&](XDR *x) { return zq_xdr_bytes(x, &none, &zero, 10); }, &out));
  EXPECT_EQ(out, BE({0}));

  char text[] = "abcdef";
  char *p = text;
  EXPECT_FALSE(Encode([&](XDR *x) { return zq_xdr_string(x, &p, 5); }, &out));
  EXPECT_TRUE(out.empty()) << "nothing is written for a text over its maximum";
  u_int six = 6;
  EXPECT_FALSE(Encode([&](XDR *x) { return zq_xdr_bytes(x, &p, &six, 5); }, &out));
  // Six is within the maximum of 10, so it is the null pointer alone that has to be refused: there
  // are no bytes to copy for a nonzero length. The array call below checks the same with two
  // items.
  EXPECT_FALSE(Encode([&](XDR *x) { return zq_xdr_bytes(x, &none, &six, 10); }, &out));
  int *items = nullptr;
  u_int two = 2;
  EXPECT_FALSE(Encode([&](XDR *x) { return zq::xdr::array(x, &items, &two, 10, xdr_int); }, &out));
}

TEST(XdrDecode, TextsAreTerminatedAndNeverNull) {
  // The first text is 3 bytes plus one padding byte, set to 0xEE to show that padding is skipped
  // whatever it holds and that the terminator is the decoder's own. The second is a bare zero
  // length, which must still yield an allocated empty string.
  Decoder d(Bytes{0, 0, 0, 3, 'x', 'y', 'z', 0xEE, 0, 0, 0, 0});
  char *text = nullptr, *empty = nullptr;
  ASSERT_TRUE(zq_xdr_string(&d.x, &text, 10));
  ASSERT_TRUE(zq_xdr_string(&d.x, &empty, 10));
  EXPECT_STREQ(text, "xyz");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  free(text);
  free(empty);

  // A caller's buffer is used in place.
  Decoder again(Bytes{0, 0, 0, 2, 'h', 'i', 0, 0});
  // The maximum of 7 passed below leaves one of the 8 bytes for the terminator. The Q fill makes a
  // missing terminator visible, since slot would then not compare equal to "hi".
  char slot[8];
  std::memset(slot, 'Q', sizeof slot);
  char *in = slot;
  ASSERT_TRUE(zq_xdr_string(&again.x, &in, 7));
  EXPECT_EQ(in, slot);
  EXPECT_STREQ(slot, "hi");
}

TEST(XdrSlot, NamesHeldInPlaceStayInsideTheirSlot) {
  // The bytes after the terminator are junk that must not reach the wire; only the 3 bytes of
  // "abc" and one of padding follow the length.
  char name[8] = {'a', 'b', 'c', 0, 'Z', 'Z', 'Z', 'Z'};
  char *p = name;
  Bytes ours, theirs;
  ASSERT_TRUE(Encode([&](XDR *x) { return zq_xdr_slot_string(x, name, sizeof name, 7); }, &ours));
  ASSERT_TRUE(Encode([&](XDR *x) { return xdr_string(x, &p, 7); }, &theirs));
  EXPECT_EQ(ours, theirs);
  // An unterminated slot is measured over the slot only, and is then over its maximum.
  char full[4] = {'w', 'x', 'y', 'z'};
  EXPECT_FALSE(Encode([&](XDR *x) { return zq_xdr_slot_string(x, full, sizeof full, 10); }, &ours));

  Decoder d(Bytes{0, 0, 0, 3, 'x', 'y', 'z', 0});
  std::memset(name, 'Q', sizeof name);
  ASSERT_TRUE(zq_xdr_slot_string(&d.x, name, sizeof name, 7));
  EXPECT_STREQ(name, "xyz");
  // All three lengths are within the maximum of 10, so other limits must refuse them. 8 exceeds
  // the 4-byte slot, 4 would fill it and leave no room for the terminator, and 3 would fit but its
  // bytes are absent from the input.
  for (const Bytes &wire : {BE({8, 0, 0}), BE({4, 0x41424344}), BE({3})}) {
    Decoder bad(wire);
    std::memset(full, 'Q', sizeof full);
    EXPECT_FALSE(zq_xdr_slot_string(&bad.x, full, sizeof full, 10));
    EXPECT_EQ(full[0], '\0') << "a refused name leaves the slot terminated";
  }
  // This stream is zeroed and has no operations, so free mode may not touch it. The slot is part
  // of its owner's storage, hence there is nothing to release and the name stays as it was.
  XDR freeing{};
  freeing.x_op = XDR_FREE;
  EXPECT_TRUE(zq_xdr_slot_string(&freeing, name, sizeof name, 7));
  EXPECT_STREQ(name, "xyz");
}

// Lengths and counts read from the wire that must be refused.
struct BoundCase {
  const char *what;
  Bytes wire;
  // Read only by the array cases, two of which raise it to UINT_MAX; the string cases pass 10
  // directly.
  u_int max = 10;
};

TEST(XdrDecode, LengthsBeyondMaximumOrInputFailBeforeAllocating) {
  // Each case isolates one check. 11 has all its bytes present but exceeds 10; 8 is allowed but
  // only 4 bytes follow; 5 has its bytes but not the 3 of padding. 0xFFFFFFFF would wrap to 0 if
  // rounded up to a multiple of 4 in 32 bits.
  const std::vector<BoundCase> strings = {
      {"over max", BE({11, 0, 0, 0})},
      {"over input", BE({8, 0})},
      {"padding beyond input", Bytes{0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e'}},
      {"huge", BE({0xFFFFFFFF})},
  };
  for (const auto &c : strings) {
    for (int kind = 0; kind < 2; ++kind) {
      Decoder d(c.wire);
      char *p = nullptr;
      // A nonzero start value shows that a refused decode resets the length instead of leaving it
      // alone. Only zq_xdr_bytes is given len, so only kind 1 checks it.
      u_int len = 77;
      zq::test::FailNthAllocation armed(1000);  // counts allocations without failing any
      bool ok = kind == 0 ? zq_xdr_string(&d.x, &p, 10) : zq_xdr_bytes(&d.x, &p, &len, 10);
      EXPECT_FALSE(ok) << c.what << " kind " << kind;
      EXPECT_EQ(p, nullptr);
      if (kind == 1) {
        EXPECT_EQ(len, 0u);
      }
      EXPECT_EQ(zq_alloc_calls(), 0) << c.what;
    }
  }
  // With UINT_MAX as maximum only the input can limit the count. 0x40000001 items of 4 bytes come
  // to 0x100000004, which is just 4 in 32 bits, so the size must not be compared after such a
  // wrap.
  const std::vector<BoundCase> arrays = {
      {"over max", BE({11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {"over input", BE({3, 1, 2})},
      {"huge without maximum", BE({0x40000001}), UINT_MAX},
      {"all ones", BE({0xFFFFFFFF}), UINT_MAX},
  };
  for (const auto &c : arrays) {
    Decoder d(c.wire);
    int *items = nullptr;
    u_int count = 99;
    zq::test::FailNthAllocation armed(1000);
    EXPECT_FALSE(zq::xdr::array(&d.x, &items, &count, c.max, xdr_int)) << c.what;
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(zq_alloc_calls(), 0) << c.what;
  }
}

TEST(XdrDecode, RemainingBytesOfMemoryStreamsOnly) {
  alignas(8) char buf[16] = {};
  // libtirpc picks a different operations table for a buffer that is not 4-byte aligned, and
  // offset 1 produces that one. Both must be recognised as memory streams.
  for (int offset : {0, 1}) {
    XDR x;
    xdrmem_create(&x, buf + offset, 12, XDR_DECODE);
    EXPECT_EQ(zq_xdr_remaining(&x), 12u);
    int v;
    ASSERT_TRUE(xdr_int(&x, &v));
    EXPECT_EQ(zq_xdr_remaining(&x), 8u);
  }
  XDR rec;
  xdrrec_create(&rec, 0, 0, nullptr, nullptr, nullptr);
  // UINT_MAX stands for an unknown amount: a record stream cannot tell how much input is left, so
  // lengths read from it are bounded by their maximum alone.
  EXPECT_EQ(zq_xdr_remaining(&rec), UINT_MAX);
  xdr_destroy(&rec);
}

TEST(XdrContext, TravelsInThePublicMember) {
  LoggingContext lc;
  alignas(8) char buf[8];
  XDR x;
  zq_xdrmem_create(&x, buf, sizeof buf, XDR_DECODE, lc.ctx);
  EXPECT_EQ(zq_xdr_ctx(&x), lc.ctx);
  EXPECT_EQ(reinterpret_cast<rpc_ctx *>(x.x_public), lc.ctx);
  zq_xdr_set_ctx(&x, nullptr);
  EXPECT_EQ(zq_xdr_ctx(&x), nullptr);
}

// Has a member for each kind of owned data: text, counted bytes, array of texts and optional
// object. There are no initialisers, so the tests create it with {}; a null pointer is what makes
// a decode allocate.
struct Holder {
  char *name;
  u_int dataLength;
  char *data;
  u_int count;
  char **texts;
  int *number;
};

// The stream's x_op decides whether this one routine encodes, decodes or frees. The chain stops at
// the first failure, so members after it keep the null and zero they started with, and a later
// free pass can run over a half-decoded record. Freeing depends on each step returning true, or
// the members behind it would be kept.
bool_t xdr_Holder(XDR *x, Holder *h) {
  return zq_xdr_string(x, &h->name, 64) && zq_xdr_bytes(x, &h->data, &h->dataLength, 64) &&
         zq::xdr::array(x, &h->texts, &h->count, 8, StringItem) &&
         zq::xdr::pointer(x, &h->number, xdr_int);
}

// Eleven words, 44 bytes: length 4 and "name"; length 3, the bytes 1, 2, 3 and one of padding;
// count 2 with the texts "a" and "bc", each with its own length and padding; then the flag 1 and
// the number 42. All padding is zero, so encoding the decoded record gives back identical bytes.
Bytes HolderWire() {
  Bytes w = {0, 0, 0,   4, 'n', 'a', 'm', 'e', 0, 0, 0,   3,   1, 2, 3, 0, 0, 0, 0, 2, 0, 0,
             0, 1, 'a', 0, 0,   0,   0,   0,   0, 2, 'b', 'c', 0, 0, 0, 0, 0, 1, 0, 0, 0, 42};
  return w;
}

TEST(XdrDecode, NestedRecordRoundTripsAndFreesThroughContext) {
  Decoder d(HolderWire());
  Holder h{};
  ASSERT_TRUE(xdr_Holder(&d.x, &h));
  EXPECT_STREQ(h.name, "name");
  ASSERT_EQ(h.dataLength, 3u);
  EXPECT_EQ(h.data[2], 3);
  ASSERT_EQ(h.count, 2u);
  EXPECT_STREQ(h.texts[1], "bc");
  ASSERT_NE(h.number, nullptr);
  EXPECT_EQ(*h.number, 42);
  Bytes again;
  ASSERT_TRUE(Encode([&](XDR *x) { return xdr_Holder(x, &h); }, &again));
  EXPECT_EQ(again, HolderWire());

  // Free mode reads no stream operation (rpc_xdr_free's stream has none) and needs no context.
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Holder)), &h);
  EXPECT_EQ(h.name, nullptr);
  EXPECT_EQ(h.data, nullptr);
  EXPECT_EQ(h.dataLength, 0u);
  EXPECT_EQ(h.texts, nullptr);
  EXPECT_EQ(h.count, 0u);
  EXPECT_EQ(h.number, nullptr);
  // A second pass over the cleared record must find nothing to release; a pointer left behind by
  // the first would be freed twice here.
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Holder)), &h);
}

TEST(XdrFree, ReleasesWhateverIsHeldWhateverTheRecordedLength) {
  LoggingContext lc;
  Holder h{};
  // These bytes are never set, so the release has to go by the pointer and may not look at the
  // text.
  h.name = static_cast<char *>(malloc(4));
  h.data = static_cast<char *>(malloc(16));
  h.dataLength = 0;  // libtirpc would keep this block
  // The block is held although count is 0, so it must be released because the pointer is set, not
  // because there are items.
  h.texts = static_cast<char **>(calloc(4, sizeof(char *)));
  h.count = 0;
  h.number = static_cast<int *>(malloc(sizeof(int)));
  rpc_xdr_free(lc.ctx, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Holder)), &h);
  EXPECT_EQ(h.data, nullptr);
  EXPECT_EQ(h.texts, nullptr);
  EXPECT_TRUE(lc.log.empty());
  // LeakSanitizer reports any block left behind.
}

TEST(XdrFree, FlatArraysCodeAsArraysAndReleaseWithoutVisitingItems) {
  for (u_int count : {0u, 1u, 3u}) {
    SCOPED_TRACE(count);
    int storage[3] = {-1, 0x01020304, 7};
    int *items = count != 0 ? storage : nullptr;
    u_int c = count;
    Bytes flat, theirs;
    ASSERT_TRUE(
        Encode([&](XDR *x) { return zq::xdr::flat_array(x, &items, &c, 10, xdr_int); }, &flat));
    ASSERT_TRUE(Encode(
        [&](XDR *x) {
          return xdr_array(x, reinterpret_cast<char **>(&items), &c, 10, sizeof(int),
                           reinterpret_cast<xdrproc_t>(xdr_int));
        },
        &theirs));
    EXPECT_EQ(flat, theirs);
    Decoder d(flat);
    int *decoded = nullptr;
    // 99 shows that the decoder sets the count itself, also for an empty array.
    u_int n = 99;
    ASSERT_TRUE(zq::xdr::flat_array(&d.x, &decoded, &n, 10, xdr_int));
    EXPECT_EQ(n, count);
    EXPECT_EQ(std::vector<int>(decoded, decoded + n), std::vector<int>(storage, storage + count));
    free(decoded);
  }
  // The recorded count may be anything: the items are never looked at.
  int visits = 0;
  auto item = [&visits](XDR *, int *) -> bool_t {
    ++visits;
    return TRUE;
  };
  // Room for 4 items against a recorded count of 1000000: walking the items would run off the
  // block. The count is also far above the maximum of 10, which therefore must not make a release
  // fail.
  int *items = static_cast<int *>(malloc(4 * sizeof(int)));
  u_int count = 1000000;
  XDR x;
  zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
  for (int k = 0; k < 2; ++k) {  // the second release finds nothing
    EXPECT_TRUE(zq::xdr::flat_array(&x, &items, &count, 10, item));
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(count, 0u);
  }
  EXPECT_EQ(visits, 0);
}

// The free-only forms the generated free-mode blocks use release what the three-mode forms
// release: every item through its routine (also when one reports failure), whatever the recorded
// count of a flat array, then the blocks; pointers null, counts zero, a second release a no-op.
TEST(XdrFree, FreeOnlyFormsReleaseEverythingTheThreeModeFormsRelease) {
  XDR x;
  // The items' routines read the mode from this stream, so it must say XDR_FREE. It has no buffer,
  // since releasing transfers no data. free_string and free_flat call no item routine and take no
  // stream.
  zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
  for (u_int count : {0u, 1u, 4u}) {
    SCOPED_TRACE(count);
    char *text = count != 0 ? strdup("held") : nullptr;
    int *flat = count != 0 ? static_cast<int *>(malloc(sizeof(int))) : nullptr;
    // Deliberately unrelated to the single int allocated above; a flat array's count may only be
    // reset, never used as a bound.
    u_int flatCount = 1000000;
    char **texts = count != 0 ? static_cast<char **>(calloc(count, sizeof(char *))) : nullptr;
    for (u_int i = 0; i < count; ++i) texts[i] = strdup("item");
    u_int textCount = count;
    char **pointer = count != 0 ? static_cast<char **>(calloc(1, sizeof(char *))) : nullptr;
    if (pointer != nullptr) *pointer = strdup("pointee");
    unsigned visits = 0;
    for (int k = 0; k < 2; ++k) {
      zq::xdr::free_string(&text);
      zq::xdr::free_flat(&flat, &flatCount);
      zq::xdr::free_array(&x, &texts, &textCount, [&visits](XDR *s, char **t) -> bool_t {
        zq_xdr_string(s, t, 64);
        // The counter is raised first, so the first and third items report failure and the second
        // and fourth success. With a count of 4, stopping at the first failure would leak three
        // texts and the assertions on texts and visits would not hold.
        return ++visits % 2 == 0;  // every other item reports failure
      });
      zq::xdr::free_pointer(&x, &pointer, [](XDR *s, char **t) { return zq_xdr_string(s, t, 64); });
      EXPECT_EQ(text, nullptr);
      EXPECT_EQ(flat, nullptr);
      EXPECT_EQ(flatCount, 0u);
      EXPECT_EQ(texts, nullptr);
      EXPECT_EQ(textCount, 0u);
      EXPECT_EQ(pointer, nullptr);
    }
    // Each item is visited once over both rounds, as the second finds a null array and a zero
    // count.
    EXPECT_EQ(visits, count);
    // LeakSanitizer reports any block left behind.
  }
}

TEST(XdrMemory, StreamsWithoutAContextRunOutQuietly) {
  // libtirpc's own streams leave x_public as they found it: stack garbage, or a context already
  // destroyed. Neither is taken for a context when a decode runs out of memory.
  const Bytes wire = BE({1, 0x61000000});
  struct Case {
    const char *name;
    char *publicField;
  };
  LoggingContext gone;
  // Keeps the address after the context is gone, to serve as a stale x_public below.
  rpc_ctx *destroyed = gone.ctx;
  rpc_ctx_destroy(gone.ctx);
  // Gives gone a live context again, so that its destructor does not destroy the first one a
  // second time.
  gone.ctx = rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr, nullptr, nullptr,
                            0, 0, 0, 0, 0);
  // Aligned like a context pointer, so that code which did inspect it would fail on its contents
  // and not on its alignment.
  alignas(rpc_ctx *) char junk[256];
  std::memset(junk, 0xA5, sizeof junk);
  for (const Case &c :
       {Case{"garbage", junk}, Case{"destroyed", reinterpret_cast<char *>(destroyed)},
        Case{"null", nullptr}}) {
    Bytes buf = wire;
    XDR x;
    xdrmem_create(&x, reinterpret_cast<char *>(buf.data()), static_cast<u_int>(buf.size()),
                  XDR_DECODE);
    // Set after xdrmem_create, which is used here instead of zq_xdrmem_create because the latter
    // would fill in the field itself.
    x.x_public = c.publicField;
    char *text = nullptr;
    zq::test::FailNthAllocation fail(1);
    EXPECT_FALSE(zq_xdr_string(&x, &text, 10)) << c.name;
    EXPECT_EQ(text, nullptr) << c.name;
  }
}

TEST(XdrMemory, RunningOutLogsOnceAndLeavesTheRecordReleasable) {
  LoggingContext lc;
  // The body runs again for each allocation that can fail, so it rebuilds the decoder and the
  // record and clears the log every time. The context is created outside, which keeps its own
  // allocations out of the count of points.
  int points = zq::test::ForEachAllocationFailure([&] {
    lc.log.clear();
    Decoder d(HolderWire(), lc.ctx);
    Holder h{};
    bool ok = xdr_Holder(&d.x, &h);
    bool failed = zq::test::InjectedFailure();
    EXPECT_EQ(ok, !failed);
    if (failed) {
      // One message per failure: the routines enclosing the one that ran out must pass the failure
      // on without logging it again. A failed text inside the array is therefore reported as
      // xdr_string only.
      ASSERT_EQ(lc.log.size(), 1u);
      EXPECT_EQ(lc.log[0].level, 3);
      EXPECT_THAT(lc.log[0].text,
                  testing::AnyOf("xdr_string: out of memory", "xdr_bytes: out of memory",
                                 "xdr_array: out of memory", "xdr_reference: out of memory"));
    } else {
      EXPECT_TRUE(lc.log.empty());
    }
    // Runs after failed decodes too, where the record is only partly filled; whatever was
    // allocated before the failure has to be released from that state.
    rpc_xdr_free(lc.ctx, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Holder)), &h);
  });
  // name, data, the array, two texts, the pointer's object.
  EXPECT_EQ(points, 6);

  const std::vector<std::pair<int, std::string>> firsts = {
      {0, "xdr_string: out of memory"},
      {1, "xdr_bytes: out of memory"},
      {2, "xdr_array: out of memory"},
      {3, "xdr_reference: out of memory"},
  };
  for (const auto &[kind, text] : firsts) {
    lc.log.clear();
    // The smallest input that makes each kind allocate: length 1 and the letter a (0x61) with
    // padding, a count of 1 with the item 5, or the flag 1 with the value 5. All are well-formed,
    // so only the allocation can fail.
    Decoder d(kind == 0   ? BE({1, 0x61000000})
              : kind == 1 ? BE({1, 0x61000000})
              : kind == 2 ? BE({1, 5})
                          : BE({1, 5}),
              lc.ctx);
    char *p = nullptr;
    u_int n = 0;
    int *items = nullptr;
    int *object = nullptr;
    // Armed once the decoder holds its copy of the input, so the first allocation it can hit is
    // the one made by the decode.
    zq::test::FailNthAllocation fail(1);
    bool ok =
        kind == 0   ? zq_xdr_string(&d.x, &p, 10)
        : kind == 1 ? zq_xdr_bytes(&d.x, &p, &n, 10)
        : kind == 2
            ? zq_xdr_array(&d.x, reinterpret_cast<char **>(&items), &n, 10, sizeof(int), IntItem)
            : zq_xdr_pointer(&d.x, reinterpret_cast<char **>(&object), sizeof(int), IntItem);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(items, nullptr);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(lc.log.size(), 1u) << text;
    EXPECT_EQ(lc.log[0].level, 3);
    EXPECT_EQ(lc.log[0].text, text);
  }
}

// A stream that is not a memory stream and breaks after a given number of bytes: decoding then
// fails after it allocated.
struct BrokenStream {
  // The decoder is given outer, whose x_private leads to inner, a memory stream that ends early.
  // As outer points at a member of the same object, a BrokenStream must not be copied, and the
  // data passed in must outlive it.
  XDR outer;
  XDR inner;
  static bool_t GetLong(XDR *x, long *v) { return XDR_GETLONG(Inner(x), v); }
  static bool_t GetBytes(XDR *x, char *p, u_int n) { return XDR_GETBYTES(Inner(x), p, n); }
  static XDR *Inner(XDR *x) { return static_cast<XDR *>(x->x_private); }
  // Only the two read operations exist. A decoder that tried to take its position or an inline
  // buffer from this stream would call a null pointer.
  static constexpr std::remove_cvref_t<decltype(*XDR::x_ops)> kOps = {
      GetLong, nullptr, GetBytes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  BrokenStream(Bytes &data, size_t usable) {
    xdrmem_create(&inner, reinterpret_cast<char *>(data.data()), static_cast<u_int>(usable),
                  XDR_DECODE);
    // Zeroing also leaves x_public null, so the stream carries no context.
    std::memset(&outer, 0, sizeof outer);
    outer.x_op = XDR_DECODE;
    outer.x_ops = &kOps;
    outer.x_private = &inner;
  }
};

TEST(XdrDecode, FailureAfterAllocationLeavesARecordThatFrees) {
  Bytes wire = HolderWire();
  // Steps of 4 cut the 44 bytes at each word boundary, from 0 to 40. Even the longest run lacks
  // the final 42, so every decode must fail.
  for (size_t usable = 0; usable < wire.size(); usable += 4) {
    BrokenStream s(wire, usable);
    // With the amount left unknown, the decoder cannot refuse a length for lack of input. At
    // usable = 4 it reads the name's length of 4 and only finds the bytes missing when it tries to
    // read them.
    EXPECT_EQ(zq_xdr_remaining(&s.outer), UINT_MAX);
    Holder h{};
    EXPECT_FALSE(xdr_Holder(&s.outer, &h)) << usable;
    // The name may be present or not, depending on where the stream broke, but if present it must
    // be terminated within its 4 bytes.
    if (h.name != nullptr) {
      EXPECT_LE(std::strlen(h.name), 4u);
    }
    rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(xdr_Holder)), &h);
    EXPECT_EQ(h.name, nullptr);
    EXPECT_EQ(h.count, 0u);
  }
}

}  // namespace
