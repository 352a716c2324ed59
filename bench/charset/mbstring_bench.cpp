// The character searches and the case-insensitive comparison against the C library (or a
// hand-written walk) on the same data; prints the ratio (library time / reference time).
#include <benchmark/benchmark.h>

#include <strings.h>
#include "bench/support/ratio.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "charset/charset.h"

namespace {

std::string Repeat(const std::string &unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

constexpr size_t kBytes = 64 * 1024;
// 東京は晴れ and ASCII, in UTF-8, EUC-JP and Shift_JIS; the searched text sits at the very end.
const std::string kUtf8 =
    Repeat("\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xaf\xe6\x99\xb4\xe3\x82\x8c abc ", kBytes) + "|needle";
const std::string kEuc =
    Repeat("\xc5\xec\xb5\xfe\xa4\xcf\xc0\xb2\xa4\xec abc ", kBytes) + "|needle";
// 表 (95 5C) carries the byte of the backslash as its trail byte.
const std::string kSjis = Repeat("\x95\x5c\x93\x8c\x8b\x9e abc ", kBytes) + "\\x";
const std::string kAsciiUpper = Repeat("The Quick Brown Fox Jumps ", 4096);
const std::string kAsciiLower = [] {
  std::string s = kAsciiUpper;
  for (char &c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}();

template <typename Fn>
void Run(benchmark::State &state, int charset, size_t bytes, Fn fn) {
  SetCurrentCharset(charset);
  for (auto _ : state) benchmark::DoNotOptimize(fn());
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

void LibStrStrUtf8(benchmark::State &s) {
  Run(s, 65, kUtf8.size(), [] { return CharsetStrStr(kUtf8.c_str(), "needle"); });
}
void RefStrStrUtf8(benchmark::State &s) {
  Run(s, 65, kUtf8.size(), [] { return strstr(kUtf8.c_str(), "needle"); });
}
void LibStrStrEuc(benchmark::State &s) {
  Run(s, 4, kEuc.size(), [] { return CharsetStrStr(kEuc.c_str(), "needle"); });
}
void RefStrStrEuc(benchmark::State &s) {
  Run(s, 4, kEuc.size(), [] { return strstr(kEuc.c_str(), "needle"); });
}
void LibStrChrUtf8(benchmark::State &s) {
  Run(s, 65, kUtf8.size(), [] { return CharsetStrChr(kUtf8.c_str(), '|'); });
}
void RefStrChrUtf8(benchmark::State &s) {
  Run(s, 65, kUtf8.size(), [] { return strchr(kUtf8.c_str(), '|'); });
}
void LibStrChrEuc(benchmark::State &s) {
  Run(s, 4, kEuc.size(), [] { return CharsetStrChr(kEuc.c_str(), '|'); });
}
void RefStrChrEuc(benchmark::State &s) {
  Run(s, 4, kEuc.size(), [] { return strchr(kEuc.c_str(), '|'); });
}

// A Shift_JIS walk written for the one charset: step over double-byte characters, compare at
// each character start.
const char *SjisStrStr(const char *text, const char *needle) {
  const size_t n = strlen(needle);
  for (const char *p = text; *p;) {
    if (*p == *needle && strncmp(p, needle, n) == 0) return p;
    const auto b = static_cast<unsigned char>(*p);
    p += ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) && p[1] ? 2 : 1;
  }
  return nullptr;
}

void LibStrStrSjis(benchmark::State &s) {
  Run(s, 5, kSjis.size(), [] { return CharsetStrStr(kSjis.c_str(), "\\x"); });
}
void RefStrStrSjis(benchmark::State &s) {
  Run(s, 5, kSjis.size(), [] { return SjisStrStr(kSjis.c_str(), "\\x"); });
}
void LibCaseCmpUtf8(benchmark::State &s) {
  Run(s, 65, kAsciiUpper.size(),
      [] { return CharsetStrCaseCmp(kAsciiUpper.c_str(), kAsciiLower.c_str()); });
}
void RefCaseCmpUtf8(benchmark::State &s) {
  Run(s, 65, kAsciiUpper.size(),
      [] { return strcasecmp(kAsciiUpper.c_str(), kAsciiLower.c_str()); });
}
// Short names as headers and attributes have them.
void LibCaseCmpShortUtf8(benchmark::State &s) {
  Run(s, 65, 12, [] { return CharsetStrCaseCmp("Content-Type", "content-type"); });
}
void RefCaseCmpShortUtf8(benchmark::State &s) {
  Run(s, 65, 12, [] { return strcasecmp("Content-Type", "content-type"); });
}
void LibCaseCmpSingle(benchmark::State &s) {
  Run(s, 0, kAsciiUpper.size(),
      [] { return CharsetStrCaseCmp(kAsciiUpper.c_str(), kAsciiLower.c_str()); });
}
void RefCaseCmpSingle(benchmark::State &s) {
  Run(s, 0, kAsciiUpper.size(),
      [] { return strcasecmp(kAsciiUpper.c_str(), kAsciiLower.c_str()); });
}

BENCHMARK(LibStrStrUtf8);
BENCHMARK(RefStrStrUtf8);
BENCHMARK(LibStrStrEuc);
BENCHMARK(RefStrStrEuc);
BENCHMARK(LibStrChrUtf8);
BENCHMARK(RefStrChrUtf8);
BENCHMARK(LibStrChrEuc);
BENCHMARK(RefStrChrEuc);
BENCHMARK(LibStrStrSjis);
BENCHMARK(RefStrStrSjis);
BENCHMARK(LibCaseCmpUtf8);
BENCHMARK(RefCaseCmpUtf8);
BENCHMARK(LibCaseCmpShortUtf8);
BENCHMARK(RefCaseCmpShortUtf8);
BENCHMARK(LibCaseCmpSingle);
BENCHMARK(RefCaseCmpSingle);

// Pairs each LibX with its RefX.

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &r) {
    // Every "Lib<name>" against its "Ref<name>".
    zq::bench::RatioPairs pairs;
    for (const auto &[name, time] : r.Times()) {
      if (name.rfind("Lib", 0) == 0)
        pairs.emplace_back(name, "Ref" + name.substr(3), name.substr(3));
    }
    return pairs;
  });
}
