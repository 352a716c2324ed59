// Codec rules of the base types, basic lists and status records, against bytes worked out by hand
// (and against libtirpc's own primitives), and the flat release and copy routines.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"
#include "support/alloc_fault.h"

namespace {

using Bytes = std::vector<unsigned char>;

template <class T, class F>
Bytes EncodeWith(F codec, T *object, bool *ok = nullptr) {
  std::vector<char> buf(1 << 16);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
  bool r = codec(&x, object);
  if (ok)
    *ok = r;
  else
    EXPECT_TRUE(r);
  return Bytes(buf.begin(), buf.begin() + xdr_getpos(&x));
}

template <class T, class F>
bool DecodeWith(F codec, const Bytes &bytes, T *object) {
  std::vector<char> buf(bytes.begin(), bytes.end());
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  return codec(&x, object);
}

template <class T, class F>
void FreeWith(F codec, T *object) {
  XDR x;
  zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
  codec(&x, object);
}

Bytes Word(uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(NameSlots, FixedAndInPlaceCoding) {
  ZQName name = {};
  strcpy(name, "abc");
  Bytes fixed = EncodeWith(xdr_ZQName, name);
  Bytes expected(256, 0);
  expected[0] = 'a', expected[1] = 'b', expected[2] = 'c';
  EXPECT_EQ(fixed, expected);
  // the same as libtirpc's fixed opaque
  EXPECT_EQ(fixed, EncodeWith([](XDR *x, char *p) { return xdr_opaque(x, p, 255); }, name));

  EXPECT_EQ(EncodeWith(XdrInlineName, name), (Bytes{0, 0, 0, 3, 'a', 'b', 'c', 0}));
  EXPECT_EQ(EncodeWith(XdrInlineAccountName, name), (Bytes{0, 0, 0, 3, 'a', 'b', 'c', 0}));

  // 254 characters fit in place, 255 do not (on encode, measured with strnlen, and on decode)
  ZQName full;
  memset(full, 'n', sizeof full);
  bool ok = true;
  EncodeWith(XdrInlineName, full, &ok);
  EXPECT_FALSE(ok);
  full[254] = '\0';
  Bytes at254 = EncodeWith(XdrInlineName, full);
  EXPECT_EQ(at254.size(), 4u + 256u);
  Bytes at255 = Cat({Word(255), Bytes(255, 'n'), Bytes(1, 0)});
  ZQName slot;
  EXPECT_FALSE(DecodeWith(XdrInlineName, at255, slot));

  // decoding in place zero-fills the rest of the slot
  memset(slot, 'x', sizeof slot);
  ASSERT_TRUE(DecodeWith(XdrInlineName, Bytes{0, 0, 0, 2, 'h', 'i', 0, 0}, slot));
  EXPECT_STREQ(slot, "hi");
  for (size_t i = 2; i < sizeof slot; ++i) ASSERT_EQ(slot[i], 0) << i;

  // a fixed slot from the wire is terminated in its last byte
  memset(slot, 0, sizeof slot);
  ASSERT_TRUE(DecodeWith(xdr_ZQName, Cat({Bytes(255, 'z'), Bytes(1, 0)}), slot));
  EXPECT_EQ(slot[253], 'z');
  EXPECT_EQ(slot[254], '\0');
  ZQLegacyName legacy;
  ASSERT_TRUE(DecodeWith(ZqXdrLegacyName, Cat({Bytes(31, 'q'), Bytes(1, 0)}), legacy));
  EXPECT_EQ(strlen(legacy), 30u);
}

TEST(NameSlots, WireSizesOfTheBaseTypes) {
  struct Case {
    const char *name;
    size_t wire;
    bool_t (*codec)(XDR *, char *);
  } cases[] = {
      {"ZQName", 256, xdr_ZQName},
      {"ZQAccountName", 256, xdr_ZQAccountName},
      {"ZQLegacyName", 32, xdr_ZQLegacyName},
      {"ZQLockKey", 32, xdr_ZQLockKey},
      {"ZQServerName", 68, xdr_ZQServerName},
      {"ZQLocale", 68, xdr_ZQLocale},
      {"ZQLocaleV1", 16, xdr_ZQLocaleV1},
      {"ZQEntryId", 16, xdr_ZQEntryId},
      {"ZQFixedText256", 256, xdr_ZQFixedText256},
      {"ZQCode4", 4, xdr_ZQCode4},
  };
  for (const Case &c : cases) {
    char slot[256] = "ab";
    EXPECT_EQ(EncodeWith(c.codec, slot).size(), c.wire) << c.name;
  }
  // raw keys are not terminated and take exactly their size
  unsigned char key[20];
  for (int i = 0; i < 20; ++i) key[i] = static_cast<unsigned char>(0xF0 + i);
  Bytes k = EncodeWith([](XDR *x, void *p) { return XdrOpaque20(x, p); }, key);
  EXPECT_EQ(k, Bytes(key, key + 20));
  unsigned char back[20] = {};
  ASSERT_TRUE(DecodeWith([](XDR *x, void *p) { return XdrOpaque20(x, p); }, k, back));
  EXPECT_EQ(memcmp(back, key, 20), 0);
  unsigned char key40[40] = {1};
  EXPECT_EQ(EncodeWith([](XDR *x, void *p) { return XdrOpaque40(x, p); }, key40).size(), 40u);
  // numbers and the flag byte take four bytes each
  ZQFlagByte flag = 1;
  EXPECT_EQ(EncodeWith(xdr_ZQFlagByte, &flag), Word(1));
  ZQTimestamp t = -2;
  EXPECT_EQ(EncodeWith(xdr_ZQTimestamp, &t), Word(0xFFFFFFFE));
}

TEST(Texts, NullEncodesEmptyAndDecodesAllocated) {
  char *none = nullptr;
  EXPECT_EQ(EncodeWith([](XDR *x, char **p) { return ZqXdrString(x, p, 255); }, &none), Word(0));
  EXPECT_EQ(none, nullptr);  // the caller's field stays null

  ZQStatusEntry e = {2, 302, nullptr, nullptr};
  Bytes wire = EncodeWith(xdr_ZQStatusEntry, &e);
  EXPECT_EQ(wire, Cat({Word(2), Word(302), Word(0), Word(0)}));
  ZQStatusEntry d = {};
  ASSERT_TRUE(DecodeWith(xdr_ZQStatusEntry, wire, &d));
  ASSERT_NE(d.messageText, nullptr);
  ASSERT_NE(d.detailText, nullptr);
  EXPECT_STREQ(d.messageText, "");
  EXPECT_EQ(d.messageNumber, 302u);
  FreeWith(xdr_ZQStatusEntry, &d);
  EXPECT_EQ(d.messageText, nullptr);
  EXPECT_EQ(d.detailText, nullptr);

  // maxima: the generation-1 text holds 256 bytes, the detail 256, the long message 4096
  std::string t256(256, 'm'), t257(257, 'm');
  ZQStatusEntryV1 v1 = {1, 71, t256.data()};
  EXPECT_EQ(EncodeWith(xdr_ZQStatusEntryV1, &v1).size(), 12u + 256u);
  v1.messageText = t257.data();
  bool ok = true;
  EncodeWith(xdr_ZQStatusEntryV1, &v1, &ok);
  EXPECT_FALSE(ok);
  ZQStatusEntry big = {0, 8914, t257.data(), t257.data()};
  EncodeWith(xdr_ZQStatusEntry, &big, &ok);
  EXPECT_FALSE(ok);  // the detail is bounded, the message text is not
  big.detailText = nullptr;
  EncodeWith(xdr_ZQStatusEntry, &big, &ok);
  EXPECT_TRUE(ok);

  // a counted string: the length counts the NUL, bytes padded to four
  ZQCountedString cs = {3, const_cast<char *>("ab")};
  EXPECT_EQ(EncodeWith(xdr_ZQCountedString, &cs), (Bytes{0, 0, 0, 3, 'a', 'b', 0, 0}));
  // a decoded counted string is terminated after its bytes, whether or not the sender counted a NUL
  ZQCountedString back = {};
  ASSERT_TRUE(DecodeWith(xdr_ZQCountedString, Bytes{0, 0, 0, 2, 'a', 'b', 0, 0}, &back));
  EXPECT_EQ(back.length, 2u);
  EXPECT_EQ(back.bytes[2], '\0');
  EXPECT_STREQ(back.bytes, "ab");
  FreeWith(xdr_ZQCountedString, &back);
  EXPECT_EQ(back.bytes, nullptr);
  EXPECT_EQ(back.length, 0u);
  // ZqXdrBytes allocating on decode terminates the same way; a caller's own buffer gets the bytes
  // only, and a length of 0 allocates nothing
  struct Counted {
    char *bytes;
    u_int length;
  };
  auto bytes = [](XDR *x, Counted *c) { return ZqXdrBytes(x, &c->bytes, &c->length, 16); };
  Counted got = {nullptr, 0};
  ASSERT_TRUE(DecodeWith(bytes, Bytes{0, 0, 0, 3, 'x', 'y', 'z', 0xEE}, &got));
  ASSERT_NE(got.bytes, nullptr);
  EXPECT_EQ(got.length, 3u);
  EXPECT_EQ(got.bytes[3], '\0');
  EXPECT_STREQ(got.bytes, "xyz");
  free(got.bytes);
  char own[4] = {'Q', 'Q', 'Q', 'Q'};
  Counted into = {own, 0};
  ASSERT_TRUE(DecodeWith(bytes, Bytes{0, 0, 0, 3, 'x', 'y', 'z', 0}, &into));
  EXPECT_EQ(std::string(own, 4), "xyzQ");
  Counted empty = {nullptr, 7};
  ASSERT_TRUE(DecodeWith(bytes, Word(0), &empty));
  EXPECT_EQ(empty.bytes, nullptr);
  EXPECT_EQ(empty.length, 0u);
  ZQLongMessage lm = {1, 9, const_cast<char *>("x"), 1};
  EXPECT_EQ(EncodeWith(xdr_ZQLongMessage, &lm),
            Cat({Word(1), Word(9), Word(1), Bytes{'x', 0, 0, 0}, Word(1)}));
}

TEST(Lists, EmptyAndCountedForms) {
  ZQNameList empty = {};
  EXPECT_EQ(EncodeWith(xdr_ZQNameList, &empty), Word(0));
  ZQNameList d = {5, nullptr};
  ASSERT_TRUE(DecodeWith(xdr_ZQNameList, Word(0), &d));
  EXPECT_EQ(d.count, 0u);
  EXPECT_EQ(d.items, nullptr);

  ZQName names[2] = {"a", "bc"};
  ZQNameList two = {2, names};
  Bytes fixed = EncodeWith(xdr_ZQNameList, &two);
  EXPECT_EQ(fixed.size(), 4u + 2 * 256u);
  ZQInlineNameList inl = two;
  EXPECT_EQ(EncodeWith(xdr_ZQInlineNameList, &inl),
            Cat({Word(2), Word(1), Bytes{'a', 0, 0, 0}, Word(2), Bytes{'b', 'c', 0, 0}}));

  // the status list of the newest generation: count, then each entry's four fields
  ZQStatusEntry entries[1] = {{1, 71, const_cast<char *>("w"), const_cast<char *>("d")}};
  ZQStatusList list = {1, entries};
  EXPECT_EQ(EncodeWith(xdr_ZQStatusList, &list),
            Cat({Word(1), Word(1), Word(71), Word(1), Bytes{'w', 0, 0, 0}, Word(1),
                 Bytes{'d', 0, 0, 0}}));

  // a count the stream cannot hold fails before anything is allocated
  ZQIntList ints = {};
  EXPECT_FALSE(DecodeWith(xdr_ZQIntList, Cat({Word(0x40000000), Word(1)}), &ints));
  EXPECT_EQ(ints.items, nullptr);
  EXPECT_EQ(ints.count, 0u);
}

TEST(Copies, CapacitiesAndNullSources) {
  // ASan lets a read past the allocation fail: the zeroed room beyond count is checked directly
  struct {
    uint32_t count;
    uint32_t room;
  } nameCases[] = {{3, 10}, {10, 20}, {19, 20}};
  for (auto c : nameCases) {
    std::vector<ZQName> src(c.count);
    for (uint32_t i = 0; i < c.count; ++i) snprintf(src[i], sizeof src[i], "n%u", i);
    ZQNameList s = {c.count, src.data()}, d = {};
    ASSERT_EQ(DupNameList(&d, &s), 0);
    EXPECT_EQ(d.count, c.count);
    EXPECT_STREQ(d.items[c.count - 1], src[c.count - 1]);
    EXPECT_EQ(d.items[c.room - 1][0], '\0');
    FreeNameList(&d, 0);
    EXPECT_EQ(d.count, 0u);
    EXPECT_EQ(d.items, nullptr);
    FreeNameList(&d, 0);  // a second release does nothing
    ASSERT_EQ(DupNameListExact(&d, &s), 0);
    EXPECT_EQ(d.count, c.count);
    FreeNameList(&d, 0);
  }
  std::vector<ZQNumericId> ids(100, 7);
  ZQNumericIdList s = {100, ids.data()}, d = {};
  ASSERT_EQ(DupNumericIdList(&d, &s), 0);
  EXPECT_EQ(d.items[99], 7u);
  EXPECT_EQ(d.items[199], 0u);
  FreeNumericIdList(&d, 0);

  ZQNameList nd = {3, reinterpret_cast<ZQName *>(1)};
  EXPECT_EQ(DupNameList(&nd, nullptr), 0);  // a null source zeroes
  EXPECT_EQ(nd.count, 0u);
  EXPECT_EQ(nd.items, nullptr);
  ZQNumericIdList kept = {4, nullptr};
  EXPECT_EQ(DupNumericIdList(&kept, nullptr), 0);  // ... except for the id list
  EXPECT_EQ(kept.count, 4u);
  EXPECT_EQ(DupNumericIdList(nullptr, &s), 0);

  // a list of count 0 copies as {0, null}
  ZQEntryIdList none = {0, nullptr}, copy = {9, nullptr};
  EXPECT_EQ(DupEntryIdList(&copy, &none), 0);
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);

  // lists of lists and text lists are deep
  ZQEntryId parts[2] = {"E1", "E2"};
  ZQEntryIdList inner[2] = {{2, parts}, {0, nullptr}};
  ZQNumericIdList innerIds[1] = {{100, ids.data()}};
  ZQNumericIdListList ll = {1, innerIds}, llCopy = {};
  ASSERT_EQ(DupNumericIdListList(&llCopy, &ll), 0);
  EXPECT_NE(llCopy.items[0].items, ids.data());
  EXPECT_EQ(llCopy.items[0].items[199], 0u);  // each inner list by DupNumericIdList
  FreeNumericIdListList(&llCopy, 0);
  EXPECT_EQ(llCopy.count, 0u);
  auto *heap = static_cast<ZQEntryIdListList *>(calloc(1, sizeof(ZQEntryIdListList)));
  ZQEntryIdListList eil = {2, inner};
  ZQEntryIdListList *src = &eil;
  ASSERT_TRUE(DecodeWith(xdr_ZQEntryIdListList, EncodeWith(xdr_ZQEntryIdListList, src), heap));
  EXPECT_STREQ(heap->items[0].items[1], "E2");
  FreeEntryIdListList(heap, 1);

  char a[] = "alpha";
  char *texts[3] = {a, nullptr, a};
  ZQTextList tl = {3, texts}, tc = {};
  ASSERT_EQ(DupTextList(&tc, &tl), 0);
  EXPECT_STREQ(tc.items[0], "alpha");
  EXPECT_NE(tc.items[0], a);
  EXPECT_EQ(tc.items[1], nullptr);
  FreeTextList(&tc, 0);
  EXPECT_EQ(tc.count, 0u);
}

TEST(EnumItems, FixedAndInPlaceNames) {
  ZQEnumItem items[2] = {};
  strcpy(items[0].name, "red");
  items[0].number = 7;
  strcpy(items[1].name, "");
  items[1].number = 0x01020304;
  ZQEnumItemList list = {2, items};
  // the older generation sends each name as a whole 255-byte slot (256 with its padding)
  Bytes name = Bytes{'r', 'e', 'd'};
  name.resize(256, 0);
  Bytes v1 = Cat({Word(2), name, Word(7), Bytes(256, 0), Word(0x01020304)});
  ZQEnumItemListV1 *older = &list;
  EXPECT_EQ(EncodeWith(xdr_ZQEnumItemListV1, older), v1);
  // the newest in place: length, bytes, padding
  Bytes v2 = Cat({Word(2), Word(3), Bytes{'r', 'e', 'd', 0}, Word(7), Word(0), Word(0x01020304)});
  EXPECT_EQ(EncodeWith(xdr_ZQEnumItemList, &list), v2);

  struct Case {
    const char *what;
    bool_t (*codec)(XDR *, ZQEnumItemList *);
    Bytes wire;
  } cases[] = {{"fixed", xdr_ZQEnumItemListV1, v1}, {"in place", xdr_ZQEnumItemList, v2}};
  for (const Case &c : cases) {
    ZQEnumItemList back = {};
    ASSERT_TRUE(DecodeWith(c.codec, c.wire, &back)) << c.what;
    ASSERT_EQ(back.count, 2u) << c.what;
    EXPECT_STREQ(back.items[0].name, "red") << c.what;
    EXPECT_EQ(back.items[0].number, 7u) << c.what;
    EXPECT_EQ(back.items[1].number, 0x01020304u) << c.what;
    FreeWith(c.codec, &back);
    EXPECT_EQ(back.items, nullptr) << c.what;
    EXPECT_EQ(back.count, 0u) << c.what;
  }

  // a slot from the wire is terminated; an in-place name of 255 characters is refused
  ZQEnumItemList back = {};
  Bytes full = Cat({Word(1), Bytes(256, 'z'), Word(1)});
  ASSERT_TRUE(DecodeWith(xdr_ZQEnumItemListV1, full, &back));
  EXPECT_EQ(strlen(back.items[0].name), 254u);
  FreeEnumItemList(&back, 0);
  EXPECT_FALSE(
      DecodeWith(xdr_ZQEnumItemList, Cat({Word(1), Word(255), Bytes(256, 'z'), Word(1)}), &back));
  FreeWith(xdr_ZQEnumItemList, &back);
  memset(items[0].name, 'n', sizeof items[0].name);
  bool ok = true;
  EncodeWith(xdr_ZQEnumItemList, &list, &ok);
  EXPECT_FALSE(ok);
}

TEST(EnumItems, FlatReleaseAndExactCopy) {
  std::vector<ZQEnumItem> src(3);
  for (uint32_t i = 0; i < src.size(); ++i) {
    snprintf(src[i].name, sizeof src[i].name, "v%u", i);
    src[i].number = 100 + i;
  }
  // bytes beyond the terminator travel with the item as they are
  src[1].name[200] = 'x';
  ZQEnumItemList s = {3, src.data()};
  ZQEnumItemList d = {};
  ASSERT_EQ(DupEnumItemList(&d, &s), 0);
  ASSERT_EQ(d.count, 3u);
  ASSERT_NE(d.items, src.data());
  EXPECT_EQ(memcmp(d.items, src.data(), 3 * sizeof(ZQEnumItem)), 0);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(malloc_usable_size(d.items), 3 * sizeof(ZQEnumItem));  // no room beyond the count
#endif
  FreeEnumItemList(&d, 0);
  EXPECT_EQ(d.count, 0u);
  EXPECT_EQ(d.items, nullptr);
  FreeEnumItemList(&d, 0);  // a second release does nothing
  FreeEnumItemList(nullptr, 1);

  auto *heap = static_cast<ZQEnumItemList *>(calloc(1, sizeof(ZQEnumItemList)));
  ASSERT_EQ(DupEnumItemList(heap, &s), 0);
  FreeEnumItemList(heap, 1);

  ZQEnumItemList none = {0, nullptr}, stale = {4, reinterpret_cast<ZQEnumItem *>(1)};
  EXPECT_EQ(DupEnumItemList(&stale, &none), 0);
  EXPECT_EQ(stale.count, 0u);
  EXPECT_EQ(stale.items, nullptr);
  stale = {4, reinterpret_cast<ZQEnumItem *>(1)};
  EXPECT_EQ(DupEnumItemList(&stale, nullptr), 0);  // a null source empties the copy
  EXPECT_EQ(stale.count, 0u);
  EXPECT_EQ(stale.items, nullptr);
  EXPECT_EQ(DupEnumItemList(nullptr, &s), 0);
}

// Every copy of this file's lists, failing at each of its allocations in turn: 300 and an empty
// copy ({0, null}, the inner lists released), and the copy made whole when nothing fails.
template <class L>
void EveryFailureEmpties(const char *what, int (*dup)(L *, const L *),
                         void (*release)(L *, unsigned char), const L &source, int failures) {
  SCOPED_TRACE(what);
  int points = zq::test::ForEachAllocationFailure([&] {
    L copy = {};
    int rc = dup(&copy, &source);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(rc, 300);
      EXPECT_EQ(copy.count, 0u);
      EXPECT_EQ(copy.items, nullptr);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(copy.count, source.count);
    }
    release(&copy, 0);
  });
  EXPECT_EQ(points, failures);
}

