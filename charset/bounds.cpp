// Character boundaries: the scans over a descriptor, the bounded copies, counts and cuts.
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "charset/internal.h"
#include "common/alloc.h"

namespace zq::charset {
namespace {

constexpr size_t kMax = static_cast<size_t>(kUnlimited);

struct Scan {
  size_t bytes = 0, chars = 0;
};

Scan ScanWith(const CharsetDescriptor &d, const char *text, size_t maxBytes, size_t maxChars) {
  Scan r;
  CharScan(&d, text, maxBytes, maxChars, &r.bytes, &r.chars);
  return r;
}

Scan ScanCurrent(const char *text, size_t maxBytes = kMax, size_t maxChars = kMax) {
  return ScanWith(CurrentDescriptor(), text, maxBytes, maxChars);
}

bool CurrentIsMultibyte() {
  return CurrentDescriptor().maxBytes > 1;
}

// The copy length of the bounded copies: the text's length within n bytes, cut back to whole
// characters when the text reaches n bytes in a multibyte charset.
size_t SafeLength(const char *src, size_t n) {
  size_t k = BoundedLength(src, std::min(n, kMax));
  if (k == n && CurrentIsMultibyte()) k = ScanCurrent(src, n).bytes;
  return k;
}

bool AsciiPunctOrControl(int32_t c) {
  if (c >= 0x80) return false;
  const auto b = static_cast<unsigned char>(c);
  return std::ispunct(b) || std::iscntrl(b);
}

int Pad(char **out, const char *text, int width, const char *pad, bool padRight) {
  if (out == nullptr) return 0;
  *out = nullptr;
  if (text == nullptr) return 0;
  const Scan t = ScanCurrent(text), p = ScanCurrent(pad != nullptr ? pad : "");
  if (width < 0 || size_t(width) <= t.chars || p.chars == 0) {
    *out = zq_strdup(text);
    return *out != nullptr;
  }
  size_t fill = size_t(width) - t.chars;
  const size_t repetitions = (fill + p.chars - 1) / p.chars;
  const size_t textBytes = std::strlen(text);
  char *buf = static_cast<char *>(zq_malloc(repetitions * p.bytes + textBytes + 1));
  if (buf == nullptr) return 0;
  char *d = buf;
  if (padRight) d = static_cast<char *>(std::memcpy(d, text, textBytes)) + textBytes;
  for (; fill >= p.chars; fill -= p.chars)
    d = static_cast<char *>(std::memcpy(d, pad, p.bytes)) + p.bytes;
  if (fill > 0) {
    const size_t part = ScanCurrent(pad, kMax, fill).bytes;
    d = static_cast<char *>(std::memcpy(d, pad, part)) + part;
  }
  if (!padRight) d = static_cast<char *>(std::memcpy(d, text, textBytes)) + textBytes;
  *d = '\0';
  *out = buf;
  return 1;
}

}  // namespace
}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

int SingleByteCharLength(const char *p, int n) {
  return p == nullptr || n <= 0 || *p == '\0' ? 0 : 1;
}

int Utf8SequenceLength(const char *p, int n) {
  if (p == nullptr || n <= 0 || *p == '\0') return 0;
  const auto *s = reinterpret_cast<const unsigned char *>(p);
  int len;
  if (s[0] < 0x80) {
    len = 1;
  } else if (s[0] < 0xC0) {
    return -1;
  } else if (s[0] < 0xE0) {
    len = 2;
  } else if (s[0] < 0xF0) {
    len = 3;
  } else if (s[0] < 0xF8) {
    len = 4;
  } else {
    return -1;
  }
  for (int i = 1; i < len && i < n; ++i) {
    if ((s[i] & 0xC0) != 0x80) return -1;
  }
  return len;
}

int Utf8CharLength(const char *p, int n) {
  if (p == nullptr || n <= 0 || *p == '\0') return 0;
  size_t bytes = 0, chars = 0;
  Utf8ClusterScan(p, size_t(n), 1, &bytes, &chars);
  return bytes > 0 ? int(bytes) : Utf8SequenceLength(p, n);
}

size_t BoundedLength(const char *text, size_t n) {
  return text == nullptr ? 0 : strnlen(text, n);
}

