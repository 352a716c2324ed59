// DupFilterActionList + FreeFilterActionList of 100 mixed actions (notify with an extension, set
// fields with 10 assignments, push fields with qualifiers) against a hand-written copy and release
// of exactly those kinds with the same allocations; encoding, decoding and free mode of a
// 100-action ZQActiveLinkActionList (kinds 2, 7, 9, 10) against a hand-written libtirpc codec.
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/support/ratio.h"
#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

namespace {

constexpr unsigned kActions = 100;

char *S(const char *text) {
  return strdup(text);
}

template <class T>
T *Items(unsigned count) {
  return static_cast<T *>(std::calloc(count, sizeof(T)));
}

constexpr char *ZQNotifyExtension::*kExtensionTexts[] = {
    &ZQNotifyExtension::firstText,   &ZQNotifyExtension::secondText, &ZQNotifyExtension::thirdText,
    &ZQNotifyExtension::fourthText,  &ZQNotifyExtension::fifthText,  &ZQNotifyExtension::sixthText,
    &ZQNotifyExtension::seventhText, &ZQNotifyExtension::eighthText, &ZQNotifyExtension::ninthText};

ZQAssignment Text(const char *text) {
  ZQAssignment a{};
  a.kind = 3;
  a.u.text = S(text);
  return a;
}

ZQFieldAssignmentList Assignments(unsigned count) {
  ZQFieldAssignmentList list{count, Items<ZQFieldAssignment>(count)};
  for (unsigned i = 0; i < count; ++i) list.items[i] = {536870912 + i, Text("assigned value")};
  return list;
}

// ---- filter actions: the library's copy and release against a hand-written one

ZQFilterActionList FilterActions() {
  ZQFilterActionList list{kActions, Items<ZQFilterAction>(kActions)};
  for (unsigned i = 0; i < kActions; ++i) {
    ZQFilterAction &a = list.items[i];
    if (i % 3 == 0) {
      a.kind = 1;
      ZQNotifyAction &n = a.u.notify;
      n.name = S("user");
      n.text = S("notification text");
      n.secondText = S("subject");
      n.listMode = 1;
      n.fieldIds = {3, Items<ZQNumericId>(3)};
      n.extension = Items<ZQNotifyExtension>(1);
      for (auto text : kExtensionTexts) n.extension->*text = S("extension text");
    } else if (i % 3 == 1) {
      a.kind = 4;
      a.u.setFields.assignments = Assignments(10);
      strcpy(a.u.setFields.schema, "schema");
    } else {
      a.kind = 6;
      ZQPushFieldItemList &items = a.u.pushFields.items;
      items = {2, Items<ZQPushFieldItem>(2)};
      for (unsigned k = 0; k < 2; ++k) {
        ZQAssignField &t = items.items[k].target;
        strcpy(t.schema, "target");
        t.qualifier.operation = 3;  // not (field 7)
        t.qualifier.u.negated = Items<ZQQualifierStruct>(1);
        t.qualifier.u.negated->operation = 5;
        t.qualifier.u.negated->u.id = 7;
        t.target.kind = 1;
        items.items[k].value = Text("pushed value");
      }
    }
  }
  return list;
}

char *HandText(const char *text) {
  return text ? strdup(text) : nullptr;
}

void HandCopyAssignments(ZQFieldAssignmentList &d, const ZQFieldAssignmentList &s) {
  d.items = Items<ZQFieldAssignment>(s.count);
  for (unsigned i = 0; i < s.count; ++i) {
    d.items[i] = s.items[i];
    d.items[i].assignment.u.text = HandText(s.items[i].assignment.u.text);
  }
}

ZQFilterActionList HandCopy(const ZQFilterActionList &source) {
  ZQFilterActionList copy{source.count, Items<ZQFilterAction>(source.count)};
  for (unsigned i = 0; i < source.count; ++i) {
    const ZQFilterAction &s = source.items[i];
    ZQFilterAction &d = copy.items[i];
    d = s;
    if (s.kind == 1) {
      ZQNotifyAction &n = d.u.notify;
      n.name = HandText(s.u.notify.name);
      n.text = HandText(s.u.notify.text);
      n.secondText = HandText(s.u.notify.secondText);
      n.extension = Items<ZQNotifyExtension>(1);
      *n.extension = *s.u.notify.extension;
      for (auto text : kExtensionTexts) n.extension->*text = HandText(s.u.notify.extension->*text);
      const uint32_t room = (s.u.notify.fieldIds.count / 100 + 1) * 100;  // the copy's capacity
      n.fieldIds.items = Items<ZQNumericId>(room);
      memcpy(n.fieldIds.items, s.u.notify.fieldIds.items,
             s.u.notify.fieldIds.count * sizeof(ZQNumericId));
    } else if (s.kind == 4) {
      HandCopyAssignments(d.u.setFields.assignments, s.u.setFields.assignments);
    } else if (s.kind == 6) {
      const ZQPushFieldItemList &from = s.u.pushFields.items;
      ZQPushFieldItemList &to = d.u.pushFields.items;
      to.items = Items<ZQPushFieldItem>(from.count);
      for (unsigned k = 0; k < from.count; ++k) {
        to.items[k] = from.items[k];
        ZQQualifierStruct *node = Items<ZQQualifierStruct>(1);
        *node = *from.items[k].target.qualifier.u.negated;
        to.items[k].target.qualifier.u.negated = node;
        to.items[k].value.u.text = HandText(from.items[k].value.u.text);
      }
    }
  }
  return copy;
}

void HandFree(ZQFilterActionList &list) {
  for (unsigned i = 0; i < list.count; ++i) {
    ZQFilterAction &a = list.items[i];
    if (a.kind == 1) {
      ZQNotifyAction &n = a.u.notify;
      std::free(n.name);
      std::free(n.text);
      std::free(n.secondText);
      for (auto text : kExtensionTexts) std::free(n.extension->*text);
      std::free(n.extension);
      std::free(n.fieldIds.items);
    } else if (a.kind == 4) {
      ZQFieldAssignmentList &l = a.u.setFields.assignments;
      for (unsigned k = 0; k < l.count; ++k) std::free(l.items[k].assignment.u.text);
      std::free(l.items);
    } else if (a.kind == 6) {
      ZQPushFieldItemList &l = a.u.pushFields.items;
      for (unsigned k = 0; k < l.count; ++k) {
        std::free(l.items[k].target.qualifier.u.negated);
        std::free(l.items[k].value.u.text);
      }
      std::free(l.items);
    }
  }
  std::free(list.items);
  list = ZQFilterActionList{0, nullptr};
}

void BM_DupFreeFilterActionList(benchmark::State &state) {
  ZQFilterActionList source = FilterActions();
  for (auto _ : state) {
    ZQFilterActionList copy;
    benchmark::DoNotOptimize(DupFilterActionList(&copy, &source));
    FreeFilterActionList(&copy, 0);
  }
  FreeFilterActionList(&source, 0);
}

void BM_HandCopyFreeFilterActions(benchmark::State &state) {
  ZQFilterActionList source = FilterActions();
  for (auto _ : state) {
    ZQFilterActionList copy = HandCopy(source);
    benchmark::DoNotOptimize(copy.items);
    HandFree(copy);
  }
  FreeFilterActionList(&source, 0);
}

// ---- active link actions on the wire: the library's codec against a hand-written libtirpc one

ZQMethodBinding Binding(uint32_t fieldId) {
  ZQMethodBinding b{};
  b.name = S("binding");
  b.source.kind = 1;
  b.source.u.fieldId = fieldId;
  return b;
}

ZQActiveLinkActionList ActiveLinkActions() {
  ZQActiveLinkActionList list{kActions, Items<ZQActiveLinkAction>(kActions)};
  for (unsigned i = 0; i < kActions; ++i) {
    ZQActiveLinkAction &a = list.items[i];
    switch (i % 4) {
      case 0:
        a.kind = 2;
        a.u.setFields.assignments = Assignments(3);
        strcpy(a.u.setFields.server, "server");
        break;
      case 1: {
        a.kind = 7;
        ZQPushFieldItemList &items = a.u.pushFields.items;
        items = {2, Items<ZQPushFieldItem>(2)};
        for (unsigned k = 0; k < 2; ++k) {
          items.items[k].target.qualifier.operation = 5;
          items.items[k].target.qualifier.u.id = 7;
          items.items[k].target.target.kind = 1;
          items.items[k].value = Text("pushed value");
        }
        break;
      }
      case 2: {
        a.kind = 9;
        ZQObjectInvocation &o = a.u.invocation;
        o.object = S("object");
        o.name = S("name");
        o.text = S("text");
        o.methods = {1, Items<ZQObjectMethod>(1)};
        ZQObjectMethod &m = o.methods.items[0];
        m.name = S("method");
        m.secondName = S("interface");
        m.result = Binding(1);
        m.params = {2, Items<ZQMethodParam>(2)};
        for (unsigned k = 0; k < 2; ++k) m.params.items[k] = {S("parameter"), k, Binding(2 + k)};
        break;
      }
      default: {
        a.kind = 10;
        ZQFormQueryAction &f = a.u.formQuery;
        strcpy(f.firstSchema, "first");
        f.firstAssignments = Assignments(1);
        f.secondAssignments = Assignments(1);
        f.firstText = S("first text");
        f.qualifier.operation = 5;
        f.message.text = S("message");
        f.secondText = S("second text");
        break;
      }
    }
  }
  return list;
}

bool_t HandSlot(XDR *x, char *slot, u_int size) {
  if (!xdr_opaque(x, slot, size)) return FALSE;
  if (x->x_op == XDR_DECODE) slot[size - 1] = '\0';
  return TRUE;
}

template <class L, class F>
bool_t HandList(XDR *x, L *list, F item) {
  using Item = std::remove_pointer_t<decltype(list->items)>;
  return xdr_array(x, reinterpret_cast<char **>(&list->items), &list->count, ~0u, sizeof(Item),
                   reinterpret_cast<xdrproc_t>(item));
}

bool_t HandAssignment(XDR *x, ZQAssignment *a) {
  if (!xdr_u_int(x, &a->kind)) return FALSE;
  return a->kind == 3 ? xdr_string(x, &a->u.text, 256) : a->kind == 0;
}
bool_t HandFieldAssignment(XDR *x, ZQFieldAssignment *f) {
  return xdr_u_int(x, &f->fieldId) && HandAssignment(x, &f->assignment);
}
bool_t HandAssignments(XDR *x, ZQFieldAssignmentList *l) {
  return HandList(x, l, HandFieldAssignment);
}
bool_t HandQualifier(XDR *x, ZQQualifierStruct *q) {
  if (!xdr_u_int(x, &q->operation)) return FALSE;
  return q->operation == 5 ? xdr_u_int(x, &q->u.id) : q->operation == 0;
}
bool_t HandPushItem(XDR *x, ZQPushFieldItem *p) {
  ZQAssignField &t = p->target;
  return HandSlot(x, t.server, sizeof t.server) && HandSlot(x, t.schema, sizeof t.schema) &&
         HandQualifier(x, &t.qualifier) && xdr_u_int(x, &t.target.kind) && t.target.kind == 1 &&
         xdr_u_int(x, &t.target.u.fieldId) && xdr_u_int(x, &t.firstNumber) &&
         xdr_u_int(x, &t.secondNumber) && HandAssignment(x, &p->value);
}
bool_t HandBinding(XDR *x, ZQMethodBinding *b) {
  return xdr_string(x, &b->name, 128) && xdr_u_int(x, &b->id) && xdr_u_int(x, &b->source.kind) &&
         b->source.kind == 1 && xdr_u_int(x, &b->source.u.fieldId);
}
bool_t HandParam(XDR *x, ZQMethodParam *p) {
  return xdr_string(x, &p->name, 1025) && xdr_u_int(x, &p->number) && HandBinding(x, &p->binding);
}
bool_t HandMethod(XDR *x, ZQObjectMethod *m) {
  return xdr_string(x, &m->name, 128) && xdr_string(x, &m->secondName, 128) &&
         xdr_u_int(x, &m->number) && HandBinding(x, &m->result) &&
         HandList(x, &m->params, HandParam);
}
bool_t HandSortItem(XDR *x, ZQSortItem *s) {
  return xdr_u_int(x, &s->fieldId) && xdr_u_int(x, &s->order);
}
bool_t HandFormQuery(XDR *x, ZQFormQueryAction *f) {
  ZQLongMessage &m = f->message;
  return HandSlot(x, f->server, sizeof f->server) &&
         HandSlot(x, f->firstSchema, sizeof f->firstSchema) &&
         HandSlot(x, f->secondSchema, sizeof f->secondSchema) && xdr_u_char(x, &f->firstFlag) &&
         HandAssignments(x, &f->firstAssignments) && HandAssignments(x, &f->secondAssignments) &&
         xdr_int(x, &f->firstNumber) && xdr_string(x, &f->firstText, ~0u) &&
         HandQualifier(x, &f->qualifier) && xdr_u_char(x, &f->secondFlag) &&
         xdr_u_char(x, &f->thirdFlag) && xdr_u_int(x, &m.messageType) &&
         xdr_int(x, reinterpret_cast<int *>(&m.messageNumber)) && xdr_string(x, &m.text, 4096) &&
         xdr_u_char(x, &m.flag) && xdr_int(x, &f->secondNumber) &&
         xdr_string(x, &f->secondText, ~0u) && HandList(x, &f->sort, HandSortItem);
}
bool_t HandAction(XDR *x, ZQActiveLinkAction *a) {
  if (!xdr_u_int(x, &a->kind)) return FALSE;
  switch (a->kind) {
    case 2: {
      ZQSetFieldsAction &s = a->u.setFields;
      return HandAssignments(x, &s.assignments) && HandSlot(x, s.server, sizeof s.server) &&
             HandSlot(x, s.schema, sizeof s.schema);
    }
    case 7: {
      ZQPushFieldsAction &p = a->u.pushFields;
      return HandList(x, &p.items, HandPushItem) && HandSlot(x, p.server, sizeof p.server) &&
             HandSlot(x, p.schema, sizeof p.schema);
    }
    case 9: {
      ZQObjectInvocation &o = a->u.invocation;
      return xdr_string(x, &o.object, 1025) && xdr_string(x, &o.name, 128) &&
             xdr_string(x, &o.text, 2000) && xdr_u_char(x, &o.flag) &&
             HandList(x, &o.methods, HandMethod);
    }
    case 10:
      return HandFormQuery(x, &a->u.formQuery);
    default:
      return FALSE;
  }
}
bool_t HandActions(XDR *x, ZQActiveLinkActionList *l) {
  return HandList(x, l, HandAction);
}

template <class Codec>
std::vector<char> Bytes(Codec codec, ZQActiveLinkActionList *list) {
  std::vector<char> buffer(1 << 20);
  XDR x{};
  xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  buffer.resize(codec(&x, list) ? xdr_getpos(&x) : 0);
  return buffer;
}

// One round: encode the list, decode it into a fresh record, release that in free mode.
template <class Codec>
void Round(benchmark::State &state, Codec codec) {
  ZQActiveLinkActionList source = ActiveLinkActions();
  const std::vector<char> expected = Bytes(xdr_ZQActiveLinkActionList, &source);
  if (expected.empty() || Bytes(codec, &source) != expected) state.SkipWithError("other bytes");
  std::vector<char> buffer(1 << 20);
  for (auto _ : state) {
    XDR x{};
    xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
    if (!codec(&x, &source)) state.SkipWithError("encode");
    const u_int size = xdr_getpos(&x);
    ZQActiveLinkActionList back{0, nullptr};
    XDR in{};
    xdrmem_create(&in, buffer.data(), size, XDR_DECODE);
    if (!codec(&in, &back)) state.SkipWithError("decode");
    XDR release{};
    release.x_op = XDR_FREE;
    codec(&release, &back);
    benchmark::DoNotOptimize(back.items);
  }
  FreeActiveLinkActionList(&source, 0);
}

void BM_ActiveLinkActionListCodec(benchmark::State &state) {
  Round(state, xdr_ZQActiveLinkActionList);
}
void BM_HandTirpcActiveLinkActions(benchmark::State &state) {
  Round(state, HandActions);
}

BENCHMARK(BM_DupFreeFilterActionList);
BENCHMARK(BM_HandCopyFreeFilterActions);
BENCHMARK(BM_ActiveLinkActionListCodec);
BENCHMARK(BM_HandTirpcActiveLinkActions);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"BM_DupFreeFilterActionList", "BM_HandCopyFreeFilterActions"},
       {"BM_ActiveLinkActionListCodec", "BM_HandTirpcActiveLinkActions"}});
}
