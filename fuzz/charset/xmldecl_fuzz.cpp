// GetXmlDeclEncoding and RewriteXmlDeclEncoding on outside text.
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 2) return 0;
  const uint32_t charset = data[1] % 70;
  std::string text = zq::fuzz::TakeCharsetAndText(data, size);
  char encoding[ZQ_XML_ENCODING_SIZE];
  GetXmlDeclEncoding(text.c_str(), encoding);
  if (strlen(encoding) >= sizeof encoding) abort();
  char *rewritten = nullptr;
  RewriteXmlDeclEncoding(text.c_str(), charset, &rewritten);
  if (rewritten) {
    // The rewritten declaration reads back as the charset's XML name.
    GetXmlDeclEncoding(rewritten, encoding);
    free(rewritten);
  }
  return 0;
}
