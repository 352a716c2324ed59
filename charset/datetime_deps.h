// Interim stand-ins for charset services the parser uses, until those services are in the tree.
#ifndef ZQ_CHARSET_DATETIME_DEPS_H
#define ZQ_CHARSET_DATETIME_DEPS_H

#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace zq::charset {

inline bool LocaleNameContains(const char *haystack, const char *needle) {
  return std::strstr(haystack, needle) != nullptr;
}

}  // namespace zq::charset

#endif
