// Build-time generator of the Big5/CNS 11643 mapping and the four single-byte recoder tables,
// taken from ICU's converters so that the built-in converters agree with ICU.
// Usage: make_tables OUTPUT.cpp
#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "charset/tables.h"

namespace {

using namespace zq::charset::tables;

struct Closer {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, Closer>;

Converter Open(const char *name) {
  UErrorCode err = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &err));
  if (U_FAILURE(err)) {
    std::fprintf(stderr, "make_tables: cannot open converter %s\n", name);
    std::exit(1);
  }
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  return c;
}

// The one code point the bytes decode to, or -1.
int32_t Decode(UConverter *c, const std::string &bytes) {
  UErrorCode err = U_ZERO_ERROR;
  UChar u[8];
  ucnv_reset(c);
  const int32_t n = ucnv_toUChars(c, u, 8, bytes.data(), int32_t(bytes.size()), &err);
  if (U_FAILURE(err) || n <= 0) return -1;
  int32_t i = 0;
  UChar32 cp;
  U16_NEXT(u, i, n, cp);
  return i == n ? cp : -1;
}

std::string Encode(UConverter *c, int32_t cp) {
  UErrorCode err = U_ZERO_ERROR;
  UChar u[2];
  int32_t len = 0;
  U16_APPEND_UNSAFE(u, len, cp);
  char out[16];
  ucnv_reset(c);
  const int32_t n = ucnv_fromUChars(c, out, sizeof out, u, len, &err);
  if (U_FAILURE(err) || n <= 0) return {};
  return std::string(out, size_t(n));
}

// A mapping both ways: the bytes decode to cp and cp encodes back to the same bytes.
int32_t RoundTrip(UConverter *c, const std::string &bytes) {
  const int32_t cp = Decode(c, bytes);
  if (cp < 0 || Encode(c, cp) != bytes) return -1;
  return cp;
}

