// Built-in converters among Shift_JIS, EUC-JP and JIS (ISO-2022-JP).
#include <cstring>

#include "charset/internal.h"

namespace zq::charset {
namespace {

using Byte = unsigned char;
constexpr Byte kEsc = 0x1B;

constexpr bool In(Byte b, Byte lo, Byte hi) {
  return b >= lo && b <= hi;
}
constexpr bool EucByte(Byte b) {
  return In(b, 0xA1, 0xFE);
}
constexpr bool SjisLead(Byte b) {
  return In(b, 0x81, 0x9F) || In(b, 0xE0, 0xEF);
}
// NUL lies below 0x40, so a lead byte at the very end of the text fails this test and no separate
// end check is needed before it.
constexpr bool SjisTrail(Byte b) {
  return In(b, 0x40, 0xFC);
}
constexpr bool Kana(Byte b) {
  return In(b, 0xA1, 0xDF);
}

// The full-width Shift_JIS form of each half-width katakana byte 0xA1-0xDF.
constexpr Byte kFullWidthKana[63][2] = {
    {0x81, 0x42}, {0x81, 0x75}, {0x81, 0x76}, {0x81, 0x41}, {0x81, 0x45}, {0x83, 0x92},
    {0x83, 0x40}, {0x83, 0x42}, {0x83, 0x44}, {0x83, 0x46}, {0x83, 0x48}, {0x83, 0x83},
    {0x83, 0x85}, {0x83, 0x87}, {0x83, 0x62}, {0x81, 0x5B}, {0x83, 0x41}, {0x83, 0x43},
    {0x83, 0x45}, {0x83, 0x47}, {0x83, 0x49}, {0x83, 0x4A}, {0x83, 0x4C}, {0x83, 0x4E},
    {0x83, 0x50}, {0x83, 0x52}, {0x83, 0x54}, {0x83, 0x56}, {0x83, 0x58}, {0x83, 0x5A},
    {0x83, 0x5C}, {0x83, 0x5E}, {0x83, 0x60}, {0x83, 0x63}, {0x83, 0x65}, {0x83, 0x67},
    {0x83, 0x69}, {0x83, 0x6A}, {0x83, 0x6B}, {0x83, 0x6C}, {0x83, 0x6D}, {0x83, 0x6E},
    {0x83, 0x71}, {0x83, 0x74}, {0x83, 0x77}, {0x83, 0x7A}, {0x83, 0x7D}, {0x83, 0x7E},
    {0x83, 0x80}, {0x83, 0x81}, {0x83, 0x82}, {0x83, 0x84}, {0x83, 0x86}, {0x83, 0x88},
    {0x83, 0x89}, {0x83, 0x8A}, {0x83, 0x8B}, {0x83, 0x8C}, {0x83, 0x8D}, {0x83, 0x8F},
    {0x83, 0x93}, {0x81, 0x4A}, {0x81, 0x4B},
};

// The geta mark, JIS 0x22 0x2E: what a JIS X 0212 character of EUC-JP (0x8F and two bytes)
// becomes, since Shift_JIS and JIS have no room for it.
constexpr Byte kGetaJis[2] = {0x22, 0x2E};

// The order of the tests matters: s[2] is read only after s[1] has proved not to be NUL, so the
// check stays within the terminated text.
bool Supplementary(const Byte *s) {
  return s[0] == 0x8F && EucByte(s[1]) && EucByte(s[2]);
}

// The standard Shift_JIS arithmetic on one pair, in place; inline, as the converters take it per
// character.
inline void SjisPairToJis(Byte *p) {
  const Byte lead = p[0], trail = p[1];
  // One lead byte covers two JIS rows, hence the doubling; the even row is taken first. For 0x88
  // 0x9F: (0x88 - 0x70) * 2 = 0x30 and 0x9F - 0x7E = 0x21, giving JIS 0x30 0x21.
  Byte row = Byte((lead - (lead < 0xA0 ? 0x70 : 0xB0)) * 2);
  Byte cell;
  // The lower trail bytes belong to the odd row before it, and the two offsets step over the
  // unused 0x7F: 0x7E gives 0x5F and 0x80 gives 0x60. So 0x83 0x40 becomes 0x25 0x21.
  if (trail < 0x9F) {
    row = Byte(row - 1);
    cell = Byte(trail - (trail < 0x80 ? 0x1F : 0x20));
  } else {
    cell = Byte(trail - 0x7E);
  }
  p[0] = row;
  p[1] = cell;
}

// The inverse of SjisPairToJis, also in place, so both bytes are read before either is written.
// Rows up to 0x5E give leads up to 0x9F and row 0x5F gives 0xE0, which skips the half-width
// katakana bytes. JIS 0x25 0x21 becomes 0x83 0x40.
inline void JisPairToSjis(Byte *p) {
  const Byte row = p[0], cell = p[1];
  p[0] = Byte(((row + 1) >> 1) + (row <= 0x5E ? 0x70 : 0xB0));
  if (row & 1) {
    p[1] = Byte(cell + (cell < 0x60 ? 0x1F : 0x20));
  } else {
    p[1] = Byte(cell + 0x7E);
  }
}

void JisOf(Byte lead, Byte trail, Byte *out) {
  out[0] = lead;
  out[1] = trail;
  SjisPairToJis(out);
}

// The byte must satisfy Kana, as it indexes the table unchecked. 0xB1 takes entry 16, 0x83 0x41,
// and so gives JIS 0x25 0x22.
void KanaJis(Byte kana, Byte *out) {
  const Byte *full = kFullWidthKana[kana - 0xA1];
  JisOf(full[0], full[1], out);
}

// One unit of input on the way to JIS.
struct Unit {
  // kSingle has to be written outside the two-byte mode and kDouble inside it; kRaw goes out in
  // whichever mode is current and leaves it as it is.
  enum Kind { kSingle, kDouble, kRaw } kind;
  Byte bytes[2];
  int rawLength;  // for kRaw: the bytes copied unchanged (1 or 2)
  int consumed;
};

Unit NextSjis(const Byte *s) {
  if (SjisLead(s[0])) {
    if (SjisTrail(s[1])) {
      Unit u{Unit::kDouble, {}, 0, 2};
      JisOf(s[0], s[1], u.bytes);
      return u;
    }
    // A lead byte with a bad trail byte is passed on unchanged. If the trail is the terminator
    // only the lead is consumed, or the loop in ToJis would step past the end of the text.
    return {Unit::kRaw, {s[0], s[1]}, s[1] != 0 ? 2 : 1, s[1] != 0 ? 2 : 1};
  }
  if (Kana(s[0])) {
    Unit u{Unit::kDouble, {}, 0, 1};
    KanaJis(s[0], u.bytes);
    return u;
  }
  return {Unit::kSingle, {s[0], 0}, 0, 1};
}

Unit NextEuc(const Byte *s) {
  if (EucByte(s[0])) {
    // EUC-JP is JIS with both high bits set, so 0xB0 0xA1 becomes 0x30 0x21.
    if (EucByte(s[1])) return {Unit::kDouble, {Byte(s[0] - 0x80), Byte(s[1] - 0x80)}, 0, 2};
    return {Unit::kRaw, {s[0], s[1]}, s[1] != 0 ? 2 : 1, s[1] != 0 ? 2 : 1};
  }
  if (s[0] == 0x8E && s[1] != 0) {
    if (Kana(s[1])) {
      Unit u{Unit::kDouble, {}, 0, 2};
      KanaJis(s[1], u.bytes);
      return u;
    }
    return {Unit::kRaw, {s[0], s[1]}, 2, 2};
  }
  if (Supplementary(s)) return {Unit::kDouble, {kGetaJis[0], kGetaJis[1]}, 0, 3};
  return {Unit::kSingle, {s[0], 0}, 0, 1};
}

// Writes JIS within capacity bytes (terminator included): what would not fit, with room kept to
// close the two-byte mode, is left out from that character on.
template <class Next>
char *ToJis(const char *src, char *dst, size_t capacity, bool *complete, Next next) {
  // Set before the capacity test, so that a destination without room even for the terminator,
  // which is left untouched, is reported as incomplete.
  if (complete != nullptr) *complete = false;
  if (capacity == 0) return dst;
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  size_t used = 0;
  bool twoByte = false;
  auto put = [&](Byte b) { d[used++] = b; };
  auto escape = [&](Byte a, Byte b) {
    put(kEsc);
    put(a);
    put(b);
  };
  while (*s != 0) {
    const Unit u = next(s);
    // Tells whether the two-byte mode is open after this unit, and so whether the room check must
    // also reserve the closing escape.
    const bool modeAfter = u.kind == Unit::kDouble || (u.kind == Unit::kRaw && twoByte);
    size_t need = u.kind == Unit::kDouble ? 2 : u.kind == Unit::kRaw ? u.rawLength : 1;
    if (u.kind == Unit::kDouble && !twoByte) need += 3;
    if (u.kind == Unit::kSingle && twoByte) need += 3;
    // Counts the unit, its opening or closing escape, the final escape if the mode stays open, and
    // the terminator. A lone two-byte character needs 2 + 3 + 3 + 1 = 9 bytes. Checking before
    // writing means that no unit is written in part.
    if (used + need + (modeAfter ? 3 : 0) + 1 > capacity) break;
    if (u.kind == Unit::kDouble) {
      if (!twoByte) escape('$', 'B');
      twoByte = true;
      put(u.bytes[0]);
      put(u.bytes[1]);
    } else if (u.kind == Unit::kRaw) {
      for (int i = 0; i < u.rawLength; ++i) put(u.bytes[i]);
    } else {
      if (twoByte) escape('(', 'J');
      twoByte = false;
      put(u.bytes[0]);
    }
    s += u.consumed;
  }
  if (twoByte) escape('(', 'J');
  d[used] = 0;
  if (complete != nullptr) *complete = *s == 0;
  return dst;
}

// Reads JIS: escapes set the two-byte mode and are dropped, line ends leave it, and in it each
// byte pair goes through pair().
template <class Pair>
char *FromJis(const char *src, char *dst, Pair pair) {
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  bool twoByte = false;
  while (*s != 0) {
    const Byte c = *s;
    if (c == kEsc) {
      const Byte x = s[1];
      // An escape byte that ends the text is dropped.
      if (x == 0) break;
      s += 2;
      // These two introducers are followed by one more designator byte, which is skipped unless
      // the text ends there.
      if ((x == '$' || x == '(') && *s != 0) ++s;
      twoByte = x == '$' || x == 'K';
    } else if (c == '\r' || c == '\n') {
      twoByte = false;
      *d++ = c;
      // Each branch writes no more bytes than it consumes, so strlen(src) + 1 bytes are enough for
      // the result.
      ++s;
    } else if (twoByte && s[1] != 0) {
      pair(s, d);
      d += 2;
      s += 2;
    } else {
      *d++ = c;
      ++s;
    }
  }
  *d = 0;
  return dst;
}

}  // namespace

// With a null text or destination the function returns before ToJis, so *complete keeps whatever
// value the caller gave it.
char *SjisToJis(const char *src, char *dst, size_t capacity, bool *complete) {
  if (src == nullptr || dst == nullptr) return dst;
  return ToJis(src, dst, capacity, complete, NextSjis);
}

char *EucToJis(const char *src, char *dst, size_t capacity, bool *complete) {
  if (src == nullptr || dst == nullptr) return dst;
  return ToJis(src, dst, capacity, complete, NextEuc);
}

char *SjisToEuc(const char *src, char *dst) {
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  while (*s != 0) {
    if (SjisLead(s[0]) && s[1] != 0) {
      if (SjisTrail(s[1])) {
        // JisOf yields the seven-bit pair and the high bits then make it EUC: 0x88 0x9F becomes
        // 0x30 0x21 and then 0xB0 0xA1.
        JisOf(s[0], s[1], d);
        d[0] |= 0x80;
        d[1] |= 0x80;
      } else {
        d[0] = s[0];
        d[1] = s[1];
      }
      d += 2;
      s += 2;
    } else if (Kana(s[0])) {
      *d++ = 0x8E;
      *d++ = *s++;
    } else {
      *d++ = *s++;
    }
  }
  *d = 0;
  return reinterpret_cast<char *>(d);
}

}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

