#include "model/status_text.h"

#include <cstring>
#include <cwchar>

namespace zq::model {

// Stand-in until the charset service lands: whole characters of the process locale.
void CutText(char *dst, const char *src, std::size_t n) {
  std::size_t k = strnlen(src, n);
  if (k == n) {
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < n) {
      std::size_t len = std::mbrlen(src + at, n - at, &state);
      if (len == 0 || len > n - at) break;
      at += len;
    }
    k = at;
  }
  std::memcpy(dst, src, k);
  if (k < n) std::memset(dst + k, 0, n - k);
}

}  // namespace zq::model
