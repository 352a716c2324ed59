// The deep copies over the registry's samples: each copy codes the bytes its source codes, and
// still does once the source is released (a shared member would show in the sanitizer); a copy
// refuses (233) only a sample holding a null pointer, and then leaves a zero destination. By
// hand: the attachment and currency rules, null members inside trees, every allocation failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "convert_support.h"
#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"

namespace {

using namespace zq::test::conv;
using zq::gen::CodecInfo;
using zq::gen::Filler;

// Samples tried per row unless a row asks for more. The first test also takes its floor from it:
// 60 / 4 = 15, so a row needs at least 16 samples that copy in full.
constexpr unsigned kSeeds = 60;

// Matches the model type's name against the codec registry. The result is null for a name that is
// not registered, which the first test asserts on before it uses the entry.
const CodecInfo *Find(const std::string &name) {
  for (const CodecInfo &c : zq::gen::ModelCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

// A zeroed record whose type is known only at run time, through the codec entry that gives its
// size and its walk. It owns the block and whatever the record's members point to, and it keeps a
// reference to the entry, so the entry has to outlive it.
struct Object {
  explicit Object(const CodecInfo &c) : info(c), p(std::calloc(1, c.size)) {}
  ~Object() { Release(); }
  // Frees in two steps: the codec run in free mode releases what the members point to, then free()
  // drops the record's own block. Clearing p lets a test release early, as the destructor then
  // returns at once.
  void Release() {
    if (p == nullptr) return;
    XDR x;
    // Free mode moves no bytes, so the stream needs no buffer.
    zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
    info.codec(&x, p);
    std::free(p);
    p = nullptr;
  }
  // Codes the record into a buffer of 1 << 20 (1048576) bytes and returns the part that was
  // written. A sample that does not fit, or that the codec refuses, fails the expectation here
  // under the type's name.
  std::vector<char> Encoded() const {
    std::vector<char> out(1 << 20);
    XDR x;
    zq_xdrmem_create(&x, out.data(), static_cast<u_int>(out.size()), XDR_ENCODE, nullptr);
    EXPECT_TRUE(info.codec(&x, p)) << info.name;
    // Trimmed to the position reached, so that comparing two results also compares their coded
    // lengths.
    out.resize(xdr_getpos(&x));
    return out;
  }
  // Looks at the raw bytes of the whole record, so a leftover count or pointer shows even in a
  // member that the codec would pass over.
  bool IsZero() const {
    auto *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < info.size; ++i)
      if (b[i]) return false;
    return true;
  }
  // Two objects holding the same p would free it twice.
  Object(const Object &) = delete;
  Object &operator=(const Object &) = delete;
  const CodecInfo &info;
  void *p;
};

// Gives a typed copy function the untyped signature the table stores. T is spelled out by the
// macro, so a row whose function does not take that type fails to compile.
template <class T>
int Erase(int (*copy)(T *, const T *), void *d, const void *s) {
  return copy(static_cast<T *>(d), static_cast<const T *>(s));
}

// One row of the table: a copy function, the registry name of its type and the numbers expected of
// it. The rows are filled by position, so the order of the fields matters to the macros below.
struct Case {
  const char *type;
  int (*copy)(void *, const void *);
  int noMemory = 300;
  // Holds values: an attachment location of type 2 without bytes is copied empty (type 0).
  bool emptiesLocations = false;
  // Holds field-assignment lists: no room for a list's array is this number (0: none held).
  int noArray = 0;
  // Samples to see as many whole copies: a record of several trees needs more, since a null
  // pointer refused in any one of them refuses the sample.
  unsigned seeds = kSeeds;
};
// Gives a name to the bare true that rows pass for emptiesLocations.
constexpr bool kHoldsValues = true;

// The copy's bytes are the source's, but for the type word (2 in the source, 0 in the copy) of
// each attachment location without bytes, where the row allows it; the empty length follows.
bool CodesAsSource(const Case &c, const std::vector<char> &copy, const std::vector<char> &source) {
  if (copy == source) return true;
  // Turning a type word into 0 does not change the length, so differing sizes are a real
  // difference. XDR codes in units of four bytes, which lets the loop step by whole words.
  if (!c.emptiesLocations || copy.size() != source.size() || copy.size() % 4 != 0) return false;
  static const char two[4] = {0, 0, 0, 2}, zero[4] = {};
  for (size_t i = 0; i < copy.size(); i += 4) {
    if (std::memcmp(&copy[i], &source[i], 4) == 0) continue;
    // Source words 2, 0 against copy words 0, 0 pass; source words 2, 3 do not, as that location
    // has bytes. The i + 8 test keeps the look at the following word inside the buffer. The copy's
    // own following word is compared on the next round, where a difference is refused because the
    // source word there is 0 and not 2.
    if (i + 8 > copy.size() || std::memcmp(&source[i], two, 4) != 0 ||
        std::memcmp(&copy[i], zero, 4) != 0 || std::memcmp(&source[i + 4], zero, 4) != 0)
      return false;
  }
  return true;
}
// The type's name is turned into the string that Find looks up, and a lambda without captures
// converts to the plain function pointer. Further arguments fill noMemory, emptiesLocations,
// noArray and seeds in that order; __VA_OPT__ adds the comma only when there are some, so a short
// row keeps the defaults.
#define COPY(T, F, ...) \
  {#T, [](void *d, const void *s) { return Erase<T>(F, d, s); } __VA_OPT__(, ) __VA_ARGS__}
// Fixes the three settings after the function, so one more argument lands in seeds: the row with 2
// * kSeeds runs 120 samples.
#define COPY_WITH_ASSIGNMENTS(T, F, ...) COPY(T, F, 300, false, 154 __VA_OPT__(, ) __VA_ARGS__)

// Rows are keyed by function and not by type: ZQCharMenuFile stands here twice, once for each of
// two functions that copy it.
const Case kCases[] = {
    COPY(ZQFieldPropsAction, CopyIdTextProperties, 300, kHoldsValues),
    COPY(ZQPropertyValue, CopyPropertyValue, 300, kHoldsValues),
    COPY(ZQPropertyList, CopyPropertyList, 300, kHoldsValues),
    COPY(ZQDisplayInstance, CopyDisplayInstance, 300, kHoldsValues),
    COPY(ZQDisplayInstanceList, CopyDisplayInstanceList, 300, kHoldsValues),
    COPY(ZQTextWithParams, CopyNamedTextGroup, 154),
    COPY(ZQTextParamList, CopyNamedTextList, 154),
    COPY(ZQSQLAction, CopyServerText),
    COPY(ZQCharMenuFile, CopyTextPair2),
    COPY(ZQBindingSource, CopyFieldOrValue, 300, kHoldsValues),
    COPY(ZQMethodBinding, CopyNamedOperand, 300, kHoldsValues),
    COPY(ZQMethodParam, CopyNamedOperandEntry, 300, kHoldsValues),
    COPY(ZQMethodParamList, CopyNamedOperandEntryList, 300, kHoldsValues),
    COPY(ZQObjectMethod, CopyOperandGroup, 300, kHoldsValues),
    COPY(ZQObjectMethodList, CopyOperandGroupList, 300, kHoldsValues),
    COPY(ZQObjectInvocation, CopyOperandGroupAction, 300, kHoldsValues),
    COPY(ZQValue, CopyValue),
    COPY(ZQValueList, CopyValueList),
    COPY(ZQQualifierStruct, CopyQualifierStruct),
    COPY(ZQQualifierList, CopyQualifierList),
    COPY(ZQRelOperation, CopyRelOperation),
    COPY(ZQArithOperation, CopyArithOperation),
    COPY(ZQFieldValueOrArith, CopyFieldValueOrArith),
    COPY(ZQNameList, CopyNameList),
    COPY(ZQLegacyNameList, CopyLegacyNameList),
    COPY(ZQEnumItemList, CopyNamedNumberList),
    COPY(ZQCurrencyCodeList, CopyPairList),
    COPY(ZQEnumLimit, CopyFieldLimitType6),
    COPY(ZQDecimalLimit, CopyFieldLimitType10),
    COPY(ZQCurrencyLimit, CopyFieldLimitType12),
    COPY(ZQExchangeRequest, CopyAssignText5),
    COPY(ZQAssignSQL, CopyAssignRecord7),
    COPY(ZQCharMenuFile, CopyTextPair),
    COPY(ZQAssignment, CopyAssignment),
    COPY(ZQAssignmentList, CopyAssignmentList),
    COPY(ZQAssignField, CopyAssignField),
    COPY(ZQAssignArith, CopyAssignArith),
    COPY(ZQAssignFunction, CopyAssignCodeList),
    COPY(ZQAssignFilterAPI, CopyAssignCall),
    COPY_WITH_ASSIGNMENTS(ZQFieldAssignmentList, CopyFieldAssignmentList),
    COPY_WITH_ASSIGNMENTS(ZQSetFieldsAction, CopyFieldAssignmentSet),
    COPY(ZQPushFieldItem, CopyFieldRefAssignment),
    COPY(ZQPushFieldItemList, CopyFieldRefAssignmentList),
    COPY(ZQPushFieldsAction, CopyFieldRefAssignmentSet),
    COPY_WITH_ASSIGNMENTS(ZQFormQueryAction, CopyTwoSchemaAssignments, 2 * kSeeds),
    COPY_WITH_ASSIGNMENTS(ZQMappedObjectAction, CopyServerItemRef),
    COPY(ZQLongMessage, CopyLongMessage),
    COPY(ZQSortList, CopySortList),
};

TEST(DeepCopies, CopiesCodeAsTheirSourcesAndOutliveThem) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.type);
    const CodecInfo *info = Find(c.type);
    ASSERT_NE(info, nullptr);
    unsigned copied = 0;
    // The seed is in the trace, so a failing sample can be built again alone.
    for (unsigned seed = 0; seed < c.seeds; ++seed) {
      SCOPED_TRACE(seed);
      Object source(*info);
      Filler f(seed);
      info->fill(source.p, f);
      const std::vector<char> before = source.Encoded();
      Object copy(*info);
      int rc = c.copy(copy.p, source.p);
      // The copy takes a const source, but const does not reach through its pointers, so the coded
      // bytes are compared to see that nothing below was changed.
      EXPECT_EQ(source.Encoded(), before);
      // A refused sample is checked for a zero destination and left out of the count.
      if (rc == 233) {
        EXPECT_TRUE(copy.IsZero());
        continue;
      }
      ASSERT_EQ(rc, 0);
      const std::vector<char> bytes = copy.Encoded();
      EXPECT_TRUE(CodesAsSource(c, bytes, before));
      source.Release();
      // Compared with the copy's own earlier bytes and not with the source's, since the two may
      // differ in the type words of empty locations.
      EXPECT_EQ(copy.Encoded(), bytes);
      ++copied;
    }
    // Without this floor a copy function that refused all its samples would pass. The floor stays
    // at 15 for the row with 120 samples too.
    EXPECT_GT(copied, kSeeds / 4);
  }
}

