// What the host's definition procedures share: the reading of an output mask as a table of
// stored members and reply members, and the binding of a store's procedures to their slots.
#ifndef ZQ_TESTHOST_DEFINITIONHOST_H
#define ZQ_TESTHOST_DEFINITIONHOST_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "testhost/testhost.h"

namespace zq::testhost {

// A name slot filled from a text: cut to the slot, terminated, the rest zero.
inline void Slot(char *slot, size_t size, const char *text) {
  std::memset(slot, 0, size);
  if (text != nullptr) std::memcpy(slot, text, strnlen(text, size - 1));
}

// How a stored member becomes a reply member: moved, a text counted (its bytes without the
// terminator), or a text put into a name slot.
enum class As : uint8_t { Same, Counted, Slot };
struct Output {
  uint32_t bit;  // 0: always returned
  size_t from;   // in the stored record
  size_t to;     // in the reply
  size_t size;   // of the reply member
  As as;
};

// Moves the member from the stored record (which loses what it moved) into the reply.
inline void Move(const Output &o, void *stored, void *reply) {
  char *source = static_cast<char *>(stored) + o.from;
  char *target = static_cast<char *>(reply) + o.to;
  switch (o.as) {
    case As::Same:
      std::memcpy(target, source, o.size);
      std::memset(source, 0, o.size);
      break;
    case As::Counted: {
      char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      std::memset(source, 0, sizeof(void *));
      const ZQCountedString counted{text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0,
                                    text};
      std::memcpy(target, &counted, sizeof counted);
      break;
    }
    case As::Slot: {
      const char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      Slot(target, o.size, text);
      break;
    }
  }
}

// Binds one procedure of a store to its slot, with argument snapshots through the named codec.
template <class Store, class Args, class Result>
void BindTo(Host &host, uint16_t slot, const char *argsCodec, std::shared_ptr<Store> store,
            uint32_t (Store::*serve)(const Args &, Result &)) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [store, serve](const Call &, void *args, void *result) {
    return ((*store).*serve)(*static_cast<const Args *>(args), *static_cast<Result *>(result));
  };
  host.Bind(slot, std::move(b));
}

}  // namespace zq::testhost

#endif
