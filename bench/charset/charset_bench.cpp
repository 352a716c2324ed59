// ConvertCharset and CharsetSafeCopy against the direct use of ICU and a hand-written copy on the
// same data; prints the ratio (library time / reference time) of each pair. For figures, run with
// --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/interleave.h"
#include "bench/support/ratio.h"
#include "charset/charset.h"

namespace {

std::string Repeat(const std::string &unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s.substr(0, bytes);
}

constexpr size_t k4K = 4096, k1M = 1 << 20;

const std::string kCp1252 = Repeat("Caf\xe9 na\xefve r\xe9sum\xe9 \x80 12 \x93ok\x94 ", k1M);
// 東京は晴れ abc (UTF-8), cut at the end of a whole unit.
const std::string kUtf8JapaneseUnit =
    "\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xaf\xe6\x99\xb4\xe3\x82\x8c abc ";
std::string Utf8Japanese(size_t bytes) {
  return Repeat(kUtf8JapaneseUnit, bytes / kUtf8JapaneseUnit.size() * kUtf8JapaneseUnit.size());
}
const std::string kUtf8Japanese4K = Utf8Japanese(k4K), kUtf8Japanese1M = Utf8Japanese(k1M);
// 東京は晴れ abc ｶﾞ in Shift_JIS and EUC-JP: mostly two-byte text, a few ASCII and kana bytes.
const std::string kSjisUnit = "\x93\x8c\x8b\x9e\x82\xcd\x90\xb0\x82\xea abc \xb6\xde";
const std::string kEucUnit = "\xc5\xec\xb5\xfe\xa4\xcf\xc0\xb2\xa4\xec abc \x8e\xb6\x8e\xde";
const std::string kSjis = Repeat(kSjisUnit, k1M / kSjisUnit.size() * kSjisUnit.size());
const std::string kEuc = Repeat(kEucUnit, k1M / kEucUnit.size() * kEucUnit.size());

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter Open(const char *name) {
  UErrorCode err = U_ZERO_ERROR;
  return Converter(ucnv_open(name, &err));
}

// Direct ICU: converters opened once, one conversion with a pivot of ICU's own.
class DirectIcu {
 public:
  DirectIcu(const char *from, const char *to) : from_(Open(from)), to_(Open(to)) {}
  void SetSubstitute(const char *bytes) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setSubstChars(to_.get(), bytes, int8_t(std::strlen(bytes)), &err);
  }
  size_t Convert(const std::string &in, char *out, size_t cap) {
    UErrorCode err = U_ZERO_ERROR;
    char *t = out;
    const char *s = in.data();
    ucnv_convertEx(to_.get(), from_.get(), &t, out + cap - 1, &s, s + in.size(), nullptr, nullptr,
                   nullptr, nullptr, true, true, &err);
    *t = '\0';
    return size_t(t - out);
  }

 private:
  Converter from_, to_;
};

void Library(benchmark::State &state, const std::string &in, int from, int to) {
  std::vector<char> out(3 * in.size() + 1);
  for (auto _ : state) benchmark::DoNotOptimize(ConvertCharset(in.c_str(), from, out.data(), to));
  state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
}

void Icu(benchmark::State &state, const std::string &in, const char *from, const char *to) {
  std::vector<char> out(3 * in.size() + 1);
  DirectIcu icu(from, to);
  for (auto _ : state) benchmark::DoNotOptimize(icu.Convert(in, out.data(), out.size()));
  state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
}

// The library's own route written directly: ICU's UTF-8 -> Shift_JIS converter kept open (with
// the geta mark for what it cannot map), then the built-in Shift_JIS -> EUC-JP step.
void DirectRoute(benchmark::State &state, const std::string &in) {
  std::vector<char> sjis(2 * in.size() + 1), out(3 * in.size() + 1);
  DirectIcu icu("UTF-8", "Shift_JIS");
  icu.SetSubstitute("\x81\xac");
  for (auto _ : state) {
    icu.Convert(in, sjis.data(), sjis.size());
    benchmark::DoNotOptimize(ConvertSjisToEuc(sjis.data(), out.data()));
  }
  state.SetBytesProcessed(int64_t(state.iterations() * in.size()));
}

// 255-byte fields cut from longer texts: Latin letters with accents, Japanese whose cut falls
// inside a character (one ASCII byte, then three-byte characters), and plain ASCII.
const std::string kLatinField = Repeat("na\xc3\xafve caf\xc3\xa9 r\xc3\xa9sum\xc3\xa9 ", 600);
const std::string kJapaneseField =
    Repeat("\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xaf", 600).insert(0, 1, 'a');
const std::string kAsciiField = Repeat("plain ASCII text, ", 600);
const std::string kMarksField = Repeat("e\xcc\x81te\xcc\x81 a\xcc\x8a ", 600);

