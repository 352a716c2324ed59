// Wire form of values, kind by kind, with the byte vectors worked out from the wire tables.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "value_support.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

// Pins the wire form of values by encoding samples, comparing the bytes with fixed hex, decoding
// them again and releasing both sides. Coding is not read-only: guarded attachments of kinds 49
// and 50 become kind 11 in memory, which also decides who owns the attachment when FreeValue runs.
// Further tests feed refused, cut or oversized input and injected allocation faults, and expect
// the decode to fail with whatever it had read still releasable. The last groups put values into
// pair lists and display instances.
struct WireCase {
  const char *name;
  std::function<ZQValue()> make;
  const char *hex;
  unsigned kindAfter;  // the kind in memory after coding
};

ZQValue Real(double d) {
  ZQValue v{};
  v.kind = 3;
  v.u.real = d;
  return v;
}

ZQValue Guarded(unsigned kind, ZQAttachment *a) {
  return AttachmentValue(a, kind);
}

// Each group of eight digits is one big-endian XDR word. In the attachment buffer case 0000000b is
// kind 11, then come 1 for a pointer that is present, name length 2 with the padded name, the
// sizes 3 and 7, location type 2 and count 3. The bytes x, y and z then take a word each, whereas
// the guarded forms pack them as 78797a00.
const WireCase kCases[] = {
    {"none", [] { return IntValue(0, 0); }, "00000000", 0},
    {"none 32", [] { return IntValue(32, 0); }, "00000020", 32},
    {"unsigned", [] { return IntValue(1, 0x01020304); }, "00000001 01020304", 1},
    {"unsigned 40", [] { return IntValue(40, -1); }, "00000028 ffffffff", 40},
    {"signed", [] { return IntValue(2, -2); }, "00000002 fffffffe", 2},
    {"real", [] { return Real(2.5); }, "00000003 40040000 00000000", 3},
    {"timestamp", [] { return IntValue(7, 1700000000); }, "00000007 6553f100", 7},
    {"text", [] { return TextValue(4, "abc"); }, "00000004 00000003 61626300", 4},
    {"text 43", [] { return TextValue(43, "abcd"); }, "0000002b 00000004 61626364", 43},
    {"byte list",
     [] {
       // The type 5 and the count 3 come before the bytes, and each byte fills a whole word.
       return ByteListValue(5, {1, 2, 3});
     },
     "00000009 00000001 00000005 00000003 00000001 00000002 00000003", 9},
    {"attachment buffer", [] { return AttachmentValue(BufferAttachment("ab", "xyz")); },
     "0000000b 00000001 00000002 61620000 00000003 00000007 00000002 00000003 00000078 00000079 "
     "0000007a",
     11},
    {"currency",
     [] {
       ZQValue v = CurrencyValue("1.5", 1);
       v.u.currency->timestamp = 1;
       // The helper gave this detail the amount 10 in a block of three bytes, so the shorter text
       // 2 and its terminator fit in place.
       v.u.currency->details.items[0].amount[0] = '2';
       v.u.currency->details.items[0].amount[1] = '\0';
       std::memcpy(v.u.currency->details.items[0].code, "USD", 4);
       return v;
     },
     "0000000c 00000001 00000003 312e3500 45555200 00000001 00000001 00000001 32000000 55534400",
     12},
    {"coordinates",
     [] {
       // Shows the sign on the wire: 1 becomes 00000001 and -1 becomes ffffffff.
       return CoordinateValue({{1, -1}});
     },
     "00000029 00000001 00000001 00000001 ffffffff", 41},
    {"guarded buffer", [] { return Guarded(49, BufferAttachment("g", "xyz")); },
     "00000031 00000001 00000001 67000000 00000003 00000007 00000002 00000003 78797a00", 11},
    {"guarded file name", [] { return Guarded(49, FileAttachment("g", "f")); },
     "00000031 00000001 00000001 67000000 00000001 00000002 00000001 00000001 66000000", 11},
    {"older guarded buffer", [] { return Guarded(50, BufferAttachment("", "xyz")); },
     "00000032 00000001 00000000 00000003 00000007 00000002 00000003 78797a00", 11},
};

