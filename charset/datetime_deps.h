// Interim stand-ins for charset services the parser uses, until those services are in the tree.
#ifndef ZQ_CHARSET_DATETIME_DEPS_H
#define ZQ_CHARSET_DATETIME_DEPS_H

#include <clocale>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace zq::charset {

// The ICU converter name of the process charset.
inline std::string ProcessConverterName() {
  const char *name = std::setlocale(LC_CTYPE, nullptr);
  if (name != nullptr && (std::strstr(name, "UTF-8") || std::strstr(name, "utf8"))) return "utf-8";
  return "windows-1252";
}

inline bool LocaleNameContains(const char *haystack, const char *needle) {
  return std::strstr(haystack, needle) != nullptr;
}

}  // namespace zq::charset

#endif
