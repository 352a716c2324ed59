// Helpers shared by the multibyte string, XML declaration and MIME sources (not exported).
#ifndef ZQ_CHARSET_TEXT_INTERNAL_H
#define ZQ_CHARSET_TEXT_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include <unicode/utf8.h>

#include "charset/internal.h"

namespace zq::charset {

// The byte budget handed to a length function. The stateful ISO-2022 entries and UTF-16 have
// maxBytes 0 and are walked byte by byte; their length function returns 0 for a budget of 0.
inline int CharBudget(const CharsetDescriptor &d) {
  return d.maxBytes > 1 ? d.maxBytes : 1;
}

// Bytes of the character at p (0 at the NUL, below 0 for no character). A byte that the class
// table marks as a complete character is one, except in UTF-8, where combining marks may follow
// it: there an ASCII byte before another ASCII byte (or the NUL) stands alone.
inline int CharLen(const CharsetDescriptor &d, const char *p) {
  const auto b = static_cast<unsigned char>(p[0]);
  if (b != 0) {
    if (d.family & ZQ_CSF_UTF8_RULES) {
      if (b < 0x80 && static_cast<unsigned char>(p[1]) < 0x80) return 1;
    } else if (d.charClass[b] & ZQ_CSC_SINGLE) {
      return 1;
    }
  }
  return d.lengthFn(p, CharBudget(d));
}

inline bool IsSingleByte(const CharsetDescriptor &d) {
  return d.maxBytes == 1;
}

// The byte never occurs inside a multibyte character, so a plain byte search is exact.
inline bool StandsAlone(const CharsetDescriptor &d, int c) {
  return (d.charClass[c & 0xff] & ZQ_CSC_ALONE) != 0;
}

// One UTF-8 code point within avail bytes: the code point and its length, or -1 (length 0) for
// an ill-formed or incomplete sequence. ICU 72's "strict" mode returns substitute code points
// instead of failing, so the form that fails (-1) is used.
inline UChar32 DecodeUtf8(const char *p, size_t avail, int *len) {
  const auto *s = reinterpret_cast<const uint8_t *>(p);
  auto length = static_cast<int32_t>(avail > static_cast<size_t>(kUnlimited) ? kUnlimited : avail);
  *len = 0;
  if (length <= 0) return -1;
  if (s[0] < 0x80) {
    *len = 1;
    return s[0];
  }
  if (s[0] < 0xC0 || s[0] > 0xFD) return -1;
  int32_t i = 1;
  UChar32 c = utf8_nextCharSafeBody(s, &i, length, s[0], -1);
  if (c < 0) return -1;
  *len = i;
  return c;
}

// ConvertCharset into a new buffer (zq_free) as large as the converted text needs; null without
// memory and when the conversion cannot be made (UTF-16, no descriptor, a converter ICU cannot
// open), where ConvertCharset would leave the empty text for the caller to pass on as if all was
// well. ConvertCharset can only count on 3n + 1 bytes, which JIS from the built-in writers and
// ISO-2022 from ICU can exceed.
char *ConvertToNew(const char *text, int from, int to);

// ConvertToNew over a text that comes in pieces. A stateful (ISO-2022) source would lose its shift
// state at the end of each piece, and an escape sequence or a character cut there would be read
// as two broken ones; here they carry over, so the pieces convert as the whole text would, in
// memory bounded by the piece. Other sources are converted piece by piece as they are.
class PieceConverter {
 public:
  PieceConverter(int from, int to);
  ~PieceConverter();
  PieceConverter(const PieceConverter &) = delete;
  PieceConverter &operator=(const PieceConverter &) = delete;

  // The conversion of what of piece can be converted yet, in a new buffer (zq_free); with last
  // the text ends after piece, and what was held back is converted as well. Null as for
  // ConvertToNew.
  char *Next(const char *piece, bool last);
  // Whether a text has been started that still needs a last Next to end it.
  bool Open() const { return open_; }

 private:
  char *NextIcu(const char *piece, size_t n, bool last);
  char *NextJis(const char *piece, size_t n, bool last);

  enum class Path { kPlain, kIcu, kJis } path_ = Path::kPlain;
  int from_, to_;
  bool open_ = false;
  struct Icu;
  Icu *icu_ = nullptr;
  // Built-in JIS reader: the escape that restores the two-byte mode and the bytes of the
  // sequence or pair that the last piece cut.
  char held_[8] = {};
  size_t heldLength_ = 0;
};

}  // namespace zq::charset

#endif
