// Assignments, filter actions and active link actions on the wire: which kinds each generation
// codes, and bytes worked out by hand.
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/xdrregistry.h"
#include "model/zqapi.h"
#include "wire_cases.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

// Transcribed from the tables of the three unions; every other kind fails.
const UnionKinds kGenerations[] = {
    {"ZQAssignmentV1", "1-7", "0"},
    {"ZQAssignmentV2", "1-7", "0"},
    {"ZQAssignment", "1-8", "0"},
    {"ZQFilterActionV1", "1-5", "0"},
    {"ZQFilterActionV2", "1-5", "0"},
    {"ZQFilterActionV3", "1-5", "0"},
    {"ZQFilterActionV4", "1-5", "0"},
    {"ZQFilterActionV5", "1-8", "0"},
    {"ZQFilterActionV6", "1-11", "0"},
    {"ZQFilterActionV7", "1-11", "0"},
    {"ZQFilterActionV8", "1-11", "0"},
    {"ZQFilterAction", "1-12", "0"},
    {"ZQActiveLinkActionV1", "1-6", "0"},
    {"ZQActiveLinkActionV2", "1-6", "0"},
    {"ZQActiveLinkActionV3", "1-10,13-17", "0,11,12"},
    {"ZQActiveLinkActionV4", "1-10,12-17", "0,11"},
    {"ZQActiveLinkActionV5", "1-10,12-17", "0,11"},
    {"ZQActiveLinkActionV6", "1-10,12-18", "0,11"},
    {"ZQActiveLinkAction", "1-10,12-18", "0,11"},
};

TEST(ActionKinds, EachGenerationCodesItsOwnKinds) {
  ExpectUnionKinds(kGenerations, 30);
}

TEST(AssignmentWire, TextsPointersAndCalls) {
  char abc[] = "abc";
  ZQAssignment text{};
  text.kind = 3;
  text.u.text = abc;
  EXPECT_EQ(Encode(xdr_ZQAssignment, &text), Hex("00000003 00000003 61626300"));

  ZQAssignment absent{};
  absent.kind = 2;
  EXPECT_EQ(Encode(xdr_ZQAssignment, &absent), Hex("00000002 00000000"));
  ZQAssignment decoded;
  ASSERT_TRUE(Decode(xdr_ZQAssignment, Hex("00000002 00000000"), &decoded));
  EXPECT_EQ(decoded.kind, 2u);
  EXPECT_EQ(decoded.u.field, nullptr);
  FreeAssignment(&decoded, 0);  // nothing to release
  EXPECT_EQ(decoded.kind, 0u);

  ZQAssignFilterAPI call{};
  std::strcpy(call.name, "f");
  call.number = 7;
  ZQAssignment kind8{};
  kind8.kind = 8;
  kind8.u.call = &call;
  const Bytes wire = Encode(xdr_ZQAssignment, &kind8);
  EXPECT_EQ(wire, Hex("00000008 00000001" + Slot("f", 255) + "00000000 00000007"));
  EXPECT_EQ(wire.size(), 272u);
  ASSERT_TRUE(Decode(xdr_ZQAssignment, wire, &decoded));
  ASSERT_NE(decoded.u.call, nullptr);
  EXPECT_STREQ(decoded.u.call->name, "f");
  EXPECT_EQ(decoded.u.call->number, 7u);
  Release(xdr_ZQAssignment, &decoded);
  EXPECT_EQ(decoded.u.call, nullptr);
  // The older generations have no call; they fail once the kind is read.
  ZQAssignmentV2 v2{};
  v2.kind = 8;
  bool ok = true;
  EXPECT_EQ(Encode(xdr_ZQAssignmentV2, &v2, &ok), Hex("00000008"));
  EXPECT_FALSE(ok);
  ZQAssignmentV1 v1{};
  v1.kind = 8;
  Encode(xdr_ZQAssignmentV1, &v1, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Decode(xdr_ZQAssignmentV1, wire, &v1));
  Release(xdr_ZQAssignmentV1, &v1);
}

