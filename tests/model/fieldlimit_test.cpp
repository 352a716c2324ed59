// Field limits: the data type x generation table, bytes worked out by hand, releases and copies.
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

// Bytes a zeroed member of each data type codes to, type word included, per generation G1..G9
// (0: the codec rejects the type). An enumeration is given style 1 where it has a style.
struct TypeRow {
  // Data types in one row share the same nine sizes. A type in no row is expected to be rejected
  // by all nine codecs.
  std::vector<uint32_t> types;
  // Index 0 stands for G1, so the test reads bytes[g] for generation g + 1.
  int bytes[9];
};
// The sizes add up from the layouts. Type 4 in G8 is 4 for the type word, 12 for three numbers,
// 256 for the fixed name, 4 for the length of the absent text and 12 for three more numbers, which
// makes 288. In G9 the empty name shrinks to a 4-byte length, which leaves 36.
const TypeRow kTypeTable[] = {
    {{0, 7}, {4, 4, 4, 4, 4, 4, 4, 4, 4}},
    {{2}, {12, 12, 12, 12, 12, 12, 12, 12, 12}},
    {{3}, {20, 24, 24, 24, 24, 24, 24, 24, 24}},
    {{4}, {12, 52, 56, 56, 280, 280, 280, 288, 36}},
    {{5}, {4, 4, 8, 8, 8, 8, 8, 8, 8}},
    {{6}, {8, 8, 8, 8, 12, 12, 12, 12, 12}},
    {{8}, {0, 8, 8, 8, 12, 12, 12, 12, 12}},
    {{9}, {0, 0, 4, 4, 4, 4, 4, 4, 4}},
    {{10}, {0, 0, 16, 16, 16, 16, 16, 16, 16}},
    {{11}, {0, 0, 12, 12, 12, 12, 16, 16, 16}},
    {{12}, {0, 0, 0, 0, 24, 24, 24, 24, 24}},
    {{13}, {0, 0, 0, 0, 12, 12, 12, 12, 12}},
    {{33}, {0, 0, 80, 116, 340, 664, 664, 664, 160}},
    {{34}, {0, 0, 16, 16, 20, 20, 20, 20, 20}},
    {{42}, {0, 0, 0, 0, 8, 8, 8, 8, 8}},
    {{43}, {0, 0, 0, 0, 8, 8, 8, 12, 12}},
};

template <class T>
int Coded(bool_t (*codec)(XDR *, T *), uint32_t type) {
  T limit;
  // Zeroing comes first so that the codec meets null pointers and zero counts instead of stack
  // garbage.
  zq::model::Zero(&limit);
  limit.dataType = type;
  // The test is made at compile time: for a generation whose enumeration has no style the branch
  // is discarded, and the assignment need not compile.
  if constexpr (requires { limit.u.enumeration.style; }) {
    // Style 1 is the list of names. With no names it codes as type word, style and count, the 12
    // bytes of the table from G5 on.
    if (type == 6 || type == 8) limit.u.enumeration.style = 1;
  }
  return mem::CodedSize(codec, &limit, type);
}

TEST(FieldLimit, TypeByGenerationTable) {
  // Lambdas without captures convert to plain function pointers, which hides the differing
  // structure types behind one signature. Their order must match the columns of the table.
  int (*const gens[9])(uint32_t) = {
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV1, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV2, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV3, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV4, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV5, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV6, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV7, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimitV8, t); },
      [](uint32_t t) { return Coded(xdr_ZQFieldLimit, t); },
  };
  // The range runs past 43, the highest listed type, and through the gaps such as 1 and 14 to 32,
  // so a codec that wrongly accepts an unlisted type is caught too.
  for (uint32_t type = 0; type <= 60; ++type) {
    const TypeRow *row = nullptr;
    for (const TypeRow &r : kTypeTable)
      for (uint32_t t : r.types)
        if (t == type) row = &r;
    for (int g = 0; g < 9; ++g) {
      SCOPED_TRACE("data type " + std::to_string(type) + " in G" + std::to_string(g + 1));
      // A null row means the type is unknown to every generation, hence the expected 0.
      EXPECT_EQ(gens[g](type), row ? row->bytes[g] : 0);
    }
  }
}

TEST(FieldLimit, FirstGenerationCharacterBytes) {
  char pattern[] = "p";
  ZQFieldLimitV1 limit{};
  limit.dataType = 4;
  limit.u.character = {7, pattern};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimitV1, &limit, &out));
  // A text is coded as a length word and its characters, padded with zeros to a multiple of four:
  // "p" becomes 00000001 70000000.
  EXPECT_EQ(out, Hex("00000004 00000007 00000001 70000000"));
}

