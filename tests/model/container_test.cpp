// Containers and references: bytes worked out by hand, releases and copies.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "model/zeroed.h"
#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "support/hex_bytes.h"

namespace {

using namespace zq::test;
using namespace zq::test::mem;

// Both names fill fixed 32-byte slots here, so the size doesn't depend on their length: 32 for the
// name, 4 for the type, 32 for the owner and 4 for the last word make 72. The -1 goes out as
// ffffffff.
TEST(ContainerCodecs, InfoOfTheLegacyLayout) {
  ZQContainerInfoV1 info{"c", 2, "o", -1};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerInfoV1, &info, &out));
  EXPECT_EQ(out, Cat({Hex("63"), Zeros(31), Hex("00000002 6f"), Zeros(31), Hex("ffffffff")}));
  EXPECT_EQ(out.size(), 72u);
}

// Each owner takes 36 bytes, a type word and a 32-byte name slot, after one count word. The second
// owner shows that an empty name still fills its slot with 32 zeros instead of being left out.
TEST(ContainerCodecs, LegacyOwnerList) {
  ZQContainerOwnerObjV1 owners[2] = {{4, "f"}, {5, ""}};
  ZQContainerOwnerObjListV1 list{2, owners};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerOwnerObjListV1, &list, &out));
  EXPECT_EQ(out, Cat({Hex("00000002 00000004 66"), Zeros(31), Hex("00000005"), Zeros(32)}));
}

// The name slots are 256 bytes in this generation, and the single owner has become a counted list.
// The source's owner array is on the stack, so only the decoded object, whose array the decoder
// allocated, is released.
TEST(ContainerCodecs, InfoWithOwners) {
  ZQContainerOwnerObj owners[1] = {{4, "f"}};
  ZQContainerInfo info{"c", 1, {1, owners}};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerInfo, &info, &out));
  EXPECT_EQ(out, Cat({Hex("63"), Zeros(255), Hex("00000001 00000001 00000004 66"), Zeros(255)}));
  ZQContainerInfo back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQContainerInfo, out, &back));
  EXPECT_STREQ(back.owners.items[0].ownerName, "f");
  mem::Release(xdr_ZQContainerInfo, &back);
  EXPECT_EQ(back.owners.items, nullptr);
}

// Covers a reference with an external target, the object-name form in both generations, and a kind
// that has no arm. The sources point at local arrays and are never released.
TEST(ContainerCodecs, ReferenceTargets) {
  char label[] = "l", description[] = "d";
  ZQNumericId ids[1] = {7};
  ZQReferenceStruct external{label, description, 3, {}};
  external.target.kind = 1;
  external.target.u.external.ids = {1, ids};
  external.target.u.external.value.kind = 2;
  external.target.u.external.value.u.integer = 5;
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStruct, &external, &out));
  // Each text goes as a length and padded bytes, so "l" is 00000001 6c000000. Then come reference
  // type 3, target kind 1, one id (7), and value kind 2 holding 5: ten words in all.
  EXPECT_EQ(out, Hex("00000001 6c000000 00000001 64000000 00000003 00000001 00000001 00000007 "
                     "00000002 00000005"));

  // A null description travels as length 0. The two zero words after it are the reference type and
  // target kind 0, which selects the object name.
  ZQReferenceStruct named{label, nullptr, 0, {}};
  strcpy(named.target.u.objectName, "n");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStruct, &named, &out));
  EXPECT_EQ(out, Cat({Hex("00000001 6c000000 00000000 00000000 00000000 6e"), Zeros(255)}));
  ZQReferenceStructV1 legacy{label, nullptr, 0, {}};
  strcpy(legacy.target.u.objectName, "n");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceStructV1, &legacy, &out));
  EXPECT_EQ(out, Cat({Hex("00000001 6c000000 00000000 00000000 00000000 6e"), Zeros(31)}));

  // The kind is checked in both directions. The input decoded below has two empty texts and type 0
  // ahead of the bad kind, so decoding gets as far as the target before it fails.
  named.target.kind = 2;
  EXPECT_FALSE(mem::Encode(xdr_ZQReferenceStruct, &named, &out));
  ZQReferenceStruct back{};
  EXPECT_FALSE(mem::Decode(xdr_ZQReferenceStruct,
                           Hex("00000000 00000000 00000000 00000002"), &back));
  // Decoding can fail after earlier members already own memory, so the partly filled object is
  // released too. It began zeroed, which leaves null pointers in whatever was not reached.
  mem::Release(xdr_ZQReferenceStruct, &back);
}

