// Records of the host's internal services, against bytes worked out by hand from their field
// tables: the workflow-internal calls, the keyword services, the queued, timed, qualifier, trace
// and server-property calls and the small records; the one-character texts; text maxima; the
// memory the host reads.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "records/record_bytes.h"
#include "records/record_samples.h"
#include "records/records.h"

namespace {

using zq::test::mem::Bytes;
using zq::test::mem::Decode;
using zq::test::mem::Encode;
using zq::test::mem::Release;
using zq::test::record::DecodesWhole;
using zq::test::record::Zeroed;
using zq::test::wire::Cat;
using zq::test::wire::Control;
using zq::test::wire::NewerStatus;
using zq::test::wire::Text;
using zq::test::wire::Word;
using zq::test::wire::Zeros;
using namespace zq::test::samples;  // NOLINT: the shared samples and checks
// The preprocessor does not group by braces, so the commas in a piece such as Bytes{'S', 0, 0, 0}
// split it into several macro arguments. That works only in the variadic tail, where they are
// joined again.
#define ROW ZQ_ROW

// A value of kind 2 carries an integer, but the initialiser leaves the union empty. ValueList()
// puts in the 12.
ZQValue integer12 = {2, {}};
ZQValueList valueList = {1, &integer12};
// Fillers must come through here rather than use valueList directly, or the integer may not be set
// yet. They copy only the count and the pointer, so the records share one static item and do not
// own it.
ZQValueList *ValueList() {
  integer12.u.integer = 12;
  return &valueList;
}
// Count 1, kind 2, number 12.
const Bytes kValueList = Cat({Word(1), Word(2), Word(12)});

ZQSortItem sortItem = {1, 2};
// The last member is an array in place, and the initialiser zeroes what follows the space. It
// travels as 12 raw bytes with no length word: the space and 11 zeros.
ZQEntryListField listField = {1, 20, {' '}};
const Bytes kListFields = Cat({Word(1), Word(1), Word(20), Bytes{' '}, Zeros(11)});
const Bytes kSort = Cat({Word(1), Word(1), Word(2)});

// The fillers are generic lambdas that need only the member names, so one can serve several
// records. Members a filler does not touch are expected on the wire as zeros.
const auto kFilterApi = [](auto &r) { r.name = S("form"), r.values = *ValueList(); };
const auto kFilterApiReturn = [](auto &r) {
  r.values = *ValueList();
  SetStatus(r.status);
};
const auto kValuesOnly = [](auto &r) { r.values = *Values(); };
const auto kValuesOption = [](auto &r) { r.values = *Values(), r.option = 3; };
// The next fillers build on this one: one adds option 3, another adds the entry id, and kSetEntry
// adds option 3 to that. A change here reaches the rows of all of them.
const auto kSchemaValues = [](auto &r) { r.schema = S("form"), r.values = *Values(); };
const auto kSchemaValuesOption = [](auto &r) {
  kSchemaValues(r);
  r.option = 3;
};
const auto kSchemaEntryValues = [](auto &r) {
  kSchemaValues(r);
  r.entryId = id;
};
const auto kSetEntry = [](auto &r) {
  kSchemaEntryValues(r);
  r.option = 3;
};
// The id is an array inside the record, not a pointer. Its 15 digits and the terminator fill the
// 16 bytes, which is why the status is expected at offset 16 in MemoryTheHostReads.
const auto kCreated = [](auto &r) {
  memcpy(r.entryId, "000000000000001", 16);
  SetStatus(r.status);
};
const auto kGetEntry = [](auto &r) {
  r.schema = S("form"), r.entryId = id, r.fieldIds = fieldIds, r.valuesWanted = 1;
};
const auto kValuesStatus = [](auto &r) {
  r.values = *Values();
  SetStatus(r.status);
};
const auto kDeleteEntry = [](auto &r) { r.schema = S("form"), r.entryId = id, r.option = 3; };
// {"S", operation 0, [], [], 0, 10, 1, 3}
const auto kListWithFieldsEmpty = [](auto &r) {
  r.schema = S("S"), r.maxEntries = 10, r.flag = 1, r.wanted = 3;
};
// The qualifier stays zeroed and gives the Word(0) after the schema. The four numbers 5, 10, 1 and
// 2 differ, so a wrong order would show.
const auto kListWithFields = [](auto &r) {
  r.schema = S("form"), r.listFields = {1, &listField}, r.sort = {1, &sortItem};
  r.firstEntry = 5, r.maxEntries = 10, r.flag = 1, r.wanted = 2;
};
// The item is static because the record keeps a pointer to it after the filler returns. Its values
// are held by pointer too, so the row has a Word(1) for "present" between the entry id and the
// values. The Word(1) after them is matches.
const auto kWithFields = [](auto &r) {
  static ZQEntryWithFields item = {id, Values()};
  r.entries = {1, &item}, r.matches = 1;
  SetStatus(r.status);
};
const auto kStatusOnly = [](auto &r) { SetStatus(r.status); };
const auto kKeyword = [](auto &r) { r.keyword = 5; };
// This takes the item itself, not the list, so the row has kind and number, 2 and 12, without a
// count.
const auto kKeywordValue = [](auto &r) {
  r.value = *ValueList()->items;
  SetStatus(r.status);
};
// {"abc", a value of kind 0, null}
const auto kCheckString = [](auto &r) { r.text = S("abc"); };
// The number is captured by value because the inner lambda outlives the call. The same member name
// covers three widths: -2 goes as 0xFFFFFFFE in the signed record, while 0xE9 stays 0xE9 in the
// byte record and is not sign-extended.
const auto kNumber = [](uint32_t n) { return [n](auto &r) { r.value = n; }; };
const auto kPair = [](auto &r) { r.first = 1, r.second = 0xFFFFFFFF; };
// The qualifier is left zeroed and travels as the single Word(0) after the name.
const auto kQualifierV1 = [](auto &r) { r.name = S("q"); };
const auto kStatus256 = [](auto &r) {
  r.severity = 2, r.number = 302, r.messageText = S("m"), r.detail = S("d");
};
const Bytes kStatus256Wire = Cat({Word(2), Word(302), Text("m"), Text("d")});
// The same values as kStatus256 sets, because both are compared with kStatus256Wire. Change the
// three together.
ZQStatusStruct256x2 status256 = {2, 302, S("m"), S("d")};
// The record is itself the pair of count and pointer, so it is assigned as a whole.
const auto kStatus256List = [](auto &r) { r = {1, &status256}; };
const auto kNamePair = [](auto &r) { r.first = S("a"), r.second = S("b"), r.text = S("text"); };
// The flag has its high bit set and is expected as 0xE9, without sign extension.
const auto kNamePairRecord = [](auto &r) {
  kNamePair(r);
  r.number = 1, r.secondNumber = 2, r.thirdNumber = 3, r.flag = 0xE9;
};
// The address text has 8 characters, well inside the 16 that TextMaxima checks for it.
const auto kAddress = [](auto &r) {
  r.first = S("a"), r.second = S("b"), r.tag = S("tag"), r.text = S("text"), r.number = 1;
  r.address = S("10.0.0.1"), r.secondNumber = 2, r.thirdNumber = 3, r.flag = 0x7F;
};
// Used for the first two versions, whose rows expect the same bytes. What the tests tell apart is
// the limit of detail, 256 against 1025.
const auto kNamedText = [](auto &r) {
  r.name = S("n"), r.text = S("t"), r.number = -1, r.detail = S("d");
};
const auto kNamedTextTag = [](auto &r) {
  kNamedText(r);
  r.tag = S("g");
};
// The name is a fixed array of 32 bytes, so it travels as "abc" and 29 zeros with no length word
// of its own. The Word(1) in front of it counts the names.
const auto kNameStatus = [](auto &r) {
  static ZQLegacyName name = "abc";
  r.names = {1, &name}, r.status = {1, &status256};
};

const auto kQueue = [](auto &r) { r.first = 1, r.second = -2, r.third = 3; };
// Only one character of a text travels here: "yz" arrives as 'y'. The second text stays null and
// takes a single Word(0), while the other two take a Word(1) and the character.
const auto kTimedCall = [](auto &r) {
  r.first = S("x"), r.third = S("yz"), r.when = 0x5F000000;
};
const auto kCallId = [](auto &r) { r.callId = 9; };
const auto kCallIdStatus = [](auto &r) {
  r.callId = -9;
  SetStatus(r.status);
};
// The qualifier is plain text in this request. The node form is in the return record.
const auto kLoadQualifier = [](auto &r) {
  r.first = S("form"), r.second = S("srv"), r.qualifier = S("'1' = 1");
};
// The two flags are not neighbours on the wire, the status list goes between them. 0x80 checks
// that the second is not sign-extended.
const auto kTrace = [](auto &r) {
  r.first = 1, r.second = -2, r.firstFlag = 1, r.secondFlag = 0x80, r.line = S("line");
  SetStatus(r.status);
};
// The request is a counted list of numbers, the same shape as a field id list, so the shared
// sample and its bytes serve for both.
const auto kPropertyNumbers = [](auto &r) { r.properties = {2, fieldIdItems}; };
// The integer is set on each call because the static initialiser leaves the union empty. The row
// reads count 1, number 60006, kind 2, value 12.
const auto kProperties = [](auto &r) {
  static ZQPropertyValue p = {60006, {2, {}}};
  p.value.u.integer = 12;
  r.properties = {1, &p};
  SetStatus(r.status);
};

// Records with a control record, one version each.
std::vector<Row> Versioned() {
  // Negative numbers stand as their two's complement words: -2 is 0xFFFFFFFE and -9 is 0xFFFFFFF7.
  return {
      ROW(ZQQueueInternalCallArgs_G5, kQueue, Control(5), Word(1), Word(0xFFFFFFFE), Word(3)),
      ROW(ZQAddTimedCallArgs_G5, kTimedCall, Control(5), Word(1), Word('x'), Word(0), Word(1),
          Word('y'), Word(0x5F000000)),
      ROW(ZQAddTimedCallReturn_G5, kCallIdStatus, Control(5), Word(0xFFFFFFF7), NewerStatus()),
      ROW(ZQRemoveTimedCallArgs_G5, kCallId, Control(5), Word(9)),
      ROW(ZQLoadQualifierStructArgs_G5, kLoadQualifier, Control(5), Text("form"), Text("srv"),
          Text("'1' = 1")),
      ROW(ZQWriteTraceLogArgs_G5, kTrace, Control(5), Word(1), Word(0xFFFFFFFE), Word(1),
          NewerStatus(), Word(0x80), Text("line"), Word(0)),
      ROW(ZQGetServerPropsArgs_G5, kPropertyNumbers, Control(5), kFieldIds),
      ROW(ZQGetServerPropsReturn_G5, kProperties, Control(5), Word(1), Word(60006), Word(2),
          Word(12), NewerStatus()),
  };
}

// Records without one: one codec each.
std::vector<Row> Plain() {
  // The list request has two rows: one with empty lists, where the counts are zero words, and one
  // with an item in both lists.
  return {
      ROW(ZQWfFilterAPIArgs, kFilterApi, Text("form"), kValueList),
      ROW(ZQWfFilterAPIReturn, kFilterApiReturn, kValueList, NewerStatus()),
      ROW(ZQWfFieldValuesArgs, kValuesOnly, kValues),
      ROW(ZQWfSetCurrEntryArgs, kValuesOption, kValues, Word(3)),
      ROW(ZQWfSchemaEntryValuesArgs, kSchemaEntryValues, kSchema, kId, kValues),
      ROW(ZQWfSetEntryArgs, kSetEntry, kSchema, kId, kValues, Word(3)),
      ROW(ZQWfSchemaValuesArgs, kSchemaValues, kSchema, kValues),
      ROW(ZQWfCreateEntryReturn, kCreated, kIdPart, NewerStatus()),
      ROW(ZQWfCreateEntryArgs, kSchemaValuesOption, kSchema, kValues, Word(3)),
      ROW(ZQWfGetEntryArgs, kGetEntry, kSchema, kId, kFieldIds, Word(1)),
      ROW(ZQWfGetEntryReturn, kValuesStatus, kValues, NewerStatus()),
      ROW(ZQWfDeleteEntryArgs, kDeleteEntry, kSchema, kId, Word(3)),
      ROW(ZQWfGetListEntryWithFieldsArgs, kListWithFieldsEmpty, Word(1), Bytes{'S', 0, 0, 0},
          Word(0), Word(0), Word(0), Word(0), Word(10), Word(1), Word(3)),
      ROW(ZQWfGetListEntryWithFieldsArgs, kListWithFields, kSchema, Word(0), kListFields, kSort,
          Word(5), Word(10), Word(1), Word(2)),
      ROW(ZQWfGetListEntryWithFieldsReturn, kWithFields, Word(1), kId, Word(1), kValues, Word(1),
          NewerStatus()),
      ROW(ZQWfSetFilterPhasingArgs, [](auto &r) { r.phase = 7; }, Word(7)),
      ROW(ZQHostStatusReturn, kStatusOnly, NewerStatus()),
      ROW(ZQConvertKeyWordToValueArgs, kKeyword, Word(5)),
      ROW(ZQConvertKeyWordToValueReturn, kKeywordValue, Word(2), Word(12), NewerStatus()),
      ROW(ZQCheckStringForKeywordArgs, kCheckString, Word(1), Word(0x61), Word(0), Word(0)),
      // {0, []}: the qualifier node itself, then the empty status list
      ROW(ZQLoadQualifierStructReturn, [](auto &) {}, Zeros(8)),
      ROW(ZQHostU32Record, kNumber(0xFFFFFFFF), Word(0xFFFFFFFF)),
      ROW(ZQHostI32Record, kNumber(static_cast<uint32_t>(-2)), Word(0xFFFFFFFE)),
      ROW(ZQHostByteRecord, kNumber(0xE9), Word(0xE9)),
      ROW(ZQHostU32Pair, kPair, Word(1), Word(0xFFFFFFFF)),
      ROW(ZQHostQualifierRecordV1, kQualifierV1, Text("q"), Word(0)),
      ROW(ZQStatusStruct256x2, kStatus256, kStatus256Wire),
      ROW(ZQStatusList256x2, kStatus256List, Word(1), kStatus256Wire),
      ROW(ZQHostNamePairText, kNamePair, Text("a"), Text("b"), Text("text")),
      ROW(ZQHostNamePairRecord, kNamePairRecord, Text("a"), Text("b"), Text("text"), Word(1),
          Word(2), Word(3), Word(0xE9)),
      ROW(ZQHostAddressRecord, kAddress, Text("a"), Text("b"), Text("tag"), Text("text"), Word(1),
          Text("10.0.0.1"), Word(2), Word(3), Word(0x7F)),
      ROW(ZQHostNamedTextRecord, kNamedText, Text("n"), Text("t"), Word(0xFFFFFFFF), Text("d")),
      ROW(ZQHostNamedTextRecordV2, kNamedText, Text("n"), Text("t"), Word(0xFFFFFFFF), Text("d")),
      ROW(ZQHostNamedTextRecordV3, kNamedTextTag, Text("n"), Text("t"), Word(0xFFFFFFFF),
          Text("d"), Text("g")),
      ROW(ZQHostNameStatusRecord, kNameStatus, Word(1), Bytes{'a', 'b', 'c'}, Zeros(29), Word(1),
          kStatus256Wire),
  };
}

// The plain rows have no control record and are compared directly, with the row's label to show
// which one failed.
TEST(HostCallRecords, EveryRecordAgainstHandWorkedBytes) {
  CheckVersions(Versioned());
  for (const Row &r : Plain()) EXPECT_EQ(r.got, r.want) << r.version;
}

TEST(HostCallRecords, TruncatedInputFailsAndReleasesCleanly) {
  CheckTruncations(Versioned());
  CheckTruncations(Plain());
}

TEST(HostCallRecords, HostileCountsAllocateNothingForTheirItems) {
  // A prefix stops right before a list count. The name and status record is tried twice: with no
  // prefix the count of the names is next, and after Word(0), an empty name list, the count of the
  // statuses.
  CheckHostileCounts({
      {"ZQWfFilterAPIArgs", Text("form")},
      {"ZQWfSetEntryArgs", Cat({kSchema, kId})},
      {"ZQWfGetListEntryWithFieldsReturn", {}},
      {"ZQWriteTraceLogArgs_G5", Cat({Control(5), Word(1), Word(2), Word(1)})},
      {"ZQGetServerPropsArgs_G5", Control(5)},
      {"ZQHostNameStatusRecord", {}},
      {"ZQHostNameStatusRecord", Word(0)},
  });
}

// An opt char carries its first character only, as a signed 32-bit unit; the decoded block is
// two zeroed bytes, so the text read back is terminated.
TEST(HostCallRecords, OneCharacterTexts) {
  // The text to send, its expected wire, and the text expected after decoding.
  struct Case {
    const char *text;
    Bytes wire;
    const char *back;
  };
  // The byte 0xE9 is -23 as a signed char, hence 0xFFFFFFE9. An empty text is still present, so it
  // sends 1 and a zero character and comes back as "", while a null sends one zero word and comes
  // back null.
  const Case cases[] = {
      {"abc", Cat({Word(1), Word(0x61)}), "a"},
      {"\xE9", Cat({Word(1), Word(0xFFFFFFE9)}), "\xE9"},
      {"", Cat({Word(1), Word(0)}), ""},
      {nullptr, Word(0), nullptr},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text ? k.text : "(null)");
    ZQCheckStringForKeywordArgs args = Zeroed<ZQCheckStringForKeywordArgs>();
    args.text = S(k.text);
    args.secondText = S(k.text);
    Bytes wire;
    ASSERT_TRUE(Encode(xdr_ZQCheckStringForKeywordArgs, &args, &wire));
    // The Word(0) in the middle is the value, left at kind 0. The two texts around it are encoded
    // alike.
    EXPECT_EQ(wire, Cat({k.wire, Word(0), k.wire}));
    ZQCheckStringForKeywordArgs back = Zeroed<ZQCheckStringForKeywordArgs>();
    ASSERT_TRUE(Decode(xdr_ZQCheckStringForKeywordArgs, wire, &back));
    for (char *got : {back.text, back.secondText}) {
      if (k.back == nullptr) {
        EXPECT_EQ(got, nullptr);
      } else {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, k.back);  // reads the second byte: ASan checks it is there
      }
    }
    // After the release both pointers must be null, not left pointing at freed blocks.
    Release(xdr_ZQCheckStringForKeywordArgs, &back);
    EXPECT_EQ(back.text, nullptr);
    EXPECT_EQ(back.secondText, nullptr);
  }
  // the timed call's three texts alike
  ZQAddTimedCallArgs timed = Zeroed<ZQAddTimedCallArgs>();
  // The wire is written by hand: 'q' present, the second absent, the third present as a
  // sign-extended 0xE9, then the time 7. Decoding must bring the third back to the single byte
  // 0xE9.
  ASSERT_TRUE(Decode(xdr_ZQAddTimedCallArgs,
                     Cat({Control(5), Word(1), Word('q'), Word(0), Word(1), Word(0xFFFFFFE9),
                          Word(7)}),
                     &timed));
  ASSERT_NE(timed.first, nullptr);
  EXPECT_STREQ(timed.first, "q");
  EXPECT_EQ(timed.second, nullptr);
  ASSERT_NE(timed.third, nullptr);
  EXPECT_STREQ(timed.third, "\xE9");
  EXPECT_EQ(timed.when, 7);
  Release(xdr_ZQAddTimedCallArgs, &timed);
}

