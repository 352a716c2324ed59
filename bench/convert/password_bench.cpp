// EncryptPasswordList on 100 entries "user<n>:pw<n>" against 100 direct EncryptCharPasswordEx
// calls building the same text (prefix, encrypted secret, ';'); prints the ratio (library time /
// direct time). The cipher dominates both.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "convert/convert.h"
#include "security/zqencrypt.h"

namespace {

constexpr int kEntries = 100;

std::vector<std::string> Prefixes() {
  std::vector<std::string> prefixes;
  for (int i = 0; i < kEntries; ++i) prefixes.push_back("user" + std::to_string(i) + ":");
  return prefixes;
}
const std::vector<std::string> kPrefixes = Prefixes();

std::string ListText() {
  std::string text;
  for (int i = 0; i < kEntries; ++i) {
    if (i > 0) text += ';';
    text += kPrefixes[i] + "pw" + std::to_string(i);
  }
  return text;
}
const std::string kList = ListText();

void Library(benchmark::State &state) {
  for (auto _ : state) {
    ZQValue value = {};
    value.kind = 4;
    value.u.text = strdup(kList.c_str());
    ZQStatusList status = {0, nullptr};
    if (EncryptPasswordList(&value, 0, &status) != 0) state.SkipWithError("list failed");
    benchmark::DoNotOptimize(value.u.text);
    std::free(value.u.text);
  }
}

void Direct(benchmark::State &state) {
  ZQPasswordMigrationSettings settings;
  GetPasswordMigrationSettings(&settings);
  for (auto _ : state) {
    char *source = strdup(kList.c_str());
    uint8_t *block = static_cast<uint8_t *>(std::malloc(24));
    std::memcpy(block, settings.cipherKey, 24);
    BufItem key = {24, block};
    std::string out;
    for (int i = 0; i < kEntries; ++i) {
      char field[121] = {};
      std::string secret = "pw" + std::to_string(i);
      std::memcpy(field, secret.data(), secret.size());
      if (EncryptCharPasswordEx(&key, field, field) != 0) state.SkipWithError("cipher failed");
      if (i > 0) out += ';';
      out += kPrefixes[i];
      out.append(field, 120);
    }
    benchmark::DoNotOptimize(out.data());
    std::free(block);
    std::free(source);
  }
}

BENCHMARK(Library)->Unit(benchmark::kMicrosecond);
BENCHMARK(Direct)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"Library", "Direct", "EncryptPasswordList 100 entries / 100 EncryptCharPasswordEx"}});
}
