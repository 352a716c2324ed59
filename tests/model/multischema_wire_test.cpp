// Queries over several schemas on the wire: the kinds each version codes, bytes worked out by hand
// for every version and every place where one version holds another's tree, the operation-171
// arguments, and every such place decoded, copied with its holder's routine and released.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/xdrregistry.h"
#include "support/alloc_fault.h"
#include "records/records.h"
#include "wire_cases.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

// --- Hex building blocks (each a whole number of XDR units)

std::string W(int32_t n) {
  // Eight hex digits and the terminator fill the buffer exactly. The cast to unsigned gives a
  // negative number its two's-complement form, so W(-5) is "fffffffb" and W(2) is "00000002".
  char hex[9];
  snprintf(hex, sizeof hex, "%08x", static_cast<uint32_t>(n));
  return hex;
}
// An alias coded fixed: 255 bytes of fixed opaque, 256 on the wire.
std::string Fix(const std::string &alias) { return Slot(alias, 255); }
// An alias or text coded as an XDR string.
std::string Str(const std::string &text) {
  // The length unit counts the characters without a NUL, unlike Fix, which writes no length at
  // all. Str("xy") is 00000002 78790000, and Str("") is the length unit alone.
  std::string out = W(static_cast<int32_t>(text.size()));
  char hex[3];
  for (unsigned char ch : text) {
    snprintf(hex, sizeof hex, "%02x", ch);
    out += hex;
  }
  // The outer remainder turns a padding of four into none: "left" has four characters and takes no
  // filler, "z" has one and takes three zero bytes.
  return out + Repeat("00", (4 - text.size() % 4) % 4);
}
const std::string kPresent = W(1), kAbsent = W(0), kEmptyList = W(0);
const std::string kUSD = "55534400";

// Aliased fields in their three codings.
std::string FieldFixed(const char *a, int id) { return Fix(a) + W(id); }
std::string FieldInline(const char *a, int id) { return Str(a) + W(id); }
std::string FieldFunc(const char *a, int id, int fn) { return Str(a) + W(id) + W(fn); }