// One zeroed object serves as source and as destination in turn; a null on either side has to give
// 233.
TEST(DeepCopies, NullArguments) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.type);
    const CodecInfo *info = Find(c.type);
    Object object(*info);
    EXPECT_EQ(c.copy(nullptr, object.p), 233);
    EXPECT_EQ(c.copy(object.p, nullptr), 233);
  }
}

// Builds the attachment from calloc and strdup memory so that the codec's free mode can release
// it. The data pointer is stored as given, not copied, so the caller decides whether it may be
// freed along with the rest.
ZQAttachment *Attachment(uint32_t type, uint32_t size, char *data) {
  auto *a = static_cast<ZQAttachment *>(calloc(1, sizeof(ZQAttachment)));
  a->name = strdup("att");
  a->firstSize = 5;
  a->location.locationType = type;
  a->location.u.buffer = {size, data};
  return a;
}

TEST(DeepCopies, AttachmentLocations) {
  // Static memory stands in for a leftover pointer. It must not reach free(), so the rows that use
  // it have their location cleared before the source is released.
  static char stale[4] = "abc";
  struct Row {
    uint32_t type;
    uint32_t size;
    bool buffer;
    uint32_t copyType;
    uint32_t copySize;
    bool copyBuffer;
  };
  // The three rows that come out empty have a pointer set but lack either type 2 or a size. The
  // two rows without a pointer keep their type and size as they are.
  const Row rows[] = {
      {2, 3, true, 2, 3, true},     // bytes copied
      {2, 0, true, 0, 0, false},    // no size: empty
      {2, 4, false, 2, 4, false},   // a size without a buffer stays
      {0, 3, true, 0, 0, false},    // type 0 with a stale pointer: empty
      {3, 0, true, 0, 0, false},
      {3, 7, false, 3, 7, false},
  };
  // The three kinds keep their attachment in the same member and are held to the same rules.
  for (uint32_t kind : {11u, 49u, 50u}) {
    for (const Row &r : rows) {
      SCOPED_TRACE(std::to_string(kind) + "/" + std::to_string(r.type));
      char *data = r.buffer ? (r.type == 2 ? strdup("xyz") : stale) : nullptr;
      ZQValue source = Tagged<ZQValue>(kind);
      source.u.attachment = Attachment(r.type, r.size, data);
      ZQValue copy;
      ASSERT_EQ(CopyValue(&copy, &source), 0);
      ASSERT_NE(copy.u.attachment, source.u.attachment);
      const ZQAttachment &a = *copy.u.attachment;
      EXPECT_STREQ(a.name, "att");
      EXPECT_NE(a.name, source.u.attachment->name);
      EXPECT_EQ(a.firstSize, 5u);
      EXPECT_EQ(a.location.locationType, r.copyType);
      EXPECT_EQ(a.location.u.buffer.size, r.copySize);
      EXPECT_EQ(a.location.u.buffer.data != nullptr, r.copyBuffer);
      if (r.copyBuffer) {
        EXPECT_NE(a.location.u.buffer.data, data);
        EXPECT_EQ(std::memcmp(a.location.u.buffer.data, "xyz", 3), 0);
      }
      // The source is not changed.
      EXPECT_EQ(source.u.attachment->location.locationType, r.type);
      EXPECT_EQ(source.u.attachment->location.u.buffer.data, data);
      // For these rows the pointer is null or the static buffer, so the location is emptied before
      // the codec walks it.
      if (r.type != 2) source.u.attachment->location = {};
      // Source and copy are both released as kind 11, whichever of the three kinds the round was
      // about.
      source.kind = 11;
      mem::Release(xdr_ZQValue, &source);
      copy.kind = 11;
      // A copy can hold a size with no bytes, such as type 3 with size 7; it is emptied so that
      // the codec does not meet a count without its data.
      if (copy.u.attachment->location.u.buffer.data == nullptr)
        copy.u.attachment->location = {};
      mem::Release(xdr_ZQValue, &copy);
    }
  }
  // A file name is the copy's own.
  ZQValue source = Tagged<ZQValue>(11);
  // Type 1 names a file, so the file name is set by hand after the helper has written the buffer
  // member. The source is released before the copy's name is read.
  source.u.attachment = Attachment(1, 0, nullptr);
  source.u.attachment->location.u.fileName = strdup("/tmp/f");
  ZQValue copy;
  ASSERT_EQ(CopyValue(&copy, &source), 0);
  mem::Release(xdr_ZQValue, &source);
  EXPECT_STREQ(copy.u.attachment->location.u.fileName, "/tmp/f");
  mem::Release(xdr_ZQValue, &copy);
}

