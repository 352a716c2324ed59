// What the wire tests of the generated types share: kind sets written as "1-7,9", fixed slots as
// hex, and the check that a union codes exactly the kinds of its table.
#ifndef ZQ_TESTS_MODEL_WIRE_CASES_H
#define ZQ_TESTS_MODEL_WIRE_CASES_H

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"

namespace zq::test {

// "1-7,9" -> {1, ..., 7, 9}
inline std::set<unsigned> Kinds(const std::string &text) {
  std::set<unsigned> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(at, end - at);
    size_t dash = part.find('-');
    unsigned first = std::stoul(part.substr(0, dash));
    unsigned last = dash == std::string::npos ? first : std::stoul(part.substr(dash + 1));
    for (unsigned k = first; k <= last; ++k) out.insert(k);
    at = end + 1;
  }
  return out;
}

inline const zq::gen::CodecInfo *FindCodec(const std::string &name) {
  for (const auto &c : zq::gen::ModelCodecs())
    if (name == c.name) return &c;
  return nullptr;
}

inline std::string Repeat(const char *hex, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += hex;
  return out;
}

// A name slot of n bytes holding text, as fixed opaque (padded to four bytes).
inline std::string Slot(const std::string &text, size_t n) {
  std::string out;
  char hex[3];
  for (unsigned char ch : text) {
    snprintf(hex, sizeof hex, "%02x", ch);
    out += hex;
  }
  return out + Repeat("00", (n + 3) / 4 * 4 - text.size());
}

// A union whose payload kinds code more than the kind word and whose "alone" kinds code the word
// alone; every other kind up to maxKind fails to encode, and the kind word alone decodes only
// where it is the whole union. Every payload is zero.
inline void ExpectUnionKinds(const char *type, const std::string &payloadKinds,
                             const std::string &aloneKinds, unsigned maxKind) {
  const zq::gen::CodecInfo *c = FindCodec(type);
  ASSERT_NE(c, nullptr) << type;
  const std::set<unsigned> payload = Kinds(payloadKinds), alone = Kinds(aloneKinds);
  for (unsigned kind = 0; kind <= maxKind; ++kind) {
    SCOPED_TRACE(std::string(type) + " kind " + std::to_string(kind));
    std::vector<unsigned char> object(c->size);
    std::memcpy(object.data(), &kind, sizeof kind);
    std::vector<char> buffer(1 << 16);
    XDR x;
    zq_xdrmem_create(&x, buffer.data(), static_cast<u_int>(buffer.size()), XDR_ENCODE, nullptr);
    const bool ok = c->codec(&x, object.data());
    const u_int size = xdr_getpos(&x);
    if (payload.count(kind)) {
      EXPECT_TRUE(ok);
      EXPECT_GT(size, 4u);
    } else if (alone.count(kind)) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(size, 4u);
    } else {
      EXPECT_FALSE(ok);
    }
    std::vector<unsigned char> decoded(c->size);
    unsigned char word[4] = {static_cast<unsigned char>(kind >> 24),
                             static_cast<unsigned char>(kind >> 16),
                             static_cast<unsigned char>(kind >> 8),
                             static_cast<unsigned char>(kind)};
    XDR d;
    zq_xdrmem_create(&d, reinterpret_cast<char *>(word), 4, XDR_DECODE, nullptr);
    EXPECT_EQ(c->codec(&d, decoded.data()) != 0, alone.count(kind) != 0);
    // Free mode passes over a kind without an arm.
    XDR f;
    zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
    EXPECT_TRUE(c->codec(&f, decoded.data()));
  }
}

// One row of a union's kind table: the kinds that code a payload after the kind word and those
// that code the word alone.
struct UnionKinds {
  const char *type;
  const char *payload;
  const char *alone;
};

template <size_t N>
void ExpectUnionKinds(const UnionKinds (&table)[N], unsigned maxKind) {
  for (const UnionKinds &u : table) ExpectUnionKinds(u.type, u.payload, u.alone, maxKind);
}

}  // namespace zq::test

#endif