// A name found in both tables resolves to the model one, since that table is scanned first. The
// result points into the table, so the entry has to outlive the call; a name in neither gives
// null, which the tests assert against before using it.
const zq::gen::CodecInfo *Registered(const std::string &name) {
  for (const auto &c : zq::gen::ModelCodecs())
    if (name == c.name) return &c;
  for (const auto &c : zq::gen::RecordsCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

// Owns one zeroed object of the registered size together with everything the codec hangs below it.
// Zeroing matters in both directions: decoding allocates where it finds a null pointer, and
// releasing an object that was only partly decoded, or not at all, finds null where nothing was
// built. The entry is held by reference and must outlive the object.
struct Heap {
  explicit Heap(const zq::gen::CodecInfo &c) : info(c), p(calloc(1, c.size)) {}
  ~Heap() {
    XDR x;
    // In XDR_FREE mode a codec walks the object and frees its pointers without reading or writing
    // the stream, so a null buffer of length zero is enough.
    zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
    info.codec(&x, p);
    free(p);
  }
  Heap(const Heap &) = delete;
  Heap &operator=(const Heap &) = delete;
  const zq::gen::CodecInfo &info;
  void *p;
};

// Success needs both a codec that returns true and a position at the very end, so a codec that
// stops early and leaves bytes unread fails here too. The input is copied because the memory
// stream takes a pointer to writable characters.
bool DecodeAll(const zq::gen::CodecInfo &c, const Bytes &bytes, void *object) {
  std::vector<char> in(bytes.begin(), bytes.end());
  XDR x;
  zq_xdrmem_create(&x, in.data(), static_cast<u_int>(in.size()), XDR_DECODE, nullptr);
  return c.codec(&x, object) && xdr_getpos(&x) == in.size();
}

// The bytes written so far are handed back even when the codec fails, so the result has to be
// checked before out is used. The 64 KiB buffer is a hard limit: a case that encodes to more
// fails.
bool EncodeTo(const zq::gen::CodecInfo &c, void *object, Bytes *out) {
  std::vector<char> buffer(1 << 16);
  XDR x;
  zq_xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE, nullptr);
  const bool ok = c.codec(&x, object);
  out->assign(buffer.begin(), buffer.begin() + xdr_getpos(&x));
  return ok;
}

// --- Kinds

// Transcribed from the tables; every other kind up to 120 fails (52 and 53 in every version).
const UnionKinds kUnions[] = {
    {"ZQMultiSchemaFieldValueOrArithStruct", "1-7,12-26,50,51,54-56,99", "0"},
    {"ZQMultiSchemaFieldValueOrArithStruct2", "1-7,12-26,50,51,54-56,99", "0"},
    {"ZQMultiSchemaFieldValueOrArithStruct3", "1-7,12-26,50,51,54-56,99", "0"},
    {"ZQMultiSchemaQualifierStruct", "1-5", "0"},
    {"ZQMultiSchemaQualifierStruct2", "1-5", "0"},
    {"ZQMultiSchemaQualifierStruct3", "1-5", "0"},
    {"ZQMultiSchemaQueryFromUnion", "0-2", ""},
    {"ZQMultiSchemaQueryFromUnion2", "0-2", ""},
};

// The bound of 120 lies above the highest listed kind, 99, so the gaps and the values past the
// tables are tried as well. In the two from-unions 0 stands in the first column because kind 0
// carries a schema slot there; for a qualifier it is a bare unit, as in the case "qualifier none".
TEST(MultiSchemaKinds, EachVersionCodesItsOwnKinds) {
  ExpectUnionKinds(kUnions, 120);
}

// --- Bytes by hand. `copy` is what the holder's copy codes when it differs from the source.

struct Golden {
  const char *what;
  const char *type;
  std::string hex;
  // Empty means that the copy encodes to the same bytes as hex. One case sets it, "nested B
  // without group condition", whose copy gains a node that the source lacks.
  std::string copy = {};
};

std::string currencyPartOf1() { return FieldFixed("c", 9) + W(2) + kUSD; }
// Here the alias is a counted string and a function follows the field id, 24 bytes in all against
// 268 for the version-1 part. The difference in layout is how the cases tell which version's part
// an operand holds.
std::string currencyPartOf2() { return FieldFunc("c", 9, 3) + W(2) + kUSD; }

// A version-1 qualifier over field "g" 8, a version-3 one over "k" 6 with function 2.
const std::string kQual1 = W(5) + FieldFixed("g", 8);
// The same field as kQual1 in 16 bytes instead of 264. A version-2 codec given kQual1 would take
// the first alias unit, 67000000, for a string length and fail, so mixing up the two versions
// cannot pass unnoticed.
const std::string kQual2 = W(5) + FieldInline("g", 8);
const std::string kQual3 = W(5) + FieldFunc("k", 6, 2);

std::vector<Golden> GoldenCases() {
  const std::string currency1 = currencyPartOf1();
  const std::string currency2 = currencyPartOf2();
  const std::string valueSet1 = kEmptyList + FieldFixed("f", 9) + kPresent + kQual1;
  // Three codings meet in one tree: an inline field, a first condition that is still version 1
  // with its fixed alias, and a list of one inline field with a version-3 condition. The order
  // matters, since nothing on the wire marks which version a condition has.
  const std::string valueSet2 = kEmptyList + FieldInline("f", 9) + kPresent + kQual1 +
                                W(1) + FieldInline("h", 7) + kPresent + kQual3;
  const std::string emptyRecursive2 = kEmptyList + kEmptyList + kAbsent + kEmptyList + kAbsent;
  // Rows read left to right as the codec walks the tree. "v2 arithmetic 6" is operand kind 3, a
  // present pointer, operation 6, a left operand of kind 0 with no payload, then a right operand
  // of kind 2 holding a value of kind 2, the integer 3: seven units, 28 bytes. A presence unit
  // stands before things reached through a pointer; a list has its count instead.
  return {
      // aliased fields, pairs, sorts, currency parts
      {"fixed alias", "ZQMultiSchemaFieldIdStruct", FieldFixed("a", 7)},
      {"inline alias", "ZQMultiSchemaFieldIdStruct2", FieldInline("ab", 7)},
      {"field with function", "ZQMultiSchemaFieldFuncStruct", FieldFunc("ab", 7, 3)},
      {"pair, u64 as one unit", "ZQMultiSchemaOperandIntPair", Fix("p") + "ffffffff" + W(2)},
      {"pair with i32", "ZQMultiSchemaOperandIntPair2", Fix("p") + W(5) + W(2) + W(-1)},
      {"sort, fixed", "ZQMultiSchemaSortStruct", FieldFixed("f", 9) + W(1)},
      {"sort, inline", "ZQMultiSchemaSortStruct2", FieldInline("f", 9) + W(1)},
      {"sort list, inline", "ZQMultiSchemaSortList2", W(2) + FieldInline("f", 9) + W(1) +
                                                          FieldInline("g", 8) + W(0)},
      {"currency part", "ZQMultiSchemaCurrencyPartStruct", currency1},
      {"currency part 2", "ZQMultiSchemaCurrencyPartStruct2", currency2},
      {"field value", "ZQMultiSchemaFieldValueStruct", FieldFixed("f", 9) + W(4) + Str("xy")},
      // operands: fields
      {"v1 field 1", "ZQMultiSchemaFieldValueOrArithStruct", W(1) + FieldFixed("f", 9)},
      {"v2 field 1", "ZQMultiSchemaFieldValueOrArithStruct2", W(1) + FieldInline("f", 9)},
      {"v3 field 1", "ZQMultiSchemaFieldValueOrArithStruct3", W(1) + FieldFunc("f", 9, 4)},
      {"v1 field 25", "ZQMultiSchemaFieldValueOrArithStruct", W(25) + FieldFixed("f", 9)},
      {"v2 field 26", "ZQMultiSchemaFieldValueOrArithStruct2", W(26) + FieldInline("f", 9)},
      {"v3 field 24", "ZQMultiSchemaFieldValueOrArithStruct3", W(24) + FieldFunc("f", 9, 4)},
      {"v1 field 50", "ZQMultiSchemaFieldValueOrArithStruct", W(50) + FieldFixed("f", 9)},
      {"v2 field 51", "ZQMultiSchemaFieldValueOrArithStruct2", W(51) + FieldInline("f", 9)},
      {"v3 field 50: version-1 field", "ZQMultiSchemaFieldValueOrArithStruct3",
       W(50) + FieldFixed("f", 9)},
      // operands: values, pairs, value sets
      {"v2 value", "ZQMultiSchemaFieldValueOrArithStruct2", W(2) + W(2) + W(-5)},
      {"v1 pair", "ZQMultiSchemaFieldValueOrArithStruct", W(4) + Fix("p") + W(5) + W(2)},
      {"v3 pair with i32", "ZQMultiSchemaFieldValueOrArithStruct3",
       W(4) + Fix("p") + W(5) + W(2) + W(3)},
      {"v3 value set", "ZQMultiSchemaFieldValueOrArithStruct3", W(5) + W(2) + W(2) + W(1) +
                                                                     W(4) + Str("z")},
      // operands: currency parts
      {"v1 currency 6", "ZQMultiSchemaFieldValueOrArithStruct", W(6) + kPresent + currency1},
      {"v2 currency 6", "ZQMultiSchemaFieldValueOrArithStruct2", W(6) + kPresent + currency2},
      {"v3 currency 6: version-1 part", "ZQMultiSchemaFieldValueOrArithStruct3",
       W(6) + kPresent + currency1},
      {"v1 currency 55", "ZQMultiSchemaFieldValueOrArithStruct", W(55) + kPresent + currency1},
      {"v3 currency 54", "ZQMultiSchemaFieldValueOrArithStruct3", W(54) + kPresent + currency2},
      {"v2 currency absent", "ZQMultiSchemaFieldValueOrArithStruct2", W(56) + kAbsent},
      // operands: value-set queries (the second with its version-1 first condition)
      {"v1 value-set query", "ZQMultiSchemaFieldValueOrArithStruct", W(7) + kPresent + valueSet1},
      {"v2 value-set query", "ZQMultiSchemaFieldValueOrArithStruct2", W(7) + kPresent + valueSet2},
      {"v3 value-set query", "ZQMultiSchemaFieldValueOrArithStruct3", W(7) + kPresent + valueSet2},
      // operations: arithmetic 6 and a comparison
      {"v2 arithmetic 6", "ZQMultiSchemaFieldValueOrArithStruct2",
       W(3) + kPresent + W(6) + W(0) + W(2) + W(2) + W(3)},
      {"v1 relation", "ZQMultiSchemaRelOpStruct", W(1) + W(1) + FieldFixed("f", 9) + W(2) + W(2) +
                                                      W(7)},
      {"v3 arithmetic", "ZQMultiSchemaArithOpStruct3", W(1) + W(1) + FieldFunc("f", 9, 4) + W(0)},
      // qualifiers
      {"v1 field node", "ZQMultiSchemaQualifierStruct", kQual1},
      {"v2 field node", "ZQMultiSchemaQualifierStruct2", kQual2},
      {"v3 field node", "ZQMultiSchemaQualifierStruct3", kQual3},
      {"v1 and", "ZQMultiSchemaQualifierStruct", W(1) + kPresent + kQual1 + kPresent + kQual1},
      {"v3 or: version-2 children", "ZQMultiSchemaQualifierStruct3",
       W(2) + kPresent + kQual2 + kAbsent},
      {"v3 and over a version-2 not", "ZQMultiSchemaQualifierStruct3",
       W(1) + kPresent + W(3) + kPresent + kQual2 + kPresent + kQual2},
      {"v3 not: version-3 child", "ZQMultiSchemaQualifierStruct3", W(3) + kPresent + kQual3},
      {"v2 relation", "ZQMultiSchemaQualifierStruct2",
       W(4) + kPresent + W(3) + W(1) + FieldInline("f", 9) + W(2) + W(2) + W(1)},
      {"qualifier none", "ZQMultiSchemaQualifierStruct2", W(0)},
      {"qualifier list 3", "ZQMultiSchemaQualifierList3", W(2) + kQual3 + W(0)},
      // sources
      {"schema source, fixed in v2 too", "ZQMultiSchemaQueryFromUnion2", W(0) + Fix("s")},
      {"item A: version-1 join", "ZQMultiSchemaQueryFromStruct",
       W(0) + Fix("s") + Fix("a") + W(2) + kPresent + kQual1},
      {"item B: version-2 join", "ZQMultiSchemaQueryFromStruct2",
       W(0) + Fix("s") + Str("a") + W(2) + kPresent + kQual2},
      {"item B without join", "ZQMultiSchemaQueryFromStruct2", W(0) + Fix("s") + Str("a") + W(0) +
                                                                   kAbsent},
      {"from-list A: nested with version-1 conditions", "ZQMultiSchemaQueryFromList",
       W(1) + W(2) + kPresent + Fix("n") + kEmptyList + W(1) + FieldFixed("f", 9) + kPresent +
           kQual1 + kPresent + kQual1 + W(3) + Fix("a") + W(1) + kAbsent},
      {"from-list A: recursive source", "ZQMultiSchemaQueryFromList",
       W(1) + W(1) + kPresent + kEmptyList + W(1) + FieldFixed("f", 9) + kPresent + kQual1 +
           Fix("r") + W(0) + kAbsent},
      // A recursive source nesting a further one, depth-first.
      {"from-list B: recursive in recursive", "ZQMultiSchemaQueryFromList2",
       W(1) + W(1) + kPresent +
           (W(1) + W(1) + kPresent + emptyRecursive2 + Str("b") + W(0) + kAbsent) +
           W(1) + FieldFunc("f", 9, 4) + kPresent + kQual1 + W(1) + FieldInline("h", 7) +
           kPresent + kQual3 + Str("a") + W(0) + kAbsent},
      // sub-queries
      {"nested B", "ZQMultiSchemaNestedQueryStruct2",
       Str("n") + kEmptyList + W(1) + FieldFunc("f", 9, 4) + kPresent + kQual2 + kAbsent +
           W(-2) + W(1) + FieldInline("h", 7) + kPresent + kQual3},
      {"nested B without group condition", "ZQMultiSchemaNestedQueryStruct2",
       Str("n") + kEmptyList + kEmptyList + kAbsent + kAbsent + W(3) + kEmptyList + kAbsent,
       // the copy has one, with operation 0
       Str("n") + kEmptyList + kEmptyList + kAbsent + kAbsent + W(3) + kEmptyList + kPresent +
           W(0)},
      {"value-set B: version-1 first condition", "ZQMultiSchemaValueSetQueryStruct2", valueSet2},
      {"value-set A", "ZQMultiSchemaValueSetQueryStruct", valueSet1},
      {"recursive B: version-1 first condition", "ZQMultiSchemaRecursiveQueryStruct2",
       kEmptyList + W(1) + FieldFunc("f", 9, 4) + kPresent + kQual1 + kEmptyList + kAbsent},
      // operation 171
      {"arguments, first version", "ZQGetListEntryWithMultiSchemaFieldsArgs_G5a",
       Repeat("00", 100) + W(1) + W(0) + Fix("s") + Fix("a") + W(0) + kAbsent + W(1) +
           FieldFixed("a", 9) + kQual1 + W(1) + FieldFixed("a", 9) + W(1) + W(1) + W(50) + W(1) +
           W(1)},
      {"arguments, second version, nothing asked", "ZQGetListEntryWithMultiSchemaFieldsArgs_G5b",
       Repeat("00", 100) + kEmptyList + kEmptyList + W(0) + kEmptyList + W(0) + W(0) + W(0) +
           W(0) + kEmptyList + W(0)},
      {"arguments, second version", "ZQGetListEntryWithMultiSchemaFieldsArgs_G5b",
       Repeat("00", 100) + W(1) + W(0) + Fix("s") + Str("a") + W(0) + kAbsent + W(1) +
           FieldFunc("a", 9, 4) + kQual2 + W(1) + FieldInline("a", 9) + W(1) + W(1) + W(50) +
           W(1) + W(1) + W(1) + FieldInline("a", 7) + kQual3},
      {"account information", "ZQAccountInfoReturn",
       Repeat("00", 100) + Fix("u") + W(1) + W(2) + W(3) + W(4) + W(5) + W(2) + W(10) + W(20) +
           W(1) + W(0) + W(0)},
  };
}

// Decoding takes every byte and encoding gives them back; the copy the type's own routine (or,
// for a type without one, its holder's) makes codes the same bytes, and both release clean.
TEST(MultiSchemaWire, HandWorkedBytesDecodeCopyAndRelease) {
  for (const Golden &g : GoldenCases()) {
    SCOPED_TRACE(std::string(g.what) + " (" + g.type + ")");
    const zq::gen::CodecInfo *c = Registered(g.type);
    ASSERT_NE(c, nullptr);
    const Bytes bytes = Hex(g.hex);
    Heap decoded(*c);
    ASSERT_TRUE(DecodeAll(*c, bytes, decoded.p));
    Bytes again;
    ASSERT_TRUE(EncodeTo(*c, decoded.p, &again));
    EXPECT_EQ(again, bytes);
    if (c->dup != nullptr) {
      Heap copy(*c);
      ASSERT_EQ(c->dup(copy.p, decoded.p), 0);
      Bytes copied;
      ASSERT_TRUE(EncodeTo(*c, copy.p, &copied));
      // For the nested query the source ends in an absent pointer, 00000000, and the copy in a
      // present node with operation 0, 00000001 00000000, so the expected bytes come from the copy
      // member there.
      EXPECT_EQ(copied, Hex(g.copy.empty() ? g.hex : g.copy));
      ASSERT_NE(c->free, nullptr);
      // The 0 keeps the header, which Heap still owns. The second call shows that the first left
      // no pointer behind that could be freed again.
      c->free(copy.p, 0);
      c->free(copy.p, 0);
    }
    // Every unit counts: one fewer fails.
    Bytes cut(bytes.begin(), bytes.end() - 4);
    // The zeroed object takes whatever is built before the input runs out, and Heap releases it.
    // Even the four-byte "qualifier none" is covered: its cut input is empty.
    Heap partial(*c);
    EXPECT_FALSE(DecodeAll(*c, cut, partial.p));
  }
}

// The places where one version holds another, each reached through the routines of the type
// that holds it: decoded, copied, the copy released with the holder's release.
struct Position {
  const char *place;
  const char *holder;  // a type with Free and Dup routines
  std::string hex;
};

TEST(MultiSchemaWire, EveryMixedPositionCopiesAndReleasesWithItsHolder) {
  const std::string valueSet2 = kEmptyList + FieldInline("f", 9) + kPresent + kQual1 + kEmptyList +
                                kPresent + kQual3;
  // The payloads tell the versions apart. Below the version-3 "and" the relation holds
  // currencyPartOf2 under kind 6; a version-3 operand of that kind codes a version-1 part, so the
  // bytes decode only if the child is really a version-2 node. The nested B row includes a group
  // condition, because without one its copy would gain a node and no longer match.
  const Position positions[] = {
      {"item A join: version 1", "ZQMultiSchemaQueryFromList",
       W(1) + W(0) + Fix("s") + Fix("a") + W(1) + kPresent + kQual1},
      {"nested A conditions: version 1", "ZQMultiSchemaNestedQueryStruct",
       Fix("n") + kEmptyList + kEmptyList + kPresent + kQual1 + kPresent + kQual1 + W(0)},
      {"value-set A condition: version 1", "ZQMultiSchemaValueSetQueryStruct",
       kEmptyList + FieldFixed("f", 1) + kPresent + W(4) + kPresent + W(1) + W(6) + kPresent +
           currencyPartOf1() + W(0)},
      {"value-set B first condition: version 1", "ZQMultiSchemaValueSetQueryStruct2", valueSet2},
      {"recursive B via item B: version 1", "ZQMultiSchemaQueryFromList2",
       W(1) + W(1) + kPresent + kEmptyList + kEmptyList + kPresent + kQual1 + kEmptyList +
           kPresent + kQual3 + Str("a") + W(0) + kAbsent},
      {"recursive A via item A", "ZQMultiSchemaQueryFromList",
       W(1) + W(1) + kPresent + kEmptyList + kEmptyList + kPresent + kQual1 + Fix("a") + W(0) +
           kAbsent},
      {"v3 and/or children: version 2", "ZQMultiSchemaQualifierStruct3",
       W(1) + kPresent + W(4) + kPresent + W(1) + W(6) + kPresent + currencyPartOf2() +
           W(2) + W(4) + Str("t") + kPresent + kQual2},
      {"v3 operand 6: version-1 part", "ZQMultiSchemaFieldValueOrArithStruct3",
       W(6) + kPresent + currencyPartOf1()},
      {"v3 operand 50: version-1 field", "ZQMultiSchemaRelOpStruct3",
       W(1) + W(50) + FieldFixed("f", 2) + W(3) + kPresent + W(6) + W(0) + W(1) +
           FieldFunc("g", 3, 1)},
      {"v2 operand 7: value-set B", "ZQMultiSchemaFieldValueOrArithStruct2",
       W(7) + kPresent + valueSet2},
      {"nested B in item B, with its having", "ZQMultiSchemaQueryFromStruct2",
       W(2) + kPresent + Str("n") + kEmptyList + kEmptyList + kPresent + kQual2 + kAbsent + W(0) +
           kEmptyList + kPresent + kQual3 + Str("a") + W(0) + kPresent + kQual2},
  };
  for (const Position &p : positions) {
    SCOPED_TRACE(p.place);
    const zq::gen::CodecInfo *c = Registered(p.holder);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->dup, nullptr);
    ASSERT_NE(c->free, nullptr);
    const Bytes bytes = Hex(p.hex);
    void *decoded = calloc(1, c->size);
    void *copy = calloc(1, c->size);
    ASSERT_TRUE(DecodeAll(*c, bytes, decoded));
    ASSERT_EQ(c->dup(copy, decoded), 0);
    // The source goes before the copy is looked at. A pointer shared between the two would now
    // lead to freed memory, both in the encoding and in the copy's own release below.
    c->free(decoded, 1);
    Bytes copied;
    ASSERT_TRUE(EncodeTo(*c, copy, &copied));
    EXPECT_EQ(copied, bytes);
    c->free(copy, 1);  // the leak checker sees what either release missed
  }
}

