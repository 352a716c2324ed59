// Releases and copies of assignments, filter actions and active link actions: the state a kept
// record is left in, copies of the cases the definitions single out, and copies that run out of
// memory at every allocation they make.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/zqapi.h"
#include "support/alloc_fault.h"
#include "xdr_support.h"

namespace {

using namespace zq::test;

char *S(const char *text) {
  return strdup(text);
}

template <class T>
T *New() {
  return static_cast<T *>(calloc(1, sizeof(T)));
}

template <class T>
T Zero() {
  T object;
  memset(static_cast<void *>(&object), 0, sizeof object);
  return object;
}

ZQAssignment TextAssignment(const char *text) {
  ZQAssignment a = Zero<ZQAssignment>();
  a.kind = 3;
  a.u.text = text ? S(text) : nullptr;
  return a;
}

ZQAssignment ValueAssignment(const char *text) {  // a constant holding a text value
  ZQAssignment a = Zero<ZQAssignment>();
  a.kind = 1;
  a.u.value.kind = 4;
  a.u.value.u.text = S(text);
  return a;
}

ZQFieldAssignmentList Assignments(unsigned count) {
  ZQFieldAssignmentList list{
      count, static_cast<ZQFieldAssignment *>(calloc(count, sizeof(ZQFieldAssignment)))};
  for (unsigned i = 0; i < count; ++i) {
    list.items[i].fieldId = 100 + i;
    list.items[i].assignment = i % 2 ? ValueAssignment("v") : TextAssignment("t");
  }
  return list;
}

ZQQualifierStruct Negation() {  // "not (field id 7)": a node that owns another
  ZQQualifierStruct q = Zero<ZQQualifierStruct>();
  q.operation = 3;
  q.u.negated = New<ZQQualifierStruct>();
  q.u.negated->operation = 5;
  q.u.negated->u.id = 7;
  return q;
}

ZQNotifyExtension *Extension() {
  ZQNotifyExtension *e = New<ZQNotifyExtension>();
  e->firstText = S("x");
  e->ninthText = S("y");
  e->firstNumber = 1;
  e->secondNumber = 2;
  e->thirdNumber = 3;
  return e;
}

ZQFilterAction Notify(uint32_t mode, bool withExtension) {
  ZQFilterAction a = Zero<ZQFilterAction>();
  a.kind = 1;
  ZQNotifyAction &n = a.u.notify;
  n.name = S("u");
  n.text = S("m");
  n.secondText = S("s");
  n.listMode = mode;
  n.fieldIds = {2, static_cast<ZQNumericId *>(calloc(2, sizeof(ZQNumericId)))};
  n.fieldIds.items[0] = 5;
  n.fieldIds.items[1] = 6;
  n.extension = withExtension ? Extension() : nullptr;
  return a;
}

ZQPushFieldItemList PushItems(unsigned count) {
  ZQPushFieldItemList list{count,
                           static_cast<ZQPushFieldItem *>(calloc(count, sizeof(ZQPushFieldItem)))};
  for (unsigned i = 0; i < count; ++i) {
    ZQPushFieldItem &item = list.items[i];
    strcpy(item.target.schema, "target");
    item.target.qualifier = Negation();
    item.target.target.kind = 6;
    item.target.target.u.currencyPart = New<ZQCurrencyPartRef>();
    item.target.target.u.currencyPart->fieldId = 9;
    item.value = TextAssignment("p");
  }
  return list;
}

ZQMethodBinding Binding(const char *name, uint32_t kind) {
  ZQMethodBinding b = Zero<ZQMethodBinding>();
  b.name = S(name);
  b.source.kind = kind;
  if (kind == 2) {
    b.source.u.value.kind = 4;
    b.source.u.value.u.text = S("bound");
  } else if (kind == 1) {
    b.source.u.fieldId = 8;
  }
  return b;
}

ZQMethodParamList Params(unsigned count) {
  ZQMethodParamList list{count, static_cast<ZQMethodParam *>(calloc(count, sizeof(ZQMethodParam)))};
  for (unsigned i = 0; i < count; ++i) {
    list.items[i].name = S("param");
    list.items[i].number = i + 1;
    list.items[i].binding = Binding("b", 2);
  }
  return list;
}

ZQObjectInvocation Invocation(unsigned methods) {
  ZQObjectInvocation o = Zero<ZQObjectInvocation>();
  o.object = S("object");
  o.name = S("name");
  o.text = S("text");
  o.flag = 1;
  o.methods = {methods, static_cast<ZQObjectMethod *>(calloc(methods, sizeof(ZQObjectMethod)))};
  for (unsigned i = 0; i < methods; ++i) {
    ZQObjectMethod &m = o.methods.items[i];
    m.name = S("method");
    m.secondName = S("second");
    m.number = 4;
    m.result = Binding("result", 1);
    m.params = Params(2);
  }
  return o;
}

ZQFormQueryAction FormQuery() {
  ZQFormQueryAction f = Zero<ZQFormQueryAction>();
  strcpy(f.server, "srv");
  strcpy(f.firstSchema, "one");
  f.firstAssignments = Assignments(2);
  f.secondAssignments = Assignments(1);
  f.firstText = S("first");
  f.qualifier = Negation();
  f.message.text = S("message");
  f.secondText = S("second");
  f.sort = {1, static_cast<ZQSortItem *>(calloc(1, sizeof(ZQSortItem)))};
  return f;
}

ZQFilterActionList MixedFilterActions() {
  ZQFilterActionList list{5, static_cast<ZQFilterAction *>(calloc(5, sizeof(ZQFilterAction)))};
  list.items[0] = Notify(1, true);
  list.items[1].kind = 4;
  list.items[1].u.setFields.assignments = Assignments(3);
  strcpy(list.items[1].u.setFields.schema, "schema");
  list.items[2].kind = 6;
  list.items[2].u.pushFields.items = PushItems(2);
  list.items[3].kind = 12;
  list.items[3].u.mapped2.firstAssignments = Assignments(2);
  list.items[3].u.mapped2.secondAssignments = Assignments(2);
  list.items[4].kind = 2;
  list.items[4].u.message.messageText = S("note");
  return list;
}

ZQActiveLinkActionList MixedActiveLinkActions() {
  ZQActiveLinkActionList list{
      6, static_cast<ZQActiveLinkAction *>(calloc(6, sizeof(ZQActiveLinkAction)))};
  list.items[0].kind = 1;
  list.items[0].u.textParams.text = S("with params");
  list.items[0].u.textParams.params = {2,
                                       static_cast<ZQTextParam *>(calloc(2, sizeof(ZQTextParam)))};
  list.items[0].u.textParams.params.items[1].text = S("second");
  list.items[1].kind = 5;
  list.items[1].u.fieldProps.text = S("props");
  list.items[1].u.fieldProps.properties = {
      1, static_cast<ZQPropertyValue *>(calloc(1, sizeof(ZQPropertyValue)))};
  list.items[1].u.fieldProps.properties.items[0].value.kind = 4;
  list.items[1].u.fieldProps.properties.items[0].value.u.text = S("property");
  list.items[2].kind = 7;
  list.items[2].u.pushFields.items = PushItems(1);
  list.items[3].kind = 9;
  list.items[3].u.invocation = Invocation(2);
  list.items[4].kind = 10;
  list.items[4].u.formQuery = FormQuery();
  list.items[5].kind = 18;
  list.items[5].u.mapped2.firstAssignments = Assignments(1);
  list.items[5].u.mapped2.secondAssignments = Assignments(2);
  return list;
}

template <class T>
Bytes Wire(Codec<T> codec, const T &object) {
  T copy = object;  // the codec takes a non-const pointer; encoding does not change it
  bool ok = false;
  Bytes bytes = Encode(codec, &copy, &ok);
  EXPECT_TRUE(ok);
  return bytes;
}

template <class L>
bool Empty(const L &list) {
  return list.count == 0 && list.items == nullptr;
}

// Releases a kept record, checks the state it is left in, and releases it again: the second
// release changes nothing (and, under the leak checker, the first released everything).
template <class T>
void Kept(T object, void (*release)(T *, unsigned char),
          const std::function<void(const T &)> &check) {
  release(&object, 0);
  check(object);
  T after;
  memcpy(static_cast<void *>(&after), &object, sizeof object);
  release(&object, 0);
  EXPECT_EQ(memcmp(&after, &object, sizeof object), 0) << "a second release changed the record";
}

template <class L>
void KeptEmpty(L list, void (*release)(L *, unsigned char)) {
  Kept<L>(list, release, [](const L &k) { EXPECT_TRUE(Empty(k)); });
}

// A list of two lists, the first empty, the second `second`.
template <class LL, class L>
LL ListOf(L second) {
  LL lists{2, static_cast<L *>(calloc(2, sizeof(L)))};
  lists.items[1] = second;
  return lists;
}

TEST(ActionReleases, KeptRecordStates) {
  const std::vector<std::pair<const char *, std::function<void()>>> cases = {
      {"assignment of a text: kind 0",
       [] {
         Kept<ZQAssignment>(TextAssignment("abc"), FreeAssignment, [](const ZQAssignment &a) {
           EXPECT_EQ(a.kind, 0u);
           EXPECT_EQ(a.u.text, nullptr);
         });
       }},
      {"field source: qualifier operation 0, target kind 1",
       [] {
         ZQAssignField f = Zero<ZQAssignField>();
         strcpy(f.server, "srv");
         f.qualifier = Negation();
         f.target.kind = 6;
         f.target.u.currencyPart = New<ZQCurrencyPartRef>();
         f.firstNumber = 3;
         Kept<ZQAssignField>(f, FreeAssignField, [](const ZQAssignField &k) {
           EXPECT_EQ(k.qualifier.operation, 0u);
           EXPECT_EQ(k.target.kind, 1u);
           EXPECT_STREQ(k.server, "srv");
           EXPECT_EQ(k.firstNumber, 3u);
         });
       }},
      {"arithmetic of operation 6: both operands released, operation kept",
       [] {
         ZQAssignArith a = Zero<ZQAssignArith>();
         a.operation = 6;
         a.left = TextAssignment("left");
         a.right = ValueAssignment("right");
         Kept<ZQAssignArith>(a, FreeAssignArith, [](const ZQAssignArith &k) {
           EXPECT_EQ(k.operation, 6u);
           EXPECT_EQ(k.left.kind, 0u);
           EXPECT_EQ(k.right.kind, 0u);
         });
       }},
      {"function: empty arguments, code kept",
       [] {
         ZQAssignFunction f = Zero<ZQAssignFunction>();
         f.functionCode = 9;
         f.arguments = {2, static_cast<ZQAssignment *>(calloc(2, sizeof(ZQAssignment)))};
         f.arguments.items[0] = TextAssignment("a");
         Kept<ZQAssignFunction>(f, FreeAssignFunction, [](const ZQAssignFunction &k) {
           EXPECT_EQ(k.functionCode, 9u);
           EXPECT_EQ(k.arguments.count, 0u);
           EXPECT_EQ(k.arguments.items, nullptr);
         });
       }},
      {"exchange request: five null texts, number kept",
       [] {
         ZQExchangeRequest r{S("1"), S("2"), nullptr, 4, S("4"), S("5")};
         Kept<ZQExchangeRequest>(r, FreeExchangeRequest, [](const ZQExchangeRequest &k) {
           EXPECT_TRUE(!k.firstText && !k.secondText && !k.thirdText && !k.fourthText &&
                       !k.fifthText);
           EXPECT_EQ(k.number, 4u);
         });
       }},
      {"SQL source: server emptied, numbers kept",
       [] {
         ZQAssignSQL q = Zero<ZQAssignSQL>();
         strcpy(q.server, "srv");
         q.statement = S("select");
         q.thirdNumber = 2;
         Kept<ZQAssignSQL>(q, FreeAssignSQL, [](const ZQAssignSQL &k) {
           EXPECT_EQ(k.server[0], '\0');
           EXPECT_EQ(k.statement, nullptr);
           EXPECT_EQ(k.thirdNumber, 2u);
         });
       }},
      {"filter-API call: name emptied, arguments and number 0",
       [] {
         ZQAssignFilterAPI c = Zero<ZQAssignFilterAPI>();
         strcpy(c.name, "call");
         c.arguments = {1, static_cast<ZQAssignment *>(calloc(1, sizeof(ZQAssignment)))};
         c.arguments.items[0] = ValueAssignment("arg");
         c.number = 7;
         Kept<ZQAssignFilterAPI>(c, FreeAssignFilterAPI, [](const ZQAssignFilterAPI &k) {
           EXPECT_EQ(k.name[0], '\0');
           EXPECT_EQ(k.arguments.count, 0u);
           EXPECT_EQ(k.arguments.items, nullptr);
           EXPECT_EQ(k.number, 0u);
         });
       }},
      {"field assignment: field id kept",
       [] {
         ZQFieldAssignment f{12, TextAssignment("x")};
         Kept<ZQFieldAssignment>(f, FreeFieldAssignment, [](const ZQFieldAssignment &k) {
           EXPECT_EQ(k.fieldId, 12u);
           EXPECT_EQ(k.assignment.kind, 0u);
         });
       }},
      {"field assignment list: empty", [] { KeptEmpty(Assignments(3), FreeFieldAssignmentList); }},
      {"notify action in list mode 1: ids and extension released, kind 0",
       [] {
         Kept<ZQFilterAction>(Notify(1, true), FreeFilterAction,
                              [](const ZQFilterAction &k) { EXPECT_EQ(k.kind, 0u); });
       }},
      {"mapped-object filter action: kind 0, payload zero",
       [] {
         ZQFilterAction a = Zero<ZQFilterAction>();
         a.kind = 9;
         strcpy(a.u.mapped.server, "srv");
         a.u.mapped.number = 3;
         a.u.mapped.firstAssignments = Assignments(2);
         Kept<ZQFilterAction>(a, FreeFilterAction, [](const ZQFilterAction &k) {
           EXPECT_EQ(k.kind, 0u);
           EXPECT_TRUE(AllZero(k.u.mapped));
         });
       }},
      {"SQL action: server emptied, text null",
       [] {
         ZQSQLAction q = Zero<ZQSQLAction>();
         strcpy(q.server, "srv");
         q.statement = S("update");
         Kept<ZQSQLAction>(q, FreeSQLAction, [](const ZQSQLAction &k) {
           EXPECT_EQ(k.server[0], '\0');
           EXPECT_EQ(k.statement, nullptr);
         });
       }},
      {"mapped-object records: whole record zero",
       [] {
         ZQMappedObjectAction m = Zero<ZQMappedObjectAction>();
         strcpy(m.name, "n");
         m.id = 4;
         m.secondAssignments = Assignments(1);
         Kept<ZQMappedObjectAction>(m, FreeMappedObjectAction,
                                    [](const ZQMappedObjectAction &k) { EXPECT_TRUE(AllZero(k)); });
         ZQMappedObjectAction2 m2 = Zero<ZQMappedObjectAction2>();
         strcpy(m2.secondName, "n");
         m2.firstAssignments = Assignments(2);
         Kept<ZQMappedObjectAction2>(
             m2, FreeMappedObjectAction2,
             [](const ZQMappedObjectAction2 &k) { EXPECT_TRUE(AllZero(k)); });
       }},
      {"push field items: empty", [] { KeptEmpty(PushItems(2), FreePushFieldItemList); }},
      {"action lists and lists of lists: empty",
       [] {
         KeptEmpty(MixedFilterActions(), FreeFilterActionList);
         KeptEmpty(ListOf<ZQFilterActionListList>(MixedFilterActions()), FreeFilterActionListList);
         KeptEmpty(MixedActiveLinkActions(), FreeActiveLinkActionList);
         KeptEmpty(ListOf<ZQActiveLinkActionListList>(MixedActiveLinkActions()),
                   FreeActiveLinkActionListList);
       }},
      {"form query action (kind 10): kind 0",
       [] {
         ZQActiveLinkAction a = Zero<ZQActiveLinkAction>();
         a.kind = 10;
         a.u.formQuery = FormQuery();
         Kept<ZQActiveLinkAction>(a, FreeActiveLinkAction,
                                  [](const ZQActiveLinkAction &k) { EXPECT_EQ(k.kind, 0u); });
       }},
      {"form query action: whole record zero",
       [] {
         Kept<ZQFormQueryAction>(FormQuery(), FreeFormQueryAction,
                                 [](const ZQFormQueryAction &k) { EXPECT_TRUE(AllZero(k)); });
       }},
      {"object invocation: three null texts, no methods, flag kept",
       [] {
         Kept<ZQObjectInvocation>(Invocation(2), FreeObjectInvocation,
                                  [](const ZQObjectInvocation &k) {
                                    EXPECT_TRUE(!k.object && !k.name && !k.text);
                                    EXPECT_EQ(k.flag, 1);
                                    EXPECT_EQ(k.methods.count, 0u);
                                    EXPECT_EQ(k.methods.items, nullptr);
                                  });
       }},
      {"object method: texts null, number 0, result source kind 0",
       [] {
         ZQObjectInvocation o = Invocation(1);
         ZQObjectMethod m = o.methods.items[0];
         free(o.methods.items);
         o.methods = {0, nullptr};
         FreeObjectInvocation(&o, 0);
         Kept<ZQObjectMethod>(m, FreeObjectMethod, [](const ZQObjectMethod &k) {
           EXPECT_TRUE(!k.name && !k.secondName && !k.result.name);
           EXPECT_EQ(k.number, 0u);
           EXPECT_EQ(k.result.source.kind, 0u);
           EXPECT_EQ(k.params.count, 0u);
           EXPECT_EQ(k.params.items, nullptr);
         });
       }},
      {"method parameter: text null, number 0, binding source kind 0",
       [] {
         ZQMethodParam p{S("p"), 3, Binding("b", 2)};
         Kept<ZQMethodParam>(p, FreeMethodParam, [](const ZQMethodParam &k) {
           EXPECT_EQ(k.name, nullptr);
           EXPECT_EQ(k.number, 0u);
           EXPECT_EQ(k.binding.source.kind, 0u);
         });
       }},
      {"method bindings of a value and of a field: source kind 0, id kept",
       [] {
         for (uint32_t kind : {1u, 2u}) {
           ZQMethodBinding b = Binding("b", kind);
           b.id = 6;
           Kept<ZQMethodBinding>(b, FreeMethodBinding, [](const ZQMethodBinding &k) {
             EXPECT_EQ(k.name, nullptr);
             EXPECT_EQ(k.id, 6u);
             EXPECT_EQ(k.source.kind, 0u);
           });
         }
       }},
      {"parameter and method lists: empty",
       [] {
         KeptEmpty(Params(3), FreeMethodParamList);
         ZQObjectInvocation o = Invocation(2);
         ZQObjectMethodList methods = o.methods;
         o.methods = {0, nullptr};
         FreeObjectInvocation(&o, 0);
         KeptEmpty(methods, FreeObjectMethodList);
       }},
  };
  for (const auto &[name, run] : cases) {
    SCOPED_TRACE(name);
    run();
  }
}

TEST(ActionReleases, NotifyExtensionThroughTheActionsPointer) {
  ZQNotifyExtension *e = Extension();
  FreeNotifyExtension(&e, 0);  // kept: texts null, numbers stay
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(!e->firstText && !e->ninthText);
  EXPECT_EQ(e->thirdNumber, 3u);
  FreeNotifyExtension(&e, 1);
  EXPECT_EQ(e, nullptr);
  FreeNotifyExtension(&e, 1);  // a null slot does nothing
  FreeNotifyExtension(nullptr, 1);
}

TEST(ActionReleases, FilterActionListDecodedFromTheWireReleasesEverything) {
  // One notify action in list mode 1 with field ids [5] and an extension, written by hand.
  const Bytes bytes =
      Hex("00000001"                    // count
          "00000001"                    // kind 1
          "00000001 75000000"           // "u"
          "00000001 6d000000"           // "m"
          "00000001 00000009 00000003"  // numbers, id
          "00000000"                    // ""
          "00000001 00000001 00000005"  // list mode 1, ids [5]
          "00000000 00000000"           // numbers
          "00000001"                    // extension present
          "00000001 78000000"           // "x", then eight empty texts
          "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"
          "00000007 00000000 00000000");
  ZQFilterActionList list;
  ASSERT_TRUE(Decode(xdr_ZQFilterActionList, bytes, &list));
  ASSERT_EQ(list.count, 1u);
  const ZQNotifyAction &n = list.items[0].u.notify;
  EXPECT_EQ(n.listMode, 1u);
  ASSERT_EQ(n.fieldIds.count, 1u);
  EXPECT_EQ(n.fieldIds.items[0], 5u);
  ASSERT_NE(n.extension, nullptr);
  EXPECT_STREQ(n.extension->firstText, "x");
  EXPECT_EQ(n.extension->firstNumber, 7u);
  FreeFilterActionList(&list, 0);  // the leak checker sees the ids and the extension go
  EXPECT_TRUE(Empty(list));
}

TEST(ActionCopies, SingledOutCases) {
  const std::vector<std::pair<const char *, std::function<void()>>> cases = {
      {"assignments of kind 0 and 9 are byte copies and allocate nothing",
       [] {
         for (uint32_t kind : {0u, 9u}) {
           ZQAssignment src = Zero<ZQAssignment>(), dst = Zero<ZQAssignment>();
           src.kind = kind;
           src.u.value.kind = 77;
           FailNthAllocation fail(1);
           EXPECT_EQ(DupAssignment(&dst, &src), 0);
           EXPECT_EQ(memcmp(&dst, &src, sizeof src), 0);
           FreeAssignment(&dst, 0);
           EXPECT_EQ(dst.kind, 0u);
         }
       }},
      {"a function of count 0, or of a count without items, copies as {0, null}",
       [] {
         for (uint32_t count : {0u, 3u}) {
           ZQAssignFunction src = Zero<ZQAssignFunction>(), dst = Zero<ZQAssignFunction>();
           src.functionCode = 2;
           src.arguments.count = count;
           FailNthAllocation fail(1);
           EXPECT_EQ(DupAssignFunction(&dst, &src), 0);
           EXPECT_EQ(dst.functionCode, 2u);
           EXPECT_EQ(dst.arguments.count, 0u);
           EXPECT_EQ(dst.arguments.items, nullptr);
         }
       }},
      {"null texts stay null",
       [] {
         ZQAssignment text = TextAssignment(nullptr), copy = Zero<ZQAssignment>();
         EXPECT_EQ(DupAssignment(&copy, &text), 0);
         EXPECT_EQ(copy.kind, 3u);
         EXPECT_EQ(copy.u.text, nullptr);
         ZQExchangeRequest request{nullptr, S("b"), nullptr, 1, nullptr, S("e")},
             r = Zero<ZQExchangeRequest>();
         EXPECT_EQ(DupExchangeRequest(&r, &request), 0);
         EXPECT_TRUE(!r.firstText && !r.thirdText && !r.fourthText);
         EXPECT_STREQ(r.fifthText, "e");
         FreeExchangeRequest(&r, 0);
         FreeExchangeRequest(&request, 0);
         ZQAssignSQL sql = Zero<ZQAssignSQL>(), q = Zero<ZQAssignSQL>();
         strcpy(sql.server, "srv");
         EXPECT_EQ(DupAssignSQL(&q, &sql), 0);
         EXPECT_STREQ(q.server, "srv");
         EXPECT_EQ(q.statement, nullptr);
         ZQFilterAction message = Zero<ZQFilterAction>(), m = Zero<ZQFilterAction>();
         message.kind = 2;
         message.u.message.messageNumber = 8;
         EXPECT_EQ(DupFilterAction(&m, &message), 0);
         EXPECT_EQ(m.u.message.messageNumber, 8u);
         EXPECT_EQ(m.u.message.messageText, nullptr);
       }},
      {"arithmetic of operation 6 copies both operands",
       [] {
         ZQAssignArith src = Zero<ZQAssignArith>(), dst = Zero<ZQAssignArith>();
         src.operation = 6;
         src.left = TextAssignment("left");
         src.right = TextAssignment("right");
         EXPECT_EQ(DupAssignArith(&dst, &src), 0);
         EXPECT_STREQ(dst.left.u.text, "left");
         EXPECT_NE(dst.left.u.text, src.left.u.text);
         EXPECT_STREQ(dst.right.u.text, "right");
         FreeAssignArith(&dst, 0);
         FreeAssignArith(&src, 0);
       }},
      {"a notify action copies its ids in every mode and its extension with the numbers",
       [] {
         for (uint32_t mode : {0u, 1u, 2u}) {
           ZQFilterAction src = Notify(mode, true), dst = Zero<ZQFilterAction>();
           ASSERT_EQ(DupNotifyAction(&dst.u.notify, &src.u.notify), 0);
           dst.kind = 1;
           ASSERT_EQ(dst.u.notify.fieldIds.count, 2u);
           EXPECT_NE(dst.u.notify.fieldIds.items, src.u.notify.fieldIds.items);
           EXPECT_EQ(dst.u.notify.fieldIds.items[1], 6u);
           ASSERT_NE(dst.u.notify.extension, src.u.notify.extension);
           EXPECT_STREQ(dst.u.notify.extension->ninthText, "y");
           EXPECT_EQ(dst.u.notify.extension->secondNumber, 2u);
           EXPECT_EQ(dst.u.notify.extension->thirdNumber, 3u);
           FreeFilterAction(&dst, 0);
           FreeFilterAction(&src, 0);
         }
         ZQFilterAction bare = Notify(2, false), copy = Zero<ZQFilterAction>();
         EXPECT_EQ(DupFilterAction(&copy, &bare), 0);
         EXPECT_EQ(copy.u.notify.extension, nullptr);
         FreeFilterAction(&copy, 0);
         FreeFilterAction(&bare, 0);
       }},
      {"a filter action of kind 13 is copied byte for byte and released as nothing",
       [] {
         ZQFilterAction src = Zero<ZQFilterAction>(), dst = Zero<ZQFilterAction>();
         src.kind = 13;
         memset(&src.u, 0x5a, sizeof src.u);
         EXPECT_EQ(DupFilterAction(&dst, &src), 0);
         EXPECT_EQ(memcmp(&dst, &src, sizeof src), 0);
         FreeFilterAction(&dst, 0);
         EXPECT_EQ(dst.kind, 0u);
         bool ok = true;
         Encode(xdr_ZQFilterAction, &src, &ok);
         EXPECT_FALSE(ok);
       }},
      {"an empty action list copies as {0, null} and allocates nothing",
       [] {
         ZQFilterActionList src{0, nullptr}, dst{7, nullptr};
         FailNthAllocation fail(1);
         EXPECT_EQ(DupFilterActionList(&dst, &src), 0);
         EXPECT_TRUE(Empty(dst));
       }},
  };
  for (const auto &[name, run] : cases) {
    SCOPED_TRACE(name);
    run();
  }
}

TEST(ActionCopies, NullSourcesGiveZeroedRecords) {
  auto check = [](auto dup, auto record) {
    memset(static_cast<void *>(&record), 0xab, sizeof record);
    EXPECT_EQ(dup(&record, nullptr), 0);
    EXPECT_TRUE(AllZero(record));
  };
  check(DupActiveLinkAction, ZQActiveLinkAction{});
  check(DupActiveLinkActionList, ZQActiveLinkActionList{});
  check(DupTextWithParams, ZQTextWithParams{});
  check(DupObjectInvocation, ZQObjectInvocation{});
  check(DupMethodParamList, ZQMethodParamList{});
  check(DupMethodBinding, ZQMethodBinding{});
  check(DupFormQueryAction, ZQFormQueryAction{});
}

// Copies a source at every failing allocation in turn: a failed copy returns 300 and leaves the
// destination as `empty` says; a whole copy codes the source's bytes and releases cleanly. A whole
// copy makes `allocations` allocations: one per text, pointed-to record and item array the source
// holds (counted by hand from the definitions of the records).
template <class T>
void EveryFailure(T source, int (*dup)(T *, const T *), void (*release)(T *, unsigned char),
                  Codec<T> codec, int allocations, const std::function<void(const T &)> &empty) {
  const Bytes expected = Wire(codec, source);
  int points = ForEachAllocationFailure([&] {
    T copy;
    memset(static_cast<void *>(&copy), 0x11, sizeof copy);  // the copy sets every member
    int rc = dup(&copy, &source);
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 300);
      empty(copy);
    } else {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(Wire(codec, copy), expected);
    }
    release(&copy, 0);
  });
  EXPECT_EQ(points, allocations);
  release(&source, 0);
}

