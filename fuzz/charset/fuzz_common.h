// The process charset of a fuzz input: its first byte picks one of the charsets whose string
// functions differ (single-byte, EUC-JP, Shift_JIS, Big5, UTF-8); the rest is the input.
#ifndef ZQ_FUZZ_CHARSET_FUZZ_COMMON_H
#define ZQ_FUZZ_CHARSET_FUZZ_COMMON_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "charset/charset.h"

namespace zq::fuzz {

inline std::string TakeCharsetAndText(const uint8_t *data, size_t size) {
  static constexpr int kCharsets[] = {0, 4, 5, 9, 65};
  if (size == 0) return {};
  SetCurrentCharset(kCharsets[data[0] % 5]);
  return std::string(reinterpret_cast<const char *>(data + 1), size - 1).c_str();
}

}  // namespace zq::fuzz

#endif