// Server "s", schema "form", no condition, field 7; the generations differ in the schema's width
// and in the two numbers.
template <class Field>
void Source(Field *field) {
  std::strcpy(field->server, "s");
  std::strcpy(field->schema, "form");
  field->target.kind = 1;
  field->target.u.fieldId = 7;
}

TEST(AssignmentWire, FieldSourceByGeneration) {
  ZQAssignField field{};
  Source(&field);
  field.firstNumber = 1;
  field.secondNumber = 2;
  ZQFieldAssignment item{536870913, {}};
  item.assignment.kind = 2;
  item.assignment.u.field = &field;
  EXPECT_EQ(Encode(xdr_ZQFieldAssignment, &item),
            Hex("20000001 00000002 00000001" + Slot("s", 65) + Slot("form", 255) +
                "00000000 00000001 00000007 00000001 00000002"));

  ZQAssignFieldV2 legacy{};
  Source(&legacy);
  legacy.firstNumber = 1;
  legacy.secondNumber = 2;
  ZQAssignmentV2 v2{};
  v2.kind = 2;
  v2.u.field = &legacy;
  const std::string head = "00000002 00000001" + Slot("s", 65) + Slot("form", 31) +
                           "00000000 00000001 00000007";
  EXPECT_EQ(Encode(xdr_ZQAssignmentV2, &v2), Hex(head + "00000001 00000002"));
  ZQAssignFieldV1 oldest{};
  Source(&oldest);
  ZQAssignmentV1 v1{};
  v1.kind = 2;
  v1.u.field = &oldest;
  EXPECT_EQ(Encode(xdr_ZQAssignmentV1, &v1), Hex(head));

  // A target of kind 0 (or any kind but 1, 4 and 6) fails the whole field assignment.
  for (unsigned kind : {0u, 2u, 3u, 5u, 7u}) {
    field.target.kind = kind;
    bool ok = true;
    Encode(xdr_ZQFieldAssignment, &item, &ok);
    EXPECT_FALSE(ok) << kind;
  }
  field.target.kind = 4;
  field.target.u.pair = {};
  bool ok = false;
  EXPECT_EQ(Encode(xdr_ZQAssignFieldTarget, &field.target, &ok),
            Hex("00000004 00000000 00000000"));
  EXPECT_TRUE(ok);
}

TEST(FilterActionWire, HandWorkedActions) {
  // Generation 1: a 32-byte name slot, no second number, no second text.
  ZQNumericId five = 5;
  char m[] = "m";
  ZQFilterActionV1 notify{};
  notify.kind = 1;
  std::strcpy(notify.u.notify.name, "u");
  notify.u.notify.text = m;
  notify.u.notify.firstNumber = 1;
  notify.u.notify.id = 9;
  notify.u.notify.listMode = 2;
  notify.u.notify.fieldIds = {1, &five};
  Bytes wire = Encode(xdr_ZQFilterActionV1, &notify);
  EXPECT_EQ(wire, Hex("00000001" + Slot("u", 31) +
                      "00000001 6d000000 00000001 00000009 00000002 00000001 00000005"));
  EXPECT_EQ(wire.size(), 64u);

  ZQFilterActionV6 mapped{};
  mapped.kind = 9;
  std::strcpy(mapped.u.mapped.server, "s");
  std::strcpy(mapped.u.mapped.name, "n");
  mapped.u.mapped.number = 1;
  mapped.u.mapped.id = 2;
  wire = Encode(xdr_ZQFilterActionV6, &mapped);
  EXPECT_EQ(wire, Hex("00000009" + Slot("s", 65) + Slot("n", 255) + "00000001 00000002"));
  EXPECT_EQ(wire.size(), 336u);
  ZQFilterActionV5 older;
  EXPECT_FALSE(Decode(xdr_ZQFilterActionV5, wire, &older));
  Release(xdr_ZQFilterActionV5, &older);

  ZQFilterAction numbers{};
  numbers.kind = 8;
  numbers.u.numbers = {1, 2};
  EXPECT_EQ(Encode(xdr_ZQFilterAction, &numbers), Hex("00000008 00000001 00000002"));
  ZQFilterAction flag{};
  flag.kind = 10;
  flag.u.flag = 1;
  EXPECT_EQ(Encode(xdr_ZQFilterAction, &flag), Hex("0000000a 00000001"));
  ZQFilterAction decoded;
  ASSERT_TRUE(Decode(xdr_ZQFilterAction, Hex("0000000a 00000001"), &decoded));
  EXPECT_EQ(decoded.u.flag, 1);

  // The first schema reference codes its names whatever its kind says.
  ZQLegacyName a = "a";
  ZQWorkflowSchemaRefV1 schemas{5, {1, &a}};
  EXPECT_EQ(Encode(xdr_ZQWorkflowSchemaRefV1, &schemas),
            Hex("00000005 00000001" + Slot("a", 31)));
}