TEST(MultiSchemaWire, LongUnitsAliasesAndVersionTwoChildren) {
  // The 64-bit member travels as one unit: decoding zero-extends, a value beyond fails.
  ZQMultiSchemaOperandIntPair pair{};
  ASSERT_TRUE(Decode(xdr_ZQMultiSchemaOperandIntPair, Hex(Fix("p") + "ffffffff" + W(2)), &pair));
  EXPECT_EQ(pair.first, 0xFFFFFFFFul);
  // 0x100000000 is the first value that does not fit one unit and would be cut to 0; ~0ul would be
  // cut to ffffffff, the very unit that decodes to 0xFFFFFFFF. Refusing both keeps a round trip
  // from changing the number.
  for (unsigned long value : {0x100000000ul, ~0ul}) {
    pair.first = value;
    bool ok = true;
    Encode(xdr_ZQMultiSchemaOperandIntPair, &pair, &ok);
    EXPECT_FALSE(ok) << value;
  }
  // An inline alias holds at most 254 characters.
  ZQMultiSchemaFieldIdStruct2 field{};
  // The array has 255 bytes; filling one fewer leaves the zero from the initialiser as the
  // terminator, which gives the longest alias that can be coded.
  std::memset(field.alias, 'x', sizeof field.alias - 1);
  bool ok = false;
  EXPECT_EQ(Encode(xdr_ZQMultiSchemaFieldIdStruct2, &field, &ok),
            Hex(Str(std::string(254, 'x')) + W(0)));
  EXPECT_TRUE(ok);
  // Now the last byte is an 'x' too and the array has no NUL, so there is no end to measure the
  // string by and encoding has to fail.
  std::memset(field.alias, 'x', sizeof field.alias);
  Encode(xdr_ZQMultiSchemaFieldIdStruct2, &field, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Decode(xdr_ZQMultiSchemaFieldIdStruct2, Hex(Str(std::string(255, 'x')) + W(0)),
                      &field));
  // A version-3 and decodes its children as version-2 nodes: a field without a function.
  ZQMultiSchemaQualifierStruct3 node{};
  ASSERT_TRUE(Decode(xdr_ZQMultiSchemaQualifierStruct3, Hex(W(1) + kPresent + kQual2 + kAbsent),
                     &node));
  // A version-3 pair links version-2 nodes, so code that walks this tree has to change to the
  // version-2 routines at this level. The child of a version-3 "not" stays version 3, as the case
  // "v3 not: version-3 child" shows.
  ZQMultiSchemaQualifierStruct2 *left = node.u.andOr.left;
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->operation, 5u);
  EXPECT_STREQ(left->u.field.alias, "g");
  EXPECT_EQ(left->u.field.fieldId, 8u);
  EXPECT_EQ(node.u.andOr.right, nullptr);
  Release(xdr_ZQMultiSchemaQualifierStruct3, &node);
  EXPECT_EQ(node.u.andOr.left, nullptr);
}

