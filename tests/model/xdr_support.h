// Encoding, decoding and releasing through memory streams, with byte vectors written as hex.
#ifndef ZQ_TESTS_MODEL_XDR_SUPPORT_H
#define ZQ_TESTS_MODEL_XDR_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rpcrt/zqxdr.h"

namespace zq::test {

using Bytes = std::vector<std::uint8_t>;

// "00000004 6162" -> bytes; blanks are ignored.
inline Bytes Hex(const std::string &text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits += c;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

template <class T>
using Codec = bool_t (*)(XDR *, T *);

// The bytes the codec writes; ok tells whether it succeeded (the bytes then stop where it failed).
template <class T>
Bytes Encode(Codec<T> codec, T *object, bool *ok = nullptr) {
  std::vector<char> buffer(1 << 20);
  XDR xdrs{};  // libtirpc's memory stream; a zeroed x_public is a stream without context
  xdrmem_create(&xdrs, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE);
  bool_t result = codec(&xdrs, object);
  if (ok != nullptr) *ok = result != 0;
  u_int used = xdr_getpos(&xdrs);
  return Bytes(buffer.begin(), buffer.begin() + used);
}

template <class T>
void Release(Codec<T> codec, T *object) {
  XDR xdrs{};
  xdrs.x_op = XDR_FREE;
  codec(&xdrs, object);
}

// Decodes into a zeroed object; true when the codec succeeded and read every byte.
template <class T>
bool Decode(Codec<T> codec, const Bytes &bytes, T *object) {
  std::memset(static_cast<void *>(object), 0, sizeof(T));  // unions included, all 8 bytes
  std::vector<char> buffer(bytes.begin(), bytes.end());
  XDR xdrs{};
  xdrmem_create(&xdrs, buffer.data(), static_cast<u_int>(buffer.size()), XDR_DECODE);
  bool_t ok = codec(&xdrs, object);
  return ok && xdr_getpos(&xdrs) == bytes.size();
}

}  // namespace zq::test

#endif