TEST(FilterActionWire, NotifyTextsAndExtensionByGeneration) {
  std::string long_text(300, 'x');
  ZQFilterActionV5 v5{};
  v5.kind = 1;
  v5.u.notify.text = long_text.data();
  bool ok = true;
  Encode(xdr_ZQFilterActionV5, &v5, &ok);
  EXPECT_FALSE(ok);  // at most 256 bytes up to generation 5
  ZQFilterActionV6 v6{};
  v6.kind = 1;
  v6.u.notify.text = long_text.data();
  Encode(xdr_ZQFilterActionV6, &v6, &ok);
  EXPECT_TRUE(ok);

  ZQNotifyExtension extension{};
  char t[] = "t";
  extension.ninthText = t;
  extension.firstNumber = 1;
  extension.thirdNumber = 3;
  ZQFilterAction notify{};
  notify.kind = 1;
  notify.u.notify.thirdNumber = 8;
  notify.u.notify.fourthNumber = 9;
  notify.u.notify.extension = &extension;
  const Bytes wire = Encode(xdr_ZQFilterAction, &notify);
  EXPECT_EQ(wire, Hex("00000001" + Repeat("00000000 ", 8) + "00000008 00000009 00000001" +
                      Repeat("00000000 ", 8) + "00000001 74000000 00000001 00000000 00000003"));
  ZQFilterAction decoded;
  ASSERT_TRUE(Decode(xdr_ZQFilterAction, wire, &decoded));
  ASSERT_NE(decoded.u.notify.extension, nullptr);
  EXPECT_STREQ(decoded.u.notify.extension->ninthText, "t");
  EXPECT_EQ(decoded.u.notify.extension->thirdNumber, 3u);
  Release(xdr_ZQFilterAction, &decoded);
  EXPECT_EQ(decoded.u.notify.extension, nullptr);
}

TEST(ActiveLinkActionWire, HandWorkedActions) {
  std::string text(300, 'x');
  ZQActiveLinkAction newest{};
  newest.kind = 3;
  newest.u.text = text.data();
  Bytes wire = Encode(xdr_ZQActiveLinkAction, &newest);
  EXPECT_EQ(wire.size(), 308u);
  EXPECT_EQ(Bytes(wire.begin(), wire.begin() + 8), Hex("00000003 0000012c"));
  for (const char *older : {"ZQActiveLinkActionV1", "ZQActiveLinkActionV2", "ZQActiveLinkActionV3",
                            "ZQActiveLinkActionV4", "ZQActiveLinkActionV5",
                            "ZQActiveLinkActionV6"}) {
    const zq::gen::CodecInfo *c = FindCodec(older);
    ASSERT_NE(c, nullptr);
    std::vector<unsigned char> object(c->size);
    std::memcpy(object.data(), &newest, 16);  // kind and the text pointer
    std::vector<char> buffer(1024);
    XDR x;
    zq_xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE, nullptr);
    EXPECT_FALSE(c->codec(&x, object.data())) << older;
  }

  ZQActiveLinkAction nothing{};
  nothing.kind = 11;
  EXPECT_EQ(Encode(xdr_ZQActiveLinkAction, &nothing), Hex("0000000b"));
  ZQActiveLinkActionV3 flag{};
  flag.kind = 12;  // no payload in generation 3
  EXPECT_EQ(Encode(xdr_ZQActiveLinkActionV3, &flag), Hex("0000000c"));
  ZQActiveLinkActionV4 flag4{};
  flag4.kind = 12;
  flag4.u.flag = 1;
  EXPECT_EQ(Encode(xdr_ZQActiveLinkActionV4, &flag4), Hex("0000000c 00000001"));

  ZQBindingSource source{};
  source.kind = 2;
  source.u.value.kind = 2;
  source.u.value.u.integer = 5;
  EXPECT_EQ(Encode(xdr_ZQBindingSource, &source), Hex("00000002 00000002 00000005"));
  source.kind = 3;
  bool ok = true;
  EXPECT_EQ(Encode(xdr_ZQBindingSource, &source, &ok), Hex("00000003"));
  EXPECT_FALSE(ok);
  ZQBindingSource decoded;
  EXPECT_FALSE(Decode(xdr_ZQBindingSource, Hex("00000003 00000002 00000005"), &decoded));
}