// Neither this function nor its inverse below checks the bytes: p must point to a valid pair of
// the source encoding.
void SjisToJisCode(unsigned char *p) {
  SjisPairToJis(p);
}

void JisToSjisCode(unsigned char *p) {
  JisPairToSjis(p);
}

char *ConvertSjisToEuc(const char *src, char *dst) {
  if (src != nullptr && dst != nullptr) SjisToEuc(src, dst);
  return dst;
}

char *ConvertEucToSjis(const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  const auto *s = reinterpret_cast<const Byte *>(src);
  auto *d = reinterpret_cast<Byte *>(dst);
  while (*s != 0) {
    if (EucByte(s[0]) && s[1] != 0) {
      d[0] = s[0];
      d[1] = s[1];
      // A pair with a bad second byte keeps the two bytes copied above; only a real pair goes
      // through the arithmetic.
      if (EucByte(s[1])) {
        d[0] &= 0x7F;
        d[1] &= 0x7F;
        JisPairToSjis(d);
      }
      d += 2;
      s += 2;
    } else if (s[0] == 0x8E && s[1] != 0) {
      if (Kana(s[1])) {
        *d++ = s[1];
      } else {
        *d++ = s[0];
        *d++ = s[1];
      }
      s += 2;
    } else if (Supplementary(s)) {
      // The substitute 0x22 0x2E comes out as 0x81 0xAC, so three input bytes become two.
      d[0] = kGetaJis[0];
      d[1] = kGetaJis[1];
      JisPairToSjis(d);
      d += 2;
      s += 3;
    } else {
      *d++ = *s++;
    }
  }
  *d = 0;
  return dst;
}

char *ConvertSjisToJis(const char *src, char *dst) {
  if (src == nullptr) return dst;
  // The worst case is a half-width katakana byte that opens the two-byte mode: 3 + 2 = 5 bytes for
  // one. The closing escape and the terminator add 4. With this bound nothing is cut, but the
  // destination must really be that large.
  return SjisToJis(src, dst, 5 * std::strlen(src) + 4);
}

char *ConvertEucToJis(const char *src, char *dst) {
  if (src == nullptr) return dst;
  return EucToJis(src, dst, 5 * std::strlen(src) + 4);
}

char *ConvertJisToSjis(const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  return FromJis(src, dst, [](const Byte *s, Byte *d) {
    d[0] = s[0];
    d[1] = s[1];
    JisPairToSjis(d);
  });
}

char *ConvertJisToEuc(const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  // The pair is taken as it stands, with the high bits set; no check is made that it is a valid
  // JIS pair.
  return FromJis(src, dst, [](const Byte *s, Byte *d) {
    d[0] = Byte(s[0] | 0x80);
    d[1] = Byte(s[1] | 0x80);
  });
}

}  // extern "C"
