// The static charset descriptors and the queries on them.
#include <array>
#include <initializer_list>

#include "charset/internal.h"

namespace zq::charset {
namespace {

// Builds constant descriptors at compile time and answers charset queries from them. Make expands
// byte ranges into a class per byte value, and BuildTable maps charset numbers to descriptors,
// with kWestern in the slots that have none of their own. Queries use either the charset that
// GetCurrentCharset reports or a number passed in; lookups by number check HasDescriptor before
// they index kTable. The tables are read-only, so no setup call is needed for them.
struct ClassRange {
  int lo, hi;
  uint8_t cls;
};

// Bytes outside the given ranges keep class 0, so the queries below count them as neither lead nor
// single bytes. Ranges include both ends, and a later one overwrites an earlier one: {0x81, 0x9F,
// 8} sets 31 entries to 8.
constexpr CharsetDescriptor Make(CharLengthFn fn, uint8_t maxBytes, uint8_t family,
                                 const char *converter, std::initializer_list<ClassRange> classes) {
  CharsetDescriptor d{fn, maxBytes, family, converter, {}};
  for (const ClassRange &r : classes) {
    for (int b = r.lo; b <= r.hi; ++b) d.charClass[b] = r.cls;
  }
  return d;
}

#define ZQ_W                            \
  {                                     \
    {0x00, 0x7F, 7}, {0x80, 0x9F, 5}, { \
      0xA0, 0xFF, 7                     \
    }                                   \
  }
#define ZQ_S           \
  {                    \
    {0x00, 0x7F, 7}, { \
      0x80, 0xFF, 5    \
    }                  \
  }
#define ZQ_D           \
  {                    \
    {0x00, 0x7F, 7}, { \
      0xA1, 0xFE, 8    \
    }                  \
  }

// Multibyte tables: ASCII-range bytes that can be trail bytes are complete characters (4) but not
// "alone" (1), so that a plain byte search does not match inside a character.
constexpr CharsetDescriptor kWestern = Make(SingleByteCharLength, 1, 0x00, "windows-1252", ZQ_W);
constexpr CharsetDescriptor kJis = Make(SingleByteCharLength, 0, 0x44, "iso_2022_jp", {});
constexpr CharsetDescriptor kEucJp =
    Make(MbLenEucJp, 3, 0x04, "euc-jp", {{0x00, 0x7F, 7}, {0x8E, 0x8F, 8}, {0xA1, 0xFE, 8}});
constexpr CharsetDescriptor kShiftJis =
    Make(MbLenShiftJis, 2, 0x04, "Shift_JIS",
         {{0x00, 0x3F, 7}, {0x40, 0x7F, 4}, {0x81, 0x9F, 8}, {0xA1, 0xDF, 4}, {0xE0, 0xEF, 8}});
constexpr CharsetDescriptor kGb2312 = Make(MbLenGb2312, 2, 0x08, "gb2312", ZQ_D);
constexpr CharsetDescriptor kEucCn = Make(MbLenEucCn, 2, 0x08, "EUC-CN", {{0x00, 0x7F, 7}});
constexpr CharsetDescriptor kBig5 =
    Make(MbLenBig5, 2, 0x08, "Big5",
         {{0x00, 0x3F, 7}, {0x40, 0x7E, 4}, {0x7F, 0x7F, 7}, {0xA1, 0xFE, 8}});
constexpr CharsetDescriptor kEucTw =
    Make(MbLenEucTw, 4, 0x08, "EUC-TW",
         {{0x00, 0x3F, 7}, {0x40, 0x7E, 4}, {0x7F, 0x7F, 7}, {0x8E, 0x8E, 8}, {0xA1, 0xFE, 8}});
constexpr CharsetDescriptor kUhc = Make(MbLenUhc, 2, 0x10, "ibm-1363_P11B-1998",
                                        {{0x00, 0x40, 7},
                                         {0x41, 0x5A, 4},
                                         {0x5B, 0x60, 7},
                                         {0x61, 0x7A, 4},
                                         {0x7B, 0x7F, 7},
                                         {0x81, 0xFE, 8}});
constexpr CharsetDescriptor kJohab = Make(MbLenJohab, 2, 0x10, "ibm-1363_P11B-1998",
                                          {{0x00, 0x40, 7},
                                           {0x41, 0x7E, 4},
                                           {0x7F, 0x7F, 7},
                                           {0x84, 0xD3, 8},
                                           {0xD8, 0xDE, 8},
                                           {0xE0, 0xF9, 8}});
constexpr CharsetDescriptor kEucKr = Make(MbLenEucKr, 2, 0x10, "EUC-KR", ZQ_D);
constexpr CharsetDescriptor kIso2022Cn = Make(SingleByteCharLength, 0, 0x48, "iso_2022_cn", {});
constexpr CharsetDescriptor kIso2022Kr = Make(SingleByteCharLength, 0, 0x50, "iso_2022_kr", {});
// The one descriptor with a null converter name; code that opens a converter from this field has
// to expect that.
constexpr CharsetDescriptor kUtf16 = Make(SingleByteCharLength, 0, 0x83, nullptr, {});
constexpr CharsetDescriptor kUtf8 =
    Make(Utf8CharLength, 18, 0x03, "UTF-8", {{0x00, 0x7F, 7}, {0xC0, 0xF7, 8}});

constexpr CharsetDescriptor SingleByte(const char *converter, uint8_t family = 0) {
  return Make(SingleByteCharLength, 1, family, converter, ZQ_S);
}
// Order matters here and in kWindows: BuildTable numbers these 14 + i and those 23 + i, so
// iso-8859-5 is 17 and windows-1251 is 24. Both carry family 0x20, which is what relates them in
// CharsetsShareFamily.
constexpr CharsetDescriptor kIso[] = {
    SingleByte("iso-8859-2"),       SingleByte("iso-8859-3"), SingleByte("iso-8859-4"),
    SingleByte("iso-8859-5", 0x20), SingleByte("iso-8859-6"), SingleByte("iso-8859-7"),
    SingleByte("iso-8859-8"),       SingleByte("iso-8859-9"), SingleByte("iso-8859-10"),
};
constexpr CharsetDescriptor kWindows[] = {
    SingleByte("windows-1250"), SingleByte("windows-1251", 0x20), SingleByte("windows-1253"),
    SingleByte("windows-1254"), SingleByte("windows-1255"),       SingleByte("windows-1256"),
    SingleByte("windows-1257"), SingleByte("windows-1258"),
};
constexpr CharsetDescriptor kThai = SingleByte("windows-874");
constexpr CharsetDescriptor kIso13 = SingleByte("iso-8859-13");
constexpr CharsetDescriptor kIso14 = SingleByte("iso-8859-14");

#undef ZQ_W
#undef ZQ_S
#undef ZQ_D

constexpr auto BuildTable() {
  std::array<const CharsetDescriptor *, ZQ_CHARSET_COUNT> t{};
  // Filling each slot first keeps gaps such as 6 and 32 from holding null, since lookups
  // dereference entries without a check.
  for (auto &p : t) p = &kWestern;
  t[3] = &kJis;
  t[4] = &kEucJp;
  t[5] = &kShiftJis;
  t[7] = &kGb2312;
  t[8] = &kEucCn;
  t[9] = &kBig5;
  t[10] = &kEucTw;
  t[11] = &kUhc;
  t[12] = &kJohab;
  t[13] = &kEucKr;
  for (int i = 0; i < 9; ++i) t[14 + i] = &kIso[i];
  for (int i = 0; i < 8; ++i) t[23 + i] = &kWindows[i];
  t[31] = &kThai;
  t[33] = &kIso13;
  t[34] = &kIso14;
  t[40] = &kThai;
  t[41] = &kIso2022Cn;
  t[42] = &kIso2022Kr;
  t[64] = &kUtf16;
  t[65] = &kUtf8;
  return t;
}
constexpr auto kTable = BuildTable();

}  // namespace

// The index is not range checked, so GetCurrentCharset has to return a value from 0 to
// ZQ_CHARSET_COUNT - 1.
const CharsetDescriptor &CurrentDescriptor() {
  return *kTable[GetCurrentCharset()];
}

}  // namespace zq::charset