TEST(ValueWire, EveryKindCodesAsItsTableSays) {
  for (const WireCase &c : kCases) {
    SCOPED_TRACE(c.name);
    ZQValue value = c.make();
    bool ok;
    // Encoding takes the value by pointer and may rewrite its kind, so the comparisons below use
    // the value as it is after coding.
    Bytes wire = Encode(xdr_ZQValue, &value, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(wire, Hex(c.hex));
    EXPECT_EQ(value.kind, c.kindAfter);

    ZQValue decoded;
    ASSERT_TRUE(Decode(xdr_ZQValue, wire, &decoded));
    EXPECT_EQ(decoded.kind, c.kindAfter);
    EXPECT_TRUE(SameValue(value, decoded));
    // Released once through free mode and once by the release routine.
    Release(xdr_ZQValue, &decoded);
    // Free mode leaves the kind as it was, where FreeValue would set it to 0.
    EXPECT_EQ(decoded.kind, c.kindAfter == 11 ? 11u : c.kindAfter);
    // A guarded case is kind 11 by now, so this frees its attachment. Under 49 or 50 FreeValue
    // would have left it alone.
    FreeValue(&value, 0);
  }
}

TEST(ValueWire, NullPayloadsAreSentEmpty) {
  ZQValue text = TextValue(5, nullptr);
  // A null text is sent as length 0, just like an empty one, so the difference between them is
  // lost on the way.
  EXPECT_EQ(Encode(xdr_ZQValue, &text), Hex("00000005 00000000"));
  ZQValue decoded;
  ASSERT_TRUE(Decode(xdr_ZQValue, Hex("00000005 00000000"), &decoded));
  ASSERT_NE(decoded.u.text, nullptr);  // a text that crossed the wire is never null
  EXPECT_STREQ(decoded.u.text, "");
  FreeValue(&decoded, 0);
  ZQValue bytes{};
  bytes.kind = 9;
  // For a missing record the pointer flag 0 follows the kind, and nothing else is sent.
  EXPECT_EQ(Encode(xdr_ZQValue, &bytes), Hex("00000009 00000000"));
}

TEST(ValueWire, KindsWithoutAnArmFailAfterTheKind) {
  for (unsigned kind : {15u, 29u, 44u, 48u, 51u, 60u}) {
    SCOPED_TRACE(kind);
    ZQValue value = IntValue(kind, 5);
    bool ok;
    Bytes wire = Encode(xdr_ZQValue, &value, &ok);
    EXPECT_FALSE(ok);
    // The kinds tried here are all below 256, so the last byte of the word holds the whole number:
    // 44 gives 00 00 00 2c.
    Bytes kindOnly = {0, 0, 0, static_cast<std::uint8_t>(kind)};
    EXPECT_EQ(wire, kindOnly);
    ZQValue decoded;
    // A payload word follows, so the decode fails because of the kind and not because the stream
    // ended.
    kindOnly.insert(kindOnly.end(), {0, 0, 0, 5});
    EXPECT_FALSE(Decode(xdr_ZQValue, kindOnly, &decoded));
    // Free mode releases nothing of a kind it does not know, and succeeds.
    XDR release;
    // Free mode reads and writes no stream, so it needs no buffer.
    zq_xdrmem_create(&release, nullptr, 0, XDR_FREE, nullptr);
    EXPECT_TRUE(xdr_ZQValue(&release, &value));
    EXPECT_EQ(value.kind, kind);
    EXPECT_EQ(value.u.integer, 5);
  }
}

TEST(ValueWire, LocationsWithoutAUnionCarryOnlyBuffers) {
  // Kind 11 and the older guarded form send a type and a buffer: a file name cannot travel.
  for (unsigned kind : {11u, 50u}) {
    SCOPED_TRACE(kind);
    ZQValue file = AttachmentValue(FileAttachment("n", "/tmp/x"), kind);
    bool ok;
    Encode(xdr_ZQValue, &file, &ok);
    EXPECT_FALSE(ok);
    // The failed encode need not have left a kind that owns its attachment, so it is set to 11 for
    // the release.
    file.kind = 11;
    FreeValue(&file, 0);
    // An empty location travels as type 0 with no bytes.
    ZQValue empty = AttachmentValue(BufferAttachment("", ""), kind);
    // BufferAttachment marks even empty data as a buffer, so type 0 has to be set by hand.
    empty.u.attachment->location.locationType = 0;
    Bytes wire = Encode(xdr_ZQValue, &empty, &ok);
    EXPECT_TRUE(ok);
    // The last two words are the location type and the byte count.
    EXPECT_EQ(Bytes(wire.end() - 8, wire.end()), Hex("00000000 00000000"));
    FreeValue(&empty, 0);
  }
  // On decode, a file-name type or bytes under type 0 are refused; what was read is releasable.
  const char *refused[] = {
      "0000000b 00000001 00000000 00000000 00000000 00000001 00000000",
      "0000000b 00000001 00000000 00000000 00000000 00000000 00000001 00000061",
      "00000032 00000001 00000000 00000000 00000000 00000001 00000001 61000000",
      "00000032 00000001 00000000 00000000 00000000 00000000 00000001 61000000",
      "00000031 00000001 00000000 00000000 00000000 00000003",
  };
  // In the first vector the kind, the pointer flag, an empty name and two zero sizes are all
  // accepted, and only then comes the refused type 1. The second gives type 0 but announces one
  // byte. The last is kind 49 with type 3, which has no arm.
  for (const char *hex : refused) {
    SCOPED_TRACE(hex);
    ZQValue decoded;
    EXPECT_FALSE(Decode(xdr_ZQValue, Hex(hex), &decoded));
    Release(xdr_ZQValue, &decoded);
  }
}

// The guarded bytes have a codec of their own: length, bytes, zero bytes to a multiple of 4.
TEST(ValueWire, GuardedBytesAreCountedOpaque) {
  struct Case {
    std::string bytes;
    const char *hex;
  } cases[] = {{"", "00000000"}, {"xyz", "00000003 78797a00"}, {"abcd", "00000004 61626364"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.hex);
    // Borrows the characters of the case's string, so this record is never released. The cast is
    // needed only because the field is not const.
    ZQGuardedBytes bytes{static_cast<unsigned>(c.bytes.size()),
                         c.bytes.empty() ? nullptr : const_cast<char *>(c.bytes.data())};
    EXPECT_EQ(Encode(xdr_ZQGuardedBytes, &bytes), Hex(c.hex));
    ZQGuardedBytes decoded;
    ASSERT_TRUE(Decode(xdr_ZQGuardedBytes, Hex(c.hex), &decoded));
    EXPECT_EQ(std::string(decoded.data, decoded.size), c.bytes);
    Release(xdr_ZQGuardedBytes, &decoded);
    EXPECT_EQ(decoded.data, nullptr);
  }
}

TEST(ValueWire, DecodedOlderGuardedFormIsAnAttachment) {
  ZQValue decoded;
  ASSERT_TRUE(Decode(xdr_ZQValue,
                     Hex("00000032 00000001 00000001 67000000 00000004 00000005 00000002 "
                         "00000002 68690000"),
                     &decoded));
  // The kind on the wire was 0x32, which is 50. A reader of the decoded value sees only the
  // ordinary kind 11.
  EXPECT_EQ(decoded.kind, 11u);
  ASSERT_NE(decoded.u.attachment, nullptr);
  EXPECT_STREQ(decoded.u.attachment->name, "g");
  EXPECT_EQ(decoded.u.attachment->firstSize, 4u);
  EXPECT_EQ(decoded.u.attachment->secondSize, 5u);
  EXPECT_EQ(decoded.u.attachment->location.locationType, ZQ_LOC_BUFFER);
  // Stops the test on a wrong size, since the memcmp below reads two bytes.
  ASSERT_EQ(decoded.u.attachment->location.u.buffer.size, 2u);
  EXPECT_EQ(std::memcmp(decoded.u.attachment->location.u.buffer.data, "hi", 2), 0);
  FreeValue(&decoded, 0);
}

// A guarded attachment decoded into a value belongs to it: releasing the value with FreeValue,
// or the pair list with FreeFieldValueList, releases it whether the decode finished or not
// (the leak checker of the sanitized builds catches what stays behind).
TEST(ValueWire, DecodedGuardedAttachmentsAreReleasedWithTheValue) {
  const struct {
    const char *hex;
    bool decodes;
  } cases[] = {
      // kind 50: name "g", sizes 4 and 5, buffer type, guarded bytes "hi"
      {"00000032 00000001 00000001 67000000 00000004 00000005 00000002 00000002 68690000", true},
      // kind 49: name "g", sizes 1 and 2, file-name type, name "f"
      {"00000031 00000001 00000001 67000000 00000001 00000002 00000001 00000001 66000000", true},
      {"00000031 00000001 00000001 67000000 00000001 00000002 00000001", false},  // name cut
      {"00000031 00000001 00000001 67000000 00000001 00000002 00000007", false},  // bad type
      {"00000032 00000001 00000001 67000000 00000004 00000005 00000002 00000009", false},
      {"00000032 00000001 00000001 67000000", false},  // sizes missing
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.hex);
    ZQValue decoded;
    // An expectation and not an assertion, so that the releases below also run after a mismatch.
    EXPECT_EQ(Decode(xdr_ZQValue, Hex(c.hex), &decoded), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(decoded.kind, 11u);
    }
    // Run after failed decodes too: a partly read attachment must be freed, and the value must end
    // with kind 0 and a null pointer.
    FreeValue(&decoded, 0);
    EXPECT_EQ(decoded.kind, 0u);
    EXPECT_EQ(decoded.u.attachment, nullptr);

    ZQFieldValueList list;
    // One pair with field id 9. The value's words are appended, so the same good or cut input is
    // also read as part of a list.
    Bytes pairs = Hex("00000001 00000009");
    Bytes value = Hex(c.hex);
    pairs.insert(pairs.end(), value.begin(), value.end());
    EXPECT_EQ(Decode(xdr_ZQFieldValueList, pairs, &list), c.decodes);
    FreeFieldValueList(&list, 0);
  }
}

