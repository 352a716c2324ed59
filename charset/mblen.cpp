// Character-length functions of the multibyte descriptors and the small Shift_JIS/EUC-JP counts.
#include "charset/internal.h"

namespace {

using Byte = unsigned char;

constexpr bool In(Byte b, Byte lo, Byte hi) {
  return b >= lo && b <= hi;
}

// The length contract: 0 for nothing to look at, 1 for ASCII, else the character's length after
// checking the following bytes that n reaches (each in order, so a NUL stops the check).
template <class Lead, class Trail>
int Judge(const char *p, int n, Lead lead, Trail trail) {
  if (p == nullptr || n <= 0 || *p == '\0') return 0;
  const auto *s = reinterpret_cast<const Byte *>(p);
  if (s[0] < 0x80) return 1;
  const int len = lead(s[0]);
  // A byte that cannot start a character gives -1, which callers can tell apart from the 0 for
  // null, empty or zero-length input.
  if (len <= 0) return -1;
  // Only bytes within n are checked, yet the full length is returned. A result above n therefore
  // means a character cut off by the limit: EUC-TW 0x8E with n of 1 gives 4.
  for (int i = 1; i < len && i < n; ++i) {
    if (!trail(s[0], i, s[i])) return -1;
  }
  return len;
}

constexpr bool EucByte(Byte b) {
  return In(b, 0xA1, 0xFE);
}

int EucPair(const char *p, int n) {
  return Judge(
      p, n, [](Byte c) { return EucByte(c) ? 2 : 0; },
      [](Byte, int, Byte t) { return EucByte(t); });
}

// Gives 2 for the lead of a pair, 1 for half-width katakana and 0 for a byte that starts nothing,
// which Judge turns into -1. ASCII also gives 0 here, so callers must treat it separately.
int SjisLead(Byte c) {
  if (In(c, 0x81, 0x9F) || In(c, 0xE0, 0xEF)) return 2;
  return In(c, 0xA1, 0xDF) ? 1 : 0;
}

}  // namespace

extern "C" {

int MbLenEucJp(const char *p, int n) {
  return Judge(
      p, n,
      [](Byte c) {
        if (c == 0x8F) return 3;
        return c == 0x8E || EucByte(c) ? 2 : 0;
      },
      [](Byte lead, int, Byte t) { return lead == 0x8E ? In(t, 0xA1, 0xDF) : EucByte(t); });
}

int MbLenShiftJis(const char *p, int n) {
  return Judge(p, n, SjisLead, [](Byte, int, Byte t) { return In(t, 0x40, 0xFC); });
}

int MbLenGb2312(const char *p, int n) {
  return EucPair(p, n);
}
int MbLenEucCn(const char *p, int n) {
  return EucPair(p, n);
}
int MbLenEucKr(const char *p, int n) {
  return EucPair(p, n);
}

int MbLenBig5(const char *p, int n) {
  return Judge(
      p, n, [](Byte c) { return EucByte(c) ? 2 : 0; },
      [](Byte, int, Byte t) { return In(t, 0x40, 0x7E) || EucByte(t); });
}

int MbLenEucTw(const char *p, int n) {
  return Judge(
      p, n,
      [](Byte c) {
        if (c == 0x8E) return 4;
        return EucByte(c) ? 2 : 0;
      },
      [](Byte lead, int i, Byte t) {
        if (lead != 0x8E) return In(t, 0x40, 0x7E) || EucByte(t);
        // In the four-byte form the second byte selects the plane and has its own narrower range;
        // the last two are ordinary EUC bytes.
        return i == 1 ? In(t, 0xA2, 0xB0) : EucByte(t);
      });
}

int MbLenUhc(const char *p, int n) {
  return Judge(
      p, n, [](Byte c) { return In(c, 0x81, 0xFE) ? 2 : 0; },
      [](Byte, int, Byte t) {
        return In(t, 0x41, 0x5A) || In(t, 0x61, 0x7A) || In(t, 0x81, 0xFE);
      });
}

int MbLenJohab(const char *p, int n) {
  return Judge(
      p, n,
      [](Byte c) { return In(c, 0x84, 0xD3) || In(c, 0xD8, 0xDE) || In(c, 0xE0, 0xF9) ? 2 : 0; },
      [](Byte, int, Byte t) { return In(t, 0x41, 0x7E) || In(t, 0x81, 0xFE); });
}

// With n of 1 only the lead byte is judged, so the length is the one it announces, whatever
// follows.
int EucJpCharLength(const char *p) {
  return MbLenEucJp(p, 1);
}
int SjisCharLength(const char *p) {
  return MbLenShiftJis(p, 1);
}

int IsSjisSingleByte(int byte) {
  const Byte b = static_cast<Byte>(byte);
  return b < 0x80 || In(b, 0xA1, 0xDF);
}

// Counts the bytes SjisToEuc writes, without the terminator, so a buffer needs one more. The text
// 0x41 0xB1 0x88 0x9F gives 1 + 2 + 2 = 5. The branches must stay in step with that converter.
int SjisToEucLength(const char *text) {
  if (text == nullptr) return 0;
  int len = 0;
  for (const auto *s = reinterpret_cast<const Byte *>(text); *s != 0;) {
    if (SjisLead(*s) == 2 && s[1] != 0) {
      s += 2;
      len += 2;
    } else {
      len += In(*s, 0xA1, 0xDF) ? 2 : 1;
      ++s;
    }
  }
  return len;
}

// The counterpart for ConvertEucToSjis, terminator again excluded. Its tests follow the same order
// as that function, so both split malformed text at the same places.
int EucToSjisLength(const char *text) {
  if (text == nullptr) return 0;
  int len = 0;
  for (const auto *s = reinterpret_cast<const Byte *>(text); *s != 0;) {
    if (EucByte(s[0]) && s[1] != 0) {
      s += 2;
      len += 2;
    } else if (s[0] == 0x8E && s[1] != 0) {
      // The 0x8E prefix disappears before a katakana byte; before any other byte both are kept.
      len += In(s[1], 0xA1, 0xDF) ? 1 : 2;
      s += 2;
    } else if (s[0] == 0x8F && EucByte(s[1]) && EucByte(s[2])) {
      s += 3;  // becomes the two-byte substitute
      len += 2;
    } else {
      ++s;
      ++len;
    }
  }
  return len;
}

}  // extern "C"
