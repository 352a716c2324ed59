// Built-in converters between Big5 and EUC-TW (CNS 11643), on the tables made from ICU.
#include <cstring>

#include "charset/internal.h"
#include "charset/tables.h"
#include "common/alloc.h"

namespace {

using Byte = unsigned char;
using namespace zq::charset::tables;

constexpr bool EucByte(Byte b) {
  return b >= 0xA1 && b <= 0xFE;
}

// The Big5 index of a pair, or -1.
int Big5Index(Byte lead, Byte trail) {
  if (!EucByte(lead)) return -1;
  // Trail bytes 0x40 to 0x7E take cells 0 to 62 of a row, and 0xA1 to 0xFE follow as cells 63 to
  // 156.
  if (trail >= 0x40 && trail <= 0x7E) return (lead - 0xA1) * kBig5Cells + (trail - 0x40);
  if (EucByte(trail)) return (lead - 0xA1) * kBig5Cells + 63 + (trail - 0xA1);
  return -1;
}

// The plane-wide CNS index of a Big5 pair, or -1.
int CnsOf(Byte lead, Byte trail) {
  const int idx = Big5Index(lead, trail);
  // The table holds the index plus one, so that 0 can mean no mapping.
  return idx < 0 || kBig5ToCns[idx] == 0 ? -1 : int(kBig5ToCns[idx]) - 1;
}

Byte *PutBig5(int cns, Byte *d) {
  const int big5 = cns >= 0 && cns < kCnsPlanes * kCnsPlaneSize ? kCnsToBig5[cns] - 1 : -1;
  if (big5 < 0) {
    *d++ = '?';
    *d++ = '?';
    return d;
  }
  const int cell = big5 % kBig5Cells;
  *d++ = Byte(big5 / kBig5Cells + 0xA1);
  *d++ = Byte(cell + 0x40 + (cell + 0x40 >= 0x7F ? 0x22 : 0));
  return d;
}

}  // namespace

extern "C" {

// A two-byte character can become four bytes, so dst needs up to twice the length of src plus the
// terminator.
char *ConvertBig5ToEucTw(const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  while (*s != 0) {
    if (!EucByte(*s)) {
      *d++ = *s++;
      continue;
    }
    if (s[1] == 0) {  // a lead byte cut off by the end of the text
      *d++ = '?';
      break;
    }
    const int cns = CnsOf(s[0], s[1]);
    s += 2;
    if (cns < 0) {
      *d++ = '?';
      *d++ = '?';
      continue;
    }
    // The first plane is written as two bytes. Later ones get a prefix: plane index 1 gives 0x8E
    // 0xA2 before the pair.
    const int plane = cns / kCnsPlaneSize, cell = cns % kCnsPlaneSize;
    if (plane > 0) {
      *d++ = 0x8E;
      *d++ = Byte(0xA1 + plane);
    }
    *d++ = Byte(cell / 94 + 0xA1);
    *d++ = Byte(cell % 94 + 0xA1);
  }
  *d = 0;
  return dst;
}

char *ConvertEucTwToBig5(const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  while (*s != 0) {
    // The tests run left to right and fail on the terminator, so a sequence cut short is not read
    // past its end.
    if (s[0] == 0x8E && s[1] >= 0xA1 && s[1] <= 0xB0 && EucByte(s[2]) && EucByte(s[3])) {
      d = PutBig5((s[1] - 0xA1) * kCnsPlaneSize + (s[2] - 0xA1) * 94 + (s[3] - 0xA1), d);
      s += 4;
    } else if (EucByte(s[0])) {
      if (s[1] == 0) {
        *d++ = '?';
        break;
      }
      d = PutBig5(EucByte(s[1]) ? (s[0] - 0xA1) * 94 + (s[1] - 0xA1) : -1, d);
      s += 2;
    } else {
      *d++ = *s++;
    }
  }
  *d = 0;
  return dst;
}

// Writes two bytes without a terminator, and leaves out untouched when it returns -1. The plane is
// not reported.
int Big5CharToCns(const char *big5, char *out) {
  if (big5 == nullptr || out == nullptr || big5[0] == '\0') return -1;
  const int cns = CnsOf(Byte(big5[0]), Byte(big5[1]));
  if (cns < 0) return -1;
  const int cell = cns % kCnsPlaneSize;
  out[0] = char(cell / 94 + 0xA1);
  out[1] = char(cell % 94 + 0xA1);
  return 0;
}

int Big5ToEucTwLength(const char *text) {
  if (text == nullptr) return 0;
  const size_t len = std::strlen(text);
  // Sized for the worst case of the conversion. A failed allocation returns 0, the same as an
  // empty text.
  char *scratch = static_cast<char *>(zq_malloc(2 * len + 2));
  if (scratch == nullptr) return 0;
  const int result = int(std::strlen(ConvertBig5ToEucTw(text, scratch)));
  zq_free(scratch);
  return result;
}

// Follows the branches of ConvertEucTwToBig5 without the table, because unmapped characters also
// take two bytes there.
int EucTwToBig5Length(const char *text) {
  if (text == nullptr) return 0;
  int len = 0;
  for (const auto *s = reinterpret_cast<const Byte *>(text); *s != 0;) {
    if (s[0] == 0x8E && s[1] >= 0xA1 && s[1] <= 0xB0 && EucByte(s[2]) && EucByte(s[3])) {
      s += 4;
      len += 2;
    } else if (EucByte(s[0]) && s[1] != 0) {
      s += 2;
      len += 2;
    } else {
      len += 1;
      ++s;
    }
  }
  return len;
}

}  // extern "C"
