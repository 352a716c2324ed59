#include "testhost/fieldhost.h"

#include "testhost/definitionhost.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <utility>
#include <vector>

namespace zq::testhost {

namespace {

constexpr const char *kFamily = "field";
constexpr const char *kStoredCodec = "ZQCreateFieldArgs_G5c";
constexpr char kSeparator = '\x1f';

// A field is kept as the create record that made it, changed in place by each set.
using Stored = ZQCreateFieldArgs;

std::string Text(const char *text) { return text != nullptr ? text : ""; }

std::string Key(const char *schema, uint32_t id) {
  return Text(schema) + kSeparator + std::to_string(id);
}

// The ids of a schema's fields, ascending.
std::vector<uint32_t> IdsOf(Host &host, const char *schema) {
  const std::string prefix = Text(schema) + kSeparator;
  std::vector<uint32_t> ids;
  for (const std::string &name : host.definitions().Names(kFamily)) {
    if (name.compare(0, prefix.size(), prefix) == 0) {
      ids.push_back(static_cast<uint32_t>(std::stoul(name.substr(prefix.size()))));
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

ZQStatusList Error(uint32_t number) { return StatusList({{2, number, "", ""}}); }

// The host's reading of the change mask: which member of the stored record each bit replaces.
struct Change {
  uint32_t bit;
  size_t from;  // in the set record
  size_t to;    // in the stored record
  size_t size;
};
#define ZQ_CHANGE(bit, member, stored)                                  \
  Change {                                                              \
    bit, offsetof(ZQSetFieldArgs, member), offsetof(Stored, stored),    \
        sizeof(Stored::stored)                                          \
  }
constexpr Change kChanges[] = {
    ZQ_CHANGE(1, newName, fieldName),         ZQ_CHANGE(2, option, option),
    ZQ_CHANGE(4, createMode, createMode),     ZQ_CHANGE(8, defaultValue, defaultValue),
    ZQ_CHANGE(16, permissions, permissions),  ZQ_CHANGE(32, limit, limit),
    ZQ_CHANGE(64, display, display),          ZQ_CHANGE(128, helpText, helpText),
    ZQ_CHANGE(256, owner, owner),             ZQ_CHANGE(512, changeDiary, changeDiary),
    ZQ_CHANGE(1024, mapping, mapping),        ZQ_CHANGE(2048, fourth, fourth),
    ZQ_CHANGE(8192, properties, properties),
};
#undef ZQ_CHANGE

// The host's reading of the read's output mask.
#define ZQ_OUTPUT(bit, member, to, as)                                                          \
  Output {                                                                                      \
    bit, offsetof(Stored, member), offsetof(ZQGetFieldReturn, to), sizeof(ZQGetFieldReturn::to), \
        As::as                                                                                  \
  }
constexpr Output kOutputs[] = {
    ZQ_OUTPUT(0, fieldName, fieldName, Slot),
    ZQ_OUTPUT(1, mapping, mapping, Same),
    ZQ_OUTPUT(0, dataType, dataType, Same),
    ZQ_OUTPUT(0, option, option, Same),
    ZQ_OUTPUT(0, createMode, createMode, Same),
    ZQ_OUTPUT(0, fourth, fourth, Same),
    ZQ_OUTPUT(2, defaultValue, defaultValue, Same),
    ZQ_OUTPUT(4, permissions, permissions, Same),
    ZQ_OUTPUT(8, limit, limit, Same),
    ZQ_OUTPUT(16, display, display, Same),
    ZQ_OUTPUT(32, helpText, helpText, Counted),
    ZQ_OUTPUT(64, changeDiary, changeDiary, Counted),
    ZQ_OUTPUT(128, owner, owner, Slot),
    ZQ_OUTPUT(0, properties, properties, Same),
};
#undef ZQ_OUTPUT
constexpr uint32_t kLastChangedByBit = 256;

// A text as the host counts it: its bytes without the terminator, which the caller adds.
ZQCountedString Counted(char *text) {
  return {text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0, text};
}

template <class T>
T *Items(size_t n) {
  auto *items = static_cast<T *>(std::calloc(n == 0 ? 1 : n, sizeof(T)));
  if (items == nullptr) std::abort();
  return items;
}

class Fields {
 public:
  explicit Fields(Host &host) : host_(host), codec_(host.CodecOf(kStoredCodec)) {}

  uint32_t Create(const ZQCreateFieldArgs &args, ZQCreateFieldReturn &reply) {
    Stored record = args;
    record.control = {};
    if (record.fieldId == 0) {
      const std::vector<uint32_t> ids = IdsOf(host_, args.formName);
      record.fieldId = ids.empty() || ids.back() < kFirstFieldId ? kFirstFieldId : ids.back() + 1;
    }
    if (!host_.definitions().Create(kFamily, Key(args.formName, record.fieldId), codec_,
                                    &record)) {
      reply.status = Error(kFieldExists);
      return 1;
    }
    reply.fieldId = record.fieldId;
    return 1;
  }

  uint32_t Set(const ZQSetFieldArgs &args, ZQStatusReturn &reply) {
    const std::string key = Key(args.formName, args.fieldId);
    Stored stored{};
    if (!host_.definitions().Read(kFamily, key, codec_, &stored)) {
      reply.status = Error(kNoSuchField);
      return 1;
    }
    Stored changed = stored;  // members shared with the two records: only encoded
    for (const Change &c : kChanges) {
      if ((args.mask & c.bit) == 0) continue;
      std::memcpy(reinterpret_cast<char *>(&changed) + c.to,
                  reinterpret_cast<const char *>(&args) + c.from, c.size);
    }
    if (!host_.definitions().Replace(kFamily, key, codec_, &changed)) {
      reply.status = Error(kFieldExists);
    }
    ReleaseDecoded(codec_, &stored);
    return 1;
  }

  uint32_t Get(const ZQGetFieldArgs &args, ZQGetFieldReturn &reply) {
    Stored stored{};
    if (!Read(args.formName, args.fieldId, stored)) {
      reply.status = Error(kNoSuchField);
      return 1;
    }
    for (const Output &o : kOutputs) {
      if (o.bit == 0 || (args.mask & o.bit) != 0) Move(o, &stored, &reply);
    }
    // The first permission list is sent too, a second reading of the same.
    if ((args.mask & 4) != 0) {
      Stored again{};
      if (Read(args.formName, args.fieldId, again)) {
        reply.firstPermissions = again.permissions;
        again.permissions = {};
        ReleaseDecoded(codec_, &again);
      }
    }
    reply.timestamp = kFieldTime;
    if ((args.mask & kLastChangedByBit) != 0) {
      Slot(reply.lastChangedBy, sizeof reply.lastChangedBy, kFieldChanger);
    }
    ReleaseDecoded(codec_, &stored);
    return 1;
  }

  uint32_t Delete(const ZQDeleteFieldArgs &args, ZQStatusReturn &reply) {
    if (!host_.definitions().Delete(kFamily, Key(args.formName, args.fieldId))) {
      reply.status = Error(kNoSuchField);
    }
    return 1;
  }

  uint32_t DeleteSeveral(const ZQDeleteMultipleFieldsArgs &args, ZQStatusReturn &reply) {
    for (uint32_t i = 0; i < args.fieldIds.count; ++i) {
      if (!host_.definitions().Delete(kFamily,
                                      Key(args.formName, static_cast<uint32_t>(args.fieldIds.items[i])))) {
        reply.status = Error(kNoSuchField);
      }
    }
    return 1;
  }

  uint32_t List(const ZQGetListFieldArgs &args, ZQIdListReturn &reply) {
    const std::vector<uint32_t> ids = IdsOf(host_, args.formName);
    reply.ids.items = Items<ZQNumericId>(ids.size());
    reply.ids.count = static_cast<uint32_t>(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) reply.ids.items[i] = static_cast<ZQNumericId>(ids[i]);
    return 1;
  }

  uint32_t Names(const ZQGetListFieldNameArgs &args, ZQGetListFieldNameReturn &reply) {
    const std::vector<uint32_t> ids = IdsOf(host_, args.name);
    reply.names.items = Items<ZQName>(ids.size());
    for (uint32_t id : ids) {
      Stored stored{};
      if (!Read(args.name, id, stored)) continue;
      Slot(reply.names.items[reply.names.count++], sizeof(ZQName), stored.fieldName);
      ReleaseDecoded(codec_, &stored);
    }
    return 1;
  }

  // The lists the store keeps apart from one field read: ids, names, the four settings, the
  // default values, help texts, change diaries and property lists.
  uint32_t Several(const ZQGetMultipleFieldsArgs &args, ZQGetMultipleFieldsReturn &reply) {
    std::vector<uint32_t> ids;
    if (args.fieldIds.count != 0) {
      for (uint32_t i = 0; i < args.fieldIds.count; ++i) {
        ids.push_back(static_cast<uint32_t>(args.fieldIds.items[i]));
      }
    } else {
      ids = IdsOf(host_, args.formName);
    }
    const size_t n = ids.size();
    const uint32_t count = static_cast<uint32_t>(n);
    reply.flags = {count, Items<ZQFlagByte>(n)};
    const uint32_t m = args.mask;
    if (m & 1) reply.fieldIds = {count, Items<ZQNumericId>(n)};
    if (m & 2) reply.names = {count, Items<ZQName>(n)};
    if (m & 8) reply.dataTypes = {count, Items<uint32_t>(n)};
    if (m & 16) reply.options = {count, Items<uint32_t>(n)};
    if (m & 32) reply.createModes = {count, Items<uint32_t>(n)};
    if (m & 32768) reply.fourths = {count, Items<uint32_t>(n)};
    if (m & 64) reply.defaultValues = {count, Items<ZQValue>(n)};
    if (m & 1024) reply.helpTexts = {count, Items<ZQCountedString>(n)};
    if (m & 16384) reply.changeDiaries = {count, Items<ZQCountedString>(n)};
    if (m & 131072) reply.properties = {count, Items<ZQPropertyList>(n)};
    for (size_t i = 0; i < n; ++i) {
      Stored s{};
      if (!Read(args.formName, ids[i], s)) continue;
      reply.flags.items[i] = 1;
      if (m & 1) reply.fieldIds.items[i] = static_cast<ZQNumericId>(ids[i]);
      if (m & 2) Slot(reply.names.items[i], sizeof(ZQName), s.fieldName);
      if (m & 8) reply.dataTypes.items[i] = s.dataType;
      if (m & 16) reply.options.items[i] = s.option;
      if (m & 32) reply.createModes.items[i] = s.createMode;
      if (m & 32768) reply.fourths.items[i] = s.fourth;
      if (m & 64) std::swap(reply.defaultValues.items[i], s.defaultValue);
      if (m & 1024) reply.helpTexts.items[i] = Counted(std::exchange(s.helpText, nullptr));
      if (m & 16384) reply.changeDiaries.items[i] = Counted(std::exchange(s.changeDiary, nullptr));
      if (m & 131072) std::swap(reply.properties.items[i], s.properties);
      ReleaseDecoded(codec_, &s);
    }
    return 1;
  }

 private:
  bool Read(const char *schema, uint32_t id, Stored &stored) {
    return host_.definitions().Read(kFamily, Key(schema, id), codec_, &stored);
  }

  Host &host_;
  Codec codec_;
};

}  // namespace

void ServeFields(Host &host) {
  auto fields = std::make_shared<Fields>(host);
  BindTo(host, 1545, "ZQCreateFieldArgs_G5c", fields, &Fields::Create);
  BindTo(host, 1544, "ZQSetFieldArgs_G5c", fields, &Fields::Set);
  BindTo(host, 1543, "ZQGetFieldArgs_G5", fields, &Fields::Get);
  BindTo(host, 1700, "ZQGetFieldArgs_G5", fields, &Fields::Get);
  BindTo(host, 1546, "ZQDeleteFieldArgs_G5", fields, &Fields::Delete);
  BindTo(host, 1585, "ZQDeleteMultipleFieldsArgs_G5", fields, &Fields::DeleteSeveral);
  BindTo(host, 1547, "ZQGetListFieldArgs_G5b", fields, &Fields::List);
  BindTo(host, 1702, "ZQGetListFieldArgs_G5b", fields, &Fields::List);
  BindTo(host, 1548, "ZQGetListFieldNameArgs_G5b", fields, &Fields::Names);
  BindTo(host, 1549, "ZQGetMultipleFieldsArgs_G5", fields, &Fields::Several);
}

}  // namespace zq::testhost