TEST(DeepCopies, ValuePayloadsByHand) {
  // Currency with two details.
  ZQValue source = Tagged<ZQValue>(12);
  auto *c = static_cast<ZQCurrencyValue *>(calloc(1, sizeof(ZQCurrencyValue)));
  c->amount = strdup("1.50");
  std::memcpy(c->code, "EUR", 4);
  c->details = {2, static_cast<ZQCurrencyDetail *>(calloc(2, sizeof(ZQCurrencyDetail)))};
  c->details.items[0].amount = strdup("1.00");
  std::memcpy(c->details.items[0].code, "USD", 4);
  std::memcpy(c->details.items[1].code, "JPY", 4);  // a null amount stays null
  source.u.currency = c;
  ZQValue copy;
  ASSERT_EQ(CopyValue(&copy, &source), 0);
  const ZQCurrencyValue &d = *copy.u.currency;
  EXPECT_STREQ(d.amount, "1.50");
  EXPECT_NE(d.amount, c->amount);
  ASSERT_EQ(d.details.count, 2u);
  EXPECT_STREQ(d.details.items[0].amount, "1.00");
  EXPECT_NE(d.details.items[0].amount, c->details.items[0].amount);
  EXPECT_STREQ(d.details.items[1].code, "JPY");
  EXPECT_EQ(d.details.items[1].amount, nullptr);
  mem::Release(xdr_ZQValue, &source);
  mem::Release(xdr_ZQValue, &copy);

  // A byte list of count 0; a text value with a null text; a name list with count and no array.
  ZQByteList empty = {7, {0, nullptr}};
  source = Tagged<ZQValue>(9);
  // The list lives on the stack, so this source is not released, and the next assignment may
  // simply overwrite it.
  source.u.byteList = &empty;
  ASSERT_EQ(CopyValue(&copy, &source), 0);
  EXPECT_EQ(copy.u.byteList->type, 7u);
  EXPECT_EQ(copy.u.byteList->bytes.count, 0u);
  EXPECT_EQ(copy.u.byteList->bytes.bytes, nullptr);
  mem::Release(xdr_ZQValue, &copy);
  source = Tagged<ZQValue>(4);
  ASSERT_EQ(CopyValue(&copy, &source), 0);
  EXPECT_EQ(copy.kind, 4u);
  EXPECT_EQ(copy.u.text, nullptr);
  ZQNameList names = {3, nullptr}, names2;
  ASSERT_EQ(CopyNameList(&names2, &names), 0);
  EXPECT_EQ(names2.count, 0u);
  EXPECT_EQ(names2.items, nullptr);
}

