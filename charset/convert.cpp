// ConvertCharset, the one entry for conversions between charset numbers, and the length and sum
// services on it.
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "charset/internal.h"
#include "common/alloc.h"

namespace zq::charset {
namespace {

constexpr size_t kChunk = 4096;

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char *name) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter *c = ucnv_open(name, &err);
  return Converter(U_SUCCESS(err) ? c : nullptr);
}

bool Fail(char *dst) {
  dst[0] = '\0';
  return false;
}

// A failure for want of room, told to a caller that can give more.
bool NoRoom(char *dst, bool *overflow) {
  if (overflow != nullptr) *overflow = true;
  return Fail(dst);
}

// One conversion of len source bytes with reset and flush, so a stateful target ends in its
// initial state.
UErrorCode ConvertOnce(UConverter *target, UConverter *source, const char *src, size_t len,
                       char *dst, size_t capacity, size_t *written) {
  char *t = dst;
  const char *s = src;
  UErrorCode err = U_ZERO_ERROR;
  ucnv_convertEx(target, source, &t, dst + capacity - 1, &s, src + len, nullptr, nullptr, nullptr,
                 nullptr, true, true, &err);
  *written = size_t(t - dst);
  return err;
}

// A UTF-8 text whose conversion does not fit (stateful targets such as ISO-2022-JP spend escape
// sequences): the longest prefix of whole code points whose complete conversion fits.
void LongestFittingPrefix(UConverter *target, UConverter *source, const char *src, char *dst,
                          size_t capacity) {
  std::vector<size_t> ends;  // code point boundaries after the first code point
  const int32_t len = int32_t(std::strlen(src));
  for (int32_t i = 0; i < len;) {
    UChar32 c;
    U8_NEXT(src, i, len, c);
    ends.push_back(size_t(i));
  }
  size_t lo = 0, hi = ends.size(), written = 0;  // the first lo code points are known to fit
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (U_SUCCESS(ConvertOnce(target, source, src, ends[mid - 1], dst, capacity, &written))) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  written = 0;
  if (lo > 0) ConvertOnce(target, source, src, ends[lo - 1], dst, capacity, &written);
  dst[written] = '\0';
}

// One ICU conversion into capacity bytes (terminator included); converters are opened and
// closed per call. substitute, when given, replaces the target's own substitution bytes.
bool IcuConvert(const char *src, size_t length, int from, char *dst, size_t capacity, int to,
                bool *overflow, size_t *written, const char *substitute = nullptr) {
  const char *fromName = CharsetDescriptorOf(from)->converterName;
  const char *toName = CharsetDescriptorOf(to)->converterName;
  if (fromName == nullptr || toName == nullptr || capacity == 0) return Fail(dst);
  Converter source = Open(fromName), target = Open(toName);
  if (!source || !target) return Fail(dst);
  if (substitute != nullptr) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setSubstChars(target.get(), substitute, int8_t(std::strlen(substitute)), &err);
  }
  const UErrorCode err =
      ConvertOnce(target.get(), source.get(), src, length, dst, capacity, written);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    if (overflow != nullptr) *overflow = true;
    if (from != ZQ_CHARSET_UTF8) return Fail(dst);
    LongestFittingPrefix(target.get(), source.get(), src, dst, capacity);
    return false;
  }
  if (U_FAILURE(err)) return Fail(dst);
  dst[*written] = '\0';
  return true;
}

// On the way through Shift_JIS, what ICU cannot map becomes the geta mark, as JIS X 0212
// characters do: ICU's own Shift_JIS substitute (0xFC 0xFC) would come out as a real character.
constexpr char kGetaShiftJis[] = "\x81\xac";

// The converters of the route through Shift_JIS, kept open per thread: opening the pair costs
// about as much as converting a few KiB. Each conversion resets them first.
struct RouteConverters {
  Converter utf8, sjis, sjisWithGeta;  // the geta mark substitutes only what UTF-8 brings
};

UConverter *OpenedOnce(Converter &slot, int number, const char *substitute = nullptr) {
  if (!slot) {
    slot = Open(CharsetDescriptorOf(number)->converterName);
    if (slot && substitute != nullptr) {
      UErrorCode err = U_ZERO_ERROR;
      ucnv_setSubstChars(slot.get(), substitute, int8_t(std::strlen(substitute)), &err);
      if (U_FAILURE(err)) slot.reset();
    }
  }
  return slot.get();
}