TEST(Copies, EveryAllocationFailureLeavesAnEmptyCopy) {
  ZQName names[3] = {"a", "b", "c"};
  ZQNameList nl = {3, names};
  EveryFailureEmpties("DupNameList", DupNameList, FreeNameList, nl, 1);
  EveryFailureEmpties("DupNameListExact", DupNameListExact, FreeNameList, nl, 1);
  ZQNumericId ids[2] = {1, 2};
  ZQNumericIdList il = {2, ids};
  EveryFailureEmpties("DupNumericIdList", DupNumericIdList, FreeNumericIdList, il, 1);
  ZQNumericIdList inner[3] = {il, {0, nullptr}, il};
  ZQNumericIdListList ll = {3, inner};
  EveryFailureEmpties("DupNumericIdListList", DupNumericIdListList, FreeNumericIdListList, ll, 3);
  ZQEntryId parts[1] = {"E"};
  ZQEntryIdList el = {1, parts};
  EveryFailureEmpties("DupEntryIdList", DupEntryIdList, FreeEntryIdList, el, 1);
  char a[] = "alpha", b[] = "beta";
  char *texts[3] = {a, nullptr, b};
  ZQTextList tl = {3, texts};
  EveryFailureEmpties("DupTextList", DupTextList, FreeTextList, tl, 3);
  ZQEnumItem items[2] = {{"x", 1}, {"y", 2}};
  ZQEnumItemList enums = {2, items};
  EveryFailureEmpties("DupEnumItemList", DupEnumItemList, FreeEnumItemList, enums, 1);
}

TEST(ProtocolHelpers, OwnDefinition) {
  EXPECT_EQ(Zq_xdr_api_protocol_vers(), 12);
  EXPECT_EQ(Zq_xdr_versioned_string_max(), 16u);
}

TEST(ProtocolHelpers, CharsetConversions) {
  char out[16];
  memset(out, '#', sizeof out);
  // a UTF-8 text ending inside a character is refused and the destination left alone
  EXPECT_EQ(Zq_xdr_clntsvr_convert("ab\xC3", out, 65, 0), 0u);
  EXPECT_EQ(out[0], '#');
  ASSERT_EQ(Zq_xdr_clntsvr_convert("\xC3\xA9t\xC3\xA9", out, 65, 0), 1u);
  EXPECT_STREQ(out, "\xE9t\xE9");
  ASSERT_EQ(Zq_xdr_svrclnt_convert("\xE9t\xE9", out, 0, 65), 1u);
  EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(Zq_xdr_clntsvr_convert(nullptr, out, 65, 0), 0u);
}

}  // namespace