// Type 8 with the name "x" in the second generation, which the first rejects.
TEST(FieldLimit, LegacyEnumerationBytes) {
  ZQLegacyName name = "x";
  ZQFieldLimitV2 limit{};
  limit.dataType = 8;
  limit.u.enumeration = {1, &name};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimitV2, &limit, &out));
  // The name follows its count of 1 as a fixed field without a length: one character and 31 zeros
  // make 32 bytes, 40 in all with the two leading words.
  EXPECT_EQ(out, Cat({Hex("00000008 00000001 78"), Zeros(31)}));
  ZQFieldLimitV1 first{};
  first.dataType = 8;
  first.u.enumeration = {1, &name};
  EXPECT_FALSE(mem::Encode(xdr_ZQFieldLimitV1, &first, &out));
}

TEST(FieldLimit, CharacterLimitBytes) {
  char pattern[] = "p";
  ZQFieldLimitV8 g8{};
  g8.dataType = 4;
  g8.u.character = {1, 2, 3, "ab", pattern, 4, 5, 6};
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimitV8, &g8, &out));
  EXPECT_EQ(out.size(), 292u);
  // "ab" fills 2 of the name's 256 bytes and 254 zeros follow. The total is 4 + 12 + 256 + 8 + 12
  // = 292, four more than the table's 288 because the text now has a character.
  EXPECT_EQ(out, Cat({Hex("00000004 00000001 00000002 00000003 6162"), Zeros(254),
                      Hex("00000001 70000000 00000004 00000005 00000006")}));
  ZQFieldLimit g9{};
  g9.dataType = 4;
  g9.u.character = {1, 2, 3, "ab", pattern, 4, 5, 6};
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimit, &g9, &out));
  // G9 codes the name as a counted text, length 2 and 61620000 with its padding, so the same
  // values take 44 bytes instead of 292.
  EXPECT_EQ(out, Hex("00000004 00000001 00000002 00000003 00000002 61620000 00000001 70000000 "
                     "00000004 00000005 00000006"));
  ZQFieldLimit back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQFieldLimit, out, &back));
  EXPECT_STREQ(back.u.character.name, "ab");
  EXPECT_STREQ(back.u.character.text, "p");
  EXPECT_EQ(back.u.character.numberF, 6u);
  // Only the decoded limit is released. The text of g8 and g9 is the local array, which must never
  // reach free. The 0 goes with a record that is not itself on the heap; heap records further down
  // are released with 1.
  FreeFieldLimit(&back, 0);
  EXPECT_EQ(back.dataType, 0u);
}

// An enumeration query without a qualifier: the pointer's boolean 0 and nothing else for it.
TEST(FieldLimit, QueryWithoutQualifier) {
  ZQFieldLimit limit{};
  limit.dataType = 6;
  limit.u.enumeration.style = 3;
  ZQEnumQuery &query = limit.u.enumeration.u.query;
  strcpy(query.schema, "s");
  strcpy(query.server, "v");
  query.numberA = 1;
  query.numberB = 2;
  Bytes out;
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimit, &limit, &out));
  // The schema is a counted text, but the server is a fixed field of 68 bytes, "v" and 67 zeros.
  // The three closing words are the absent qualifier and the two numbers.
  EXPECT_EQ(out, Cat({Hex("00000006 00000003 00000001 73000000 76"), Zeros(67),
                      Hex("00000000 00000001 00000002")}));
  ZQFieldLimit back{};
  ASSERT_TRUE(mem::Decode(xdr_ZQFieldLimit, out, &back));
  EXPECT_EQ(back.u.enumeration.u.query.qualifier, nullptr);
  // The copy is left uninitialised, so the checks below hold only if DupFieldLimit sets the
  // members itself.
  ZQFieldLimit copy;
  long before = zq_alloc_calls();
  ASSERT_EQ(DupFieldLimit(&copy, &back), 0);
  // Schema and server are arrays inside the record, so without a qualifier there is nothing to
  // allocate and the call count must not move.
  EXPECT_EQ(zq_alloc_calls(), before);
  EXPECT_EQ(copy.u.enumeration.u.query.qualifier, nullptr);
  EXPECT_STREQ(copy.u.enumeration.u.query.server, "v");
  FreeFieldLimit(&copy, 0);
  FreeFieldLimit(&back, 0);
}

