// The registry of every generated codec with a sample filler: the one table the round-trip tests,
// the fuzzers and the benchmarks walk. Test-only (not part of the library).
#ifndef ZQ_MODEL_XDRREGISTRY_H
#define ZQ_MODEL_XDRREGISTRY_H

#include <rpc/types.h>
#include <rpc/xdr.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

namespace zq::gen {

// Fills samples deterministically from a seed: small lists, short texts, every arm of a union in
// turn, pointers and lists only down to a fixed depth. Memory comes from malloc, so the codec's
// free mode releases it.
class Filler {
 public:
  explicit Filler(unsigned seed) : state_(seed * 2654435761u + 12345u), seed_(seed) {}

  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  template <class T>
  void Number(T *v) {
    if constexpr (sizeof(T) == 8 && static_cast<T>(-1) > 0) {
      *v = static_cast<T>(Next());  // unsigned longs travel as one 32-bit unit
    } else if constexpr (sizeof(T) == 8) {
      *v = static_cast<T>(static_cast<int32_t>(Next())) / 8;
    } else {
      *v = static_cast<T>(Next());
    }
  }
  void *Alloc(size_t count, size_t size) {
    void *p = calloc(count, size);
    if (p == nullptr) abort();
    return p;
  }
  char *Text(unsigned max) {
    unsigned n = max == 0 ? 0 : Next() % (max + 1);
    char *t = static_cast<char *>(Alloc(n + 1, 1));
    for (unsigned i = 0; i < n; ++i) t[i] = static_cast<char>('a' + Next() % 26);
    return t;
  }
  void Slot(char *slot, unsigned size) {
    memset(slot, 0, size);
    unsigned max = size - 1 < 20 ? size - 1 : 20;
    unsigned n = max == 0 ? 0 : Next() % (max + 1);
    for (unsigned i = 0; i < n; ++i) slot[i] = static_cast<char>('A' + Next() % 26);
  }
  void Bytes(char **bytes, uint32_t *length) {
    *length = Next() % 7;
    *bytes = *length ? static_cast<char *>(Alloc(*length, 1)) : nullptr;
    for (uint32_t i = 0; i < *length; ++i) (*bytes)[i] = static_cast<char>(Next());
  }
  uint32_t Count(uint32_t max) {
    uint32_t n = depth_ < kMaxDepth ? Next() % 3 : 0;
    return n < max ? n : max;
  }
  bool Deeper() { return depth_ < kMaxDepth && Next() % 4 != 0; }
  // Union arms: the seed picks the arm at the top, later arms vary.
  unsigned Choice(unsigned n) { return (seed_ + picks_++ * 7 + Next() % 2) % n; }

  class Level {
   public:
    explicit Level(Filler &f) : f_(f) { ++f_.depth_; }
    ~Level() { --f_.depth_; }
    Level(const Level &) = delete;
    Level &operator=(const Level &) = delete;

   private:
    Filler &f_;
  };

 private:
  static constexpr unsigned kMaxDepth = 3;
  uint32_t state_;
  unsigned seed_;
  unsigned picks_ = 0;
  unsigned depth_ = 0;
};

struct CodecInfo {
  const char *name;
  size_t size;
  bool_t (*codec)(XDR *, void *);
  void (*fill)(void *, Filler &);
  void (*free)(void *, unsigned char freeStruct);  // the type's Free routine, if any
  int (*dup)(void *, const void *);                // the type's Dup routine, if any
  const char *twinOf;                              // a codec that must code the same bytes
  bool dupLossy;  // the copy does not reproduce every source: no byte comparison
};

std::span<const CodecInfo> ModelCodecs();
std::span<const CodecInfo> RecordsCodecs();

}  // namespace zq::gen

#endif
