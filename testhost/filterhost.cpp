#include "testhost/filterhost.h"

#include "testhost/familyhost.h"

namespace zq::testhost {

namespace {

using Stored = ZQCreateFilterArgs;
using Reply = ZQGetFilterReturn;

#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetFilterArgs, Stored, bit, member)
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, order),          ZQ_CHANGE(4, forms),        ZQ_CHANGE(8, executeMask),
    ZQ_CHANGE(16, enable),        ZQ_CHANGE(32, qualifier),   ZQ_CHANGE(64, actions),
    ZQ_CHANGE(128, elseActions),  ZQ_CHANGE(256, helpText),   ZQ_CHANGE(512, owner),
    ZQ_CHANGE(1024, changeDiary), ZQ_CHANGE(2048, properties), ZQ_CHANGE(4096, extraNumber),
    ZQ_CHANGE(8192, extraName),
};
#undef ZQ_CHANGE

#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, order, Same),         ZQ_OUTPUT(0, forms, Same),
    ZQ_OUTPUT(0, executeMask, Same),   ZQ_OUTPUT(0, enable, Same),
    ZQ_OUTPUT(1, qualifier, Same),     ZQ_OUTPUT(2, actions, Same),
    ZQ_OUTPUT(4, elseActions, Same),   ZQ_OUTPUT(8, helpText, Counted),
    ZQ_OUTPUT(64, owner, Slot),        ZQ_OUTPUT(16, changeDiary, Counted),
    ZQ_OUTPUT(32, properties, Same),   ZQ_OUTPUT(0, extraNumber, Same),
    ZQ_OUTPUT(0, extraName, Slot),
};
#undef ZQ_OUTPUT

constexpr FamilyRows kRows{
    "filter", "ZQCreateFilterArgs_G5d", kChanges, kOutputs,
    {kFilterTime, kFilterChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy), 128},
    kNoSuchFilter, kFilterExists,
};

using Filters = Family<Stored>;

}  // namespace

void ServeFilters(Host &host) {
  auto filters = std::make_shared<Filters>(host, kRows);
  BindServed(host, 1557, "ZQCreateFilterArgs_G5d", filters,
             &Filters::Create<ZQStatusReturn>);
  BindServed(host, 1556, "ZQSetFilterArgs_G5d", filters,
             &Filters::Set<ZQSetFilterArgs, ZQStatusReturn>);
  BindServed(host, 1555, "ZQGetByNameArgs_G5", filters, &Filters::Get<ZQGetByNameArgs, Reply>);
  BindServed(host, 1558, "ZQDeleteByNameArgs_G5b", filters,
             &Filters::Delete<ZQDeleteByNameArgs, ZQStatusReturn>);
  BindServed(host, 1559, "ZQGetListBySchemaArgs_G5b", filters,
             &Filters::List<ZQGetListBySchemaArgs>);
  BindSnapshot<ZQGetMultipleByNamesArgs, ZQGetMultipleFiltersReturn>(
      host, 1629, "ZQGetMultipleByNamesArgs_G5b");
}

}  // namespace zq::testhost
