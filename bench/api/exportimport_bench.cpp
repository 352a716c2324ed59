// The import of a 10 MiB windows-1252 text to a UTF-8 server against converting it with ICU
// directly into a buffer of the same size, once with the charset named by a "char-set:" line and
// once by an XML declaration (which the import also rewrites); and the export of a 10 MiB text
// to memory against copying the host's data by hand.
#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "api/frame.h"
#include "api/zqi.h"
#include "bench/support/ratio.h"
#include "testhost/testhost.h"

namespace {

using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;

constexpr size_t kTextBytes = size_t{10} << 20;

// Definitions with accented letters, quotes and the euro sign, which take two or three bytes in
// UTF-8.
std::string Text(const std::string &head) {
  std::string t = head;
  for (int i = 0; t.size() < kTextBytes; ++i) {
    t += "<field id=\"" + std::to_string(i) + "\" label=\"Caf\xE9 \x93na\xEFve\x94 \x80 " +
         std::to_string(i * 7) + "\"/>\n";
  }
  t.resize(kTextBytes);
  return t;
}

const std::string &LineText() {
  static const std::string t = Text("char-set: windows-1252\n");
  return t;
}
const std::string &DeclaredText() {
  static const std::string t = Text("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n");
  return t;
}

Host &TheHost() {
  static Host &host = []() -> Host & {
    Host &h = Host::Instance();
    h.Reset();
    Binding import;
    import.statusOffset = offsetof(ZQStatusReturn, status);
    import.echo = true;
    import.handler = [](const Call &, void *args, void *) {
      benchmark::DoNotOptimize(static_cast<ZQImportArgs *>(args)->importText.bytes);
      return 1u;
    };
    h.Bind(1575, import);
    Binding exporting;
    exporting.statusOffset = offsetof(ZQBytesReturn, status);
    exporting.echo = true;
    exporting.handler = [](const Call &, void *, void *result) {
      static_cast<ZQBytesReturn *>(result)->data =
          zq::testhost::DataReply(0, static_cast<uint32_t>(kTextBytes), LineText());
      return 1u;
    };
    h.Bind(1574, exporting);
    h.SetLogging(false);
    ZQStatusList status{};
    ZQIInitialization(&h.Table(), &status);
    zq::api::StoreServerCharset(65);
    return h;
  }();
  return host;
}

void Import(benchmark::State &state, const std::string &text) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    if (ZQIImport(&context, nullptr, text.c_str(), 0, &status) != 0) state.SkipWithError("import");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// What the import's conversion is at heart: ICU from windows-1252 to UTF-8, into 3n + 1 bytes.
void IcuDirect(benchmark::State &state, const std::string &text) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter *from = ucnv_open("windows-1252", &err);
  UConverter *to = ucnv_open("UTF-8", &err);
  if (U_FAILURE(err)) state.SkipWithError("ICU");
  for (auto _ : state) {
    const size_t capacity = 3 * text.size() + 1;
    auto *buffer = static_cast<char *>(std::malloc(capacity));
    char *target = buffer;
    const char *source = text.data();
    err = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, buffer + capacity - 1, &source, text.data() + text.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &err);
    *target = '\0';
    if (U_FAILURE(err)) state.SkipWithError("ICU");
    benchmark::DoNotOptimize(buffer);
    std::free(buffer);
  }
  ucnv_close(from);
  ucnv_close(to);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ImportCharsetLine(benchmark::State &state) { Import(state, LineText()); }
void ImportDeclared(benchmark::State &state) { Import(state, DeclaredText()); }
void IcuCharsetLine(benchmark::State &state) { IcuDirect(state, LineText()); }
void IcuDeclared(benchmark::State &state) { IcuDirect(state, DeclaredText()); }

void Export(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    char *text = nullptr;
    if (ZQIExport(&context, nullptr, "", 0, nullptr, &text, &status) != 0) {
      state.SkipWithError("export");
    }
    std::free(text);
  }
}

// The host's reply, then the data copied behind its header and terminated.
void ExportByHand(benchmark::State &state) {
  auto procedure = reinterpret_cast<ZQHostProcedure>(TheHost().Table().entries[1574].function);
  for (auto _ : state) {
    ZQExportArgs args;
    ZQBytesReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    procedure(&args, &result, nullptr);
    const uint32_t length = result.data.length - 8;
    auto *text = static_cast<char *>(std::malloc(length + 1));
    std::memcpy(text, result.data.bytes + 8, length);
    text[length] = '\0';
    benchmark::DoNotOptimize(text);
    std::free(text);
    std::free(result.data.bytes);
  }
}

BENCHMARK(ImportCharsetLine)->Unit(benchmark::kMillisecond);
BENCHMARK(IcuCharsetLine)->Unit(benchmark::kMillisecond);
BENCHMARK(ImportDeclared)->Unit(benchmark::kMillisecond);
BENCHMARK(IcuDeclared)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportByHand)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"ImportCharsetLine", "IcuCharsetLine", "import 10 MiB windows-1252, char-set line / ICU"},
       {"ImportDeclared", "IcuDeclared", "import 10 MiB windows-1252, XML declaration / ICU"},
       {"Export", "ExportByHand", "export 10 MiB to memory / copy by hand"}});
}