TEST(ValueWire, DecodingNeverTrustsLengths) {
  // A decoder that allocated by the announced count would ask for huge blocks. The coordinate
  // count 0x10000000, at 8 wire bytes a point, announces 2 GiB while a single word follows.
  const char *truncated[] = {
      "00000004 7fffffff 61",                 // text longer than the stream
      "00000009 00000001 00000000 ffffffff",  // byte count beyond the stream
      "00000029 00000001 10000000 00000001",  // coordinate count beyond the stream
      "0000000c 00000001 00000000 00000000 00000000 ffffffff",
  };
  for (const char *hex : truncated) {
    SCOPED_TRACE(hex);
    ZQValue decoded;
    EXPECT_FALSE(Decode(xdr_ZQValue, Hex(hex), &decoded));
    Release(xdr_ZQValue, &decoded);
  }
}

TEST(FieldValueWire, ListCodesPairsInOrder) {
  ZQFieldValueList list{2, static_cast<ZQFieldValue *>(calloc(2, sizeof(ZQFieldValue)))};
  list.items[0] = {1, TextValue(4, "abc")};
  list.items[1] = {7, IntValue(2, 5)};
  // The count 2 comes first, then for each pair its field id, kind and payload: 1, 4 and the text
  // abc, then 7, 2 and 5.
  const Bytes expected =
      Hex("00000002 00000001 00000004 00000003 61626300 00000007 00000002 00000005");
  EXPECT_EQ(Encode(xdr_ZQFieldValueList, &list), expected);
  ZQFieldValueList decoded;
  ASSERT_TRUE(Decode(xdr_ZQFieldValueList, expected, &decoded));
  ASSERT_EQ(decoded.count, 2u);
  EXPECT_EQ(decoded.items[1].fieldId, 7u);
  EXPECT_TRUE(SameValue(list.items[0].value, decoded.items[0].value));
  Release(xdr_ZQFieldValueList, &decoded);
  // Free mode also clears the array pointer, so no dangling pointer is left in the list.
  EXPECT_EQ(decoded.items, nullptr);
  // A value of a kind without an arm fails the whole list.
  list.items[1].value.kind = 44;
  bool ok;
  Encode(xdr_ZQFieldValueList, &list, &ok);
  EXPECT_FALSE(ok);
  // Puts back the kind the value was built with before the list is released.
  list.items[1].value.kind = 2;
  FreeFieldValueList(&list, 0);
}

