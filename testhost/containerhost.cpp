#include "testhost/containerhost.h"

#include "testhost/familyhost.h"

namespace zq::testhost {

namespace {

using Stored = ZQCreateContainerArgs;
using Reply = ZQGetContainerReturn;

// The flag owns no bit: the host takes it from every change.
#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetContainerArgs, Stored, bit, member)
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, permissions),    ZQ_CHANGE(4, ids),          ZQ_CHANGE(8, ownerObjects),
    ZQ_CHANGE(16, containerType), ZQ_CHANGE(32, references),  ZQ_CHANGE(64, label),
    ZQ_CHANGE(128, description),  ZQ_CHANGE(256, helpText),   ZQ_CHANGE(512, owner),
    ZQ_CHANGE(1024, changeDiary), ZQ_CHANGE(2048, properties), ZQ_CHANGE(0, flag),
};
#undef ZQ_CHANGE

#define ZQ_OUTPUT(bit, member, as) ZQ_HOST_OUTPUT(Stored, Reply, bit, member, member, as)
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(1, permissions, Same),    ZQ_OUTPUT(2, ids, Same),
    ZQ_OUTPUT(4, ownerObjects, Same),   ZQ_OUTPUT(8, label, Counted),
    ZQ_OUTPUT(16, description, Counted), ZQ_OUTPUT(32, containerType, Same),
    ZQ_OUTPUT(64, references, Same),    ZQ_OUTPUT(128, helpText, Counted),
    ZQ_OUTPUT(1024, owner, Slot),       ZQ_OUTPUT(256, changeDiary, Counted),
    ZQ_OUTPUT(512, properties, Same),
};
#undef ZQ_OUTPUT

constexpr FamilyRows kRows{
    "container", "ZQCreateContainerArgs_G5b", kChanges, kOutputs,
    {kContainerTime, kContainerChanger, offsetof(Reply, timestamp), offsetof(Reply, lastChangedBy),
     2048},
    kNoSuchContainer, kContainerExists,
};

using Containers = Family<Stored>;

}  // namespace

void ServeContainers(Host &host) {
  auto served = std::make_shared<Containers>(host, kRows);
  BindServed(host, 1607, "ZQCreateContainerArgs_G5b", served,
             &Containers::Create<ZQStatusReturn>);
  BindServed(host, 1606, "ZQSetContainerArgs_G5b", served,
             &Containers::Set<ZQSetContainerArgs, ZQStatusReturn>);
  BindServed(host, 1605, "ZQGetContainerArgs_G5", served,
             &Containers::Get<ZQGetContainerArgs, Reply>);
  BindServed(host, 1608, "ZQDeleteByNameArgs_G5b", served,
             &Containers::Delete<ZQDeleteByNameArgs, ZQStatusReturn>);
  BindSnapshot<ZQGetListContainerArgs, ZQGetListContainerReturn>(host, 1609,
                                                                 "ZQGetListContainerArgs_G5b");
  BindSnapshot<ZQGetMultipleContainersArgs, ZQGetMultipleContainersReturn>(
      host, 1627, "ZQGetMultipleContainersArgs_G5b");
}

}  // namespace zq::testhost
