#include "testhost/schemahost.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace zq::testhost {

namespace {

constexpr const char *kFamily = "schema";
constexpr const char *kStoredCodec = "ZQCreateSchemaArgs_G5c";

// A schema is kept as the create record that made it, changed in place by each set.
using Stored = ZQCreateSchemaArgs;

std::string Text(const char *text) {
  return text != nullptr ? text : "";
}

ZQStatusList Error(uint32_t number) {
  return StatusList({{2, number, "", ""}});
}

// The host's reading of the change mask: which member of the stored record each bit replaces.
struct Change {
  uint32_t bit;
  size_t from;  // in the set record
  size_t to;    // in the stored record
  size_t size;
};
#define ZQ_CHANGE(bit, member) \
  Change { bit, offsetof(ZQSetSchemaArgs, member), offsetof(Stored, member), sizeof(Stored::member) }
constexpr Change kChanges[] = {
    ZQ_CHANGE(2, compound),    ZQ_CHANGE(4, permissions),  ZQ_CHANGE(8, ids),
    ZQ_CHANGE(16, listFields), ZQ_CHANGE(32, sort),        ZQ_CHANGE(64, indexes),
    ZQ_CHANGE(128, helpText),  ZQ_CHANGE(256, owner),      ZQ_CHANGE(512, changeDiary),
    ZQ_CHANGE(1024, properties), ZQ_CHANGE(2048, extraName), ZQ_CHANGE(4096, schedule),
    ZQ_CHANGE(8192, link),
};
#undef ZQ_CHANGE

// The host's reading of the output mask, and how each stored member becomes a reply member.
enum class As : uint8_t { Same, Counted, Slot };
struct Output {
  uint32_t bit;  // 0: always returned
  size_t from;
  size_t to;
  size_t size;
  As as;
};
#define ZQ_OUTPUT(bit, member, to, as)                                                   \
  Output {                                                                               \
    bit, offsetof(Stored, member), offsetof(ZQGetSchemaReturn, to),                      \
        sizeof(ZQGetSchemaReturn::to), As::as                                            \
  }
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

void Slot(char *slot, size_t size, const char *text) {
  std::memset(slot, 0, size);
  if (text != nullptr) std::memcpy(slot, text, strnlen(text, size - 1));
}

// One stored member into a reply member or list item of `size` bytes, by how the host sends it.
void MoveMember(As as, char *source, char *target, size_t size) {
  switch (as) {
    case As::Same:
      std::memcpy(target, source, size);
      std::memset(source, 0, size);
      break;
    case As::Counted: {
      char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      std::memset(source, 0, sizeof(void *));
      auto *counted = reinterpret_cast<ZQCountedString *>(target);
      counted->length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
      counted->bytes = text;
      break;
    }
    case As::Slot: {
      const char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      Slot(target, size, text);
      break;
    }
  }
}

void Move(const Output &o, Stored &from, ZQGetSchemaReturn &to) {
  MoveMember(o.as, reinterpret_cast<char *>(&from) + o.from, reinterpret_cast<char *>(&to) + o.to,
             o.size);
}

constexpr size_t ItemSize(As as, size_t member) {
  return as == As::Counted ? sizeof(ZQCountedString) : as == As::Slot ? sizeof(ZQName) : member;
}

// The host's reading of the multiple read's mask: which list each bit asks for and what fills
// its item for each schema asked for.
enum class Fill : uint8_t { Member, Found, Time, Changer };
struct Column {
  uint32_t bit;  // 0: always returned
  size_t list;   // the list header in the reply
  size_t item;   // bytes of one item
  Fill fill;
  size_t from;   // Member: in the stored record
  As as;
};
#define ZQ_COLUMN(bit, list, member, as)                                                       \
  Column {                                                                                     \
    bit, offsetof(ZQGetMultipleSchemasReturn, list), ItemSize(As::as, sizeof(Stored::member)), \
        Fill::Member, offsetof(Stored, member), As::as                                         \
  }
#define ZQ_HOST_COLUMN(bit, list, fill, size) \
  Column { bit, offsetof(ZQGetMultipleSchemasReturn, list), size, Fill::fill, 0, As::Same }
constexpr Column kColumns[] = {
    ZQ_HOST_COLUMN(1, flags, Found, sizeof(ZQFlagByte)),
    ZQ_COLUMN(2, names, name, Slot),
    ZQ_COLUMN(4, compounds, compound, Same),
    ZQ_COLUMN(0, relations, relations, Same),
    ZQ_COLUMN(8, permissions, permissions, Same),
    ZQ_COLUMN(16, ids, ids, Same),
    ZQ_COLUMN(32, listFields, listFields, Same),
    ZQ_COLUMN(64, sorts, sort, Same),
    ZQ_COLUMN(128, indexes, indexes, Same),
    ZQ_COLUMN(256, extraNames, extraName, Slot),
    ZQ_COLUMN(512, helpTexts, helpText, Counted),
    ZQ_HOST_COLUMN(1024, timestamps, Time, sizeof(ZQTimestamp)),
    ZQ_COLUMN(2048, owners, owner, Slot),
    ZQ_HOST_COLUMN(4096, lastChangedBy, Changer, sizeof(ZQAccountName)),
    ZQ_COLUMN(8192, changeDiaries, changeDiary, Counted),
    ZQ_COLUMN(16384, properties, properties, Same),
    ZQ_COLUMN(32768, schedules, schedule, Same),
    ZQ_COLUMN(65536, links, link, Same),
};
#undef ZQ_COLUMN
#undef ZQ_HOST_COLUMN

// Every list of the multiple read has this header.
struct ListHeader {
  uint32_t count;
  char *items;
};

class Schemas {
 public:
  explicit Schemas(Host &host) : host_(host), codec_(host.CodecOf(kStoredCodec)) {}

