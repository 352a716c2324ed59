/*
 * Serves three families of workflow definitions from the host's definition store with one
 * template. Each family has a namespace with its change table, its output table, a FamilyRows
 * constant that joins them with the error numbers, and a Slots constant with the procedure numbers
 * and codec names. Serve takes the last two, makes one Family object and binds five procedures to
 * it; the multiple read gets a binding without a handler. A new family needs the same constants
 * and one more call of Serve.
 */
#include "testhost/workflowhost.h"

#include "testhost/familyhost.h"

namespace zq::testhost {

namespace {

// The five procedures of a family on its store, the multiple read on its argument snapshot.
template <class Stored, class Set, class Get, class Reply, class List, class Multiple>
struct Slots {
  // No field uses the type parameters; they are there so that Serve can deduce the record types
  // from the constant it is given. The constants below are filled by position, so this order
  // counts: 1567 stands last in the active links' numbers because it is their multiple read.
  uint16_t get, set, create, remove, list, multiple;
  const char *storedCodec, *setCodec, *getCodec, *listCodec;
};

template <class Stored, class Set, class Get, class Reply, class List, class Multiple>
void Serve(Host &host, const FamilyRows &rows,
           const Slots<Stored, Set, Get, Reply, List, Multiple> &s) {
  using Served = Family<Stored>;
  // One object stands behind the five bindings, so what a create stores is what the later set,
  // get, list and delete work on.
  auto served = std::make_shared<Served>(host, rows);
  // Served depends on the template's parameters, so the word template is needed before each
  // member's argument list for the code to parse.
  BindServed(host, s.create, s.storedCodec, served, &Served::template Create<ZQStatusReturn>);
  BindServed(host, s.set, s.setCodec, served, &Served::template Set<Set, ZQStatusReturn>);
  BindServed(host, s.get, s.getCodec, served, &Served::template Get<Get, Reply>);
  // The delete's codec is fixed here because the three families delete by name with the same
  // argument record.
  BindServed(host, s.remove, "ZQDeleteByNameArgs_G5b", served,
             &Served::template Delete<ZQDeleteByNameArgs, ZQStatusReturn>);
  BindServed(host, s.list, s.listCodec, served, &Served::template List<List>);
  // No handler is set: the binding describes the records, so that the arguments can be snapshot
  // and the status list found. Codec and size must belong to the same record, and the status
  // offset comes from the family's own reply type.
  Binding multiple;
  multiple.argsCodec = host.CodecOf("ZQGetMultipleByNamesArgs_G5b");
  multiple.argsSize = sizeof(ZQGetMultipleByNamesArgs);
  multiple.statusOffset = offsetof(Multiple, status);
  multiple.echo = true;
  host.Bind(s.multiple, std::move(multiple));
}

// ---- Active links

namespace al {
using Stored = ZQCreateActiveLinkArgs;
using Reply = ZQGetActiveLinkReturn;
// The macros name the record types of this family, so each family defines them anew and drops them
// after its table.
#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetActiveLinkArgs, Stored, bit, member)
// The rows begin at bit 2. Bit 1 belongs to the new name, which a set sends for a rename and which
// has no row here.
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, order),          ZQ_CHANGE(4, forms),           ZQ_CHANGE(8, groupIds),
    ZQ_CHANGE(16, executeMask),   ZQ_CHANGE(32, firstFieldId),   ZQ_CHANGE(64, secondFieldId),
    ZQ_CHANGE(128, enable),       ZQ_CHANGE(256, qualifier),     ZQ_CHANGE(512, actions),
    ZQ_CHANGE(1024, elseActions), ZQ_CHANGE(2048, helpText),     ZQ_CHANGE(4096, owner),
    ZQ_CHANGE(8192, changeDiary), ZQ_CHANGE(16384, properties),  ZQ_CHANGE(32768, extraNumber),
    ZQ_CHANGE(65536, extraName),
};
#undef ZQ_CHANGE
#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
// These are the bits of a read, not those of a set: helpText is 16 here and 2048 above. Members
// with 0 have no request bit of their own.
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, order, Same),         ZQ_OUTPUT(0, forms, Same),
    ZQ_OUTPUT(1, groupIds, Same),      ZQ_OUTPUT(0, executeMask, Same),
    ZQ_OUTPUT(0, firstFieldId, Same),  ZQ_OUTPUT(0, secondFieldId, Same),
    ZQ_OUTPUT(0, enable, Same),        ZQ_OUTPUT(2, qualifier, Same),
    ZQ_OUTPUT(4, actions, Same),       ZQ_OUTPUT(8, elseActions, Same),
    ZQ_OUTPUT(16, helpText, Counted),  ZQ_OUTPUT(128, owner, Slot),
    ZQ_OUTPUT(32, changeDiary, Counted), ZQ_OUTPUT(64, properties, Same),
    ZQ_OUTPUT(0, extraNumber, Same),   ZQ_OUTPUT(0, extraName, Slot),
};
#undef ZQ_OUTPUT
// 256 is the read bit of lastChangedBy, which has no row in kOutputs.
constexpr FamilyRows kRows{
    "activelink", "ZQCreateActiveLinkArgs_G5d", kChanges, kOutputs,
    {kWorkflowTime, kWorkflowChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy),
     256},
    kNoSuchActiveLink, kWorkflowExists,
};
constexpr Slots<Stored, ZQSetActiveLinkArgs, ZQGetByNameArgs, Reply, ZQGetListBySchemaArgs,
                ZQGetMultipleActiveLinksReturn>
    kSlots{1565, 1566, 1568, 1569, 1570, 1567, "ZQCreateActiveLinkArgs_G5d",
           "ZQSetActiveLinkArgs_G5d", "ZQGetByNameArgs_G5", "ZQGetListBySchemaArgs_G5b"};
}  // namespace al