// --- Copies and releases of the in-memory trees

template <class T>
void DecodeInto(Codec<T> codec, const std::string &hex, T *object) {
  // An ASSERT inside a helper returns from the helper only: the failure is reported with the hex
  // text, and the calling test runs on.
  ASSERT_TRUE(Decode(codec, Hex(hex), object)) << hex;
}

TEST(MultiSchemaCopies, NullArgumentsAndZeroedDestinations) {
  ZQMultiSchemaQualifierStruct2 node{};
  DecodeInto(xdr_ZQMultiSchemaQualifierStruct2, kQual2, &node);
  EXPECT_EQ(DupMultiSchemaQualifierStruct2(nullptr, &node), 0);
  ZQMultiSchemaQualifierStruct2 copy;
  // The non-zero fill makes the zeroing visible; on a zeroed object the check below would pass
  // without the routine doing anything.
  std::memset(&copy, 0x5a, sizeof copy);
  EXPECT_EQ(DupMultiSchemaQualifierStruct2(&copy, nullptr), 0);
  EXPECT_TRUE(AllZero(copy));
  ZQMultiSchemaQueryFromList2 from;
  std::memset(&from, 0x5a, sizeof from);
  EXPECT_EQ(DupMultiSchemaQueryFromList2(&from, nullptr), 0);
  EXPECT_EQ(from.count, 0u);
  EXPECT_EQ(from.items, nullptr);
  FreeMultiSchemaQualifierStruct2(nullptr, 1);
  FreeMultiSchemaQueryFromList2(nullptr, 0);
  FreeMultiSchemaFieldFuncValueListList(nullptr, 1);
  // A kept node ends with operation 0; a second release does nothing.
  FreeMultiSchemaQualifierStruct2(&node, 0);
  EXPECT_EQ(node.operation, 0u);
  FreeMultiSchemaQualifierStruct2(&node, 0);
}

