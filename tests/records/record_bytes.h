// Building expected wire bytes by hand: words, texts and counted bytes with their padding, and
// concatenation.
#ifndef ZQ_TESTS_RECORDS_RECORD_BYTES_H
#define ZQ_TESTS_RECORDS_RECORD_BYTES_H

#include <initializer_list>
#include <string>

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

}  // namespace zq::test::wire

#endif
