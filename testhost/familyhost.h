// A definition family served from the host's definition store, as a server would: each
// definition kept as the create record that made it, changed in place by each set through the
// host's own reading of the change mask, read back through its own reading of the output mask.
#ifndef ZQ_TESTHOST_FAMILYHOST_H
#define ZQ_TESTHOST_FAMILYHOST_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "testhost/testhost.h"

namespace zq::testhost {

// Which member of the stored record a change bit replaces.
struct Change {
  uint32_t bit;
  size_t from;  // in the set record
  size_t to;    // in the stored record
  size_t size;
};

// How a stored member becomes a reply member, and the output bit that asks for it (0: always).
enum class As : uint8_t { Same, Counted, Slot };
struct Output {
  uint32_t bit;
  size_t from;
  size_t to;
  size_t size;
  As as;
};

#define ZQ_HOST_CHANGE(Set, Stored, bit, member) \
  ::zq::testhost::Change { bit, offsetof(Set, member), offsetof(Stored, member), sizeof(Stored::member) }
#define ZQ_HOST_OUTPUT(Stored, Reply, bit, member, to, as)                             \
  ::zq::testhost::Output {                                                             \
    bit, offsetof(Stored, member), offsetof(Reply, to), sizeof(Reply::to),             \
        ::zq::testhost::As::as                                                         \
  }

// What the host stamps on every definition it reads back.
struct Stamp {
  ZQTimestamp time;
  const char *changer;
  size_t timeAt;       // in the reply
  size_t changerAt;    // the reply's 255-byte last-changed-by slot
  uint32_t changerBit;
};

struct FamilyRows {
  const char *family;
  const char *storedCodec;
  std::span<const Change> changes;
  std::span<const Output> outputs;
  Stamp stamp;
  uint32_t unknown;  // the error of a name the store does not hold
  uint32_t exists;   // the error of a name it holds already
};

// Copies text into a name slot, cut and terminated.
void FillSlot(char *slot, size_t size, const char *text);
// Moves a stored member into the reply as the output says.
void MoveOutput(const Output &o, void *stored, void *reply);
ZQStatusList ErrorStatus(uint32_t number);

// Definitions kept under their name; the set renames through `newName` with bit 1.
struct ByName {
  static constexpr bool kRenames = true;
  template <class Args>
  static std::string Of(const Args &args) {
    return args.name != nullptr ? args.name : "";
  }
};

// The family's procedures. Stored is the create record; Keys tells the key of a record.
template <class Stored, class Keys = ByName>
class Family {
 public:
  Family(Host &host, const FamilyRows &rows)
      : host_(host), rows_(rows), codec_(host.CodecOf(rows.storedCodec)) {}

  template <class Result>
  uint32_t Create(const Stored &args, Result &reply) {
    Stored record = args;
    record.control = {};
    if (!host_.definitions().Create(rows_.family, Keys::Of(args), codec_, &record)) {
      reply.status = ErrorStatus(rows_.exists);
    }
    return 1;
  }

  template <class SetArgs, class Result>
  uint32_t Set(const SetArgs &args, Result &reply) {
    const std::string name = Keys::Of(args);
    Stored stored{};
    if (!host_.definitions().Read(rows_.family, name, codec_, &stored)) {
      reply.status = ErrorStatus(rows_.unknown);
      return 1;
    }
    Stored changed = stored;  // members shared with the two records: only encoded
    for (const Change &c : rows_.changes) {
      if (c.bit != 0 && (args.mask & c.bit) == 0) continue;  // bit 0: taken from every change
      std::memcpy(reinterpret_cast<char *>(&changed) + c.to,
                  reinterpret_cast<const char *>(&args) + c.from, c.size);
    }
    bool renamed = false;
    if constexpr (Keys::kRenames) {
      renamed = (args.mask & 1) != 0;
      if (renamed) changed.name = args.newName;
    }
    const bool ok =
        host_.definitions().Replace(rows_.family, name, codec_, &changed) &&
        (!renamed || host_.definitions().Rename(rows_.family, name, Text(changed.name)));
    ReleaseDecoded(codec_, &stored);
    if (!ok) reply.status = ErrorStatus(rows_.exists);
    return 1;
  }

  template <class GetArgs, class Reply>
  uint32_t Get(const GetArgs &args, Reply &reply) {
    Stored stored{};
    if (!host_.definitions().Read(rows_.family, Keys::Of(args), codec_, &stored)) {
      reply.status = ErrorStatus(rows_.unknown);
      return 1;
    }
    for (const Output &o : rows_.outputs) {
      if (o.bit == 0 || (args.mask & o.bit) != 0) MoveOutput(o, &stored, &reply);
    }
    auto *bytes = reinterpret_cast<char *>(&reply);
    std::memcpy(bytes + rows_.stamp.timeAt, &rows_.stamp.time, sizeof rows_.stamp.time);
    if ((args.mask & rows_.stamp.changerBit) != 0) {
      FillSlot(bytes + rows_.stamp.changerAt, sizeof(ZQAccountName), rows_.stamp.changer);
    }
    ReleaseDecoded(codec_, &stored);
    return 1;
  }

  template <class DeleteArgs, class Result>
  uint32_t Delete(const DeleteArgs &args, Result &reply) {
    if (!host_.definitions().Delete(rows_.family, Keys::Of(args))) {
      reply.status = ErrorStatus(rows_.unknown);
    }
    return 1;
  }

  template <class ListArgs>
  uint32_t List(const ListArgs &, ZQNameListReturn &reply) {
    ZQCountedStringList names = CountedStrings(host_.definitions().Names(rows_.family));
    static_assert(sizeof names == sizeof reply.names);
    std::memcpy(static_cast<void *>(&reply.names), &names, sizeof names);
    return 1;
  }

  Codec codec() const { return codec_; }
  Host &host() { return host_; }

 private:
  static std::string Text(const char *text) { return text != nullptr ? text : ""; }

  Host &host_;
  const FamilyRows &rows_;
  Codec codec_;
};

// Binds a slot to a member of a served family, snapshotting its argument record.
template <class Served, class Owner, class Args, class Result>
void BindServed(Host &host, uint16_t slot, const char *argsCodec, std::shared_ptr<Served> served,
                uint32_t (Owner::*serve)(const Args &, Result &)) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [served, serve](const Call &, void *args, void *result) {
    return ((*served).*serve)(*static_cast<const Args *>(args), *static_cast<Result *>(result));
  };
  host.Bind(slot, std::move(b));
}

// Binds a slot that only snapshots its argument record and answers success (a test fills the
// reply it wants).
template <class Args, class Result>
void BindSnapshot(Host &host, uint16_t slot, const char *argsCodec) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  host.Bind(slot, std::move(b));
}

}  // namespace zq::testhost

#endif