// strncpy, then back over continuation bytes to the start of a sequence that does not fit.
void HandSafeCopy(char *dst, const char *src) {
  std::strncpy(dst, src, 255);
  size_t k = strnlen(dst, 255);
  if (k == 255) {
    size_t start = k;
    while (start > 0 && (static_cast<unsigned char>(dst[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      const unsigned char lead = static_cast<unsigned char>(dst[start - 1]);
      const size_t need = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (k - (start - 1) < need) k = start - 1;
    }
    std::memset(dst + k, 0, 255 - k);
  }
}

// A copy takes some ten nanoseconds: each turn times a batch of them.
void SafeCopyPair(benchmark::State &state, const std::string &text) {
  SetCurrentCharset(65);
  constexpr int kBatch = 256;
  char dst[256];
  const char *src = text.c_str();
  zq::bench::Interleave(state, [&](bool library) {
    return zq::bench::Seconds([&] {
             for (int i = 0; i < kBatch; ++i) {
               benchmark::DoNotOptimize(src);
               if (library) {
                 CharsetSafeCopy(dst, src, 255);
               } else {
                 HandSafeCopy(dst, src);
               }
               benchmark::DoNotOptimize(dst);
               benchmark::ClobberMemory();
             }
           }) /
           kBatch;
  });
}

// The cluster scan itself: characters of a 255-byte text, with and without combining marks.
void CharCount(benchmark::State &state, const std::string &text) {
  SetCurrentCharset(65);
  const std::string field = text.substr(0, 255);
  for (auto _ : state) benchmark::DoNotOptimize(CharsetCharCount(field.c_str()));
}
BENCHMARK_CAPTURE(Library, Cp1252ToUtf8, kCp1252, 0, 65);
BENCHMARK_CAPTURE(Icu, Cp1252ToUtf8, kCp1252, "windows-1252", "UTF-8");
BENCHMARK_CAPTURE(Library, Utf8ToEucJp4K, kUtf8Japanese4K, 65, 4);
BENCHMARK_CAPTURE(Icu, Utf8ToEucJp4K, kUtf8Japanese4K, "UTF-8", "EUC-JP");
BENCHMARK_CAPTURE(DirectRoute, Utf8ToEucJp4K, kUtf8Japanese4K);
BENCHMARK_CAPTURE(Library, Utf8ToEucJp1M, kUtf8Japanese1M, 65, 4);
BENCHMARK_CAPTURE(Icu, Utf8ToEucJp1M, kUtf8Japanese1M, "UTF-8", "EUC-JP");
BENCHMARK_CAPTURE(DirectRoute, Utf8ToEucJp1M, kUtf8Japanese1M);
BENCHMARK_CAPTURE(Library, SjisToEuc, kSjis, 5, 4);
BENCHMARK_CAPTURE(Icu, SjisToEuc, kSjis, "Shift_JIS", "EUC-JP");
BENCHMARK_CAPTURE(Library, EucToSjis, kEuc, 4, 5);
BENCHMARK_CAPTURE(Icu, EucToSjis, kEuc, "EUC-JP", "Shift_JIS");
// The time of a turn is a copy's, not the batch's: the number of turns is fixed.
BENCHMARK_CAPTURE(SafeCopyPair, Latin, kLatinField)->UseManualTime()->Iterations(20000);
BENCHMARK_CAPTURE(SafeCopyPair, Japanese, kJapaneseField)->UseManualTime()->Iterations(20000);
BENCHMARK_CAPTURE(SafeCopyPair, Ascii, kAsciiField)->UseManualTime()->Iterations(20000);
BENCHMARK_CAPTURE(CharCount, Latin255, kLatinField);
BENCHMARK_CAPTURE(CharCount, Marks255, kMarksField);

zq::bench::RatioPair SafeCopyRatio(const std::string &text) {
  const std::string run = "SafeCopyPair/" + text + "/iterations:20000/manual_time";
  return {run, zq::bench::BaselineOf(run), "CharsetSafeCopy 255 " + text + " / strncpy + step-back"};
}

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"Library/Cp1252ToUtf8", "Icu/Cp1252ToUtf8",
        "ConvertCharset windows-1252 -> UTF-8 1 MiB / ICU"},
       {"Library/Utf8ToEucJp4K", "DirectRoute/Utf8ToEucJp4K",
        "ConvertCharset UTF-8 -> EUC-JP 4 KiB / route"},
       {"Library/Utf8ToEucJp1M", "DirectRoute/Utf8ToEucJp1M",
        "ConvertCharset UTF-8 -> EUC-JP 1 MiB / route"},
       {"Library/Utf8ToEucJp4K", "Icu/Utf8ToEucJp4K", "ConvertCharset UTF-8 -> EUC-JP 4 KiB / ICU"},
       {"Library/Utf8ToEucJp1M", "Icu/Utf8ToEucJp1M", "ConvertCharset UTF-8 -> EUC-JP 1 MiB / ICU"},
       {"Library/SjisToEuc", "Icu/SjisToEuc", "built-in Shift_JIS -> EUC-JP 1 MiB / ICU"},
       {"Library/EucToSjis", "Icu/EucToSjis", "built-in EUC-JP -> Shift_JIS 1 MiB / ICU"},
       SafeCopyRatio("Latin"), SafeCopyRatio("Japanese"), SafeCopyRatio("Ascii")});
}