TEST(MultiSchemaCopies, AnEmptyFromListAllocatesNothing) {
  ZQMultiSchemaQueryFromList2 empty{}, copy{1, nullptr};
  // The very first allocation would fail, so a result of 0 together with no injected failure
  // proves that the copy never asked for memory. The starting count of 1 in copy shows that the
  // count is overwritten.
  FailNthAllocation fail(1);
  EXPECT_EQ(DupMultiSchemaQueryFromList2(&copy, &empty), 0);
  EXPECT_FALSE(InjectedFailure());
  EXPECT_EQ(copy.count, 0u);
  EXPECT_EQ(copy.items, nullptr);
}

// A recursive source is copied with its query and released with it (the leak checker sees one
// that is not).
TEST(MultiSchemaCopies, RecursiveSourcesAreCopiedAndReleasedWithTheirItem) {
  ZQMultiSchemaQueryFromStruct2 item{};
  DecodeInto(xdr_ZQMultiSchemaQueryFromStruct2,
             W(1) + kPresent + kEmptyList + W(1) + FieldFunc("f", 9, 4) + kPresent + kQual1 +
                 kEmptyList + kPresent + kQual3 + Str("a") + W(0) + kAbsent,
             &item);
  ZQMultiSchemaQueryFromStruct2 copy{};
  ASSERT_EQ(DupMultiSchemaQueryFromStruct2(&copy, &item), 0);
  ASSERT_EQ(copy.source.kind, 1u);
  ZQMultiSchemaRecursiveQueryStruct2 *query = copy.source.u.recursive;
  ASSERT_NE(query, nullptr);
  // Different addresses at each level, query, field array and condition, rule out a copy that only
  // duplicates the outer struct. With shared blocks, releasing the source and then the copy would
  // free the same memory twice.
  EXPECT_NE(query, item.source.u.recursive);
  ASSERT_EQ(query->fields.count, 1u);
  EXPECT_NE(query->fields.items, item.source.u.recursive->fields.items);
  EXPECT_STREQ(query->fields.items[0].alias, "f");
  ASSERT_NE(query->qualifier, nullptr);
  EXPECT_NE(query->qualifier, item.source.u.recursive->qualifier);
  FreeMultiSchemaQueryFromStruct2(&item, 0);
  EXPECT_TRUE(AllZero(item));
  FreeMultiSchemaQueryFromStruct2(&copy, 0);
  ZQMultiSchemaQueryFromStruct layoutA{};
  DecodeInto(xdr_ZQMultiSchemaQueryFromStruct,
             W(1) + kPresent + kEmptyList + kEmptyList + kPresent + kQual1 + Fix("a") + W(0) +
                 kAbsent,
             &layoutA);
  ZQMultiSchemaQueryFromStruct copyA{};
  ASSERT_EQ(DupMultiSchemaQueryFromStruct(&copyA, &layoutA), 0);
  ASSERT_NE(copyA.source.u.recursive, nullptr);
  EXPECT_NE(copyA.source.u.recursive, layoutA.source.u.recursive);
  FreeMultiSchemaQueryFromStruct(&layoutA, 0);
  FreeMultiSchemaQueryFromStruct(&copyA, 0);
}

