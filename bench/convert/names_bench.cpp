// NameListToLegacy against the loop it stands for (whole-character prefix, copy, compare with the
// uncut name) on 10,000 names, half of them over 30 bytes, in a single-byte and in the UTF-8
// process charset; prints the ratio (library time / loop time) of each pair.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "charset/charset.h"
#include "convert/convert.h"

namespace {

constexpr size_t kNames = 10000;

// Names of 8 to 60 bytes, every other one over 30, built from the unit.
std::vector<char> MakeNames(const std::string &unit) {
  std::vector<char> slots(kNames * sizeof(ZQName), 0);
  for (size_t i = 0; i < kNames; ++i) {
    size_t want = i % 2 ? 31 + i % 30 : 8 + i % 23;
    std::string name;
    while (name.size() + unit.size() <= want) name += unit;
    std::memcpy(&slots[i * sizeof(ZQName)], name.data(), name.size());
  }
  return slots;
}

const std::vector<char> kAscii = MakeNames("ab");
const std::vector<char> kUtf8 = MakeNames("a\xc3\xa9");  // "aé": characters of 1 and 2 bytes

ZQNameList ListOf(const std::vector<char> &slots) {
  return {kNames, reinterpret_cast<ZQName *>(const_cast<char *>(slots.data()))};
}

void Library(benchmark::State &state, const std::vector<char> *names, int charset) {
  SetCurrentCharset(charset);
  ZQNameList source = ListOf(*names);
  for (auto _ : state) {
    ZQLegacyNameList out;
    if (NameListToLegacy(&source, &out) != 0) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.items);
    std::free(out.items);
  }
}

void Loop(benchmark::State &state, const std::vector<char> *names, int charset) {
  SetCurrentCharset(charset);
  ZQNameList source = ListOf(*names);
  for (auto _ : state) {
    ZQLegacyNameList out = {0, nullptr};
    out.items = static_cast<ZQLegacyName *>(std::calloc(source.count, sizeof(ZQLegacyName)));
    for (uint32_t i = 0; i < source.count; ++i) {
      ZQLegacyName cut = {};
      const char *name = source.items[i];
      int n = CharsetPrefixBytes(name, 30);
      std::memcpy(cut, name, static_cast<size_t>(n));
      if (std::strcmp(cut, name) == 0) std::memcpy(out.items[out.count++], cut, sizeof cut);
    }
    benchmark::DoNotOptimize(out.items);
    std::free(out.items);
  }
}

BENCHMARK_CAPTURE(Library, SingleByte, &kAscii, 0);
BENCHMARK_CAPTURE(Loop, SingleByte, &kAscii, 0);
BENCHMARK_CAPTURE(Library, Utf8, &kUtf8, 65);
BENCHMARK_CAPTURE(Loop, Utf8, &kUtf8, 65);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"Library/SingleByte", "Loop/SingleByte",
        "NameListToLegacy 10000 single-byte / prefix+copy+compare"},
       {"Library/Utf8", "Loop/Utf8", "NameListToLegacy 10000 UTF-8 / prefix+copy+compare"}});
}