  uint32_t Create(const ZQCreateSchemaArgs &args, ZQStatusReturn &reply) {
    Stored record = args;
    record.control = {};
    if (!host_.definitions().Create(kFamily, Text(args.name), codec_, &record)) {
      reply.status = Error(kSchemaExists);
    }
    return 1;
  }

  uint32_t Set(const ZQSetSchemaArgs &args, ZQStatusReturn &reply) {
    const std::string name = Text(args.name);
    Stored stored{};
    if (!host_.definitions().Read(kFamily, name, codec_, &stored)) {
      reply.status = Error(kNoSuchSchema);
      return 1;
    }
    Stored changed = stored;  // members shared with the two records: only encoded
    for (const Change &c : kChanges) {
      if ((args.mask & c.bit) == 0) continue;
      std::memcpy(reinterpret_cast<char *>(&changed) + c.to,
                  reinterpret_cast<const char *>(&args) + c.from, c.size);
    }
    const bool renamed = (args.mask & 1) != 0;
    if (renamed) changed.name = args.newName;
    const bool ok = host_.definitions().Replace(kFamily, name, codec_, &changed) &&
                    (!renamed || host_.definitions().Rename(kFamily, name, Text(args.newName)));
    ReleaseDecoded(codec_, &stored);
    if (!ok) reply.status = Error(kSchemaExists);
    return 1;
  }

  uint32_t Get(const ZQGetByNameArgs &args, ZQGetSchemaReturn &reply) {
    Stored stored{};
    if (!host_.definitions().Read(kFamily, Text(args.name), codec_, &stored)) {
      reply.status = Error(kNoSuchSchema);
      return 1;
    }
    for (const Output &o : kOutputs) {
      if (o.bit == 0 || (args.mask & o.bit) != 0) Move(o, stored, reply);
    }
    // The first permission list is sent too, a second reading of the same.
    if ((args.mask & 2) != 0) {
      Stored again{};
      if (host_.definitions().Read(kFamily, Text(args.name), codec_, &again)) {
        reply.firstPermissions = again.permissions;
        again.permissions = {};
        ReleaseDecoded(codec_, &again);
      }
    }
    reply.timestamp = kSchemaTime;
    if ((args.mask & 4096) != 0) Slot(reply.lastChangedBy, sizeof reply.lastChangedBy, kSchemaChanger);
    ReleaseDecoded(codec_, &stored);
    return 1;
  }