TEST(MultiSchemaCopies, ANestedQueryCopyAlwaysHasAGroupCondition) {
  ZQMultiSchemaNestedQueryStruct2 nested{};
  DecodeInto(xdr_ZQMultiSchemaNestedQueryStruct2,
             Str("n") + kEmptyList + kEmptyList + kAbsent + kAbsent + W(3) + kEmptyList + kAbsent,
             &nested);
  ZQMultiSchemaNestedQueryStruct2 copy{};
  ASSERT_EQ(DupMultiSchemaNestedQueryStruct2(&copy, &nested), 0);
  // The source has no group condition, yet the copy holds a node of operation 0, which encodes as
  // a present pointer followed by a zero unit. The ordinary condition is treated differently:
  // absent in the source, it stays null. Code that compares a copy with its source has to allow
  // for this.
  ASSERT_NE(copy.having, nullptr);
  EXPECT_EQ(copy.having->operation, 0u);
  EXPECT_EQ(copy.qualifier, nullptr);
  EXPECT_EQ(copy.number, 3);
  EXPECT_STREQ(copy.name, "n");
  FreeMultiSchemaNestedQueryStruct2(&copy, 0);  // releases that node
  EXPECT_EQ(copy.having, nullptr);
  FreeMultiSchemaNestedQueryStruct2(&nested, 0);
}