// Builds a type 8 limit of style 1 with names "value 0", "value 1" and so on. The caller owns the
// array; assigning the result elsewhere copies only the pointer, so just one of the holders may be
// released.
ZQFieldLimit NameLimit(unsigned count) {
  ZQFieldLimit limit{};
  limit.dataType = 8;
  limit.u.enumeration.style = 1;
  ZQNameList &names = limit.u.enumeration.u.names;
  names.count = count;
  // The block has room for exactly count names, so spare room seen in a copy can only come from
  // the copying.
  names.items = static_cast<ZQName *>(calloc(count, sizeof(ZQName)));
  for (unsigned i = 0; i < count; ++i) snprintf(names.items[i], sizeof(ZQName), "value %u", i);
  return limit;
}

TEST(DupFieldLimit, NamesGetRoomInTens) {
  ZQFieldLimit source = NameLimit(11);
  ZQFieldLimit copy;
  ASSERT_EQ(DupFieldLimit(&copy, &source), 0);
  ZQNameList &names = copy.u.enumeration.u.names;
  ASSERT_EQ(names.count, 11u);
  EXPECT_STREQ(names.items[10], "value 10");
  // Eleven names are rounded up to room for 20, and the nine spare entries, 11 to 19, must be
  // empty strings.
  for (unsigned i = 11; i < 20; ++i) EXPECT_EQ(names.items[i][0], '\0');
  memset(names.items[19], 'x', sizeof(ZQName));  // inside the copy's block (ASan)
  FreeFieldLimit(&copy, 0);
  FreeFieldLimit(&source, 0);
}

// Limits with heap members, each copied under every allocation failure: the copy is complete, or
// it returns 300 holding nothing of its own and no pointer of the source.
TEST(DupFieldLimit, EveryFailureLeavesNothing) {
  // The vector receives shallow copies, so each local limit below still points at the same blocks.
  // Ownership passes to the vector's elements, and the locals are never released.
  std::vector<ZQFieldLimit> sources;
  ZQFieldLimit character{};
  character.dataType = 4;
  character.u.character.text = strdup("[a-z]*");
  sources.push_back(character);
  sources.push_back(NameLimit(3));
  ZQFieldLimit items{};
  items.dataType = 6;
  items.u.enumeration.style = 2;
  items.u.enumeration.u.items = {2, static_cast<ZQEnumItem *>(calloc(2, sizeof(ZQEnumItem)))};
  strcpy(items.u.enumeration.u.items.items[1].name, "two");
  items.u.enumeration.u.items.items[1].number = 2;
  sources.push_back(items);
  ZQFieldLimit decimal{};
  decimal.dataType = 10;
  decimal.u.decimal = {strdup("1.5"), strdup("9.25"), 2};
  sources.push_back(decimal);
  ZQFieldLimit currency{};
  currency.dataType = 12;
  // Four separate blocks, two texts and two code arrays, give a failure the chance to strike with
  // some members already copied. The lists differ in length, 1 and 2, so mixing them up would
  // change the coded bytes.
  currency.u.currency = {strdup("0"), strdup("100"), 2,
                         {1, static_cast<ZQCurrencyCodeItem *>(calloc(1, sizeof(ZQCurrencyCodeItem)))},
                         {2, static_cast<ZQCurrencyCodeItem *>(calloc(2, sizeof(ZQCurrencyCodeItem)))}};
  // Four bytes take in the terminating zero of "EUR".
  memcpy(currency.u.currency.secondCodes.items[1].code, "EUR", 4);
  sources.push_back(currency);
  // Qualifier trees: through the query's pointer, and held in place by a table limit.
  auto negation = [] {
    // Makes a chain of two heap nodes: an outer one with operation 3 and, below it, a zeroed one.
    auto *inner = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
    inner->operation = 3;
    inner->u.negated = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
    return inner;
  };
  ZQFieldLimit query{};
  query.dataType = 8;
  query.u.enumeration.style = 3;
  strcpy(query.u.enumeration.u.query.schema, "Colours");
  query.u.enumeration.u.query.qualifier = negation();
  sources.push_back(query);
  ZQFieldLimit table{};
  table.dataType = 33;
  // Here the root lies inside the limit and only the two nodes under it are on the heap, whereas
  // the query above reaches its whole tree through a pointer.
  table.u.table.qualifier.operation = 3;
  table.u.table.qualifier.u.negated = negation();
  strcpy(table.u.table.schema, "Rows");
  sources.push_back(table);
  for (ZQFieldLimit &source : sources) {
    SCOPED_TRACE("data type " + std::to_string(source.dataType));
    Bytes expected;
    // Coded bytes serve for the comparison because the pointers in a deep copy must differ from
    // those in the source.
    ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimit, &source, &expected));
    // The body runs repeatedly against the same source, so it makes its own copy each time and
    // must leave the source unchanged.
    int points = ForEachAllocationFailure([&] {
      ZQFieldLimit copy;
      int result = DupFieldLimit(&copy, &source);
      if (InjectedFailure()) {
        EXPECT_EQ(result, 300);
        FreeFieldLimit(&copy, 0);  // a pointer of the source or a freed one would show here
      } else {
        // A failed ASSERT inside the lambda leaves only the lambda, not the whole test.
        ASSERT_EQ(result, 0);
        Bytes out;
        ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimit, &copy, &out));
        EXPECT_EQ(out, expected);
        FreeFieldLimit(&copy, 0);
      }
      EXPECT_EQ(copy.dataType, 0u);
    });
    // Each source owns heap memory, so fewer than one point would mean that no failure had been
    // tried.
    EXPECT_GE(points, 1);
    FreeFieldLimit(&source, 0);
  }
}