// Both generations of the target: a name slot of 255 or 31 bytes for kind 0, the same external
// reference for kind 1, and no arm for kind 2.
template <class U>
void ExpectReferenceUnion(bool_t (*codec)(XDR *, U *), size_t slot) {
  // The slot is the longest name without its terminator. For kind 0, "abc" and its NUL take 4
  // bytes and slot - 3 zeros fill the rest, giving slot + 1 bytes after the kind word.
  SCOPED_TRACE(slot);
  ZQNumericId ids[1] = {7};
  const struct {
    uint32_t kind;
    Bytes wire;  // empty: the kind fails
  } cases[] = {
      {0, Cat({Hex("00000000 61626300"), Zeros(slot - 3)})},
      {1, Hex("00000001 00000001 00000007 00000002 ffffffff")},
      {2, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    U u;
    // The expected bytes have zeros after the name, and setting one arm leaves the rest of the
    // union as it was, so the whole union is cleared first.
    memset(static_cast<void *>(&u), 0, sizeof u);
    u.kind = c.kind;
    if (c.kind == 0) strcpy(u.u.objectName, "abc");
    if (c.kind == 1) {
      u.u.external.ids = {1, ids};
      u.u.external.value.kind = 2;
      u.u.external.value.u.integer = -1;
    }
    Bytes out;
    U back;
    // XDR decoders allocate only where they find a null pointer, so the target must start zeroed.
    // The release at the end of the loop relies on the same thing when decoding fails.
    memset(static_cast<void *>(&back), 0, sizeof back);
    if (c.wire.empty()) {
      EXPECT_FALSE(mem::Encode(codec, &u, &out));
      // The input carries slot + 1 bytes after the kind, enough for a whole name, so the failure
      // comes from the kind and not from a stream that ends early.
      EXPECT_FALSE(mem::Decode(codec, Cat({Hex("00000002"), Zeros(slot + 1)}), &back));
    } else {
      ASSERT_TRUE(mem::Encode(codec, &u, &out));
      EXPECT_EQ(out, c.wire);
      ASSERT_TRUE(mem::Decode(codec, out, &back));
      EXPECT_EQ(back.kind, c.kind);
    }
    // Runs for the failing kind as well: a refused decode must still leave something that can be
    // released.
    mem::Release(codec, &back);
  }
}

TEST(ContainerCodecs, ReferenceUnionsOfBothGenerations) {
  ExpectReferenceUnion(xdr_ZQReferenceUnion, 255);
  ExpectReferenceUnion(xdr_ZQReferenceUnionV1, 31);
  Bytes out;
  ZQReferenceUnion named{};
  strcpy(named.u.objectName, "abc");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceUnion, &named, &out));
  // Four bytes of kind and a 256-byte name slot. The legacy form below has a 32-byte slot and so
  // comes to 36.
  EXPECT_EQ(out.size(), 260u);
  ZQReferenceUnionV1 legacy{};
  strcpy(legacy.u.objectName, "abc");
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceUnionV1, &legacy, &out));
  EXPECT_EQ(out.size(), 36u);
}