// Allocated with calloc so that a tree's codec can free it as a child. Operation 0 serves below as
// a leaf that needs no operands.
ZQQualifierStruct *Node(uint32_t operation) {
  auto *n = static_cast<ZQQualifierStruct *>(calloc(1, sizeof(ZQQualifierStruct)));
  n->operation = operation;
  return n;
}

TEST(DeepCopies, TreesByHand) {
  // Operation 5 byte for byte; an and-node without its right child refuses with a zero node.
  ZQQualifierStruct five = Tagged<ZQQualifierStruct>(5);
  five.u.id = 536870913;
  // Left uninitialised, so the byte comparison holds only if the copy writes the whole record, not
  // just the members operation 5 uses.
  ZQQualifierStruct copy;
  ASSERT_EQ(CopyQualifierStruct(&copy, &five), 0);
  EXPECT_EQ(std::memcmp(&copy, &five, sizeof copy), 0);
  Held<ZQQualifierStruct> half(xdr_ZQQualifierStruct);
  half->operation = 1;
  half->u.pair.left = Node(0);
  // The copy still holds operation 5 and its id from above, so the zero check shows that a refusal
  // clears the destination. The left node is valid, so whatever was copied of it has to be
  // released again.
  ASSERT_EQ(CopyQualifierStruct(&copy, half.get()), 233);
  EXPECT_TRUE(AllZero(copy));

  // Arithmetic 6 copies its right operand only.
  ZQArithOperation minus = Tagged<ZQArithOperation>(6);
  minus.left.kind = 1;
  minus.left.u.fieldId = 9;
  minus.right.kind = 1;
  minus.right.u.fieldId = 8;
  ZQArithOperation arith;
  ASSERT_EQ(CopyArithOperation(&arith, &minus), 0);
  EXPECT_EQ(arith.right.u.fieldId, 8u);
  EXPECT_EQ(arith.left.kind, 0u);

  // Tag 53: a query operand and tree of the copy's own.
  Held<ZQFieldValueOrArith> operand(xdr_ZQFieldValueOrArith);
  operand->kind = 53;
  operand->u.query = static_cast<ZQQueryOperand *>(calloc(1, sizeof(ZQQueryOperand)));
  Put(operand->u.query->schema, "S");
  operand->u.query->qualifier = Node(3);
  operand->u.query->qualifier->u.negated = Node(0);
  Held<ZQFieldValueOrArith> copied(xdr_ZQFieldValueOrArith);
  ASSERT_EQ(CopyFieldValueOrArith(copied.get(), operand.get()), 0);
  EXPECT_NE(copied->u.query, operand->u.query);
  EXPECT_NE(copied->u.query->qualifier, operand->u.query->qualifier);
  // Pointers are compared at three depths (operand, root of the tree, negated node), since a
  // shared node further down would pass a check of the top alone.
  EXPECT_NE(copied->u.query->qualifier->u.negated, operand->u.query->qualifier->u.negated);
  EXPECT_STREQ(copied->u.query->schema, "S");
  EXPECT_EQ(copied.Encoded(), operand.Encoded());
  ZQFieldValueOrArith bare = Tagged<ZQFieldValueOrArith>(53);
  Held<ZQFieldValueOrArith> none(xdr_ZQFieldValueOrArith);
  EXPECT_EQ(CopyFieldValueOrArith(none.get(), &bare), 233);
  EXPECT_TRUE(none.IsZero());

  // An enumeration limit of kind 4 keeps only its kind.
  ZQFieldLimitType6 limit = Tagged<ZQFieldLimitType6>(4), limitCopy;
  // The count of 9 has no array behind it; seeing 0 in the copy shows that kind 4 does not carry
  // the names.
  limit.u.names.count = 9;
  ASSERT_EQ(CopyFieldLimitType6(&limitCopy, &limit), 0);
  EXPECT_EQ(limitCopy.style, 4u);
  EXPECT_EQ(limitCopy.u.names.count, 0u);
}

