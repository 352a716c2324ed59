// Mail header words, quoted-printable text and the mail body line reader.
#include "charset/mime.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "charset/text_internal.h"
#include "common/alloc.h"

namespace {

using zq::charset::ConvertToNew;

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kEsc = 0x1B;
constexpr std::string_view kSoftBreak = "=\n\r";
constexpr std::string_view kFold = "?=\n \t";

struct FreeDeleter {
  void operator()(void *p) const { zq_free(p); }
};
using HeapText = std::unique_ptr<char, FreeDeleter>;

// Appends to a destination of fixed size, always keeping room for the terminator; once
// something did not fit nothing more is written and the text is emptied.
class Writer {
 public:
  Writer(char *dst, size_t size)
      : begin_(dst), pos_(dst), end_(dst + (size ? size - 1 : 0)), room_(size > 0), ok_(size > 0) {}

  Writer &Put(std::string_view s) {
    if (ok_ && static_cast<size_t>(end_ - pos_) >= s.size()) {
      memcpy(pos_, s.data(), s.size());
      pos_ += s.size();
    } else {
      ok_ = false;
    }
    return *this;
  }
  Writer &Put(char c) { return Put(std::string_view(&c, 1)); }

  // Terminates; false, leaving the empty text, when something did not fit.
  bool Finish() {
    if (!ok_) pos_ = begin_;
    if (room_) *pos_ = '\0';
    return ok_;
  }
  char *pos() const { return pos_; }
  bool ok() const { return ok_; }

 private:
  char *begin_, *pos_, *end_;
  bool room_, ok_;
};

int HexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

size_t QuotedPrintableSize(size_t n) {
  return 3 * n + 3 * (n / 16 + 1) + 1;
}

void EncodeQuotedPrintableInto(Writer &w, const char *src) {
  size_t sinceBreak = 0;
  for (auto *s = reinterpret_cast<const unsigned char *>(src); *s; ++s) {
    if (*s >= 33 && *s <= 126 && *s != '=') {
      w.Put(static_cast<char>(*s));
      sinceBreak += 1;
    } else {
      w.Put('=').Put(kHex[*s >> 4]).Put(kHex[*s & 15]);
      sinceBreak += 3;
    }
    if (sinceBreak > 49) {
      w.Put(kSoftBreak);
      sinceBreak = 0;
    }
  }
}

// Four base64 characters of one group of one to three bytes.
void Base64Group(const unsigned char *g, size_t n, char out[4]) {
  unsigned v = g[0] << 16 | (n > 1 ? g[1] << 8 : 0) | (n > 2 ? g[2] : 0);
  out[0] = kBase64[v >> 18 & 63];
  out[1] = kBase64[v >> 12 & 63];
  out[2] = n > 1 ? kBase64[v >> 6 & 63] : '=';
  out[3] = n > 2 ? kBase64[v & 63] : '=';
}

// Ends a line read with fgets in "=" and its newline (LF, or CR LF): a soft break.
bool ContinuesLine(const char *line, bool *lfOnly) {
  size_t len = strlen(line);
  *lfOnly = len >= 2 && line[len - 1] == '\n' && line[len - 2] == '=';
  return *lfOnly ||
         (len >= 3 && line[len - 1] == '\n' && line[len - 2] == '\r' && line[len - 3] == '=');
}

// Converts text and stores at most n - 1 bytes of it, terminated, in dst.
char *StoreConverted(char *dst, int n, const char *text, int from, int to) {
  HeapText converted(ConvertToNew(text, from, to));
  if (!converted) return nullptr;
  size_t k = CharsetSafeCopyLen(dst, converted.get(), n - 1);
  dst[k] = '\0';
  return dst;
}

}  // namespace

