// Export and import records in every version, against bytes worked out by hand from their field
// tables; the text's coding across generations, the hooks that add nothing to the stream,
// truncated input, hostile counts and the name maxima.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Control;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
#define ROW ZQ_ROW

// A fixed slot of size bytes on the wire: the text, NULs to the size, padding to a multiple of 4.
Bytes Slot(const std::string &text, size_t size) {
  Bytes b(text.begin(), text.end());
  b.resize((size + 3) & ~size_t{3}, 0);
  return b;
}

// --- What the records are filled with, and the same on the wire

ZQExportItemV1 itemV1 = {1, "form"};
ZQCountedString element = {4, S("view")};
ZQExportItem item = {2, "form", {}};
// the record holds the element names in the host's counted form, under the name list's header
ZQExportItem *Item() {
  item.elements = {1, reinterpret_cast<ZQName *>(&element)};
  return &item;
}
char abc[] = "abc";  // the counted text sends its NUL: length 4
const std::string kKey30(30, 'k');

const Bytes kItemsV1 = Cat({Word(1), Word(1), Slot("form", 31)});
const Bytes kItems = Cat({Word(1), Word(2), Slot("form", 255), Word(1), Text("view")});
const Bytes kName = Text("out");
const Bytes kCounted = Cat({Word(4), Bytes{'a', 'b', 'c', 0}});  // 4 and four bytes: eight

// --- Export: the items, then a name, an option, a lock and a number join version by version

const auto kExportV1 = [](auto &r) { r.items = {1, &itemV1}; };
const auto kExportNamed = [](auto &r) {  // G2, G3a
  kExportV1(r);
  r.name = S("out");
};
const auto kExportOption = [](auto &r) {  // G3b: the newer items and an option
  r.items = {1, Item()}, r.name = S("out"), r.option = 3;
};
const auto kExportLocked = [](auto &r) {  // a short key: the slot goes whole all the same
  kExportOption(r);
  r.lock.type = 1;
  strcpy(r.lock.key, "k");
};
const auto kExport = [](auto &r) {  // G5b: a 30-character key and the trailing number
  kExportOption(r);
  r.lock.type = 2;
  memcpy(r.lock.key, kKey30.data(), 30);
  r.number = 7;
};
const Bytes kOption = Cat({kItems, kName, Word(3)});
const Bytes kShortLock = Cat({Word(1), Slot("k", 31)});
const Bytes kLock30 = Cat({Word(2), Slot(kKey30, 31)});

// --- Import: a string, then counted bytes; an option and two texts join later

const auto kImportString = [](auto &r) { r.items = {1, &itemV1}, r.importText = abc; };
const auto kImportCounted = [](auto &r) { r.items = {1, &itemV1}, r.importText = {4, abc}; };
const auto kImportSlotsV1 = [](auto &r) {  // G3b: the slots stay in memory
  kImportCounted(r);
  r.slotBefore = 0x11, r.slotAfter = 0x22, r.option = 5;
};
const auto kImportSlots = [](auto &r) {
  r.items = {1, Item()}, r.importText = {4, abc}, r.option = 5;
  r.slotBefore = 0x11, r.slotAfter = 0x22;
};
const auto kImportPlain = [](auto &r) {  // G5b and the buffer record
  r.items = {1, Item()}, r.importText = {4, abc}, r.option = 5;
};
const auto kImport = [](auto &r) {
  kImportPlain(r);
  r.textA = S("a");  // textB null: sent empty
};

std::vector<Row> Rows() {
  return {
      ROW(ZQExportArgs_G1, kExportV1, Control(1), kItemsV1),
      ROW(ZQExportArgs_G2, kExportNamed, Control(2), kItemsV1, kName),
      ROW(ZQExportArgs_G3a, kExportNamed, Control(3), kItemsV1, kName),
      ROW(ZQExportArgs_G3b, kExportOption, Control(3), kOption),
      ROW(ZQExportArgs_G3c, kExportLocked, Control(3), kOption, kShortLock),
      ROW(ZQExportArgs_G4, kExportLocked, Control(4), kOption, kShortLock),
      ROW(ZQExportArgs_G5a, kExportLocked, Control(5), kOption, kShortLock),
      ROW(ZQExportArgs_G5b, kExport, Control(5), kOption, kLock30, Word(7)),
      // the text a string (no NUL sent) up to G2, counted bytes with their NUL after
      ROW(ZQImportArgs_G1, kImportString, Control(1), kItemsV1, Text("abc")),
      ROW(ZQImportArgs_G2, kImportString, Control(2), kItemsV1, Text("abc")),
      ROW(ZQImportArgs_G3a, kImportCounted, Control(3), kItemsV1, kCounted),
      ROW(ZQImportArgs_G3b, kImportSlotsV1, Control(3), kItemsV1, kCounted, Word(5)),
      ROW(ZQImportArgs_G3c, kImportSlots, Control(3), kItems, kCounted, Word(5)),
      ROW(ZQImportArgs_G4, kImportSlots, Control(4), kItems, kCounted, Word(5)),
      ROW(ZQImportArgs_G5a, kImportSlots, Control(5), kItems, kCounted, Word(5)),
      ROW(ZQImportArgs_G5b, kImportPlain, Control(5), kItems, kCounted, Word(5)),
      ROW(ZQImportArgs_G5c, kImport, Control(5), kItems, kCounted, Word(5), Text("a"), Word(0)),
      ROW(ZQImportWithBufferArgs_G3, kImportPlain, Control(3), kItems, kCounted, Word(5)),
      ROW(ZQImportWithBufferArgs_G4, kImportPlain, Control(4), kItems, kCounted, Word(5)),
      ROW(ZQImportWithBufferArgs_G5, kImportPlain, Control(5), kItems, kCounted, Word(5)),
  };
}