// UTF-8 <-> EUC-JP goes through Shift_JIS in chunks of whole characters, so a fixed work buffer
// serves whatever the text's length, and ICU reads the UTF-8 chunks where they stand.
bool ViaShiftJis(const char *src, int from, char *dst, size_t capacity, bool *overflow) {
  if (*src == '\0') {
    *dst = '\0';
    return true;
  }
  char chunk[kChunk], work[kChunk];
  const CharsetDescriptor &d = *CharsetDescriptorOf(from);
  thread_local RouteConverters route;
  UConverter *const utf8 = OpenedOnce(route.utf8, ZQ_CHARSET_UTF8);
  UConverter *const sjis = from == ZQ_CHARSET_UTF8 ? OpenedOnce(route.sjisWithGeta, 5, kGetaShiftJis)
                                                   : OpenedOnce(route.sjis, 5);
  if (utf8 == nullptr || sjis == nullptr) return Fail(dst);
  char *out = dst;
  const char *rest = src;
  while (*rest != '\0') {
    const char *piece = rest;
    size_t len;
    // UTF-8 is always cut at its invalid bytes: the substitute of each takes two bytes of
    // Shift_JIS, and a whole rest of them would not fit the work buffer.
    if (from == ZQ_CHARSET_UTF8 || BoundedLength(rest, kChunk) == kChunk) {
      CharScan(&d, rest, kChunk - 1, kUnlimited, &len, nullptr);
      // A byte that starts no character goes alone, for the converter to substitute, rather
      // than end the conversion and drop the text after it.
      if (len == 0) len = 1;
      if (from != ZQ_CHARSET_UTF8) {
        std::memcpy(chunk, rest, len);
        chunk[len] = '\0';
        piece = chunk;
      }
    } else {
      len = std::strlen(rest);
    }
    const size_t room = capacity - size_t(out - dst);
    size_t written = 0;
    if (from == ZQ_CHARSET_UTF8) {
      if (U_FAILURE(ConvertOnce(sjis, utf8, piece, len, work, kChunk, &written)))
        return Fail(dst);
      work[written] = '\0';
      // Each Shift_JIS byte takes at most two of EUC-JP: the exact length only when that may
      // not fit.
      if (2 * written + 1 > room && size_t(SjisToEucLength(work)) + 1 > room) {
        return NoRoom(dst, overflow);
      }
      out = SjisToEuc(work, out);
    } else {
      ConvertEucToSjis(piece, work);
      const UErrorCode err =
          ConvertOnce(utf8, sjis, work, std::strlen(work), out, room, &written);
      if (err == U_BUFFER_OVERFLOW_ERROR) return NoRoom(dst, overflow);
      if (U_FAILURE(err)) return Fail(dst);
      out += written;
    }
    rest += len;
  }
  *out = '\0';
  return true;
}

// Converts length bytes of src (its whole text); *written receives the converted length when the
// converter knows it without measuring.
bool Convert(const char *src, size_t length, int from, char *dst, size_t capacity, int to,
             bool *overflow, size_t *written) {
  if (from == to) {
    const size_t n = length;
    if (n + 1 > capacity) return NoRoom(dst, overflow);
    std::memcpy(dst, src, n + 1);
    *written = n;
    return true;
  }
  if (!HasDescriptor(from) || !HasDescriptor(to)) return Fail(dst);
  const uint8_t ff = CharsetDescriptorOf(from)->family, tf = CharsetDescriptorOf(to)->family;
  if ((ff | tf) & ZQ_CSF_NOT_BYTES) return Fail(dst);
  if ((from == ZQ_CHARSET_UTF8 && to == 4) || (from == 4 && to == ZQ_CHARSET_UTF8)) {
    return ViaShiftJis(src, from, dst, capacity, overflow);
  }
  if ((ff | tf) & ZQ_CSF_ICU) {
    return IcuConvert(src, length, from, dst, capacity, to, overflow, written);
  }
  // The built-in converters write at most 2n + 1 bytes, JIS excepted, which is cut to fit.
  const size_t need = 2 * length + 1;
  bool complete = true;
  switch (from * 100 + to) {
    case 305:
      ConvertJisToSjis(src, dst);
      break;
    case 304:
      ConvertJisToEuc(src, dst);
      break;
    case 405:
      ConvertEucToSjis(src, dst);
      break;
    case 403:
      EucToJis(src, dst, capacity, &complete);
      break;
    case 504:
      // By the exact length where the worst case would not fit.
      if (need > capacity && size_t(SjisToEucLength(src)) + 1 > capacity) {
        return NoRoom(dst, overflow);
      }
      ConvertSjisToEuc(src, dst);
      break;
    case 503:
      SjisToJis(src, dst, capacity, &complete);
      break;
    case 910:
      if (need > capacity) return NoRoom(dst, overflow);
      ConvertBig5ToEucTw(src, dst);
      break;
    case 1009:
      ConvertEucTwToBig5(src, dst);
      break;
    default: {  // conversion is narrow: every other pair is copied
      const size_t n = length;
      if (n + 1 > capacity) return NoRoom(dst, overflow);
      std::memcpy(dst, src, n + 1);
    }
  }
  if (!complete && overflow != nullptr) *overflow = true;
  return complete;
}

}  // namespace