TEST(FieldValueWire, DisplayInstancesAndPropertiesRoundTrip) {
  ZQDisplayInstanceList list{};
  list.common = {1, static_cast<ZQPropertyValue *>(calloc(1, sizeof(ZQPropertyValue)))};
  list.common.items[0] = {20, IntValue(6, 3)};
  list.instancesCount = 1;
  list.instances = static_cast<ZQDisplayInstance *>(calloc(1, sizeof(ZQDisplayInstance)));
  list.instances[0].viewId = 536870913;
  // One common property with id 0x14, which is 20, of kind 6 and value 3, then one instance. Its
  // view id 536870913 is 0x20000001, and the closing 0 is the instance's own empty property list,
  // zeroed by calloc.
  const Bytes expected = Hex("00000001 00000014 00000006 00000003 00000001 20000001 00000000");
  EXPECT_EQ(Encode(xdr_ZQDisplayInstanceList, &list), expected);
  // The outer list points at the local one and owns nothing, so only list and decoded are released
  // at the end.
  ZQDisplayInstanceListList outer{1, &list};
  ZQDisplayInstanceListList decoded;
  Bytes both = Hex("00000001");
  both.insert(both.end(), expected.begin(), expected.end());
  EXPECT_EQ(Encode(xdr_ZQDisplayInstanceListList, &outer), both);
  ASSERT_TRUE(Decode(xdr_ZQDisplayInstanceListList, both, &decoded));
  EXPECT_EQ(decoded.items[0].instances[0].viewId, 536870913u);
  EXPECT_EQ(decoded.items[0].common.items[0].propertyId, 20u);
  FreeDisplayInstanceListList(&decoded, 0);
  FreeDisplayInstanceList(&list, 0);
}

TEST(ValueWire, DecodeRunsOutOfMemoryCleanly) {
  ZQValue source = CurrencyValue("12.50", 2);
  // Encoded before the faults begin, so each run decodes the same complete bytes.
  Bytes wire = Encode(xdr_ZQValue, &source);
  ForEachAllocationFailure([&] {
    ZQValue decoded;
    bool ok = Decode(xdr_ZQValue, wire, &decoded);
    // With complete input a failed allocation is the only reason to fail, and no such failure may
    // be hidden behind a success.
    EXPECT_EQ(ok, !InjectedFailure());
    Release(xdr_ZQValue, &decoded);
  });
  FreeValue(&source, 0);
}

}  // namespace
