// ConvertCharset and CharsetSafeCopy against the direct use of ICU and a hand-written copy on the
// same data; prints the ratio (library time / reference time) of each pair.
#include <benchmark/benchmark.h>

#include <unicode/ucnv.h>
#include "bench/support/ratio.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace {

std::string Repeat(const std::string &unit, size_t bytes) {
  std::string s;
  while (s.size() < bytes) s += unit;
  return s;
}

const std::string kCp1252 = Repeat("Caf\xe9 na\xefve r\xe9sum\xe9 \x80 12 \x93ok\x94 ", 16384);
const std::string kUtf8Japanese =
    Repeat("\xe6\x9d\xb1\xe4\xba\xac\xe3\x81\xaf\xe6\x99\xb4\xe3\x82\x8c abc ", 16384);
const std::string kSjis = Repeat("\x93\x8c\x8b\x9e\x82\xcd\x90\xb0\x82\xea abc \xb6\xde", 16384);

// Direct ICU: converters opened once, one conversion with a pivot of ICU's own.
class DirectIcu {
 public:
  DirectIcu(const char *from, const char *to) {
    UErrorCode err = U_ZERO_ERROR;
    from_ = ucnv_open(from, &err);
    to_ = ucnv_open(to, &err);
  }
  ~DirectIcu() {
    ucnv_close(from_);
    ucnv_close(to_);
  }
  size_t Convert(const std::string &in, char *out, size_t cap) {
    UErrorCode err = U_ZERO_ERROR;
    char *t = out;
    const char *s = in.data();
    ucnv_convertEx(to_, from_, &t, out + cap - 1, &s, s + in.size(), nullptr, nullptr, nullptr,
                   nullptr, true, true, &err);
    *t = '\0';
    return size_t(t - out);
  }

 private:
  UConverter *from_ = nullptr, *to_ = nullptr;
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

void LibCp1252ToUtf8(benchmark::State &s) {
  Library(s, kCp1252, 0, 65);
}
void IcuCp1252ToUtf8(benchmark::State &s) {
  Icu(s, kCp1252, "windows-1252", "UTF-8");
}
void LibUtf8ToEucJp(benchmark::State &s) {
  Library(s, kUtf8Japanese, 65, 4);
}
void IcuUtf8ToEucJp(benchmark::State &s) {
  Icu(s, kUtf8Japanese, "UTF-8", "EUC-JP");
}
void LibSjisToEuc(benchmark::State &s) {
  Library(s, kSjis, 5, 4);
}
void IcuSjisToEuc(benchmark::State &s) {
  Icu(s, kSjis, "Shift_JIS", "EUC-JP");
}

const std::string kField = Repeat("na\xc3\xafve \xe6\x9d\xb1\xe4\xba\xac ", 300);
const std::string kAsciiField = Repeat("plain ASCII text, ", 300);
const std::string kMarksField = Repeat("e\xcc\x81te\xcc\x81 a\xcc\x8a ", 300);

void LibSafeCopy(benchmark::State &state, const std::string &text) {
  SetCurrentCharset(65);
  char dst[256];
  for (auto _ : state) {
    CharsetSafeCopy(dst, text.c_str(), 255);
    dst[255] = '\0';
    benchmark::DoNotOptimize(dst);
  }
}

// strncpy, then back over continuation bytes to the start of a sequence that does not fit.
void HandSafeCopy(benchmark::State &state, const std::string &text) {
  char dst[256];
  for (auto _ : state) {
    std::strncpy(dst, text.c_str(), 255);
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
    dst[255] = '\0';
    benchmark::DoNotOptimize(dst);
  }
}

void LibSafeCopy255(benchmark::State &s) {
  LibSafeCopy(s, kField);
}
void HandSafeCopy255(benchmark::State &s) {
  HandSafeCopy(s, kField);
}
void LibSafeCopy255Ascii(benchmark::State &s) {
  LibSafeCopy(s, kAsciiField);
}
void HandSafeCopy255Ascii(benchmark::State &s) {
  HandSafeCopy(s, kAsciiField);
}

// The cluster scan itself: characters of a 255-byte text, with and without combining marks.
void CharCount(benchmark::State &state, const std::string &text) {
  SetCurrentCharset(65);
  const std::string field = text.substr(0, 255);
  for (auto _ : state) benchmark::DoNotOptimize(CharsetCharCount(field.c_str()));
}
void LibCharCount255(benchmark::State &s) {
  CharCount(s, kField);
}
void LibCharCount255Marks(benchmark::State &s) {
  CharCount(s, kMarksField);
}

BENCHMARK(LibCp1252ToUtf8);
BENCHMARK(IcuCp1252ToUtf8);
BENCHMARK(LibUtf8ToEucJp);
BENCHMARK(IcuUtf8ToEucJp);
BENCHMARK(LibSjisToEuc);
BENCHMARK(IcuSjisToEuc);
BENCHMARK(LibSafeCopy255);
BENCHMARK(HandSafeCopy255);
BENCHMARK(LibSafeCopy255Ascii);
BENCHMARK(HandSafeCopy255Ascii);
BENCHMARK(LibCharCount255);
BENCHMARK(LibCharCount255Marks);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(
      argc, argv,
      {{"LibCp1252ToUtf8", "IcuCp1252ToUtf8", "ConvertCharset windows-1252 -> UTF-8 / ICU"},
       {"LibUtf8ToEucJp", "IcuUtf8ToEucJp", "ConvertCharset UTF-8 -> EUC-JP / ICU"},
       {"LibSjisToEuc", "IcuSjisToEuc", "built-in Shift_JIS -> EUC-JP / ICU"},
       {"LibSafeCopy255", "HandSafeCopy255", "CharsetSafeCopy 255 / strncpy + step-back"},
       {"LibSafeCopy255Ascii", "HandSafeCopy255Ascii", "CharsetSafeCopy 255 ASCII / the same"}});
}
