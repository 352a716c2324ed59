// ZQIImport on outside text: the charset it declares (XML declaration or "char-set:" line), the
// conversion into the server's charset, and the declaration's rewrite. The first byte picks the
// server's charset; the host checks that the text it receives is counted with its terminator.
#include <cstdlib>
#include <cstring>
#include <string>

#include "api/frame.h"
#include "api/zqi.h"
#include "testhost/testhost.h"

namespace {

zq::testhost::Host &TheHost() {
  static zq::testhost::Host &host = []() -> zq::testhost::Host & {
    zq::testhost::Host &h = zq::testhost::Host::Instance();
    h.Reset();
    zq::testhost::Binding import;
    import.statusOffset = offsetof(ZQStatusReturn, status);
    import.handler = [](const zq::testhost::Call &, void *args, void *) {
      const ZQCountedString &t = static_cast<const ZQImportArgs *>(args)->importText;
      if (t.bytes == nullptr || t.length == 0 || std::strlen(t.bytes) + 1 != t.length) abort();
      return 1u;
    };
    h.Bind(1575, import);
    h.SetLogging(false);
    ZQStatusList status{};
    ZQIInitialization(&h.Table(), &status);
    return h;
  }();
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  TheHost();
  zq::api::StoreServerCharset(data[0] % 67 == 66 ? zq::api::kCharsetUnknown : data[0] % 67);
  const std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
  ZQCallContext context{};
  ZQStatusList status{};
  ZQIImport(&context, nullptr, text.c_str(), 0, &status);
  FreeStatusList(&status, 0);
  // The line reader stays inside the text and its line.
  char line[ZQ_IMPORT_LINE_SIZE];
  char *cursor = const_cast<char *>(text.c_str());
  const char *end = text.c_str() + text.size();
  const int32_t maximum = static_cast<int32_t>(data[0] % ZQ_IMPORT_LINE_SIZE);
  while (ReadImportLine(&cursor, maximum, line) != nullptr) {
    if (cursor > end || std::strlen(line) > static_cast<size_t>(maximum)) abort();
  }
  return 0;
}
