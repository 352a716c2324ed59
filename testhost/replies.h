// Replies in the host's own form: everything the host hands the library lives on the heap, as a
// host allocates it (texts with malloc, counted names, big-endian data headers, list holders).
#ifndef ZQ_TESTHOST_REPLIES_H
#define ZQ_TESTHOST_REPLIES_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/zqapi.h"

namespace zq::testhost {

struct StatusSpec {
  uint32_t severity;
  uint32_t number;
  std::string message;
  std::string detail;
};

char *HeapText(std::string_view text);
// A status list as the host sends it: most severe first, texts on the heap (an empty detail is
// sent as a null text).
ZQStatusList StatusList(const std::vector<StatusSpec> &entries);
// Names in the host's counted form: each length counts the terminator unless told otherwise.
ZQCountedStringList CountedStrings(const std::vector<std::string> &texts,
                                   bool countTerminator = true);
// The bytes of a large value or an export: the 8-byte header (compressed flag, uncompressed
// length, both big-endian), then the data.
ZQCountedString DataReply(uint32_t compressed, uint32_t uncompressedLength, std::string_view data);

// Data packed as a host packs a large value, made with zlib itself: 0x1f 0x8c, method 2, flags 0,
// the length little-endian, raw DEFLATE, the CRC-32 little-endian.
std::string PackedContainer(std::string_view data);

// A list header the host allocates for the library to release with its holder.
template <class T>
T *Held(const T &header) {
  T *holder = static_cast<T *>(std::malloc(sizeof(T)));
  if (holder == nullptr) std::abort();
  std::memcpy(static_cast<void *>(holder), &header, sizeof(T));
  return holder;
}

}  // namespace zq::testhost

#endif