// The second text of a decimal limit cannot be allocated: neither text is left.
TEST(DupFieldLimit, DecimalSecondTextFails) {
  ZQFieldLimit source{};
  source.dataType = 10;
  source.u.decimal = {strdup("1"), strdup("2"), 0};
  ZQFieldLimit copy;
  {
    // The source's own texts are allocated before this object exists and do not count. The first
    // text of the copy succeeds and the second fails; the inner scope ends the injection before
    // the later calls.
    FailNthAllocation fail(2);
    EXPECT_EQ(DupFieldLimit(&copy, &source), 300);
  }
  EXPECT_EQ(copy.u.decimal.low, nullptr);
  EXPECT_EQ(copy.u.decimal.high, nullptr);
  FreeFieldLimit(&copy, 0);
  FreeFieldLimit(&source, 0);
  // A null source is no error: the result is 0 and the copy is an empty limit.
  EXPECT_EQ(DupFieldLimit(&copy, nullptr), 0);
  EXPECT_EQ(copy.dataType, 0u);
}

TEST(FreeCurrencyLimit, ZeroesTheWholeRecord) {
  // Arrays with a count of 0 are released too, as every list is.
  ZQCurrencyLimit limit{strdup("1"), nullptr, 3,
                        {0, static_cast<ZQCurrencyCodeItem *>(calloc(1, sizeof(ZQCurrencyCodeItem)))},
                        {0, static_cast<ZQCurrencyCodeItem *>(calloc(1, sizeof(ZQCurrencyCodeItem)))}};
  FreeCurrencyLimit(&limit, 0);
  ZQCurrencyLimit zero;
  zq::model::Zero(&zero);
  // The comparison covers every byte of the record, so a leftover count or number fails it as
  // surely as a leftover pointer.
  EXPECT_EQ(memcmp(&limit, &zero, sizeof zero), 0);
  // Releasing the emptied record again must do nothing, which relies on the first call having
  // nulled its pointers.
  FreeCurrencyLimit(&limit, 0);
  ZQCurrencyLimit copy;
  ZQCurrencyLimit empty{};
  EXPECT_EQ(DupCurrencyLimit(&copy, &empty), 0);
  EXPECT_EQ(copy.firstCodes.items, nullptr);
  auto *held = static_cast<ZQCurrencyLimit *>(calloc(1, sizeof(ZQCurrencyLimit)));
  held->low = strdup("x");
  FreeCurrencyLimit(held, 1);
}

TEST(FreeFieldLimitList, ReleasesEveryLimit) {
  auto *list = static_cast<ZQFieldLimitList *>(calloc(1, sizeof(ZQFieldLimitList)));
  list->count = 3;
  list->items = static_cast<ZQFieldLimit *>(calloc(3, sizeof(ZQFieldLimit)));
  // The list takes over the names. Entry 1 stays zeroed, so a limit of type 0 sits between two
  // that own memory.
  list->items[0] = NameLimit(2);
  list->items[2].dataType = 4;
  list->items[2].u.character.text = strdup("t");
  Bytes out, again;
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimitList, list, &out));
  ZQFieldLimitList decoded{};
  ASSERT_TRUE(mem::Decode(xdr_ZQFieldLimitList, out, &decoded));
  ASSERT_TRUE(mem::Encode(xdr_ZQFieldLimitList, &decoded, &again));
  // Coding the decoded list again compares every limit without walking its structure.
  EXPECT_EQ(again, out);
  FreeFieldLimitList(&decoded, 0);
  EXPECT_EQ(decoded.count, 0u);
  EXPECT_EQ(decoded.items, nullptr);
  // The 1 releases the list record as well as the array and the members of each limit.
  FreeFieldLimitList(list, 1);
}

}  // namespace