TEST(DeepCopies, EveryAllocationFailure) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.type);
    const CodecInfo *info = Find(c.type);
    for (unsigned seed = 0; seed < 12; ++seed) {
      // Built outside the lambda, so one source serves all the runs and has to code the same bytes
      // after each of them.
      Object source(*info);
      Filler f(seed);
      info->fill(source.p, f);
      const std::vector<char> before = source.Encoded();
      ForEachAllocationFailure([&] {
        Object copy(*info);
        int rc = c.copy(copy.p, source.p);
        EXPECT_EQ(source.Encoded(), before);
        if (rc == 0) {
          EXPECT_TRUE(CodesAsSource(c, copy.Encoded(), before));
          return;
        }
        // A null pointer in the sample can refuse the copy whatever the allocator does; the first
        // test checks the destination for that case.
        if (rc == 233) return;
        // In rows without assignment lists noArray is 0, and a zero rc has already returned, so
        // noMemory is required. In the other rows 154 is accepted as well as 300.
        if (rc != c.noArray) {
          EXPECT_EQ(rc, c.noMemory);
        }
        EXPECT_TRUE(InjectedFailure());
        // A value keeps its data type with a null payload; everything else is zero.
        if (std::string(c.type) == "ZQValue") {
          // The kept data type is cleared by hand once the payload is known to be null, so that
          // the zero check can cover the rest of the record.
          auto *v = static_cast<ZQValue *>(copy.p);
          EXPECT_EQ(v->u.text, nullptr);
          v->kind = 0;
        }
        EXPECT_TRUE(copy.IsZero());
      });
    }
  }
}

}  // namespace