// A summary list released in free mode gives back each item's owner list.
TEST(ContainerCodecs, InfoListReleasesEveryOwnerList) {
  // 256 bytes of name, three words (type 3, one owner, owner type 2) and 256 bytes of owner name
  // add up to 524.
  const Bytes item = Cat({Hex("63"), Zeros(255), Hex("00000003 00000001 00000002 6f"), Zeros(255)});
  EXPECT_EQ(item.size(), 524u);
  ZQContainerInfoList list{};
  ASSERT_TRUE(mem::Decode(xdr_ZQContainerInfoList, Cat({Hex("00000002"), item, item}), &list));
  ASSERT_EQ(list.count, 2u);
  // Looking at the second item proves that the decoder consumed exactly 524 bytes for the first;
  // any other amount would shift this name and type.
  EXPECT_STREQ(list.items[1].owners.items[0].ownerName, "o");
  EXPECT_EQ(list.items[1].owners.items[0].ownerType, 2u);
  mem::Release(xdr_ZQContainerInfoList, &list);
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.count, 0u);
}

// The types are signed in memory but travel as plain 32-bit words, so -2 becomes fffffffe.
TEST(ContainerCodecs, TypeListsAreSignedWords) {
  int32_t types[2] = {-2, 3};
  ZQContainerTypeList2 filter{2, types};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQContainerTypeList2, &filter, &out));
  EXPECT_EQ(out, Hex("00000002 fffffffe 00000003"));
}

// Builds a reference wholly on the heap, so the library's own release can take it apart. It holds
// four blocks: label, description, id array and value text. The allocation count expected further
// down depends on that number.
ZQReferenceStruct External(const char *label, uint32_t ids, const char *text) {
  ZQReferenceStruct reference;
  zq::model::Zero(&reference);
  reference.label = strdup(label);
  reference.description = strdup("about it");
  reference.referenceType = 2;
  reference.target.kind = 1;
  reference.target.u.external.ids.count = ids;
  reference.target.u.external.ids.items =
      static_cast<ZQNumericId *>(calloc(ids, sizeof(ZQNumericId)));
  for (uint32_t i = 0; i < ids; ++i) reference.target.u.external.ids.items[i] = 100 + i;
  reference.target.u.external.value.kind = 4;
  reference.target.u.external.value.u.text = strdup(text);
  return reference;
}

// The middle reference has only a label. Its null description and object name need no allocation
// when copied, so it adds one failure point where its neighbours add four each.
ZQReferenceList References() {
  ZQReferenceList list{3, static_cast<ZQReferenceStruct *>(calloc(3, sizeof(ZQReferenceStruct)))};
  list.items[0] = External("first", 2, "v1");
  list.items[1].label = strdup("named");  // kind 0: the object name travels in the byte copy
  strcpy(list.items[1].target.u.objectName, "Object");
  list.items[2] = External("third", 1, "v3");
  return list;
}

// After an injected failure a list copy returns 300 and is empty; true then.
template <class List>
bool FailedEmpty(int result, const List &copy) {
  // A false result tells the caller that this run had no injected failure and that the copy must
  // be checked in full.
  if (!InjectedFailure()) return false;
  EXPECT_EQ(result, 300);
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);
  return true;
}