// A text of the maximum encodes and decodes, one byte more fails both ways.
#define ENCODES(T, member)                                                  \
  [](char *text) {                                                          \
    T r = Zeroed<T>();                                                      \
    r.member = text;                                                        \
    Bytes wire;                                                             \
    return Encode(xdr_##T, &r, &wire);                                      \
  }
TEST(HostCallRecords, TextMaxima) {
  struct Case {
    const char *codec;
    size_t max;
    // A plain function pointer is enough because the lambda from ENCODES captures nothing.
    bool (*encodes)(char *);
    Bytes before, after;  // the zeroed record's bytes around the text
  };
  // The zeros must match the fields around the text, a word for each empty text, count or number.
  // In the list request, 28 bytes follow the schema: the qualifier, two list counts and four
  // numbers. A wrong count would make the decode at the maximum fail.
  const Case cases[] = {
      {"ZQWfFilterAPIArgs", 255, ENCODES(ZQWfFilterAPIArgs, name), {}, Zeros(4)},
      {"ZQWfSetEntryArgs", 255, ENCODES(ZQWfSetEntryArgs, schema), {}, Zeros(12)},
      {"ZQWfGetListEntryWithFieldsArgs", 255, ENCODES(ZQWfGetListEntryWithFieldsArgs, schema),
       {}, Zeros(28)},
      {"ZQLoadQualifierStructArgs_G5", 255, ENCODES(ZQLoadQualifierStructArgs, second),
       Cat({Control(5), Word(0)}), Word(0)},
      {"ZQHostQualifierRecordV1", 31, ENCODES(ZQHostQualifierRecordV1, name), {}, Word(0)},
      {"ZQStatusStruct256x2", 256, ENCODES(ZQStatusStruct256x2, detail), Zeros(12), {}},
      {"ZQHostNamePairText", 31, ENCODES(ZQHostNamePairText, second), Zeros(4), Zeros(4)},
      {"ZQHostNamePairRecord", 256, ENCODES(ZQHostNamePairRecord, text), Zeros(8), Zeros(16)},
      {"ZQHostNamedTextRecord", 256, ENCODES(ZQHostNamedTextRecord, detail), Zeros(12), {}},
      {"ZQHostNamedTextRecordV2", 1025, ENCODES(ZQHostNamedTextRecordV2, detail), Zeros(12), {}},
      {"ZQHostNamedTextRecordV3", 16, ENCODES(ZQHostNamedTextRecordV3, tag), Zeros(16), {}},
      {"ZQHostAddressRecord", 16, ENCODES(ZQHostAddressRecord, tag), Zeros(8), Zeros(24)},
      // the library's own protocol version (12) keeps the address at 16
      {"ZQHostAddressRecord", 16, ENCODES(ZQHostAddressRecord, address), Zeros(20), Zeros(12)},
  };
  for (const Case &k : cases) {
    const zq::gen::CodecInfo *c = Find(k.codec);
    ASSERT_NE(c, nullptr) << k.codec;
    // Both sides of the limit are tried, so a bound that is too small fails at the maximum and one
    // that is too large fails one byte above it.
    for (size_t n : {k.max, k.max + 1}) {
      SCOPED_TRACE(std::string(k.codec) + " " + std::to_string(n));
      std::string text(n, 'a');
      // std::string keeps a terminator after the last character, so its data can be passed as a C
      // string.
      EXPECT_EQ(k.encodes(text.data()), n == k.max);
      // Everything around the text is well formed, so at one byte over only the limit can make the
      // decode fail.
      EXPECT_EQ(DecodeErased(*c, Cat({k.before, Text(text), k.after})), n == k.max);
    }
  }
}

// A null text goes as the empty string and comes back allocated.
TEST(HostCallRecords, NullTextsTravelEmpty) {
  ZQWfDeleteEntryArgs args = Zeroed<ZQWfDeleteEntryArgs>();
  Bytes wire;
  ASSERT_TRUE(Encode(xdr_ZQWfDeleteEntryArgs, &args, &wire));
  // Three zero words: the schema, the entry id and the option.
  EXPECT_EQ(wire, Zeros(12));
  ZQWfDeleteEntryArgs back = Zeroed<ZQWfDeleteEntryArgs>();
  ASSERT_TRUE(Decode(xdr_ZQWfDeleteEntryArgs, wire, &back));
  // Null and empty cannot be told apart after a round trip here, unlike in OneCharacterTexts,
  // where a null comes back null.
  ASSERT_NE(back.schema, nullptr);
  EXPECT_STREQ(back.schema, "");
  Release(xdr_ZQWfDeleteEntryArgs, &back);
  EXPECT_EQ(back.schema, nullptr);
}

// The host reads these records from the interface's stack: members in the listed order at their
// natural x86-64 places, the qualifier node (24 bytes) held in place.
TEST(HostCallRecords, MemoryTheHostReads) {
  struct Place {
    const char *member;
    size_t got, want;
  };
  // Offsets in the versioned records are counted from the end of the control record, so they
  // follow its size if it changes.
  const size_t c = sizeof(ZQCallContextRecord);
  // In the list request a pointer takes 8 bytes, the node 24 and the two lists 16 each, which
  // gives 8, 32, 48 and 64. Four 4-byte numbers then end it at 80. In the trace record the flag is
  // one byte at c + 8, so the status starts at c + 9 rounded up to a multiple of 8: c + 16 when c
  // is itself such a multiple. The timed call rounds c up likewise and then passes three pointers,
  // 24 bytes.
  const Place places[] = {
      {"list: qualifier", offsetof(ZQWfGetListEntryWithFieldsArgs, qualifier), 8},
      {"list: fields", offsetof(ZQWfGetListEntryWithFieldsArgs, listFields), 32},
      {"list: sort", offsetof(ZQWfGetListEntryWithFieldsArgs, sort), 48},
      {"list: first", offsetof(ZQWfGetListEntryWithFieldsArgs, firstEntry), 64},
      {"list: maximum", offsetof(ZQWfGetListEntryWithFieldsArgs, maxEntries), 68},
      {"list: flag", offsetof(ZQWfGetListEntryWithFieldsArgs, flag), 72},
      {"list: wanted", offsetof(ZQWfGetListEntryWithFieldsArgs, wanted), 76},
      {"list: size", sizeof(ZQWfGetListEntryWithFieldsArgs), 80},
      {"load: status", offsetof(ZQLoadQualifierStructReturn, status), 24},
      {"load: size", sizeof(ZQLoadQualifierStructReturn), 40},
      {"created: status", offsetof(ZQWfCreateEntryReturn, status), 16},
      {"keyword: value", offsetof(ZQCheckStringForKeywordArgs, value), 8},
      {"keyword: second", offsetof(ZQCheckStringForKeywordArgs, secondText), 24},
      {"trace: first", offsetof(ZQWriteTraceLogArgs, first), c},
      {"trace: flag", offsetof(ZQWriteTraceLogArgs, firstFlag), c + 8},
      {"trace: status", offsetof(ZQWriteTraceLogArgs, status), (c + 9 + 7) & ~size_t{7}},
      {"trace: second flag", offsetof(ZQWriteTraceLogArgs, secondFlag),
       ((c + 9 + 7) & ~size_t{7}) + 16},
      {"queue: third", offsetof(ZQQueueInternalCallArgs, third), c + 8},
      {"timed: when", offsetof(ZQAddTimedCallArgs, when), ((c + 7) & ~size_t{7}) + 24},
  };
  // A mismatch does not end the loop, so one run lists all members that have moved.
  for (const Place &p : places) EXPECT_EQ(p.got, p.want) << p.member;
}

}  // namespace
