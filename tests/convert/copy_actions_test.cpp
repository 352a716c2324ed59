// The copies of the records actions carry, by hand: a null text beside a deep-copied property
// list, fields or values of unknown kinds, display-instance lists under every allocation failure,
// names kept inside their slots and operand texts at and over the lengths their codecs allow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "convert_support.h"

namespace {

using namespace zq::test::conv;

// A property list of a text value and an integer value.
ZQPropertyList Properties(const char *text, int32_t number) {
  auto *items = static_cast<ZQPropertyValue *>(calloc(2, sizeof(ZQPropertyValue)));
  items[0].propertyId = 20;
  items[0].value = Tagged<ZQValue>(4);
  items[0].value.u.text = Text(text);
  items[1].propertyId = 21;
  items[1].value = Tagged<ZQValue>(2);
  items[1].value.u.integer = number;
  return {2, items};
}

TEST(ActionRecordCopies, NullTextBesideADeepCopiedPropertyList) {
  Held<ZQIdTextProperties> source(xdr_ZQIdTextProperties);
  source->number = 7;
  source->fieldId = 536870913;
  source->properties = Properties("red", -4);
  source->firstNumber = 1;
  source->secondNumber = 2;
  Held<ZQIdTextProperties> copy(xdr_ZQIdTextProperties);
  ASSERT_EQ(CopyIdTextProperties(copy.get(), source.get()), 0);
  EXPECT_EQ(copy->text, nullptr);
  EXPECT_EQ(copy->number, 7u);
  EXPECT_EQ(copy->fieldId, 536870913u);
  EXPECT_EQ(copy->firstNumber, 1u);
  EXPECT_EQ(copy->secondNumber, 2u);
  ASSERT_EQ(copy->properties.count, 2u);
  EXPECT_NE(copy->properties.items, source->properties.items);
  EXPECT_NE(copy->properties.items[0].value.u.text, source->properties.items[0].value.u.text);
  EXPECT_STREQ(copy->properties.items[0].value.u.text, "red");
  EXPECT_EQ(copy->properties.items[1].value.u.integer, -4);
  // number 7, field id, empty text, two properties: 20 text "red", 21 integer -4; two numbers.
  EXPECT_EQ(copy.Encoded(), Cat({Hex("00000007 20000001"), XdrText(""),
                                 Hex("00000002 00000014 00000004"), XdrText("red"),
                                 Hex("00000015 00000002 fffffffc 00000001 00000002")}));
}

TEST(ActionRecordCopies, FieldOrValueByKind) {
  struct Row {
    uint32_t kind;
    int rc;
    const char *bytes;  // the copy's, when it copies
  };
  const Row rows[] = {{0, 0, "00000000"},
                      {1, 0, "00000001 00000008"},
                      {2, 0, "00000002 00000002 00000063"},
                      {3, 310, ""},
                      {4, 310, ""},
                      {0xffffffffu, 310, ""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.kind);
    ZQFieldOrValue source = Tagged<ZQFieldOrValue>(r.kind);
    if (r.kind == 1) source.u.fieldId = 8;
    if (r.kind == 2) source.u.value = Tagged<ZQValue>(2), source.u.value.u.integer = 99;
    ZQFieldOrValue copy;
    std::memset(&copy, 0x5a, sizeof copy);
    ASSERT_EQ(CopyFieldOrValue(&copy, &source), r.rc);
    if (r.rc != 0) {
      EXPECT_TRUE(AllZero(copy));
      continue;
    }
    mem::Bytes bytes;
    ASSERT_TRUE(mem::Encode(xdr_ZQFieldOrValue, &copy, &bytes));
    EXPECT_EQ(bytes, Hex(r.bytes));
  }
}

// An unknown kind deep in an invocation: 310 passes up and every level built so far goes.
TEST(ActionRecordCopies, UnknownKindDeepInsideAnInvocationLeavesZero) {
  Held<ZQOperandGroupAction> source(xdr_ZQOperandGroupAction);
  source->object = Text("obj");
  source->name = Text("n");
  source->flag = 1;
  source->methods = {1, static_cast<ZQOperandGroup *>(calloc(1, sizeof(ZQOperandGroup)))};
  ZQOperandGroup &method = source->methods.items[0];
  method.name = Text("m");
  method.result.name = Text("r");
  method.params = {2, static_cast<ZQNamedOperandEntry *>(calloc(2, sizeof(ZQNamedOperandEntry)))};
  method.params.items[0].name = Text("p0");
  method.params.items[0].binding.source.kind = 2;
  method.params.items[0].binding.source.u.value = Tagged<ZQValue>(4);
  method.params.items[0].binding.source.u.value.u.text = Text("v");
  method.params.items[1].name = Text("p1");
  method.params.items[1].binding.name = Text("b1");
  method.params.items[1].binding.source.kind = 3;
  Held<ZQOperandGroupAction> copy(xdr_ZQOperandGroupAction);
  EXPECT_EQ(CopyOperandGroupAction(copy.get(), source.get()), 310);
  EXPECT_TRUE(copy.IsZero());
  // The source keeps its tree.
  EXPECT_STREQ(source->methods.items[0].params.items[0].binding.source.u.value.u.text, "v");
  EXPECT_EQ(source->methods.items[0].params.items[1].binding.source.kind, 3u);
  ZQNamedOperand operand;
  EXPECT_EQ(CopyNamedOperand(&operand, &method.params.items[1].binding), 310);
  EXPECT_TRUE(AllZero(operand));
}

ZQDisplayInstanceList Instances(uint32_t count) {
  ZQDisplayInstanceList list;
  std::memset(&list, 0, sizeof list);
  list.common = Properties("common", 1);
  list.instancesCount = count;
  list.instances = static_cast<ZQDisplayInstance *>(calloc(count, sizeof(ZQDisplayInstance)));
  for (uint32_t i = 0; i < count; ++i) {
    list.instances[i].viewId = 100 + i;
    list.instances[i].properties = Properties(("view" + std::to_string(i)).c_str(), int32_t(i));
  }
  return list;
}

TEST(ActionRecordCopies, DisplayInstanceListFailureReleasesEverything) {
  Held<ZQDisplayInstanceList> source(xdr_ZQDisplayInstanceList);
  *source = Instances(3);
  const mem::Bytes before = source.Encoded();
  int failures = ForEachAllocationFailure([&] {
    Held<ZQDisplayInstanceList> copy(xdr_ZQDisplayInstanceList);
    int rc = CopyDisplayInstanceList(copy.get(), source.get());
    EXPECT_EQ(source.Encoded(), before);
    if (!InjectedFailure()) {
      ASSERT_EQ(rc, 0);
      EXPECT_EQ(copy.Encoded(), before);
      return;
    }
    EXPECT_EQ(rc, 300);
    EXPECT_TRUE(copy.IsZero());
  });
  // Common list: array, text; instances: array, then per instance array and text.
  EXPECT_EQ(failures, 2 + 1 + 3 * 2);

  // A count without an array holds no instances; the common list is still copied.
  Held<ZQDisplayInstanceList> bare(xdr_ZQDisplayInstanceList);
  bare->common = Properties("c", 2);
  bare->instancesCount = 3;
  Held<ZQDisplayInstanceList> copy(xdr_ZQDisplayInstanceList);
  ASSERT_EQ(CopyDisplayInstanceList(copy.get(), bare.get()), 0);
  EXPECT_EQ(copy->instancesCount, 0u);
  EXPECT_EQ(copy->instances, nullptr);
  ASSERT_EQ(copy->common.count, 2u);
  EXPECT_STREQ(copy->common.items[0].value.u.text, "c");
}

// Names are copied inside their slots: one without a terminator is cut at the slot's last byte,
// never read past it.
TEST(ActionRecordCopies, NamesStayInsideTheirSlots) {
  ZQServerText server;
  std::memset(&server, 'A', sizeof server.server);
  server.statement = nullptr;
  ZQServerText serverCopy;
  ASSERT_EQ(CopyServerText(&serverCopy, &server), 0);
  EXPECT_EQ(std::string(serverCopy.server), std::string(64, 'A'));
  EXPECT_EQ(serverCopy.statement, nullptr);

  Held<ZQNamedTextGroup> group(xdr_ZQNamedTextGroup);
  std::memset(group->name, 'B', sizeof group->name);
  group->params = {1, static_cast<ZQNamedText *>(calloc(1, sizeof(ZQNamedText)))};
  std::memset(group->params.items[0].name, 'C', sizeof group->params.items[0].name);
  group->params.items[0].text = Text("t");
  Held<ZQNamedTextGroup> copy(xdr_ZQNamedTextGroup);
  ASSERT_EQ(CopyNamedTextGroup(copy.get(), group.get()), 0);
  EXPECT_EQ(std::string(copy->name), std::string(254, 'B'));
  EXPECT_EQ(copy->text, nullptr);
  ASSERT_EQ(copy->params.count, 1u);
  EXPECT_EQ(std::string(copy->params.items[0].name), std::string(254, 'C'));
  EXPECT_STREQ(copy->params.items[0].text, "t");
}

// Operand texts are copied whole: at their codec's limit the copy codes as the source, one byte
// over both refuse to code, and the copy still owns (and releases) its longer text.
TEST(ActionRecordCopies, OperandTextsAtAndOverTheirLimits) {
  struct Row {
    const char *member;
    size_t limit;
    std::function<void(ZQOperandGroupAction *, char *)> place;
  };
  auto method = [](ZQOperandGroupAction *a) -> ZQOperandGroup & {
    if (a->methods.items == nullptr)
      a->methods = {1, static_cast<ZQOperandGroup *>(calloc(1, sizeof(ZQOperandGroup)))};
    return a->methods.items[0];
  };
  auto param = [&](ZQOperandGroupAction *a) -> ZQNamedOperandEntry & {
    ZQOperandGroup &m = method(a);
    if (m.params.items == nullptr)
      m.params = {1, static_cast<ZQNamedOperandEntry *>(calloc(1, sizeof(ZQNamedOperandEntry)))};
    return m.params.items[0];
  };
  const Row rows[] = {
      {"object", 1025, [](ZQOperandGroupAction *a, char *t) { a->object = t; }},
      {"name", 128, [](ZQOperandGroupAction *a, char *t) { a->name = t; }},
      {"text", 2000, [](ZQOperandGroupAction *a, char *t) { a->text = t; }},
      {"method name", 128, [&](ZQOperandGroupAction *a, char *t) { method(a).name = t; }},
      {"method second name", 128,
       [&](ZQOperandGroupAction *a, char *t) { method(a).secondName = t; }},
      {"result name", 128, [&](ZQOperandGroupAction *a, char *t) { method(a).result.name = t; }},
      {"parameter name", 1025, [&](ZQOperandGroupAction *a, char *t) { param(a).name = t; }},
      {"binding name", 128,
       [&](ZQOperandGroupAction *a, char *t) { param(a).binding.name = t; }},
  };
  for (const Row &r : rows) {
    for (size_t length : {r.limit, r.limit + 1}) {
      SCOPED_TRACE(std::string(r.member) + " " + std::to_string(length));
      Held<ZQOperandGroupAction> source(xdr_ZQOperandGroupAction);
      r.place(source.get(), Text(std::string(length, 'x')));
      Held<ZQOperandGroupAction> copy(xdr_ZQOperandGroupAction);
      ASSERT_EQ(CopyOperandGroupAction(copy.get(), source.get()), 0);
      mem::Bytes sourceBytes, copyBytes;
      const bool fits = length <= r.limit;
      EXPECT_EQ(mem::Encode(xdr_ZQOperandGroupAction, source.get(), &sourceBytes), fits);
      EXPECT_EQ(mem::Encode(xdr_ZQOperandGroupAction, copy.get(), &copyBytes), fits);
      if (fits) {
        EXPECT_EQ(copyBytes, sourceBytes);
      }
    }
  }
}

}  // namespace
