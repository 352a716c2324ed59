/*
 * Forwards a bounded text copy to CharsetSafeCopy, adding no checks.
 */
#include "model/status_text.h"

#include "charset/charset.h"

namespace zq::model {

void CutText(char *dst, const char *src, std::size_t n) { CharsetSafeCopy(dst, src, n); }

}  // namespace zq::model
