// Building expected wire bytes by hand (words, texts and counted bytes with their padding,
// concatenation), and coding records against them.
#ifndef ZQ_TESTS_RECORDS_RECORD_BYTES_H
#define ZQ_TESTS_RECORDS_RECORD_BYTES_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/xdr_memory.h"

namespace zq::test::wire {

using mem::Bytes;
using mem::Word;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// n zero bytes: a zeroed control record, empty lists, ...
inline Bytes Zeros(size_t n) { return Bytes(n, 0); }

// The bytes themselves, then zero bytes to a multiple of 4.
inline Bytes Padded(const std::string &s) {
  Bytes b(s.begin(), s.end());
  b.resize((b.size() + 3) & ~size_t{3}, 0);
  return b;
}

// A string or counted bytes: the length, the bytes, the padding.
inline Bytes Text(const std::string &s) {
  return Cat({Word(static_cast<uint32_t>(s.size())), Padded(s)});
}

// Zeroed control records of each generation: 88, 100, 140, 184 and 100 bytes.
inline Bytes Control(int generation) {
  static const size_t sizes[] = {0, 88, 100, 140, 184, 100};
  return Zeros(sizes[generation]);
}

// One status entry {2, 302, "m"}: one text in generations 1 and 2, text and detail from 3 on.
inline Bytes OlderStatus() { return Cat({Word(1), Word(2), Word(302), Text("m")}); }
inline Bytes NewerStatus() { return Cat({OlderStatus(), Word(0)}); }

}  // namespace zq::test::wire

namespace zq::test::record {

using mem::Bytes;

template <class T>
T Zeroed() {
  T t;
  memset(static_cast<void *>(&t), 0, sizeof t);
  return t;
}

// Decodes all of wire into a zeroed record and releases it: true when every byte was read.
template <class T>
bool DecodesWhole(bool_t (*codec)(XDR *, T *), const Bytes &wire) {
  std::vector<char> buf(wire.begin(), wire.end());
  T t = Zeroed<T>();
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  bool ok = codec(&x, &t) && xdr_getpos(&x) == buf.size();
  mem::Release(codec, &t);
  return ok;
}

// The bytes of a zeroed record filled by fill; they must decode into a record that codes the
// same bytes again.
template <class T, class Fill>
Bytes Coded(bool_t (*codec)(XDR *, T *), Fill fill) {
  T t = Zeroed<T>();
  fill(t);
  Bytes wire;
  EXPECT_TRUE(mem::Encode(codec, &t, &wire));
  T back = Zeroed<T>();
  Bytes again;
  EXPECT_TRUE(mem::Decode(codec, wire, &back));
  EXPECT_TRUE(mem::Encode(codec, &back, &again));
  EXPECT_EQ(again, wire) << "decoded back";
  mem::Release(codec, &back);
  return wire;
}

}  // namespace zq::test::record

#endif