// A reference list copied under every allocation failure: whole and coding the source's bytes, or
// 300 and empty; the source is never touched.
TEST(ContainerCopies, ReferenceListEndsEmptyOnAnyFailure) {
  ZQReferenceList source = References();
  Bytes before;
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceList, &source, &before));
  int points = ForEachAllocationFailure([&] {
    ZQReferenceList copy;
    // Filled with junk so that a field the copy leaves unset, or an old pointer it tries to
    // release, shows up.
    memset(static_cast<void *>(&copy), 0x5a, sizeof copy);
    int result = DupReferenceList(&copy, &source);
    if (!FailedEmpty(result, copy)) {
      ASSERT_EQ(result, 0);
      Bytes out;
      ASSERT_TRUE(mem::Encode(xdr_ZQReferenceList, &copy, &out));
      EXPECT_EQ(out, before);
      // Equal bytes alone would also come from a shared pointer; different addresses show that the
      // copy owns its text.
      EXPECT_NE(copy.items[1].label, source.items[1].label);
    }
    // Reached after failed runs too, where the copy must already be empty for this to do nothing.
    FreeReferenceList(&copy, 0);
  });
  // the array, then per reference its texts, ids and value (the second has a label alone): the
  // third value is the last point
  EXPECT_EQ(points, 1 + 4 + 1 + 4);
  Bytes after;
  ASSERT_TRUE(mem::Encode(xdr_ZQReferenceList, &source, &after));
  EXPECT_EQ(after, before);

  // The single-record copy gets the same treatment. Its destination starts uninitialized and is
  // released whatever the result, so even a failed copy has to leave every pointer either null or
  // owned.
  ForEachAllocationFailure([&] {
    ZQReferenceStruct one;
    int result = DupReferenceStruct(&one, &source.items[0]);
    EXPECT_EQ(result, InjectedFailure() ? 300 : 0);
    if (!InjectedFailure()) {
      EXPECT_STREQ(one.target.u.external.value.u.text, "v1");
    }
    FreeReferenceStruct(&one, 0);
  });
  FreeReferenceList(&source, 0);
}

// The destinations start uninitialized, so the null pointers checked below must have been written
// by the copies. The allocation counter is read before and after to show that nothing was
// requested, not even a zero-sized block.
TEST(ContainerCopies, EmptyOwnersAndBuffersAllocateNothing) {
  ZQContainerOwnerObjList none{0, nullptr};
  ZQContainerOwnerObjList owners;
  ZQBufferItem empty{1, 2, nullptr, 0};
  ZQBufferItem item;
  long before = zq_alloc_calls();
  EXPECT_EQ(DupContainerOwnerObjList(&owners, &none), 0);
  EXPECT_EQ(DupBufferItem(&item, &empty), 0);
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_EQ(owners.items, nullptr);
  EXPECT_EQ(item.buffer, nullptr);
  // The plain numbers are copied even when there is no buffer: 1 + 2 = 3.
  EXPECT_EQ(item.first + item.second, 3u);
}

TEST(ContainerCopies, BufferItemsUnderEveryFailure) {
  unsigned char bytes[3] = {1, 2, 3};
  // The middle item has no buffer and so adds no failure point. The last points into the middle of
  // the array, so its copy must hold just the bytes 2 and 3.
  ZQBufferItem items[3] = {{10, 20, bytes, 3}, {30, 40, nullptr, 0}, {50, 60, bytes + 1, 2}};
  ZQBufferItemList source{3, items};
  int points = ForEachAllocationFailure([&] {
    ZQBufferItemList copy;
    int result = DupBufferItemList(&copy, &source);
    if (!FailedEmpty(result, copy)) {
      ASSERT_EQ(result, 0);
      ASSERT_EQ(copy.count, 3u);
      EXPECT_NE(copy.items[0].buffer, bytes);
      EXPECT_EQ(memcmp(copy.items[2].buffer, "\x02\x03", 2), 0);
      EXPECT_EQ(copy.items[1].buffer, nullptr);
      EXPECT_EQ(copy.items[2].second, 60u);
    }
    FreeBufferItemList(&copy, 0);
    FreeBufferItemList(&copy, 0);
  });
  EXPECT_EQ(points, 3);  // the array and two buffers
  ZQBufferItem item;
  {
    // The buffer is the only allocation in a single-item copy, so failing the first one is enough.
    // The braces end the injection before the next copy runs.
    FailNthAllocation fail(1);
    EXPECT_EQ(DupBufferItem(&item, &items[0]), 300);
  }
  EXPECT_EQ(item.buffer, nullptr);
  // A null source is not an error: the result is 0 and the destination becomes an empty item.
  EXPECT_EQ(DupBufferItem(&item, nullptr), 0);
  EXPECT_EQ(item.length, 0u);
}

}  // namespace
