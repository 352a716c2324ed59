// The headerless host records and the name-and-number request, against bytes worked out by hand
// from their field tables: the server name and tag in front of every record, the text maxima of
// each.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/record_samples.h"
#include "records/record_support.h"
#include "records/records.h"

namespace {

using zq::test::rec::ExpectMaxima;
using zq::test::rec::Slot;
using zq::test::wire::Control;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
// A row names the record type, then the filler that sets its members, then the pieces of the
// expected wire in wire order.
#define ROW ZQ_ROW

// These arrays are static because the fillers store only pointers to them, and the records are
// encoded after the filler has returned.
uint32_t ids[] = {5};
uint32_t numbers[] = {3, 4};

// {"srv", "tg", ...}; the tag left null where a record is filled with kNoTag
const auto kHead = [](auto &r) { r.serverName = S("srv"), r.tag = S("tg"); };
// As XDR strings, "srv" is a length word, three characters and one pad byte, and "tg" is a length
// word, two characters and two pads, so the head is 16 bytes. Objects in one file are initialised
// top to bottom, so this must stay above the constants that join it.
const Bytes kHeadWire = Cat({Text("srv"), Text("tg")});

// One filler serves the four notification records. The requires tests ask at compile time which
// members the type has, so the branches not taken are never compiled for it.
const auto kNotify = [](auto &r) {
  kHead(r);
  r.firstName = S("a"), r.secondName = S("b"), r.text = S("t"), r.firstNumber = 1;
  r.ids = {1, ids};
  // On the wire both branches start with Word(2). In the first record that is the second number
  // itself, in the other three it is the count in front of 3 and 4.
  if constexpr (requires { r.secondNumber; }) {
    r.secondNumber = 2;
  } else {
    // Count and pointer are separate members here, unlike ids, so they must be changed together
    // with the array.
    r.numbersCount = 2, r.numbers = numbers;
  }
  // thirdName stands for the pair: a type that has it must have secondText too, or the filler does
  // not compile.
  if constexpr (requires { r.thirdName; }) r.secondText = S("u"), r.thirdName = S("c");
};
// The part common to the four notifications, 44 bytes: the 16 of the head, 8 for each one-letter
// text and 4 for the number.
const Bytes kNotifyHead = Cat({kHeadWire, Text("a"), Text("b"), Text("t"), Word(1)});
const Bytes kIds = Cat({Word(1), Word(5)});
// Pieces stand in wire order, not in the order the filler assigns them: the number list comes
// before the ids.
const Bytes kNotifyList = Cat({kNotifyHead, Word(2), Word(3), Word(4), kIds});

// The tag is not set, and the rows expect it as Text(""), a zero length word.
const auto kNoTag = [](auto &r) {
  r.serverName = S("srv");
  r.name = S("n");
};
// Members are added group by group, with one member tested as the sign of its group. The values
// differ from one another, so two swapped fields show up in the bytes.
const auto kId = [](auto &r) {
  kHead(r);
  r.name = S("n"), r.id = 9;
  if constexpr (requires { r.number; }) r.number = 10;
  if constexpr (requires { r.text; }) r.firstNumber = 1, r.secondNumber = 2, r.text = S("t");
  if constexpr (requires { r.thirdNumber; }) r.thirdNumber = 3, r.fourthNumber = 4;
  if constexpr (requires { r.secondId; }) r.secondText = S("u"), r.secondId = 11;
  if constexpr (requires { r.fifthNumber; }) r.fifthNumber = 12;
};
// The three constants grow as the records do: 44 bytes, then 52 with two more numbers, then 64
// with a text and an id. The fifth record adds one word to the last.
const Bytes kIdText = Cat({kHeadWire, Text("n"), Word(9), Word(1), Word(2), Text("t")});
const Bytes kIdText3 = Cat({kIdText, Word(3), Word(4)});
const Bytes kIdText4 = Cat({kIdText3, Text("u"), Word(11)});

// The name is an array inside the record, so the text is copied in rather than pointed to. The
// value -3 goes out as 0xFFFFFFFD.
const auto kNameInt = [](auto &r) {
  strcpy(r.name, "n");
  r.value = -3;
};

std::vector<Row> Records() {
  return {
      ROW(ZQHostNotifyRecord, kNotify, kNotifyHead, Word(2), kIds),
      ROW(ZQHostNotifyRecord2, kNotify, kNotifyList),
      // a null third text goes as the empty string
      ROW(ZQHostNotifyRecord3, kNotify, kNotifyList, Text("u"), Text("c"), Text("")),
      ROW(ZQHostNotifyRecord4, kNotify, kNotifyList, Text("u"), Text("c"), Text("")),
      ROW(ZQHostNameRecord, kNoTag, Text("srv"), Text(""), Text("n")),
      ROW(ZQHostNameRecord2, kNoTag, Text("srv"), Text(""), Text("n")),
      ROW(ZQHostIdRecord, kId, kHeadWire, Text("n"), Word(9), Word(10)),
      ROW(ZQHostIdTextRecord, kId, kIdText),
      ROW(ZQHostIdTextRecord2, kId, kIdText),
      ROW(ZQHostIdTextRecord3, kId, kIdText3),
      ROW(ZQHostIdTextRecord4, kId, kIdText4),
      ROW(ZQHostIdTextRecord5, kId, kIdText4, Word(12)),
  };
}

// Unlike the host records these start with a control record, whose number matches the suffix of
// the type. The name slot is 31 up to G4 and 255 in G5.
std::vector<Row> Requests() {
  return {
      ROW(ZQNameIntArgs_G2, kNameInt, Control(2), Slot("n", 31), Word(0xFFFFFFFD)),
      ROW(ZQNameIntArgs_G3, kNameInt, Control(3), Slot("n", 31), Word(0xFFFFFFFD)),
      ROW(ZQNameIntArgs_G4, kNameInt, Control(4), Slot("n", 31), Word(0xFFFFFFFD)),
      ROW(ZQNameIntArgs_G5, kNameInt, Control(5), Slot("n", 255), Word(0xFFFFFFFD)),
  };
}

TEST(HostRecords, EveryRecordAgainstHandWorkedBytes) {
  for (const Row &r : Records()) EXPECT_EQ(r.got, r.want) << r.version;
  CheckVersions(Requests());
}

// The same tables are used again, so a row added to either is also tried with its input cut short.
TEST(HostRecords, TruncatedInputFailsAndReleasesCleanly) {
  CheckTruncations(Records());
  CheckTruncations(Requests());
}

// A 66-byte server name and a 17-byte tag fail in every record; the names as each table gives
// them (the second name of the fourth notification stays at 31).
TEST(HostRecords, TextMaxima) {
  // A number is the longest length that fits. Between versions only name limits move, from 31 to
  // 255: firstName and thirdName in the fourth notification, name from the second version of the
  // name and text records on.
  ExpectMaxima({
      ZQ_MAXIMUM(ZQHostNotifyRecord, serverName, 65),
      ZQ_MAXIMUM(ZQHostNotifyRecord, tag, 16),
      ZQ_MAXIMUM(ZQHostNotifyRecord, firstName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord, secondName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord2, serverName, 65),
      ZQ_MAXIMUM(ZQHostNotifyRecord2, tag, 16),
      ZQ_MAXIMUM(ZQHostNotifyRecord2, firstName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord2, secondName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord3, serverName, 65),
      ZQ_MAXIMUM(ZQHostNotifyRecord3, tag, 16),
      ZQ_MAXIMUM(ZQHostNotifyRecord3, firstName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord3, secondName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord3, thirdName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord4, serverName, 65),
      ZQ_MAXIMUM(ZQHostNotifyRecord4, tag, 16),
      ZQ_MAXIMUM(ZQHostNotifyRecord4, firstName, 255),
      ZQ_MAXIMUM(ZQHostNotifyRecord4, secondName, 31),
      ZQ_MAXIMUM(ZQHostNotifyRecord4, thirdName, 255),
      ZQ_MAXIMUM(ZQHostNameRecord, serverName, 65),
      ZQ_MAXIMUM(ZQHostNameRecord, tag, 16),
      ZQ_MAXIMUM(ZQHostNameRecord, name, 31),
      ZQ_MAXIMUM(ZQHostNameRecord2, serverName, 65),
      ZQ_MAXIMUM(ZQHostNameRecord2, tag, 16),
      ZQ_MAXIMUM(ZQHostNameRecord2, name, 255),
      ZQ_MAXIMUM(ZQHostIdRecord, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdRecord, tag, 16),
      ZQ_MAXIMUM(ZQHostIdRecord, name, 31),
      ZQ_MAXIMUM(ZQHostIdTextRecord, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdTextRecord, tag, 16),
      ZQ_MAXIMUM(ZQHostIdTextRecord, name, 31),
      ZQ_MAXIMUM(ZQHostIdTextRecord2, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdTextRecord2, tag, 16),
      ZQ_MAXIMUM(ZQHostIdTextRecord2, name, 255),
      ZQ_MAXIMUM(ZQHostIdTextRecord3, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdTextRecord3, tag, 16),
      ZQ_MAXIMUM(ZQHostIdTextRecord3, name, 255),
      ZQ_MAXIMUM(ZQHostIdTextRecord4, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdTextRecord4, tag, 16),
      ZQ_MAXIMUM(ZQHostIdTextRecord4, name, 255),
      ZQ_MAXIMUM(ZQHostIdTextRecord5, serverName, 65),
      ZQ_MAXIMUM(ZQHostIdTextRecord5, tag, 16),
      ZQ_MAXIMUM(ZQHostIdTextRecord5, name, 255),
  });
}

// The server name is refused on the wire as well: a 66-byte one fails to decode.
TEST(HostRecords, LongServerNameOrTagFailsToDecode) {
  // The first case puts both texts at their maximum and decodes, which shows the layout is right.
  // In the failing cases the bytes after the long text are a well-formed rest, so only the limit
  // can refuse them. Lengths 65 and 66 both pad to 68 bytes, so there the length word alone
  // decides.
  struct Case {
    const char *record;
    Bytes wire;
    bool decodes;
  } cases[] = {
      {"ZQHostNameRecord", Cat({Text(std::string(65, 's')), Text(std::string(16, 't')), Text("n")}),
       true},
      {"ZQHostNameRecord", Cat({Text(std::string(66, 's')), Text(""), Text("n")}), false},
      {"ZQHostNameRecord", Cat({Text("s"), Text(std::string(17, 't')), Text("n")}), false},
      {"ZQHostIdTextRecord5", Cat({Text(std::string(66, 's')), Text(""), Text(""), Word(0),
                                   Word(0), Word(0), Text(""), Word(0), Word(0), Text(""),
                                   Word(0), Word(0)}),
       false},
      {"ZQHostNotifyRecord4", Cat({Text("s"), Text(std::string(17, 't')), Text(""), Text(""),
                                   Text(""), Word(0), Word(0), Word(0), Text(""), Text(""),
                                   Text("")}),
       false},
  };
  for (const Case &c : cases) {
    const zq::gen::CodecInfo *codec = Find(c.record);
    // The codec is found by name at run time, so a misspelt name must stop the test before the
    // pointer is used.
    ASSERT_NE(codec, nullptr) << c.record;
    // The size tells apart the cases that share a record name: 100, 84 and 40 bytes for the three
    // name records.
    EXPECT_EQ(DecodeErased(*codec, c.wire), c.decodes) << c.record << " " << c.wire.size();
  }
}

TEST(HostRecords, HostileCountsAllocateNothingForTheirItems) {
  // A prefix ends exactly where a list count is due. Word(2) fills the first record's second
  // number, while Word(0) in the third is an empty number list, which brings the decoder to the
  // count of the ids.
  CheckHostileCounts({
      {"ZQHostNotifyRecord", Cat({kNotifyHead, Word(2)})},
      {"ZQHostNotifyRecord2", kNotifyHead},
      {"ZQHostNotifyRecord3", Cat({kNotifyHead, Word(0)})},
  });
}

}  // namespace