TEST(ExportRecords, EveryVersionAgainstHandWorkedBytes) { CheckVersions(Rows()); }

TEST(ExportRecords, TruncatedInputFailsAndReleasesCleanly) { CheckTruncations(Rows()); }

// The hooks code nothing: the G3a bytes and a word decode as G3b, the text the same, the option
// the word, and the memory-only slots as they were.
TEST(ExportRecords, GuardHooksAddNothingAndLeaveTheSlots) {
  const Bytes older = Cat({Control(3), kItemsV1, kCounted});
  ZQImportArgs_G3a a = Zeroed<ZQImportArgs_G3a>();
  ASSERT_TRUE(Decode(xdr_ZQImportArgs_G3a, older, &a));
  ZQImportArgs_G3b b = Zeroed<ZQImportArgs_G3b>();
  b.slotBefore = 0x11, b.slotAfter = 0x22;
  ASSERT_TRUE(Decode(xdr_ZQImportArgs_G3b, Cat({older, Word(9)}), &b));
  ASSERT_EQ(b.importText.length, a.importText.length);
  EXPECT_EQ(0, memcmp(b.importText.bytes, a.importText.bytes, a.importText.length));
  EXPECT_EQ(b.option, 9u);
  EXPECT_EQ(b.slotBefore, 0x11u);
  EXPECT_EQ(b.slotAfter, 0x22u);
  Release(xdr_ZQImportArgs_G3b, &b);
  EXPECT_EQ(b.importText.bytes, nullptr);
  Release(xdr_ZQImportArgs_G3a, &a);
}

// A count far above the bytes left fails before anything is allocated for it: the decode makes
// no more allocations than one that finds a zero count at that place (and then runs out).
TEST(ExportRecords, HostileCountsAllocateNothingForTheirItems) {
  struct Case {
    const char *version;
    Bytes head;  // the bytes in front of the count
  } cases[] = {
      {"ZQExportArgs_G5b", Control(5)},                                         // items
      {"ZQExportArgs_G5b", Cat({Control(5), Word(1), Word(2), Slot("f", 255)})},  // elements
      {"ZQExportArgs_G1", Control(1)},
      {"ZQImportArgs_G5c", Control(5)},
      {"ZQImportArgs_G5c", Cat({Control(5), Word(0)})},  // the text's length
      {"ZQImportArgs_G3b", Cat({Control(3), Word(0)})},
      {"ZQImportArgs_G1", Cat({Control(1), Word(0)})},  // the string's length
      {"ZQImportWithBufferArgs_G5", Cat({Control(5), Word(0)})},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.version);
    const zq::gen::CodecInfo *c = Find(k.version);
    ASSERT_NE(c, nullptr);
    long benign = 0, hostile = 0;
    DecodeErased(*c, Cat({k.head, Word(0)}), &benign);
    for (uint32_t count : {0x3FFFFFFFu, 0xFFFFFFFFu, 1000u}) {
      EXPECT_FALSE(DecodeErased(*c, Cat({k.head, Word(count), Zeros(64)}), &hostile)) << count;
      EXPECT_EQ(hostile, benign) << count;
    }
  }
}

TEST(ExportRecords, NameMaximaAndTheUnboundedText) {
  // the export name holds 31 bytes up to G3a and 255 from G3b, one more fails both ways
  for (size_t n : {31u, 32u, 255u, 256u}) {
    SCOPED_TRACE(n);
    std::string text(n, 'a');
    const Bytes name = Text(text);
    EXPECT_EQ(DecodesWhole(xdr_ZQExportArgs_G2, Cat({Control(2), kItemsV1, name})), n <= 31);
    EXPECT_EQ(DecodesWhole(xdr_ZQExportArgs_G3a, Cat({Control(3), kItemsV1, name})), n <= 31);
    EXPECT_EQ(DecodesWhole(xdr_ZQExportArgs_G3b, Cat({Control(3), kItems, name, Word(3)})),
              n <= 255);
    EXPECT_EQ(DecodesWhole(xdr_ZQExportArgs_G5b,
                           Cat({Control(5), kItems, name, Word(3), kLock30, Word(7)})),
              n <= 255);
    ZQExportArgs_G5b r = Zeroed<ZQExportArgs_G5b>();
    r.name = text.data();
    Bytes wire;
    EXPECT_EQ(Encode(xdr_ZQExportArgs_G5b, &r, &wire), n <= 255);
  }
  // the generation-1 import text is a string without maximum
  const std::string big(70000, 'x');
  EXPECT_TRUE(DecodesWhole(xdr_ZQImportArgs_G1, Cat({Control(1), Word(0), Text(big)})));
}

}  // namespace
