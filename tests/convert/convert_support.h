// What the converter tests share: objects released through their codec, names of a given length,
// and a run of a converter under every allocation failure.
#ifndef ZQ_TESTS_CONVERT_CONVERT_SUPPORT_H
#define ZQ_TESTS_CONVERT_CONVERT_SUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "support/alloc_fault.h"
#include "support/hex_bytes.h"
#include "support/xdr_memory.h"

namespace zq::test::conv {

using zq::test::AllZero;
using zq::test::ForEachAllocationFailure;
using zq::test::InjectedFailure;
using zq::test::mem::Bytes;
using zq::test::mem::Cat;
using zq::test::mem::Hex;
using zq::test::mem::Word;
namespace mem = zq::test::mem;

// A zeroed object released in free mode of its codec when it goes out of scope.
template <class T>
class Held {
 public:
  explicit Held(bool_t (*codec)(XDR *, T *)) : codec_(codec) {
    std::memset(static_cast<void *>(&object_), 0, sizeof object_);
  }
  ~Held() { mem::Release(codec_, &object_); }
  Held(const Held &) = delete;
  Held &operator=(const Held &) = delete;
  T *operator->() { return &object_; }
  T *get() { return &object_; }
  T &operator*() { return object_; }
  mem::Bytes Encoded() {
    mem::Bytes out;
    EXPECT_TRUE(mem::Encode(codec_, &object_, &out));
    return out;
  }
  bool IsZero() const { return AllZero(object_); }

 private:
  bool_t (*codec_)(XDR *, T *);
  T object_;
};

// A tagged record with its tag in the first word and every other byte zero (a braced {tag, {}}
// leaves the union's bytes past its first member unset).
template <class T>
T Tagged(uint32_t tag) {
  T object;
  std::memset(static_cast<void *>(&object), 0, sizeof object);
  std::memcpy(static_cast<void *>(&object), &tag, sizeof tag);
  return object;
}

inline std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// A fixed slot holding text.
template <size_t N>
void Put(char (&slot)[N], const std::string &text) {
  std::memset(slot, 0, N);
  std::memcpy(slot, text.data(), std::min(text.size(), N - 1));
}

// A caller's name list over slots this object holds.
template <class Slot>
class Slots {
 public:
  explicit Slots(const std::vector<std::string> &texts) : bytes_(texts.size() * sizeof(Slot), 0) {
    for (size_t i = 0; i < texts.size(); ++i)
      std::memcpy(bytes_.data() + i * sizeof(Slot), texts[i].data(),
                  std::min(texts[i].size(), sizeof(Slot) - 1));
  }
  Slot *items() { return reinterpret_cast<Slot *>(bytes_.data()); }
  uint32_t count() const { return static_cast<uint32_t>(bytes_.size() / sizeof(Slot)); }

 private:
  std::vector<char> bytes_;
};

inline char *Text(const std::string &text) {
  return strdup(text.c_str());
}

// The XDR bytes of a string: length word, bytes, zero padding.
inline mem::Bytes XdrText(const std::string &text) {
  // Sized first and filled in place: growing a vector of a few bytes draws a false
  // -Warray-bounds from gcc 12.
  const mem::Bytes length = mem::Word(static_cast<uint32_t>(text.size()));
  mem::Bytes out(length.size() + (text.size() + 3) / 4 * 4, 0);
  std::copy(length.begin(), length.end(), out.begin());
  std::copy(text.begin(), text.end(), out.begin() + length.size());
  return out;
}

// A fixed opaque slot of n bytes on the wire (padded to a multiple of 4).
inline mem::Bytes XdrSlot(const std::string &text, size_t n) {
  mem::Bytes out((n + 3) / 4 * 4, 0);  // sized first, as in XdrText
  std::copy_n(text.begin(), std::min(text.size(), out.size()), out.begin());
  return out;
}

// Up, then down again, with each allocation failing in turn: a failure gives 154 and a zero
// destination, both sides stay releasable (the leak check), and the round trip codes the bytes
// of the source. Returns the number of failure points.
template <class L, class C>
int EveryFailureUpAndDown(bool_t (*legacyCodec)(XDR *, L *), bool_t (*currentCodec)(XDR *, C *),
                          int (*up)(L *, C *), int (*down)(C *, L *),
                          const std::function<void(L *)> &fill) {
  return ForEachAllocationFailure([&] {
    Held<L> source(legacyCodec);
    fill(source.get());
    mem::Bytes before = source.Encoded();
    Held<C> current(currentCodec);
    int rc = up(source.get(), current.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(current.IsZero());
      return;
    }
    ASSERT_EQ(rc, 0);
    Held<L> back(legacyCodec);
    rc = down(current.get(), back.get());
    if (InjectedFailure()) {
      EXPECT_EQ(rc, 154);
      EXPECT_TRUE(back.IsZero());
      return;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(back.Encoded(), before);
  });
}

}  // namespace zq::test::conv

#endif
