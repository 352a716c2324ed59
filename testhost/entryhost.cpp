#include "testhost/entryhost.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace zq::testhost {

namespace {

// The host reads an entry id of one part.
std::string FirstPart(const ZQEntryIdList &id) {
  if (id.count == 0 || id.items == nullptr) return {};
  return std::string(id.items[0], strnlen(id.items[0], sizeof(ZQEntryId)));
}

std::string Text(const char *text) {
  return text != nullptr ? text : "";
}

ZQStatusList NoSuchEntry() {
  return StatusList({{2, kNoSuchEntry, "", ""}});
}

template <class Args, class Result>
Binding EntryBinding(Host &host, const char *argsCodec,
                     uint32_t (*serve)(EntryStore &, const Args &, Result &)) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [&host, serve](const Call &, void *args, void *result) {
    return serve(host.entries(), *static_cast<const Args *>(args), *static_cast<Result *>(result));
  };
  return b;
}

uint32_t Create(EntryStore &store, const ZQCreateEntryArgs &args, ZQCreateEntryReturn &reply) {
  auto id = store.Create(Text(args.schema), args.values);
  if (!id) return 0;
  std::memset(reply.entryId, 0, sizeof reply.entryId);
  std::memcpy(reply.entryId, id->data(), std::min(id->size(), sizeof reply.entryId));
  return 1;
}

uint32_t Set(EntryStore &store, const ZQSetEntryArgs &args, ZQStatusReturn &reply) {
  if (!store.Set(Text(args.schema), FirstPart(args.entryId), args.values)) {
    reply.status = NoSuchEntry();
  }
  return 1;
}

uint32_t Get(EntryStore &store, const ZQGetEntryArgs &args, ZQGetEntryReturn &reply) {
  std::vector<uint32_t> fields(args.fieldIds.items, args.fieldIds.items + args.fieldIds.count);
  ZQFieldValueList values{};
  if (!store.Get(Text(args.schema), FirstPart(args.entryId), fields, &values)) {
    reply.status = NoSuchEntry();
    return 1;
  }
  reply.values = values;
  return 1;
}

uint32_t Delete(EntryStore &store, const ZQDeleteEntryArgs &args, ZQStatusReturn &reply) {
  if (!store.Delete(Text(args.schema), FirstPart(args.entryId))) reply.status = NoSuchEntry();
  return 1;
}

}  // namespace

void ServeEntries(Host &host) {
  host.Bind(1532, EntryBinding(host, "ZQCreateEntryArgs_G5", &Create));
  host.Bind(1531, EntryBinding(host, "ZQSetEntryArgs_G5a", &Set));
  host.Bind(1528, EntryBinding(host, "ZQGetEntryArgs_G5", &Get));
  host.Bind(1533, EntryBinding(host, "ZQDeleteEntryArgs_G5", &Delete));
}

}  // namespace zq::testhost
