// Byte vectors written as hex words, for tests that compare codecs with bytes worked out by hand.
#ifndef ZQ_TESTS_SUPPORT_HEX_BYTES_H
#define ZQ_TESTS_SUPPORT_HEX_BYTES_H

#include <cstring>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "support/xdr_memory.h"

namespace zq::test::mem {

// "00000004 6162" -> bytes; blanks are ignored.
inline Bytes Hex(const std::string &text) {
  Bytes out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The number of bytes the codec writes for a union of the given discriminant, decoded back and
// released; 0 when the codec rejects it, and then the decoder must reject the discriminant too.
template <class T>
int CodedSize(bool_t (*codec)(XDR *, T *), T *object, uint32_t discriminant) {
  Bytes out;
  T decoded;
  std::memset(static_cast<void *>(&decoded), 0, sizeof decoded);
  if (!Encode(codec, object, &out)) {
    EXPECT_FALSE(Decode(codec, Word(discriminant), &decoded)) << "discriminant " << discriminant;
    Release(codec, &decoded);
    return 0;
  }
  EXPECT_TRUE(Decode(codec, out, &decoded)) << "discriminant " << discriminant;
  Release(codec, &decoded);
  return static_cast<int>(out.size());
}

}  // namespace zq::test::mem

#endif
