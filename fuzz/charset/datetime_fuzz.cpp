// Fuzzes the date parser over every variant: byte 0 picks the variant, byte 1 the locale, the
// calendar and the process charset, byte 2 the zone and whether a broken-down time is asked for;
// the rest is the text, then after a byte 0x01 the pattern (given as pattern and as pattern text).
#include <unicode/unistr.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "charset/charset.h"
#include "charset/datetime_parser.h"

namespace {

constexpr std::array<const char *, 8> kLocales = {"",      "en_US", "de_DE", "it_IT",
                                                  "ja_JP", "ko_KR", "zh_CN", "fr_FR"};
// Single-byte, UTF-8 and the multibyte charsets whose converters read the texts.
constexpr std::array<CharsetNumber, 8> kCharsets = {0, 65, 9, 5, 4, 13, 23, 24};
constexpr std::array<const char *, 6> kZones = {"",          "UTC",     "Asia/Tokyo",
                                                "GMT+05:30", "Foo/Bar", "America/New_York"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  setenv("TZ", "UTC", 1);
  tzset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 3) return 0;
  const uint32_t variant = data[0] % (zq::charset::kVariantEnd + 1);
  const char *locale = kLocales[data[1] % kLocales.size()];
  const bool japanese = (data[1] & 0x08) != 0;
  SetCurrentCharset(kCharsets[(data[1] >> 4) % kCharsets.size()]);
  const char *zone = kZones[data[2] % kZones.size()];

  std::string rest(reinterpret_cast<const char *>(data + 3), size - 3);
  std::string text = rest.substr(0, rest.find('\x01'));
  std::string patternText = text.size() < rest.size() ? rest.substr(text.size() + 1) : "";
  icu::UnicodeString pattern;
  zq::charset::CharsToUnicodeString(pattern, patternText.c_str());

  struct tm tm {};
  double millis = 0;
  zq::charset::ParseDateTimeVariant(text.c_str(), locale, zone, pattern, variant, japanese,
                                    (data[2] & 0x80) != 0 ? &tm : nullptr, &millis,
                                    patternText.c_str());
  return 0;
}