void Utf8ClusterScan(const char *text, size_t maxBytes, size_t maxChars, size_t *outBytes,
                     size_t *outChars) {
  const auto *s = reinterpret_cast<const uint8_t *>(text != nullptr ? text : "");
  size_t count = 0, pos = 0, boundary = 0, remaining = std::min(maxBytes, kMax);
  int32_t previous = 0xFFFF;
  bool markPending = false, baseSeen = false, limit = false;
  for (;;) {
    if (count >= maxChars) {
      limit = true;
      break;
    }
    if (remaining == 0 || s[pos] == 0) break;
    int32_t c;
    int32_t len = 0;
    if (s[pos] < 0x80) {
      c = s[pos];
      len = 1;
    } else {
      // U8_NEXT rejects what is not well-formed UTF-8 (surrogates, overlong forms, cut
      // sequences) with a negative code point; it never reads past a NUL.
      const int32_t avail = int32_t(std::min<size_t>(remaining, 4));
      U8_NEXT(s + pos, len, avail, c);
    }
    if (c < 1) break;
    const bool joins = c > 127 && !AsciiPunctOrControl(previous) && u_getCombiningClass(c) != 0;
    if (joins) {
      markPending = true;
    } else {
      boundary = pos;
      if (markPending || baseSeen) ++count;
      markPending = false;
      baseSeen = true;
      if (count == maxChars) {
        limit = true;
        break;
      }
    }
    pos += size_t(len);
    remaining -= size_t(len);
    previous = c;
  }
  if (!limit) {
    boundary = pos;
    if (markPending || baseSeen) ++count;
  }
  if (outBytes != nullptr) *outBytes = boundary;
  if (outChars != nullptr) *outChars = count;
}

void CharScan(const CharsetDescriptor *d, const char *text, size_t maxBytes, size_t maxChars,
              size_t *outBytes, size_t *outChars) {
  size_t bytes = 0, chars = 0;
  maxBytes = std::min(maxBytes, kMax);
  if (d == nullptr) d = CharsetDescriptorOf(0);
  if (text == nullptr) {
  } else if (d->maxBytes == 1) {
    bytes = chars = BoundedLength(text, std::min(maxBytes, maxChars));
  } else if (d->family & ZQ_CSF_ICU) {
    Utf8ClusterScan(text, maxBytes, maxChars, &bytes, &chars);
  } else {
    while (bytes < maxBytes && chars < maxChars && text[bytes] != '\0') {
      const size_t left = maxBytes - bytes;
      const int len = d->lengthFn(text + bytes, int(left));
      if (len < 1 || size_t(len) > left) break;
      bytes += size_t(len);
      ++chars;
    }
  }
  if (outBytes != nullptr) *outBytes = bytes;
  if (outChars != nullptr) *outChars = chars;
}

size_t Utf8PrefixBytes(const char *text, size_t n) {
  size_t bytes = 0;
  Utf8ClusterScan(text, n, kMax, &bytes, nullptr);
  return bytes;
}

int NextCharBytesIn(const char *text, int number) {
  if (text == nullptr || *text == '\0') return 0;
  const size_t bytes = ScanWith(*CharsetDescriptorOf(number), text, kMax, 1).bytes;
  return bytes > 0 ? int(bytes) : 1;
}

int NextCharBytes(const char *text) {
  return NextCharBytesIn(text, GetCurrentCharset());
}

int CharsetPrefixBytesIn(const char *text, int n, int number) {
  if (n <= 0) return 0;
  return int(ScanWith(*CharsetDescriptorOf(number), text, size_t(n), kMax).bytes);
}

int CharsetPrefixBytes(const char *text, int n) {
  return CharsetPrefixBytesIn(text, n, GetCurrentCharset());
}

int NextCharEndOffset(const char *text, int offset) {
  if (text == nullptr || offset < 0) return 0;
  const size_t off = size_t(offset);
  if (BoundedLength(text, off) < off || text[off] == '\0') return 0;  // at or past the end
  const CharsetDescriptor &d = CurrentDescriptor();
  if (d.maxBytes <= 1) return offset + 1;
  if (ScanWith(d, text, off, kMax).bytes != off) return 0;
  const int len = d.lengthFn(text + off, d.maxBytes);
  return len > 0 ? offset + len : 0;
}

const char *NextCharEnd(const char *text, int offset) {
  const int end = NextCharEndOffset(text, offset);
  return end == 0 ? nullptr : text + end;
}