// Operation 6 reads only its right operand; its release and copy treat both, so a left operand
// that holds memory is neither leaked nor shared.
TEST(MultiSchemaCopies, ArithmeticSixReleasesAndCopiesBothOperands) {
  ZQMultiSchemaArithOpStruct2 op{};
  // The left operand is a value of kind 4 with the text "left", the right one the integer 1. The
  // text gives the left side heap memory of its own, so a release or copy that looked at the right
  // side only would show.
  DecodeInto(xdr_ZQMultiSchemaArithOpStruct2, W(6) + W(2) + W(4) + Str("left") + W(2) + W(2) + W(1),
             &op);
  ZQMultiSchemaArithOpStruct2 copy{};
  ASSERT_EQ(DupMultiSchemaArithOpStruct2(&copy, &op), 0);
  ASSERT_EQ(copy.left.kind, 2u);
  EXPECT_STREQ(copy.left.u.value.u.text, "left");
  EXPECT_NE(copy.left.u.value.u.text, op.left.u.value.u.text);
  EXPECT_EQ(copy.right.u.value.u.integer, 1);
  FreeMultiSchemaArithOpStruct2(&op, 0);
  EXPECT_TRUE(AllZero(op));
  // The struct assignment below moves ownership of the copied text to the heap block. After it
  // copy must not be released any more; the release with 1 frees the operands and the block
  // together.
  auto *heap = static_cast<ZQMultiSchemaArithOpStruct2 *>(calloc(1, sizeof copy));
  *heap = copy;
  FreeMultiSchemaArithOpStruct2(heap, 1);
}