using zq::charset::HasDescriptor;
using zq::charset::kTable;

extern "C" {

// Never returns null: a number that HasDescriptor rejects gets entry 0, kWestern. The result
// points to static storage and must not be freed.
const CharsetDescriptor *CharsetDescriptorOf(int number) {
  return kTable[HasDescriptor(number) ? number : 0];
}

int CharsetMaxBytes(void) {
  return zq::charset::CurrentDescriptor().maxBytes;
}
int CharsetMaxBytesOf(int number) {
  return CharsetDescriptorOf(number)->maxBytes;
}
// Descriptors with maxBytes 0 (numbers 3, 41, 42 and 64) answer 0 here, like the single-byte ones.
int IsMultibyteCharset(void) {
  return CharsetMaxBytes() > 1;
}
int IsJapaneseCharset(void) {
  return (zq::charset::CurrentDescriptor().family & ZQ_CSF_JAPANESE) != 0;
}

int IsLeadByte(int byte) {
  return (zq::charset::CurrentDescriptor().charClass[byte & 0xFF] & ZQ_CSC_LEAD) != 0;
}
int IsLeadByteIn(int byte, int number) {
  return (CharsetDescriptorOf(number)->charClass[byte & 0xFF] & ZQ_CSC_LEAD) != 0;
}

// IsLeadByte masks its argument, so -127 from a signed char counts as 0x81 there; here a negative
// value gives 0, so pass bytes as unsigned values.
int IsSingleByteChar(int c) {
  if (c < 0 || c > 0xFF) return 0;
  return (zq::charset::CurrentDescriptor().charClass[c] & (ZQ_CSC_ALONE | ZQ_CSC_SINGLE)) != 0;
}

int CharLength(const char *p, int n) {
  return zq::charset::CurrentDescriptor().lengthFn(p, n);
}
int CharLengthIn(const char *p, int n, int number) {
  return CharsetDescriptorOf(number)->lengthFn(p, n);
}

// Family 0 shares nothing, so two such charsets give 0 even when a equals b. Numbers 4 and 5 both
// carry 0x04 and are related.
int CharsetsShareFamily(int a, int b) {
  if (!HasDescriptor(a) || !HasDescriptor(b)) return 0;
  return (kTable[a]->family & kTable[b]->family) != 0;
}

// ZQ_CSF_NOT_BYTES on either side rules conversion out and must be tested first, because
// ZQ_CSF_ICU on one side alone is otherwise enough. Without that bit the two need a common family
// bit.
int CanConvertCharsets(int a, int b) {
  if (!HasDescriptor(a) || !HasDescriptor(b)) return 0;
  const uint8_t fa = kTable[a]->family, fb = kTable[b]->family;
  if ((fa | fb) & ZQ_CSF_NOT_BYTES) return 0;
  return ((fa | fb) & ZQ_CSF_ICU) != 0 || (fa & fb) != 0;
}

// This list is separate from maxBytes and can differ from it: number 10 has maxBytes 4 and 64 has
// 0, yet both return 2. Numbers not listed, unknown ones included, return 1.
int CharsetWidthClass(int number) {
  switch (number) {
    case 5:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 13:
    case 64:
      return 2;
    case 4:
      return 3;
    case 65:
      return 4;
    default:
      return 1;
  }
}

}  // extern "C"