  // Parallel lists, one item per name asked for (every schema when none is), empty items for a
  // schema the host does not have.
  uint32_t Multiple(const ZQGetMultipleSchemasArgs &args, ZQGetMultipleSchemasReturn &reply) {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < args.names.count; ++i) {
      names.emplace_back(args.names.items[i], strnlen(args.names.items[i], sizeof(ZQName)));
    }
    if (names.empty()) names = host_.definitions().Names(kFamily);
    const auto n = static_cast<uint32_t>(names.size());
    if (n == 0) return 1;
    char *base = reinterpret_cast<char *>(&reply);
    for (const Column &col : kColumns) {
      if (col.bit != 0 && (args.mask & col.bit) == 0) continue;
      ListHeader header{n, static_cast<char *>(std::calloc(n, col.item))};
      if (header.items == nullptr) std::abort();
      std::memcpy(base + col.list, &header, sizeof header);
    }
    for (uint32_t i = 0; i < n; ++i) {
      Stored stored{};
      const bool found = host_.definitions().Read(kFamily, names[i], codec_, &stored);
      for (const Column &col : kColumns) {
        if (col.bit != 0 && (args.mask & col.bit) == 0) continue;
        ListHeader header;
        std::memcpy(&header, base + col.list, sizeof header);
        char *item = header.items + size_t{i} * col.item;
        switch (col.fill) {
          case Fill::Found:
            *reinterpret_cast<ZQFlagByte *>(item) = found ? 1 : 0;
            break;
          case Fill::Time:
            if (found) std::memcpy(item, &kSchemaTime, sizeof kSchemaTime);
            break;
          case Fill::Changer:
            if (found) Slot(item, col.item, kSchemaChanger);
            break;
          case Fill::Member:
            if (found) MoveMember(col.as, reinterpret_cast<char *>(&stored) + col.from, item, col.item);
            break;
        }
      }
      if (found) ReleaseDecoded(codec_, &stored);
    }
    return 1;
  }

  uint32_t Delete(const ZQDeleteByNameArgs &args, ZQStatusReturn &reply) {
    if (!host_.definitions().Delete(kFamily, Text(args.name))) reply.status = Error(kNoSuchSchema);
    return 1;
  }

  uint32_t List(const ZQGetListSchemaArgs &, ZQNameListReturn &reply) {
    ZQCountedStringList names = CountedStrings(host_.definitions().Names(kFamily));
    static_assert(sizeof names == sizeof reply.names);
    std::memcpy(static_cast<void *>(&reply.names), &names, sizeof names);
    return 1;
  }

 private:
  Host &host_;
  Codec codec_;
};

template <class Args, class Result>
void BindTo(Host &host, uint16_t slot, const char *argsCodec, std::shared_ptr<Schemas> schemas,
            uint32_t (Schemas::*serve)(const Args &, Result &)) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [schemas, serve](const Call &, void *args, void *result) {
    return ((*schemas).*serve)(*static_cast<const Args *>(args), *static_cast<Result *>(result));
  };
  host.Bind(slot, std::move(b));
}

}  // namespace

void ServeSchemas(Host &host) {
  auto schemas = std::make_shared<Schemas>(host);
  BindTo(host, 1540, "ZQCreateSchemaArgs_G5c", schemas, &Schemas::Create);
  BindTo(host, 1539, "ZQSetSchemaArgs_G5c", schemas, &Schemas::Set);
  BindTo(host, 1538, "ZQGetByNameArgs_G5", schemas, &Schemas::Get);
  BindTo(host, 1701, "ZQGetByNameArgs_G5", schemas, &Schemas::Get);
  BindTo(host, 1541, "ZQDeleteByNameArgs_G5b", schemas, &Schemas::Delete);
  BindTo(host, 1542, "ZQGetListSchemaArgs_G5b", schemas, &Schemas::List);
  BindTo(host, 1703, "ZQGetListSchemaArgs_G5b", schemas, &Schemas::List);
  BindTo(host, 1626, "ZQGetMultipleSchemasArgs_G5b", schemas, &Schemas::Multiple);
}

}  // namespace zq::testhost