bool PrivateUse(int32_t cp) {
  return (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000;
}

bool EucByte(unsigned char b) {
  return b >= 0xA1 && b <= 0xFE;
}

// The plane-wide CNS index of EUC-TW bytes, or -1.
int32_t CnsIndex(const std::string &b) {
  auto u = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  if (b.size() == 2 && EucByte(u(0)) && EucByte(u(1))) return (u(0) - 0xA1) * 94 + (u(1) - 0xA1);
  if (b.size() == 4 && u(0) == 0x8E && u(1) >= 0xA1 && u(1) < 0xA1 + kCnsPlanes && EucByte(u(2)) &&
      EucByte(u(3)))
    return (u(1) - 0xA1) * kCnsPlaneSize + (u(2) - 0xA1) * 94 + (u(3) - 0xA1);
  return -1;
}

void Big5Tables(std::vector<uint32_t> &toCns, std::vector<uint16_t> &toBig5) {
  Converter big5 = Open("Big5"), euctw = Open("EUC-TW");
  toCns.assign(kBig5Count, 0);
  toBig5.assign(kCnsPlanes * kCnsPlaneSize, 0);
  for (int idx = 0; idx < kBig5Count; ++idx) {
    const int cell = idx % kBig5Cells;
    const int trail = cell + 0x40 + (cell + 0x40 >= 0x7F ? 0x22 : 0);
    const std::string bytes{char(idx / kBig5Cells + 0xA1), char(trail)};
    const int32_t cp = RoundTrip(big5.get(), bytes);
    if (cp < 0 || PrivateUse(cp)) continue;
    const std::string cns = Encode(euctw.get(), cp);
    const int32_t cnsIndex = CnsIndex(cns);
    if (cnsIndex < 0 || Decode(euctw.get(), cns) != cp) continue;
    toCns[idx] = uint32_t(cnsIndex) + 1;
    if (toBig5[cnsIndex] == 0) toBig5[cnsIndex] = uint16_t(idx + 1);
  }
}

// Maps the bytes lo..hi of charset `from` to the byte of the same character in `to`; the bytes in
// `lacking` (characters `to` does not have) become control bytes 1, 2, ... in that order. The
// generator stops when ICU's idea of which characters are lacking differs from the list.
std::vector<uint8_t> Recoder(const char *from, const char *to, int lo, int hi,
                             const std::vector<int> &lacking) {
  Converter f = Open(from), t = Open(to);
  std::vector<uint8_t> map(256);
  for (int b = 0; b < 256; ++b) map[b] = uint8_t(b);
  std::set<int> missing;
  for (int b = lo; b <= hi; ++b) {
    const int32_t cp = RoundTrip(f.get(), std::string(1, char(b)));
    if (cp < 0) continue;
    const std::string out = Encode(t.get(), cp);
    if (out.size() == 1 && RoundTrip(t.get(), out) == cp) {
      map[b] = uint8_t(out[0]);
    } else if (b >= 0xA0) {
      missing.insert(b);
    }
  }
  if (missing != std::set<int>(lacking.begin(), lacking.end())) {
    std::fprintf(stderr, "make_tables: %s characters lacking in %s differ from the list\n", from,
                 to);
    std::exit(1);
  }
  for (size_t i = 0; i < lacking.size(); ++i) map[lacking[i]] = uint8_t(i + 1);
  return map;
}

// The reverse: control bytes 1.. give back the listed characters, lo..hi of `from` map by
// character.
std::vector<uint8_t> Reverse(const char *from, const char *to, int lo, int hi,
                             const std::vector<int> &lacking) {
  Converter f = Open(from), t = Open(to);
  std::vector<uint8_t> map(256);
  for (int b = 0; b < 256; ++b) map[b] = uint8_t(b);
  for (int b = lo; b <= hi; ++b) {
    const int32_t cp = RoundTrip(f.get(), std::string(1, char(b)));
    if (cp < 0) continue;
    const std::string out = Encode(t.get(), cp);
    if (out.size() == 1 && RoundTrip(t.get(), out) == cp) map[b] = uint8_t(out[0]);
  }
  for (size_t i = 0; i < lacking.size(); ++i) map[i + 1] = uint8_t(lacking[i]);
  return map;
}

template <class T>
void Emit(FILE *out, const char *type, const char *name, const std::vector<T> &v) {
  std::fprintf(out, "const %s %s[%zu] = {", type, name, v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    std::fprintf(out, "%s%lu,", i % 16 == 0 ? "\n" : "", static_cast<unsigned long>(v[i]));
  }
  std::fprintf(out, "\n};\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_tables OUTPUT.cpp\n");
    return 2;
  }
  std::vector<uint32_t> toCns;
  std::vector<uint16_t> toBig5;
  Big5Tables(toCns, toBig5);
  const std::vector<int> lacking1251 = {0xA4, 0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB0,
                                        0xB1, 0xB4, 0xB5, 0xB6, 0xB7, 0xBB, 0xA5};
  const std::vector<int> lacking1250 = {0xA6, 0xA9, 0xAB, 0xAC, 0xAE, 0xB1, 0xB5, 0xB6, 0xB7, 0xBB};
  const std::string path = argv[1], tmp = path + ".tmp";
  FILE *out = std::fopen(tmp.c_str(), "w");
  if (out == nullptr) return 1;
  std::fprintf(out, "// Generated by make_tables from ICU's converters; do not edit.\n");
  std::fprintf(out, "#include \"charset/tables.h\"\nnamespace zq::charset::tables {\n");
  Emit(out, "uint32_t", "kBig5ToCns", toCns);
  Emit(out, "uint16_t", "kCnsToBig5", toBig5);
  Emit(out, "uint8_t", "kCp1251ToIso88595",
       Recoder("windows-1251", "iso-8859-5", 0x80, 0xFF, lacking1251));
  Emit(out, "uint8_t", "kIso88595ToCp1251",
       Reverse("iso-8859-5", "windows-1251", 0xA0, 0xFF, lacking1251));
  Emit(out, "uint8_t", "kCp1250ToIso88592",
       Recoder("windows-1250", "iso-8859-2", 0x80, 0xBF, lacking1250));
  Emit(out, "uint8_t", "kIso88592ToCp1250",
       Reverse("iso-8859-2", "windows-1250", 0xA0, 0xBF, lacking1250));
  std::fprintf(out, "}  // namespace zq::charset::tables\n");
  if (std::fclose(out) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) return 1;
  return 0;
}
