// Outside text through ConvertCharset, the built-in converters, the length functions and the
// scans: each destination is exactly the documented size, so a write past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "charset/charset.h"

namespace {

using Converter = char *(*)(const char *, char *);

void Run(Converter f, const std::string &text, size_t perByte, size_t plus) {
  const size_t cap = text.size() * perByte + plus;
  std::unique_ptr<char[]> out(new char[cap]);
  f(text.c_str(), out.get());
  if (std::strlen(out.get()) + 1 > cap) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  // Two bytes choose the charsets (a few numbers outside 0..65 included), one the process charset.
  const int from = int(data[0] % 70) - 2, to = int(data[1] % 70) - 2;
  SetCurrentCharset(data[2] % 66);
  const std::string text(reinterpret_cast<const char *>(data + 3), size - 3);
  const char *t = text.c_str();  // up to the first NUL
  const size_t n = std::strlen(t);

  std::unique_ptr<char[]> out(new char[3 * n + 1]);
  ConvertCharset(t, from, out.get(), to);
  if (std::strlen(out.get()) > 3 * n) __builtin_trap();

  Run(ConvertSjisToEuc, t, 2, 1);
  Run(ConvertEucToSjis, t, 1, 1);
  Run(ConvertSjisToJis, t, 5, 4);
  Run(ConvertEucToJis, t, 5, 4);
  Run(ConvertJisToSjis, t, 1, 1);
  Run(ConvertJisToEuc, t, 1, 1);
  Run(ConvertBig5ToEucTw, t, 2, 1);
  Run(ConvertEucTwToBig5, t, 1, 1);
  Run(Cp1251ToIso88595, t, 1, 1);
  Run(Iso88592ToCp1250, t, 1, 1);
  if (SjisToEucLength(t) < 0 || EucToSjisLength(t) < 0 || EucTwToBig5Length(t) < 0) {
    __builtin_trap();
  }

  for (int number = 0; number < 66; ++number) {
    size_t bytes = 0, chars = 0;
    CharScan(CharsetDescriptorOf(number), t, n + 8, ZQ_CHARSET_UNLIMITED, &bytes, &chars);
    if (bytes > n || chars > bytes) __builtin_trap();
    if (CharLengthIn(t, int(n) + 1, number) > 18) __builtin_trap();
  }
  // A UTF-8 byte scan without a character count takes its own way: it must end where the
  // counting scan ends.
  const CharsetDescriptor *utf8 = CharsetDescriptorOf(ZQ_CHARSET_UTF8);
  for (const size_t m : {n, n / 2, n > 0 ? n - 1 : 0, size_t(data[0])}) {
    size_t counted = 0, chars = 0, fast = 0;
    CharScan(utf8, t, m, ZQ_CHARSET_UNLIMITED, &counted, &chars);
    CharScan(utf8, t, m, ZQ_CHARSET_UNLIMITED, &fast, nullptr);
    if (counted != fast) __builtin_trap();
  }
  std::unique_ptr<char[]> field(new char[17]);
  CharsetSafeCopy(field.get(), t, 16);
  const size_t k = CharsetSafePrefixLength(t, 16);
  if (k > 16 || std::memcmp(field.get(), t, k) != 0) __builtin_trap();
  for (size_t i = k; i < 16; ++i) {
    if (field[i] != '\0') __builtin_trap();
  }
  std::string copy(t);
  CharsetSubstring(copy.data(), 1, 3);
  copy = t;
  CharsetKeepLastChars(copy.data(), 2);
  NextCharEndOffset(t, int(data[0]));
  uint32_t len = 0;
  IsValidCharsetText(t, &len, uint32_t(to));
  return 0;
}