// ---- Escalations

namespace esc {
using Stored = ZQCreateEscalationArgs;
using Reply = ZQGetEscalationReturn;
#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetEscalationArgs, Stored, bit, member)
// Bits are numbered per family and can't be carried over: enable is 8 here and 128 for active
// links.
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, time),        ZQ_CHANGE(4, forms),          ZQ_CHANGE(8, enable),
    ZQ_CHANGE(16, qualifier),  ZQ_CHANGE(32, actions),       ZQ_CHANGE(64, elseActions),
    ZQ_CHANGE(128, helpText),  ZQ_CHANGE(256, owner),        ZQ_CHANGE(512, changeDiary),
    ZQ_CHANGE(1024, properties),
};
#undef ZQ_CHANGE
#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, time, Same),          ZQ_OUTPUT(0, forms, Same),
    ZQ_OUTPUT(0, enable, Same),        ZQ_OUTPUT(1, qualifier, Same),
    ZQ_OUTPUT(2, actions, Same),       ZQ_OUTPUT(4, elseActions, Same),
    ZQ_OUTPUT(8, helpText, Counted),   ZQ_OUTPUT(64, owner, Slot),
    ZQ_OUTPUT(16, changeDiary, Counted), ZQ_OUTPUT(32, properties, Same),
};
#undef ZQ_OUTPUT
constexpr FamilyRows kRows{
    "escalation", "ZQCreateEscalationArgs_G5c", kChanges, kOutputs,
    {kWorkflowTime, kWorkflowChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy),
     128},
    kNoSuchEscalation, kWorkflowExists,
};
// The multiple read's number, 1628, lies apart from the run 1560 to 1564.
constexpr Slots<Stored, ZQSetEscalationArgs, ZQGetByNameArgs, Reply, ZQGetListBySchemaArgs,
                ZQGetMultipleEscalationsReturn>
    kSlots{1560, 1561, 1562, 1563, 1564, 1628, "ZQCreateEscalationArgs_G5c",
           "ZQSetEscalationArgs_G5c", "ZQGetByNameArgs_G5", "ZQGetListBySchemaArgs_G5b"};
}  // namespace esc

// ---- Character menus

namespace menu {
using Stored = ZQCreateCharMenuArgs;
using Reply = ZQGetCharMenuReturn;
#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetCharMenuArgs, Stored, bit, member)
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, refreshCode), ZQ_CHANGE(4, menu),         ZQ_CHANGE(8, helpText),
    ZQ_CHANGE(16, owner),      ZQ_CHANGE(32, changeDiary), ZQ_CHANGE(64, properties),
};
#undef ZQ_CHANGE
#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, refreshCode, Same),  ZQ_OUTPUT(1, menu, Same),
    ZQ_OUTPUT(2, helpText, Counted),  ZQ_OUTPUT(16, owner, Slot),
    ZQ_OUTPUT(4, changeDiary, Counted), ZQ_OUTPUT(8, properties, Same),
};
#undef ZQ_OUTPUT
constexpr FamilyRows kRows{
    "charmenu", "ZQCreateCharMenuArgs_G5b", kChanges, kOutputs,
    {kWorkflowTime, kWorkflowChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy),
     32},
    kNoSuchCharMenu, kWorkflowExists,
};
// Menus have a get and a list record of their own, where the two families above share
// ZQGetByNameArgs and ZQGetListBySchemaArgs.
constexpr Slots<Stored, ZQSetCharMenuArgs, ZQGetCharMenuArgs, Reply, ZQGetListCharMenuArgs,
                ZQGetMultipleCharMenusReturn>
    kSlots{1550, 1551, 1552, 1553, 1554, 1625, "ZQCreateCharMenuArgs_G5b",
           "ZQSetCharMenuArgs_G5b", "ZQGetCharMenuArgs_G5", "ZQGetListCharMenuArgs_G5c"};
}  // namespace menu

}  // namespace

void ServeActiveLinks(Host &host) { Serve(host, al::kRows, al::kSlots); }
void ServeEscalations(Host &host) { Serve(host, esc::kRows, esc::kSlots); }
void ServeCharMenus(Host &host) { Serve(host, menu::kRows, menu::kSlots); }

}  // namespace zq::testhost