TEST(ActiveLinkActionWire, ObjectInvocationAndFormQuery) {
  // An object with one method whose result binds field 8 and whose one parameter binds a value.
  char object[] = "obj", method[] = "m", param[] = "p";
  ZQMethodParam parameter{};
  parameter.name = param;
  parameter.number = 3;
  parameter.binding.id = 4;
  parameter.binding.source.kind = 2;
  parameter.binding.source.u.value.kind = 2;
  parameter.binding.source.u.value.u.integer = 5;
  ZQObjectMethod m{};
  m.name = method;
  m.number = 1;
  m.result.source.kind = 1;
  m.result.source.u.fieldId = 8;
  m.params = {1, &parameter};
  ZQActiveLinkAction invocation{};
  invocation.kind = 9;
  invocation.u.invocation.object = object;
  invocation.u.invocation.flag = 1;
  invocation.u.invocation.methods = {1, &m};
  const Bytes wire = Encode(xdr_ZQActiveLinkAction, &invocation);
  EXPECT_EQ(wire, Hex("00000009 00000003 6f626a00 00000000 00000000 00000001"  // texts, flag
                      "00000001 00000001 6d000000 00000000 00000001"          // method
                      "00000000 00000000 00000001 00000008"                   // result binding
                      "00000001 00000001 70000000 00000003"                   // parameter
                      "00000000 00000004 00000002 00000002 00000005"));
  ZQActiveLinkAction decoded;
  ASSERT_TRUE(Decode(xdr_ZQActiveLinkAction, wire, &decoded));
  EXPECT_EQ(Encode(xdr_ZQActiveLinkAction, &decoded), wire);
  Release(xdr_ZQActiveLinkAction, &decoded);

  // The first form query holds legacy names and the two lists only.
  ZQActiveLinkActionV3 query{};
  query.kind = 10;
  std::strcpy(query.u.formQuery.firstSchema, "a");
  query.u.formQuery.firstFlag = 1;
  EXPECT_EQ(Encode(xdr_ZQActiveLinkActionV3, &query),
            Hex("0000000a" + Slot("", 65) + Slot("a", 31) + Slot("", 31) +
                "00000001 00000000 00000000"));
  ZQActiveLinkAction newest{};
  newest.kind = 10;
  newest.u.formQuery.firstNumber = -1;
  newest.u.formQuery.message.text = object;
  const Bytes form = Encode(xdr_ZQActiveLinkAction, &newest);
  EXPECT_EQ(form, Hex("0000000a" + Slot("", 65) + Slot("", 255) + Slot("", 255) +
                      "00000000 00000000 00000000 ffffffff 00000000"  // flag, lists, int, text
                      "00000000 00000000 00000000"                    // qualifier, two flags
                      "00000000 00000000 00000003 6f626a00 00000000"  // message
                      "00000000 00000000 00000000"));                 // int, text, sort list
}

}  // namespace
