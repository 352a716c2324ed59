// Encoding into, decoding from and releasing through memory streams without a context, for tests
// that compare codecs with bytes worked out by hand.
#ifndef ZQ_TESTS_SUPPORT_XDR_MEMORY_H
#define ZQ_TESTS_SUPPORT_XDR_MEMORY_H

#include <cstdint>
#include <vector>

#include "rpcrt/zqxdr.h"

namespace zq::test::mem {

using Bytes = std::vector<unsigned char>;

// The bytes the codec wrote go to out, also when it failed (they stop where it did).
template <class T>
bool Encode(bool_t (*codec)(XDR *, T *), T *object, Bytes *out) {
  std::vector<char> buf(1 << 16);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
  bool ok = codec(&x, object);
  out->assign(buf.begin(), buf.begin() + xdr_getpos(&x));
  return ok;
}

template <class T>
bool Decode(bool_t (*codec)(XDR *, T *), const Bytes &in, T *object) {
  std::vector<char> buf(in.begin(), in.end());
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  return codec(&x, object);
}

template <class T>
void Release(bool_t (*codec)(XDR *, T *), T *object) {
  XDR x;
  zq_xdrmem_create(&x, nullptr, 0, XDR_FREE, nullptr);
  codec(&x, object);
}

// A 32-bit word as it stands on the wire.
inline Bytes Word(uint32_t v) {
  return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
          static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

}  // namespace zq::test::mem

#endif
