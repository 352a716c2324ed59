// Shared helpers of the call-record tests: codecs found by name in the registry, zeroed records,
// wire images put together from words and padded strings.
#ifndef ZQ_TESTS_RECORDS_RECORD_SUPPORT_H
#define ZQ_TESTS_RECORDS_RECORD_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/xdrregistry.h"
#include "record_bytes.h"
#include "rpcrt/zqxdr.h"
#include "support/xdr_memory.h"

namespace zq::test::rec {

// The tests of the records take what they need with `using namespace zq::test::rec`.
using mem::Bytes;
using mem::Decode;
using mem::Encode;
using mem::Release;
using mem::Word;
using wire::Cat;
using wire::Text;
using wire::Zeros;

inline const gen::CodecInfo *FindCodec(const std::string &name) {
  for (const gen::CodecInfo &c : gen::RecordsCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

// The versions of a family in the registry ("F_G1", "F_G2a", ...).
inline std::vector<std::string> VersionsOf(const std::string &family) {
  std::vector<std::string> out;
  for (const gen::CodecInfo &c : gen::RecordsCodecs()) {
    const char *u = strrchr(c.name, '_');
    if (u != nullptr && std::string(c.name, u) == family && u[1] == 'G') out.push_back(c.name);
  }
  return out;
}

template <class T>
T Zero() {
  T r;
  memset(&r, 0, sizeof r);
  return r;
}


// A fixed slot of n bytes on the wire: the text, zeros to n, zeros to a multiple of four.
inline Bytes Slot(const std::string &s, size_t n) {
  // Sized first and filled in place: resizing a vector built from the text draws a false
  // -Warray-bounds from gcc 12 at -O3.
  Bytes out((n + 3) & ~size_t{3}, 0);
  std::copy_n(s.begin(), std::min(s.size(), out.size()), out.begin());
  return out;
}

// Encodes a zeroed record of the named codec: false when it fails or writes a non-zero byte.
inline bool ZeroedSize(const gen::CodecInfo &c, size_t *size) {
  std::vector<char> record(c.size, 0), buf(1 << 16);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE, nullptr);
  if (!c.codec(&x, record.data())) return false;
  *size = xdr_getpos(&x);
  for (size_t i = 0; i < *size; ++i)
    if (buf[i] != 0) return false;
  return true;
}

// Decodes wire into a zeroed record of the codec and releases it; true when the codec took
// every byte.
inline bool DecodesWhole(const gen::CodecInfo &c, const Bytes &wire) {
  std::vector<char> buf(wire.begin(), wire.end());
  std::vector<char> record(c.size, 0);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  bool ok = c.codec(&x, record.data()) && xdr_getpos(&x) == buf.size();
  XDR f;
  zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
  c.codec(&f, record.data());
  return ok;
}

// The bytes after the control record are, from their start, the expected ones.
template <class T>
void ExpectAfter(bool_t (*codec)(XDR *, T *), T *r, size_t control, const Bytes &expected) {
  Bytes wire;
  ASSERT_TRUE(mem::Encode(codec, r, &wire));
  ASSERT_GE(wire.size(), control + expected.size());
  EXPECT_EQ(Bytes(wire.begin() + control, wire.begin() + control + expected.size()), expected);
}

// The wire image of r; a failing encode fails the test.
template <class T>
Bytes Coded(bool_t (*codec)(XDR *, T *), T *r) {
  Bytes wire;
  EXPECT_TRUE(mem::Encode(codec, r, &wire));
  return wire;
}

// Encodes r and decodes the bytes into a zeroed record, which the caller releases.
template <class T>
T RoundTrip(bool_t (*codec)(XDR *, T *), T *r) {
  Bytes wire;
  EXPECT_TRUE(mem::Encode(codec, r, &wire));
  T back = Zero<T>();
  EXPECT_TRUE(mem::Decode(codec, wire, &back));
  return back;
}

struct Zeroed {
  const char *name;
  size_t size;
};

// Every version of the families named in the table is in it, and each zeroed record codes as
// that many zero bytes.
inline void ExpectZeroedSizes(std::initializer_list<Zeroed> table) {
  std::vector<std::string> families, listed;
  for (const Zeroed &z : table) {
    std::string family(z.name, strrchr(z.name, '_'));
    if (families.empty() || families.back() != family) families.push_back(family);
    listed.push_back(z.name);
  }
  for (const std::string &f : families)
    for (const std::string &v : VersionsOf(f))
      EXPECT_NE(std::find(listed.begin(), listed.end(), v), listed.end())
          << v << " is missing from the table";
  for (const Zeroed &z : table) {
    SCOPED_TRACE(z.name);
    const gen::CodecInfo *c = FindCodec(z.name);
    ASSERT_NE(c, nullptr);
    size_t size = 0;
    EXPECT_TRUE(ZeroedSize(*c, &size));
    EXPECT_EQ(size, z.size);
  }
}

// Each set version is the create version of its label with the change mask and the new name
// after the object's name; fill sets the other fields alike in both.
template <class S, class C, class Fill>
void ExpectSetIsCreateWithMask(bool_t (*setCodec)(XDR *, S *), bool_t (*createCodec)(XDR *, C *),
                               size_t control, const char *label, const char *name, Fill fill) {
  SCOPED_TRACE(label);
  auto s = Zero<S>();
  auto c = Zero<C>();
  s.name = c.name = const_cast<char *>(name);
  fill(s);
  fill(c);
  s.mask = 0xFFFF;
  s.newName = const_cast<char *>("renamed");
  Bytes set, create;
  ASSERT_TRUE(mem::Encode(setCodec, &s, &set));
  ASSERT_TRUE(mem::Encode(createCodec, &c, &create));
  const size_t end = control + wire::Text(name).size();
  EXPECT_EQ(set, wire::Cat({Bytes(create.begin(), create.begin() + end), mem::Word(0xFFFF),
                            wire::Text("renamed"), Bytes(create.begin() + end, create.end())}));
}

// Decodes the bytes with the codec and codes them again: true when every byte was read and the
// same bytes come back.
inline bool Recodes(const char *codec, const Bytes &wire) {
  const gen::CodecInfo *c = FindCodec(codec);
  if (c == nullptr) return false;
  std::vector<char> buf(wire.begin(), wire.end()), record(c->size, 0), out(wire.size() + 64);
  XDR x;
  zq_xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_DECODE, nullptr);
  bool ok = c->codec(&x, record.data()) && xdr_getpos(&x) == buf.size();
  XDR e;
  zq_xdrmem_create(&e, out.data(), static_cast<u_int>(out.size()), XDR_ENCODE, nullptr);
  ok = ok && c->codec(&e, record.data()) && xdr_getpos(&e) == wire.size() &&
       Bytes(out.begin(), out.begin() + wire.size()) == wire;
  XDR f;
  zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
  c->codec(&f, record.data());
  return ok;
}

// A text member at its maximum encodes, one byte more fails; the other members stay zero.
struct Maximum {
  const char *version, *member;
  size_t max;
  bool (*encodes)(const std::string &text);
};
#define ZQ_MAXIMUM(version, member, max)                                 \
  zq::test::rec::Maximum {                                               \
    #version, #member, max, [](const std::string &text) {                \
      auto r = zq::test::rec::Zero<version>();                           \
      r.member = const_cast<char *>(text.c_str());                       \
      zq::test::mem::Bytes wire;                                         \
      return zq::test::mem::Encode(xdr_##version, &r, &wire);          \
    }                                                                    \
  }

inline void ExpectMaxima(std::initializer_list<Maximum> table) {
  for (const Maximum &m : table) {
    SCOPED_TRACE(std::string(m.version) + "." + m.member);
    EXPECT_TRUE(m.encodes(std::string(m.max, 'n')));
    EXPECT_FALSE(m.encodes(std::string(m.max + 1, 'n')));
  }
}

}  // namespace zq::test::rec

#endif