bool ConvertCharsetChecked(const char *source, int from, char *destination, int to) {
  if (destination == nullptr) return false;
  if (source == nullptr) return Fail(destination);
  const size_t n = std::strlen(source);
  size_t written = 0;
  return Convert(source, n, from, destination, 3 * n + 1, to, nullptr, &written);
}

Converted ConvertValidText(const char *source, size_t length, int from, char *destination,
                           size_t capacity, int to, size_t *converted) {
  if (source == nullptr || destination == nullptr || capacity == 0) return Converted::Failed;
  if (!IsValidCharsetText(source, nullptr, static_cast<uint32_t>(from))) return Converted::Failed;
  bool overflow = false;
  constexpr size_t kUnmeasured = SIZE_MAX;
  size_t written = kUnmeasured;
  if (!Convert(source, length, from, destination, capacity, to, &overflow, &written)) {
    return overflow ? Converted::Overflow : Converted::Failed;
  }
  if (converted != nullptr) {
    *converted = written != kUnmeasured ? written : std::strlen(destination);
  }
  return Converted::Done;
}

}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

char *ConvertCharset(const char *source, int fromNumber, char *destination, int toNumber) {
  ConvertCharsetChecked(source, fromNumber, destination, toNumber);
  return destination;
}

char *ConvertCharsetByName(const char *source, const char *fromName, char *destination,
                           const char *toName) {
  if (fromName == nullptr || toName == nullptr) return nullptr;
  return ConvertCharset(source, CharsetNumberFromName(fromName), destination,
                        CharsetNumberFromName(toName));
}

int ConvertFromCurrent(char *destination, const char *source, int toNumber) {
  if (destination == nullptr || source == nullptr) return 0;
  return ConvertCharsetChecked(source, GetCurrentCharset(), destination, toNumber) ? 1 : 0;
}

namespace {
char *JapaneseSwap(const char *source, char *destination, int from, int to) {
  if (source == nullptr || destination == nullptr) return nullptr;
  const int current = GetCurrentCharset();
  if (current != 4 && current != 5) return std::strcpy(destination, source);
  return ConvertCharset(source, from, destination, to);
}
}  // namespace

char *ConvertEucJpToShiftJis(const char *source, char *destination) {
  return JapaneseSwap(source, destination, 4, 5);
}

char *ConvertShiftJisToEucJp(const char *source, char *destination) {
  return JapaneseSwap(source, destination, 5, 4);
}

int ConvertedLength(int fromNumber, int toNumber, const char *text) {
  if (text == nullptr) return 0;
  const size_t n = std::strlen(text);
  std::unique_ptr<char, decltype(&zq_free)> work(static_cast<char *>(zq_malloc(3 * n + 3)),
                                                 zq_free);
  if (!work) return -1;
  return int(std::strlen(ConvertCharset(text, fromNumber, work.get(), toNumber)));
}

int CharsetStorageLength(const char *text) {
  if (text == nullptr) return 0;
  const int len = int(std::strlen(text));
  return GetCurrentCharset() == 5 ? std::max(len, SjisToEucLength(text)) : len;
}

namespace {
int LengthIn(int to, const char *text, bool storage) {
  if (text == nullptr) return 0;
  const int current = GetCurrentCharset();
  if (current != ZQ_CHARSET_UTF8 && to != ZQ_CHARSET_UTF8) {
    return storage ? CharsetStorageLength(text) : int(std::strlen(text));
  }
  if (to == current) return int(std::strlen(text));
  return ConvertedLength(current, to == 5 ? 4 : to, text);
}
}  // namespace

int LengthInCharset(int toNumber, const char *text) {
  return LengthIn(toNumber, text, true);
}
int ByteLengthInCharset(int toNumber, const char *text) {
  return LengthIn(toNumber, text, false);
}

int CharsetTextByteSum(const char *text) {
  if (text == nullptr || *text == '\0') return 0;
  uint32_t sum = 0;
  auto add = [&sum](const char *bytes) {
    for (const char *p = bytes; *p != '\0'; ++p) sum += static_cast<unsigned char>(*p);
  };
  if (IsMultibyteCharset()) {
    const size_t n = std::strlen(text);
    std::unique_ptr<char, decltype(&zq_free)> work(static_cast<char *>(zq_calloc(3 * n + 1, 1)),
                                                   zq_free);
    if (!work) return -1;
    add(ConvertCharset(text, ProcessCharsetNumber(), work.get(), 4));
  } else {
    add(text);
  }
  return static_cast<int>(sum);
}

}  // extern "C"
