#include "testhost/schemahost.h"

#include "testhost/familyhost.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace zq::testhost {

namespace {

constexpr const char *kFamily = "schema";
constexpr const char *kStoredCodec = "ZQCreateSchemaArgs_G5c";

// A schema is kept as the create record that made it, changed in place by each set.
using Stored = ZQCreateSchemaArgs;

// The host's reading of the change mask: which member of the stored record each bit replaces.
#define ZQ_CHANGE(bit, member) ZQ_HOST_CHANGE(ZQSetSchemaArgs, Stored, bit, member)
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, compound),    ZQ_CHANGE(4, permissions),  ZQ_CHANGE(8, ids),
    ZQ_CHANGE(16, listFields), ZQ_CHANGE(32, sort),        ZQ_CHANGE(64, indexes),
    ZQ_CHANGE(128, helpText),  ZQ_CHANGE(256, owner),      ZQ_CHANGE(512, changeDiary),
    ZQ_CHANGE(1024, properties), ZQ_CHANGE(2048, extraName), ZQ_CHANGE(4096, schedule),
    ZQ_CHANGE(8192, link),
};
#undef ZQ_CHANGE

// The host's reading of the output mask, and how each stored member becomes a reply member.
#define ZQ_OUTPUT(bit, member, to, as) \
  ZQ_HOST_OUTPUT(Stored, ZQGetSchemaReturn, bit, member, to, as)
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(1, compound, compound, Same),
    ZQ_OUTPUT(0, relations, relations, Same),
    ZQ_OUTPUT(2, permissions, permissions, Same),
    ZQ_OUTPUT(4, ids, ids, Same),
    ZQ_OUTPUT(8, listFields, listFields, Same),
    ZQ_OUTPUT(16, sort, sort, Same),
    ZQ_OUTPUT(32, indexes, indexes, Same),
    ZQ_OUTPUT(512, schedule, schedule, Same),
    ZQ_OUTPUT(1024, link, link, Same),
    ZQ_OUTPUT(0, extraName, extraName, Slot),
    ZQ_OUTPUT(64, helpText, helpText, Counted),
    ZQ_OUTPUT(2048, owner, owner, Slot),
    ZQ_OUTPUT(128, changeDiary, changeDiary, Counted),
    ZQ_OUTPUT(256, properties, properties, Same),
};
#undef ZQ_OUTPUT

constexpr FamilyRows kRows{
    kFamily,
    kStoredCodec,
    kChanges,
    kOutputs,
    {kSchemaTime, kSchemaChanger, offsetof(ZQGetSchemaReturn, timestamp),
     offsetof(ZQGetSchemaReturn, lastChangedBy), 4096},
    kNoSuchSchema,
    kSchemaExists,
};

class Schemas : public Family<Stored> {
 public:
  explicit Schemas(Host &host) : Family(host, kRows) {}

  uint32_t Create(const ZQCreateSchemaArgs &args, ZQStatusReturn &reply) {
    return Family::Create(args, reply);
  }
  uint32_t Set(const ZQSetSchemaArgs &args, ZQStatusReturn &reply) {
    return Family::Set(args, reply);
  }
  uint32_t Delete(const ZQDeleteByNameArgs &args, ZQStatusReturn &reply) {
    return Family::Delete(args, reply);
  }
  uint32_t List(const ZQGetListSchemaArgs &args, ZQNameListReturn &reply) {
    return Family::List(args, reply);
  }

  uint32_t Get(const ZQGetByNameArgs &args, ZQGetSchemaReturn &reply) {
    Family::Get(args, reply);
    // The first permission list is sent too, a second reading of the same.
    if ((args.mask & 2) != 0 && reply.status.count == 0) {
      Stored again{};
      if (host().definitions().Read(kFamily, args.name != nullptr ? args.name : "", codec(),
                                    &again)) {
        reply.firstPermissions = again.permissions;
        again.permissions = {};
        ReleaseDecoded(codec(), &again);
      }
    }
    return 1;
  }
};

}  // namespace

void ServeSchemas(Host &host) {
  auto schemas = std::make_shared<Schemas>(host);
  BindServed(host, 1540, "ZQCreateSchemaArgs_G5c", schemas, &Schemas::Create);
  BindServed(host, 1539, "ZQSetSchemaArgs_G5c", schemas, &Schemas::Set);
  BindServed(host, 1538, "ZQGetByNameArgs_G5", schemas, &Schemas::Get);
  BindServed(host, 1701, "ZQGetByNameArgs_G5", schemas, &Schemas::Get);
  BindServed(host, 1541, "ZQDeleteByNameArgs_G5b", schemas, &Schemas::Delete);
  BindServed(host, 1542, "ZQGetListSchemaArgs_G5b", schemas, &Schemas::List);
  BindServed(host, 1703, "ZQGetListSchemaArgs_G5b", schemas, &Schemas::List);
}

}  // namespace zq::testhost