TEST(MultiSchemaCopies, ResultCellsRowsAndRowLists) {
  // Builds a cell whose value of kind 4 owns a duplicated text, since the release frees that text;
  // a literal there would be handed to free.
  auto cell = [](const char *alias, const char *text) {
    ZQMultiSchemaFieldFuncValueStruct c{};
    snprintf(c.field.alias, sizeof c.field.alias, "%s", alias);
    c.field.fieldId = 9;
    c.field.function = 2;
    c.value.kind = 4;
    c.value.u.text = strdup(text);
    return c;
  };
  ZQMultiSchemaFieldFuncValueStruct kept = cell("a", "x");
  FreeMultiSchemaFieldFuncValueStruct(&kept, 0);
  EXPECT_EQ(kept.field.alias[0], '\0');
  EXPECT_EQ(kept.field.fieldId, 0);
  EXPECT_EQ(kept.field.function, 0);
  EXPECT_EQ(kept.value.kind, 0u);
  EXPECT_EQ(kept.value.u.text, nullptr);
  // Two rows of two cells, the header on the heap: everything goes.
  auto *rows = static_cast<ZQMultiSchemaFieldFuncValueListList *>(calloc(1, sizeof(ZQMultiSchemaFieldFuncValueListList)));
  rows->count = 2;
  rows->items = static_cast<ZQMultiSchemaFieldFuncValueList *>(calloc(2, sizeof *rows->items));
  for (uint32_t r = 0; r < 2; ++r) {
    rows->items[r].count = 2;
    rows->items[r].items =
        static_cast<ZQMultiSchemaFieldFuncValueStruct *>(calloc(2, sizeof(ZQMultiSchemaFieldFuncValueStruct)));
    rows->items[r].items[0] = cell("a", "one");
    rows->items[r].items[1] = cell("b", "two");
  }
  // This call frees seven of the eight blocks: four texts, two cell arrays and the row array. The
  // header stays, emptied, and goes with the second call.
  FreeMultiSchemaFieldFuncValueListList(rows, 0);
  EXPECT_EQ(rows->count, 0u);
  EXPECT_EQ(rows->items, nullptr);
  FreeMultiSchemaFieldFuncValueListList(rows, 1);
  // The same with field references.
  ZQMultiSchemaFieldValueList row{};
  row.count = 1;
  row.items = static_cast<ZQMultiSchemaFieldValueStruct *>(calloc(1, sizeof *row.items));
  row.items[0].value.kind = 4;
  row.items[0].value.u.text = strdup("v");
  FreeMultiSchemaFieldValueList(&row, 0);
  EXPECT_EQ(row.count, 0u);
  EXPECT_EQ(row.items, nullptr);
}

// A failed operand copy keeps its tag and holds no pointer; a failed tree copy is releasable and
// nothing leaks, whichever allocation fails.
TEST(MultiSchemaCopies, EveryAllocationFailingInTurn) {
  ZQMultiSchemaFieldValueOrArithStruct2 operand{};
  DecodeInto(xdr_ZQMultiSchemaFieldValueOrArithStruct2, W(6) + kPresent + currencyPartOf2(),
             &operand);
  {
    ZQMultiSchemaFieldValueOrArithStruct2 copy{};
    FailNthAllocation fail(1);
    EXPECT_EQ(DupMultiSchemaFieldValueOrArithStruct2(&copy, &operand), 300);
    // The tag stays at 6 with a null pointer, a state that a later release of the operand can walk
    // without freeing anything.
    EXPECT_EQ(copy.kind, 6u);
    EXPECT_EQ(copy.u.currency, nullptr);
  }
  FreeMultiSchemaFieldValueOrArithStruct2(&operand, 0);

  ZQMultiSchemaQueryFromList2 from{};
  DecodeInto(xdr_ZQMultiSchemaQueryFromList2,
             W(2) +
                 // a recursive source whose version-1 condition compares a value-set query
                 W(1) + kPresent + kEmptyList + W(1) + FieldFunc("f", 9, 4) + kPresent + W(4) +
                 kPresent + W(1) + W(7) + kPresent + kEmptyList + FieldFixed("f", 9) + kPresent +
                 kQual1 + W(5) + W(1) + W(4) + Str("x") + kEmptyList +
                 kPresent + kQual3 + Str("a") + W(0) + kPresent + kQual2 +
                 // a nested query without a group condition, joined
                 W(2) + kPresent + Str("n") + kEmptyList + W(1) + FieldFunc("g", 1, 0) + kPresent +
                 W(1) + kPresent + kQual2 + kPresent + kQual2 + kAbsent + W(0) + kEmptyList +
                 kAbsent + Str("b") + W(1) + kPresent + kQual2,
             &from);
  // The callback runs once for each failing allocation and has to handle a run without a failure
  // as well. It starts each time from an empty copy and leaves from as it was, because every run
  // reads the same source.
  const int points = ForEachAllocationFailure([&] {
    ZQMultiSchemaQueryFromList2 copy{};
    const int rc = DupMultiSchemaQueryFromList2(&copy, &from);
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 300);
      EXPECT_EQ(copy.count, 0u);
      EXPECT_EQ(copy.items, nullptr);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(copy.count, 2u);
    }
    FreeMultiSchemaQueryFromList2(&copy, 0);
  });
  // items, recursive query, its fields, node, relation, value-set query, its node, value list,
  // text, group condition, join; nested query, fields, and, its two children, the group
  // condition it always gets, join
  EXPECT_EQ(points, 18);
  FreeMultiSchemaQueryFromList2(&from, 0);
}

}  // namespace
