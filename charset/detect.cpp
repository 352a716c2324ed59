// Guessing the Japanese encoding of a stream from the bytes that only one encoding uses.
#include "charset/internal.h"

namespace {

// Reads a stream byte by byte until an escape sequence, a byte or a pair fits only one encoding.
// Pairs valid in both EUC and Shift_JIS set kEither and the scan goes on, so at end of file the
// result is kEither, or kNone if nothing telling was seen. The stream is not rewound.
enum Verdict { kNone = 0, kJis = 3, kEuc = 4, kSjis = 5, kEither = 6 };

constexpr bool In(int b, int lo, int hi) {
  return b >= lo && b <= hi;
}
constexpr bool SjisOnlyLead(int b) {
  return In(b, 0x81, 0x8D) || In(b, 0x8F, 0x9F);
}

}  // namespace

extern "C" int DetectJapaneseEncoding(FILE *f) {
  if (f == nullptr) return kNone;
  int v = kNone;
  while (v == kNone || v == kEither) {
    int c = getc(f);
    if (c == EOF) break;
    if (c == 0x1B) {
      c = getc(f);
      if (c == '$') {
        c = getc(f);
        if (c == 'B' || c == '@') v = kJis;
      } else if (c == 'K') {
        v = kJis;
      }
    } else if (SjisOnlyLead(c)) {
      v = kSjis;
    } else if (c == 0x8E) {
      c = getc(f);
      if (In(c, 0x40, 0x7E) || In(c, 0x80, 0xA0) || In(c, 0xE0, 0xFC)) {
        v = kSjis;
      } else if (In(c, 0xA1, 0xDF)) {
        v = kEither;
      }
    } else if (In(c, 0xF0, 0xFE)) {
      v = kEuc;
    } else if (In(c, 0xA1, 0xDF)) {
      c = getc(f);
      if (In(c, 0xF0, 0xFE)) {
        v = kEuc;
      } else if (In(c, 0xA1, 0xDF)) {
        v = kEither;
      } else if (In(c, 0xE0, 0xEF)) {
        v = kEither;
        // Stays in this run of high bytes until one decides, as 0x82 does for kSjis; a byte below
        // 0x40 returns to the outer loop with kEither.
        while (v == kEither && (c = getc(f)) != EOF && c >= 0x40) {
          if (SjisOnlyLead(c)) {
            v = kSjis;
          } else if (In(c, 0xFD, 0xFE)) {
            v = kEuc;
          }
        }
      } else if (c == EOF || c <= 0x9F) {
        v = kSjis;
      }
    } else if (In(c, 0xE0, 0xEF)) {
      c = getc(f);
      if (In(c, 0x40, 0x7E) || In(c, 0x80, 0xA0)) {
        v = kSjis;
      } else if (In(c, 0xFD, 0xFE)) {
        v = kEuc;
      } else if (In(c, 0xA1, 0xFC)) {
        v = kEither;
      }
    }
  }
  return v;
}
