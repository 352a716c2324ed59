// Process-wide state of the frame. Internal.
#ifndef ZQ_API_FRAME_H
#define ZQ_API_FRAME_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "api/zqi.h"
#include "charset/charset.h"

namespace zq::api {

inline constexpr uint32_t kCharsetUnknown = 0xFFFFFFFFu;

// Zeroes every byte of a record (unions included) in 16-byte stores: for records of a few hundred
// bytes the string instruction a plain memset becomes costs more than the rest of a call.
template <class T>
inline void ZeroRecord(T *object) {
  auto *bytes = reinterpret_cast<unsigned char *>(object);
  constexpr size_t kChunk = 16;
  constexpr size_t kWhole = sizeof(T) / kChunk;
#pragma GCC unroll 32
  for (size_t i = 0; i < kWhole; ++i) std::memset(bytes + i * kChunk, 0, kChunk);
  if constexpr (sizeof(T) % kChunk != 0) {
    std::memset(bytes + kWhole * kChunk, 0, sizeof(T) % kChunk);
  }
}

// Server-information item 55: the server's charset name, of which 32 bytes are read.
inline constexpr uint32_t kCharsetItem = 55;
inline constexpr size_t kCharsetTextBytes = 32;
inline constexpr uint32_t kTextValue = 4;

// FillCallContextRecord on a record known to be zero already (every record of a call is zeroed
// first): the same filling, the charset query and the interface-version call.
void FillZeroedContextRecord(ZQCallContextRecord *record, const ZQCallContext *context);

// The number of a charset name the server gave.
CharsetNumber CharsetNumberForServerName(const char *name);
void ReleaseCharsetReply(ZQGetServerInfoReturn *reply);

// The server's charset number, kCharsetUnknown until the host has answered the charset query.
uint32_t ServerCharsetNumber();
void StoreServerCharset(uint32_t number);

// A host text handed over as char*: grown by one byte and terminated when its counted bytes do
// not end in NUL. False when the growth fails (the text is left as it was).
bool TerminateCountedText(ZQCountedString *text);

}  // namespace zq::api

#endif