TEST(ActionCopies, FailuresAtEveryAllocation) {
  SCOPED_TRACE("filter action list");
  EveryFailure<ZQFilterActionList>(MixedFilterActions(), DupFilterActionList, FreeFilterActionList,
                                   xdr_ZQFilterActionList, 26,
                                   [](const ZQFilterActionList &d) { EXPECT_TRUE(Empty(d)); });
  SCOPED_TRACE("active link action list");
  EveryFailure<ZQActiveLinkActionList>(
      MixedActiveLinkActions(), DupActiveLinkActionList, FreeActiveLinkActionList,
      xdr_ZQActiveLinkActionList, 50,
      [](const ZQActiveLinkActionList &d) { EXPECT_TRUE(Empty(d)); });
  SCOPED_TRACE("object invocation");
  EveryFailure<ZQObjectInvocation>(Invocation(2), DupObjectInvocation, FreeObjectInvocation,
                                   xdr_ZQObjectInvocation, 24, [](const ZQObjectInvocation &d) {
                                     EXPECT_TRUE(!d.object && !d.name && !d.text);
                                     EXPECT_EQ(d.methods.count, 0u);
                                     EXPECT_EQ(d.methods.items, nullptr);
                                   });
  SCOPED_TRACE("method parameters");
  EveryFailure<ZQMethodParamList>(Params(3), DupMethodParamList, FreeMethodParamList,
                                  xdr_ZQMethodParamList, 10,
                                  [](const ZQMethodParamList &d) { EXPECT_TRUE(Empty(d)); });
  SCOPED_TRACE("field assignments");
  EveryFailure<ZQFieldAssignmentList>(
      Assignments(4), DupFieldAssignmentList, FreeFieldAssignmentList, xdr_ZQFieldAssignmentList, 5,
      [](const ZQFieldAssignmentList &d) { EXPECT_TRUE(Empty(d)); });
  SCOPED_TRACE("push field items");
  EveryFailure<ZQPushFieldItemList>(PushItems(2), DupPushFieldItemList, FreePushFieldItemList,
                                    xdr_ZQPushFieldItemList, 7,
                                    [](const ZQPushFieldItemList &d) { EXPECT_TRUE(Empty(d)); });
  SCOPED_TRACE("form query");
  EveryFailure<ZQFormQueryAction>(
      FormQuery(), DupFormQueryAction, FreeFormQueryAction, xdr_ZQFormQueryAction, 10,
      [](const ZQFormQueryAction &d) {
        EXPECT_TRUE(Empty(d.firstAssignments) && Empty(d.secondAssignments));
        EXPECT_TRUE(!d.firstText && !d.secondText && !d.message.text);
        EXPECT_TRUE(Empty(d.sort));
      });
}

}  // namespace