extern "C" {

const char *MimeTransferEncodingName(int mailNumber) {
  return mailNumber == 3 ? "7bit" : "8bit";
}

char *EncodeQuotedPrintable(char *dst, const char *src) {
  if (!dst) return nullptr;
  if (!src) src = "";
  Writer w(dst, QuotedPrintableSize(strlen(src)));
  EncodeQuotedPrintableInto(w, src);
  w.Finish();
  return dst;
}

char *DecodeQuotedPrintableLine(char *dst, size_t dstSize, const char *src) {
  if (!dst) return nullptr;
  Writer w(dst, dstSize);
  auto *s = reinterpret_cast<const unsigned char *>(src ? src : "");
  while (*s && *s != '\n' && *s != '\r') {
    if (*s != '=') {
      if (*s == '\t' || (*s >= 32 && *s <= 126)) w.Put(static_cast<char>(*s));
      ++s;
      continue;
    }
    unsigned char a = s[1];
    if (a == '\0') break;
    if (a == '\n' || a == '\r') {
      // The encoder's own break is "=" LF CR; CR LF and a lone LF or CR are breaks too.
      unsigned char b = s[2];
      s += (a == '\n' && b == '\r') || (a == '\r' && b == '\n') ? 3 : 2;
      continue;
    }
    if (HexValue(a) >= 0) {
      unsigned char b = s[2];
      if (HexValue(b) >= 0) {
        w.Put(static_cast<char>(HexValue(a) * 16 + HexValue(b)));
        s += 3;
        continue;
      }
      w.Put(static_cast<char>(a));
      if (b == '\0' || b == '\n' || b == '\r') break;
      w.Put(static_cast<char>(b));
      s += 3;
      continue;
    }
    w.Put('=').Put(static_cast<char>(a));
    s += 2;
  }
  return w.Finish() ? dst : nullptr;
}

char *EncodeMimeWordBase64(char *dst, size_t dstSize, const char *src, const char *charsetName) {
  if (!dst || !src || !charsetName) return nullptr;
  Writer w(dst, dstSize);
  const char *esc = strchr(src, kEsc);
  if (!esc) {
    w.Put(src);
    return w.Finish() ? dst : nullptr;
  }
  const std::string_view name(charsetName);
  w.Put(std::string_view(src, esc - src)).Put("=?").Put(name).Put("?B?");
  size_t line = (esc - src) + name.size() + 5;
  bool atStart = true;
  bool recorded = false;
  char first[4] = {};
  for (auto *s = reinterpret_cast<const unsigned char *>(esc); *s && w.ok();) {
    size_t n = strnlen(reinterpret_cast<const char *>(s), 3);
    bool fold = false;
    if (s[0] == kEsc && !atStart) {
      w.Put(kFold).Put("=?").Put(name).Put("?B?");
      line = name.size() + 6;
      recorded = false;
    }
    // An escape sequence always begins a group of its own, and its word ends before it.
    if (n >= 2 && s[1] == kEsc) {
      n = 1;
      fold = true;
    } else if (n == 3 && s[2] == kEsc) {
      n = 2;
      fold = true;
    }
    char group[4];
    Base64Group(s, n, group);
    w.Put(std::string_view(group, 4));
    if (!recorded) {
      memcpy(first, group, 4);
      recorded = true;
    }
    atStart = false;
    line += 4;
    if (line > 71) fold = true;
    s += n;
    if (fold) {
      // The new word repeats the escape sequence its predecessor began with.
      w.Put(kFold).Put("=?").Put(name).Put("?B?").Put(std::string_view(first, 4));
      line = name.size() + 10;
      atStart = true;
    }
  }
  w.Put("?=");
  return w.Finish() ? w.pos() : nullptr;
}

char *EncodeMimeHeader(char *dst, size_t dstSize, const char *src, int mailNumber, int srcNumber) {
  if (!dst || dstSize == 0) return nullptr;
  *dst = '\0';
  if (!src) return dst;
  const std::string_view name = CharsetNumberToMimeName(mailNumber);
  if (mailNumber == 3) {
    // Pieces of at most 20 bytes of whole characters, each its own run of B words.
    char *pos = dst;
    char *const end = dst + dstSize;
    for (const char *s = src; *s;) {
      char piece[21];
      CharsetSafeCopy(piece, s, 20);
      piece[20] = '\0';
      size_t len = strlen(piece);
      if (len == 0) {
        // The rest begins with no whole character: that byte goes as a piece of its own.
        piece[0] = *s;
        piece[1] = '\0';
        len = 1;
      }
      s += len;
      HeapText jis(ConvertToNew(piece, srcNumber, 3));
      char *word = jis ? EncodeMimeWordBase64(pos, end - pos, jis.get(), name.data()) : nullptr;
      if (word) {
        Writer w(word + strlen(word), end - (word + strlen(word)));
        word = w.Put("\n \t").Finish() ? w.pos() : nullptr;
      }
      if (!word) {
        *dst = '\0';
        return nullptr;
      }
      pos = word;
    }
    if (pos != dst) pos -= 3;
    *pos = '\0';
    return dst;
  }
  HeapText converted(ConvertToNew(src, srcNumber, mailNumber));
  if (!converted) return nullptr;
  size_t qpSize = QuotedPrintableSize(strlen(converted.get()));
  HeapText qp(static_cast<char *>(zq_malloc(qpSize)));
  if (!qp) return nullptr;
  Writer q(qp.get(), qpSize);
  EncodeQuotedPrintableInto(q, converted.get());
  q.Finish();
  // One Q word per soft line break; the words are joined by the fold.
  Writer w(dst, dstSize);
  for (std::string_view text = qp.get(); !text.empty();) {
    w.Put("=?").Put(name).Put("?Q?");
    size_t brk = text.find(kSoftBreak);
    if (brk == std::string_view::npos) {
      w.Put(text).Put("?=");
      break;
    }
    w.Put(text.substr(0, brk)).Put(kFold);
    text.remove_prefix(brk + kSoftBreak.size());
  }
  return w.Finish() ? dst : nullptr;
}

char *DecodeQuotedPrintableFile(char *dst, int n, FILE *stream, int fromNumber, int encoding,
                                int toNumber) {
  if (!dst) return nullptr;
  if (encoding == 4) return dst;
  // Below 2 bytes fgets cannot read and the caller's read loop would never end.
  if (n < 2 || !stream) return nullptr;
  const auto size = static_cast<size_t>(n);
  HeapText line(static_cast<char *>(zq_malloc(size)));
  if (!line) return nullptr;
  if (encoding != 3) {
    if (!fgets(line.get(), n, stream)) return nullptr;
    return StoreConverted(dst, n, line.get(), fromNumber, toNumber);
  }
  // The decoded logical line keeps at most 3n bytes of whole decoded lines, then LF and NUL;
  // continuation lines beyond that are read and dropped.
  const size_t keep = 3 * size;
  HeapText decoded(static_cast<char *>(zq_malloc(keep + 2)));
  HeapText piece(static_cast<char *>(zq_malloc(size)));
  if (!decoded || !piece) return nullptr;
  size_t used = 0;
  bool full = false;
  bool skipCr = false;
  if (!fgets(line.get(), n, stream)) return nullptr;
  for (;;) {
    bool lfOnly;
    bool continues = ContinuesLine(line.get(), &lfOnly);
    // "=" LF CR, the encoder's break, leaves its CR at the head of the next line.
    const char *start = line.get() + (skipCr && line.get()[0] == '\r' ? 1 : 0);
    DecodeQuotedPrintableLine(piece.get(), size, start);
    size_t len = strlen(piece.get());
    if (!full && used + len <= keep) {
      memcpy(decoded.get() + used, piece.get(), len);
      used += len;
    } else {
      full = true;
    }
    if (!continues) break;
    skipCr = lfOnly;
    if (!fgets(line.get(), n, stream)) return nullptr;
  }
  decoded.get()[used++] = '\n';
  decoded.get()[used] = '\0';
  return StoreConverted(dst, n, decoded.get(), fromNumber, toNumber);
}

}  // extern "C"