int IsValidCharsetText(const char *text, uint32_t *outLength, uint32_t number) {
  if (text == nullptr) return 0;
  const CharsetDescriptor &d = *CharsetDescriptorOf(number < ZQ_CHARSET_COUNT ? int(number) : 0);
  if (d.maxBytes == 1) return 1;
  const Scan s = ScanWith(d, text, kMax, kMax);
  if (outLength != nullptr) *outLength = uint32_t(s.bytes);
  return text[s.bytes] == '\0';
}

void *CharsetSafeCopy(void *dst, const char *src, size_t n) {
  if (dst == nullptr || src == nullptr || n >= kMax) return dst;
  const size_t k = SafeLength(src, n);
  std::memcpy(dst, src, k);
  if (k < n) std::memset(static_cast<char *>(dst) + k, 0, n - k);
  return dst;
}

size_t CharsetSafeCopyLen(char *dst, const char *src, size_t n) {
  if (dst == nullptr || src == nullptr || n >= kMax) return 0;
  const size_t k = SafeLength(src, n);
  std::memcpy(dst, src, k);
  if (k < n) dst[k] = '\0';
  return k;
}

size_t CharsetSafePrefixLength(const char *src, size_t n) {
  return src == nullptr ? 0 : SafeLength(src, n);
}

size_t CharsetSafeMove(char *dst, size_t dstSize, const char *src, size_t maxLen) {
  if (dst == nullptr || dstSize == 0) return 0;
  const size_t k = CharsetSafePrefixLength(src, std::min(maxLen, dstSize - 1));
  if (k > 0) std::memmove(dst, src, k);
  dst[k] = '\0';
  return k;
}

size_t CharsetStrlcpy(char *dst, const char *src, size_t size) {
  if (dst == nullptr || size == 0) return 0;
  if (src == nullptr) src = "";
  const size_t k = CharsetSafePrefixLength(src, size - 1);
  std::memcpy(dst, src, k);
  dst[k] = '\0';
  return k + std::strlen(src + k);
}

int CharsetCharCount(const char *text) {
  return int(ScanCurrent(text).chars);
}

int CharsetTruncateChars(char *text, int n) {
  if (text == nullptr) return 0;
  const Scan s = ScanCurrent(text, kMax, size_t(std::max(n, 0)));
  text[s.bytes] = '\0';
  return int(s.chars);
}

int CharsetKeepLastChars(char *text, int n) {
  if (text == nullptr) return 0;
  const size_t keep = size_t(std::max(n, 0));
  const size_t total = ScanCurrent(text).chars;
  if (total <= keep) return int(total);
  const Scan drop = ScanCurrent(text, kMax, total - keep);
  if (drop.chars < total - keep) {
    text[0] = '\0';
    return 0;
  }
  std::memmove(text, text + drop.bytes, std::strlen(text + drop.bytes) + 1);
  return int(keep);
}

int CharsetSubstring(char *text, int first, int last) {
  if (text == nullptr) return 0;
  if (first < 0) return CharsetCharCount(text);
  const Scan skip = ScanCurrent(text, kMax, size_t(first));
  if (skip.chars < size_t(first)) {
    text[0] = '\0';
    return 0;
  }
  // last below first keeps nothing.
  const size_t count = last < 0 ? kMax : last < first ? 0 : size_t(last) - size_t(first) + 1;
  const Scan kept = ScanCurrent(text + skip.bytes, kMax, count);
  std::memmove(text, text + skip.bytes, kept.bytes);
  text[kept.bytes] = '\0';
  return int(kept.chars);
}

int CharsetFindCharIndex(const char *haystack, const char *needle) {
  if (haystack == nullptr) return -1;
  if (needle == nullptr || *needle == '\0') return 0;
  const size_t n = std::strlen(needle);
  int index = 0;
  for (const char *p = haystack; *p != '\0'; p += NextCharBytes(p), ++index) {
    if (std::strncmp(p, needle, n) == 0) return index;
  }
  return -1;
}

int CharsetPadLeft(char **out, const char *text, int width, const char *pad) {
  return Pad(out, text, width, pad, false);
}

int CharsetPadRight(char **out, const char *text, int width, const char *pad) {
  return Pad(out, text, width, pad, true);
}

}  // extern "C"
