// Charset names in the system's vocabularies and the tables between them (no state, except where
// a function reads the process charset).
#include <unicode/ucnv.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "charset/internal.h"

namespace zq::charset {

// CharsetNumberToXmlName walks these rows from the top and takes the first with the wanted number,
// so order matters where a number repeats: 11 stands under ibm-949 as euc-kr and under ibm-1363 as
// cp949, and euc-kr wins. The last row ends the walk, so new rows go before it.
const CharsetAlias kCharsetAliases[] = {
    {"LATIN-1", "iso-8859-1", 1},     {"ibm-819", "iso-8859-1", 1},
    {"ibm-912", "iso-8859-2", 14},    {"ibm-913", "iso-8859-3", 15},
    {"ibm-914", "iso-8859-4", 16},    {"ibm-915", "iso-8859-5", 17},
    {"ibm-916", "iso-8859-8", 20},    {"ibm-920", "iso-8859-9", 21},
    {"ibm-923", "iso-8859-15", 2},    {"ibm-943", "shift_jis", 5},
    {"ibm-949", "euc-kr", 11},        {"ibm-964", "euc-tw", 10},
    {"ibm-970", "euc-kr", 13},        {"ibm-1089", "iso-8859-6", 18},
    {"ibm-1162", "windows-874", 40},  {"ibm-1363", "cp949", 11},
    {"ibm-1370", "big5", 9},          {"ibm-1383", "euc-cn", 8},
    {"ibm-1386", "gb2312", 7},        {"ibm-4909", "iso-8859-7", 19},
    {"ibm-5346", "windows-1250", 23}, {"ibm-5347", "windows-1251", 24},
    {"ibm-5348", "windows-1252", 0},  {"ibm-5349", "windows-1253", 25},
    {"ibm-5350", "windows-1254", 26}, {"ibm-5351", "windows-1255", 27},
    {"ibm-5352", "windows-1256", 28}, {"ibm-5353", "windows-1257", 29},
    {"ibm-5354", "windows-1258", 30}, {"ibm-33722", "euc-jp", 4},
    {"ISO-2022", "iso-2022-jp", 3},   {"ISO-2022", "iso-2022-cn", 41},
    {"ISO-2022", "iso-2022-kr", 42},  {"UTF8", "utf-8", 65},
    {"UTF16", "utf-16", 64},          {"", "", 0},
};

namespace {

// Built at compile time and indexed by charset number. An index outside the array would stop the
// build, since the lambda must be a constant expression.
constexpr auto kNames = [] {
  std::array<const char *, ZQ_CHARSET_COUNT> n{};
  // Slots that get no name below, such as 1, 2 and 6, keep an empty text instead of a null
  // pointer, which strcpy in CharsetNameFromNumber could not take.
  for (auto &name : n) name = "";
  constexpr struct {
    int number;
    const char *name;
  } kNamed[] = {
      {0, "windows-1252"},  {3, "JIS"},          {4, "EUC-JP"},       {5, "Shift_JIS"},
      {7, "GB2312"},        {8, "EUC_C"},        {9, "Big5"},         {10, "EUC_H"},
      {11, "EUC-KR"},       {12, "KSC_5601_92"}, {13, "EUC-KR"},      {23, "windows-1250"},
      {24, "windows-1251"}, {31, "ISO-8859-11"}, {40, "windows-874"}, {64, "UTF-16"},
      {65, "UTF-8"},
  };
  for (const auto &p : kNamed) n[size_t(p.number)] = p.name;
  constexpr const char *kIso[] = {"ISO-8859-2", "ISO-8859-3", "ISO-8859-4",
                                  "ISO-8859-5", "ISO-8859-6", "ISO-8859-7",
                                  "ISO-8859-8", "ISO-8859-9", "ISO-8859-10"};
  // Numbers 14 to 22 follow the list: k = 0 puts ISO-8859-2 at 14, k = 8 puts ISO-8859-10 at 22.
  for (int k = 0; k < 9; ++k) n[size_t(14 + k)] = kIso[k];
  constexpr const char *kWindows[] = {"windows-1253", "windows-1254", "windows-1255",
                                      "windows-1256", "windows-1257", "windows-1258"};
  for (int k = 0; k < 6; ++k) n[size_t(25 + k)] = kWindows[k];
  return n;
}();

// strncasecmp folds case by the process locale, which the lazy set-up takes from the environment,
// and a Turkish locale does not fold I and i into each other: names compare in ASCII.
int AsciiCaseCompare(const char *a, const char *b, size_t n) {
  auto lower = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : int(u);
  };
  for (size_t i = 0; i < n; ++i) {
    const int d = lower(a[i]) - lower(b[i]);
    if (d != 0 || a[i] == '\0') return d;
  }
  return 0;
}
int AsciiCaseCompare(const char *a, const char *b) {
  return AsciiCaseCompare(a, b, SIZE_MAX);
}

bool Has(const char *text, const char *word) {
  return FindNoCase(text, word) != nullptr;
}
bool HasExactly(const char *text, const char *word) {
  return std::strstr(text, word) != nullptr;
}
bool StartsNoCase(const char *text, const char *prefix) {
  return AsciiCaseCompare(text, prefix, std::strlen(prefix)) == 0;
}

// The locale tables: rules tried in order, ignoring case; the first that holds decides.
enum RuleKind { kLang, kPrefix, kWhole };  // first two letters, a prefix, the whole text
// Unused places in keys are null by aggregate initialization, and FirstRule stops at the first
// null. A row may also fill all 12 places, as the first one of LocaleToCharsetNumber does; then
// the end of the array ends the search.
template <class T>
struct LocaleRule {
  RuleKind kind;
  const char *keys[12];
  T value;
};

template <class T, size_t N>
T FirstRule(const char *text, const LocaleRule<T> (&rules)[N], T otherwise) {
  if (text == nullptr) return otherwise;
  for (const LocaleRule<T> &r : rules) {
    for (const char *key : r.keys) {
      if (key == nullptr) break;
      // kLang looks at two characters only, so "en" takes en_US and english alike, while the
      // one-letter locale C fails against "cs" at its terminator.
      const bool hit = r.kind == kLang     ? AsciiCaseCompare(text, key, 2) == 0
                       : r.kind == kPrefix ? StartsNoCase(text, key)
                                           : AsciiCaseCompare(text, key) == 0;
      if (hit) return r.value;
    }
  }
  return otherwise;
}

// Copies text into a buffer of size bytes; false (nothing written) when it does not fit.
bool Put(char *dst, size_t size, std::string_view text) {
  // Equal size is refused too, because the terminator needs a byte of its own: 12 characters need
  // a size of 13.
  if (text.size() >= size) return false;
  std::memcpy(dst, text.data(), text.size());
  dst[text.size()] = '\0';
  return true;
}

}  // namespace
}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

void CharsetNameFromNumber(uint32_t number, char *dst) {
  if (dst == nullptr) return;
  // The longest name has 12 characters, so dst needs 13 bytes. A negative number passed as
  // uint32_t becomes huge and gives the empty text like any other number out of range.
  std::strcpy(dst, number < ZQ_CHARSET_COUNT ? kNames[number] : "");
}

// An empty needle matches at the start, and a null haystack comes back as null, so Has is false
// for it.
const char *FindNoCase(const char *haystack, const char *needle) {
  if (haystack == nullptr || needle == nullptr || *needle == '\0') return haystack;
  const size_t n = std::strlen(needle);
  for (const char *p = haystack; *p != '\0'; ++p) {
    if (AsciiCaseCompare(p, needle, n) == 0) return p;
  }
  return nullptr;
}

int IsUtf8CharsetName(const char *text) {
  if (text == nullptr) return 0;
  // For a locale such as en_US.UTF-8 only the part behind the first "." or ";" counts; a bare
  // charset name is taken whole.
  const char *part = std::strpbrk(text, ".;");
  part = part != nullptr ? part + 1 : text;
  if (Has(part, "UTF-8") || Has(part, "UTF_8")) return 1;
  // ucnv_compareNames ignores case and punctuation, which adds spellings such as utf8 in
  // en_US.utf8. It compares the whole part, whereas the substring tests above also accept a
  // trailing modifier, as in UTF-8@euro.
  return ucnv_compareNames(part, "UTF-8") == 0;
}

CharsetNumber LocaleToCharsetNumber(const char *text) {
  static constexpr LocaleRule<CharsetNumber> kRules[] = {
      {kLang, {"de", "fr", "nl", "pt", "en", "da", "fi", "is", "it", "no", "es", "sv"}, 1},
      {kLang, {"cz", "cs", "hu", "pl", "hr", "ro", "sh", "sl", "sq", "sk"}, 14},
      {kLang, {"ru", "bg", "mk", "sr"}, 17},
      {kLang, {"ar"}, 18},
      {kLang, {"el"}, 19},
      {kLang, {"he", "iw"}, 20},
      {kLang, {"tr"}, 21},
      {kLang, {"th"}, 31},
      {kLang, {"et", "lt", "lv"}, 16},
      {kLang, {"ja"}, 4},
      {kLang, {"ko"}, 13},
      {kPrefix, {"zh_CN.big5", "zh_TW.Big5"}, 9},
      {kPrefix, {"zh_CN.GB2312"}, 7},
      {kPrefix, {"zh_TW"}, 10},
      {kPrefix, {"zh.GBK"}, 8},
      {kPrefix, {"zh"}, 7},
  };
  return FirstRule(text, kRules, CharsetNumber{-1});
}

CharsetNumber LocaleToCharsetNumberOrDefault(const char *text) {
  const CharsetNumber n = LocaleToCharsetNumber(text);
  return n == -1 ? 0 : n;
}

// The substring tests depend on their order, since the first hit decides. What no charset test
// recognizes is tried as a locale name; -1 means that this failed as well.
CharsetNumber ParseCharsetName(const char *t) {
  if (t == nullptr || *t == '\0') return -1;
  if (IsUtf8CharsetName(t)) return 65;
  if (Has(t, "UTF_16") || Has(t, "UTF-16")) return 64;
  // Both must come before the test for 8859-1, which is a substring of 8859-10 and 8859-11.
  if (HasExactly(t, "8859-10") || HasExactly(t, "8859_10")) return 22;
  if (HasExactly(t, "8859-11") || HasExactly(t, "8859_11")) return 31;
  if (Has(t, "WESTERN") || HasExactly(t, "1252") || HasExactly(t, "8859-1") ||
      HasExactly(t, "8859_1"))
    return 0;
  // The named EUC variants precede the plain EUC test, which would give 4 to all of them: EUC_TW
  // gives 10, EUC-KR gives 13, EUC-JP is left for 4. In the same way SJIS and Shift_JIS precede
  // JIS, which they contain.
  if (Has(t, "EUC_H") || Has(t, "EUC_TW")) return 10;
  if (Has(t, "EUC_C") || Has(t, "EUC_ZH")) return 8;
  if (Has(t, "EUC_K") || Has(t, "EUC-K")) return 13;
  if (Has(t, "EUC")) return 4;
  if (Has(t, "SJIS") || Has(t, "Shift_JIS")) return 5;
  if (Has(t, "JIS")) return 3;
  if (Has(t, "GB")) return 7;
  if (Has(t, "BIG5")) return 9;
  if (Has(t, "KSC_5601_87")) return 11;
  if (Has(t, "KSC_5601_92")) return 12;
  static constexpr struct {
    const char *code;
    CharsetNumber number;
  } kCodePages[] = {{"1250", 23}, {"1251", 24}, {"1253", 25}, {"1254", 26}, {"1255", 27},
                    {"1256", 28}, {"1257", 29}, {"1258", 30}, {"874", 40}};
  for (const auto &c : kCodePages) {
    if (HasExactly(t, c.code)) return c.number;
  }
  static constexpr const char *kIso[] = {"2", "3", "4", "5", "6", "7", "8", "9"};
  for (int i = 0; i < 8; ++i) {
    // i = 0 looks for 8859-2 and gives 14, i = 7 looks for 8859-9 and gives 21.
    const std::string dash = std::string("8859-") + kIso[i], under = std::string("8859_") + kIso[i];
    if (HasExactly(t, dash.c_str()) || HasExactly(t, under.c_str())) return 14 + i;
  }
  return LocaleToCharsetNumber(t);
}

CharsetNumber CharsetNumberFromName(const char *text) {
  const CharsetNumber n = ParseCharsetName(text);
  return n == -1 ? 0 : n;
}

// The whole-text rule for fr_CH.ISO8859-1 must stay ahead of the fr rule: that one locale gives 2,
// the index of de, while fr_CH and fr_FR give 6. Likewise the zh_TW and zh_HK prefixes come before
// zh, which would give 13. Null or unmatched text gives 0.
int LocaleToLanguageIndex(const char *text) {
  static constexpr LocaleRule<int> kRules[] = {
      {kLang, {"da"}, 1},
      {kLang, {"de"}, 2},
      {kWhole, {"fr_CH.ISO8859-1"}, 2},
      {kLang, {"en"}, 3},
      {kLang, {"es"}, 4},
      {kLang, {"fi"}, 5},
      {kLang, {"fr"}, 6},
      {kLang, {"it"}, 7},
      {kLang, {"nl"}, 8},
      {kLang, {"no"}, 9},
      {kLang, {"nn"}, 10},
      {kLang, {"pt"}, 11},
      {kLang, {"sv"}, 12},
      {kLang, {"ja"}, 15},
      {kLang, {"ko"}, 16},
      {kPrefix, {"zh_CN.big5", "zh_TW.Big5", "zh_TW", "zh_HK"}, 14},
      {kPrefix, {"zh.GBK", "zh_CN.GB2312", "zh"}, 13},
  };
  return FirstRule(text, kRules, 0);
}

// dst needs 8 bytes for the longest results, WESTERN and 8859_11. Null text gives WESTERN.
void LocaleToCharsetAlias(const char *text, char *dst) {
  static constexpr LocaleRule<const char *> kRules[] = {
      {kLang, {"cz", "cs", "hu", "pl", "hr", "ro", "sh", "sl", "sq", "sk"}, "8859_2"},
      {kLang, {"el"}, "8859_7"},
      {kPrefix, {"UTF-8"}, "UTF8"},
      {kLang, {"ja"}, "EUC"},
      {kLang, {"ko"}, "EUC_K"},
      {kLang, {"lt", "lv", "et"}, "8859_4"},
      {kLang, {"ru", "bg", "mk", "sr"}, "8859_5"},
      {kLang, {"ar"}, "8859_6"},
      {kLang, {"he", "iw"}, "8859_8"},
      {kLang, {"th"}, "8859_11"},
      {kLang, {"tr"}, "8859_9"},
      // "zh_CH.big5" as the locale tables once spelt it, and the "zh_CN.big5" of the others
      {kPrefix, {"zh_CH.big5", "zh_CN.big5", "zh_TW.Big5"}, "BIG5"},
      {kPrefix, {"zh_CN.GB2312"}, "GB2312"},
      {kPrefix, {"zh_TW"}, "EUC_H"},
      {kPrefix, {"zh.GBK"}, "EUC_C"},
      {kPrefix, {"zh"}, "GB2312"},
  };
  if (dst == nullptr) return;
  const char *dot = text != nullptr ? std::strchr(text, '.') : nullptr;
  // A UTF codeset behind the first "." overrides the language: ja_JP.UTF-8 gives UTF-8, ja_JP
  // gives EUC.
  if (dot != nullptr && AsciiCaseCompare(dot + 1, "UTF", 3) == 0) {
    std::strcpy(dst, "UTF-8");
  } else {
    std::strcpy(dst, FirstRule(text, kRules, "WESTERN"));
  }
}

void CurrentCharsetAlias(const char *text, char *dst) {
  if (dst == nullptr) return;
  if (GetCurrentCharset() == ZQ_CHARSET_UTF8) {
    std::strcpy(dst, "UTF-8");
  } else {
    LocaleToCharsetAlias(text, dst);
  }
}

// Returns the position of the codeset inside dst when the locale has a ".", but dst itself when it
// has none. Null means a null argument, an overlong part or a dst that is too small. Example:
// pl_PL.ISO8859-2@euro is written as pl_PL.cp1250@euro and the result points at cp1250@euro.
char *LocaleToCodePageName(const char *locale, char *dst, size_t dstSize) {
  constexpr size_t kPart = 112;
  if (locale == nullptr || dst == nullptr) return nullptr;
  const std::string_view name(locale);
  const size_t dot = name.find('.');
  // Without a "." the whole name stands in as codeset, so that a modifier is still split off:
  // de_DE@euro gives de_DE and @euro.
  std::string_view codeset = dot == std::string_view::npos ? name : name.substr(dot + 1);
  std::string_view modifier;
  if (const size_t at = codeset.find('@'); at != std::string_view::npos) {
    modifier = codeset.substr(at);
    codeset = codeset.substr(0, at);
  }
  if (codeset.size() >= kPart || modifier.size() >= kPart) return nullptr;
  const std::string cs(codeset);
  std::string chosen = cs;
  auto has = [&](std::initializer_list<const char *> parts) {
    for (const char *p : parts) {
      if (cs.find(p) != std::string::npos) return true;
    }
    return false;
  };
  if (dot == std::string_view::npos) {
    // A name without a codeset takes its code page from the process charset, not from the locale
    // passed in. With process charset 14, pl_PL becomes pl_PL.cp1250. Numbers not listed leave the
    // name as it is, except for zh_TW and zh_CN.
    switch (ProcessCharsetNumber()) {
      case 14:
        chosen = "cp1250";
        break;
      case 16:
        chosen = "cp1257";
        break;
      case 17:
        chosen = "cp1251";
        break;
      case 19:
        chosen = "cp1253";
        break;
      case 21:
        chosen = "cp1254";
        break;
      case 31:
        chosen = "cp874";
        break;
      case 0:
      case 1:
      case 2:
        chosen = "cp1252";
        break;
      default:
        if (AsciiCaseCompare(cs.c_str(), "zh_TW") == 0) {
          chosen = "big5";
        } else if (AsciiCaseCompare(cs.c_str(), "zh_CN") == 0) {
          chosen = "gb2312";
        }
    }
  } else if (has({"8859"})) {
    // The tests for 13 and 11 must come before the one for "-1", which both contain: 8859-13 would
    // otherwise become cp1252. Codesets with no match, such as 8859-6, are kept.
    if (has({"-13", "_13", "-4", "_4"})) {
      chosen = "cp1257";
    } else if (has({"-2", "_2"})) {
      chosen = "cp1250";
    } else if (has({"-5", "_5"})) {
      chosen = "cp1251";
    } else if (has({"-7", "_7"})) {
      chosen = "cp1253";
    } else if (has({"-9", "_9"})) {
      chosen = "cp1254";
    } else if (has({"-11", "_11"})) {
      chosen = "cp874";
    } else if (has({"-15", "_15", "-1", "_1"})) {
      chosen = "cp1252";
    }
  }
  // A name without a "." and without a code page to add stays as it is (appending the kept
  // codeset would repeat the whole name after a ".").
  if (dot == std::string_view::npos && chosen == cs) return Put(dst, dstSize, name) ? dst : nullptr;
  // With a "." the new codeset replaces the old one; without, it is appended after a ".".
  const std::string head(dot == std::string_view::npos ? cs : std::string(name.substr(0, dot)));
  const std::string out = head + "." + chosen + std::string(modifier);
  if (!Put(dst, dstSize, out)) return nullptr;
  return dot == std::string_view::npos ? dst : dst + head.size() + 1;
}

CharsetNumber MimeNameToCharsetNumber(const char *name) {
  if (name == nullptr || *name == '\0') return 0;
  if (IsUtf8CharsetName(name)) return 65;
  static constexpr struct {
    const char *name;
    CharsetNumber number;
  } kMime[] = {
      {"us-ascii", 0},        {"iso-2022-jp", 3},     {"iso-2022-cn", 7},  {"iso-2022-cn-gb", 7},
      {"iso-2022-cn-ext", 7}, {"iso-2022-cn-bg5", 9}, {"iso-2022-kr", 12}, {"cp-1250", 23},
      {"cp-1251", 24},        {"cp-1253", 25},        {"cp-1254", 26},     {"cp-1255", 27},
      {"cp-1256", 28},        {"cp-1257", 29},        {"cp-1258", 30},     {"cp-874", 40},
      {"iso-8859-2", 14},     {"iso-8859-3", 15},     {"iso-8859-4", 16},  {"iso-8859-5", 17},
      {"iso-8859-6", 18},     {"iso-8859-7", 19},     {"iso-8859-8", 20},  {"iso-8859-9", 21},
      {"iso-8859-10", 22},    {"iso-8859-11", 31},
  };
  for (const auto &m : kMime) {
    if (AsciiCaseCompare(name, m.name) == 0) return m.number;
  }
  return 0;
}

// Not a strict inverse of MimeNameToCharsetNumber: 9 is written as iso-2022-cn, which reads back
// as 7, and 11 as iso-2022-kr, which reads back as 12.
const char *CharsetNumberToMimeName(int number) {
  static constexpr const char *kWin[] = {"cp-1250", "cp-1251", "cp-1253", "cp-1254",
                                         "cp-1255", "cp-1256", "cp-1257", "cp-1258"};
  static constexpr const char *kIso[] = {"iso-8859-2", "iso-8859-3", "iso-8859-4",
                                         "iso-8859-5", "iso-8859-6", "iso-8859-7",
                                         "iso-8859-8", "iso-8859-9", "iso-8859-10"};
  switch (number) {
    case 65:
      return "UTF-8";
    case 3:
      return "iso-2022-jp";
    case 7:
    case 9:
      return "iso-2022-cn";
    case 11:
    case 12:
      return "iso-2022-kr";
    case 40:
      return "cp-874";
    case 31:
      return "iso-8859-11";
    default:
      if (number >= 23 && number <= 30) return kWin[number - 23];
      if (number >= 14 && number <= 22) return kIso[number - 14];
      return "iso-8859-1";
  }
}

// Numbers 3 to 6 all become 3 (JIS), and the Windows numbers 23 and 24 become the ISO numbers 14
// and 17. Numbers outside the kept ranges, such as 1, 2, 64 and negative ones, become 0.
CharsetNumber MailCharsetNumber(int number) {
  if (number >= 3 && number <= 6) return 3;
  if (number == 23) return 14;
  if (number == 24) return 17;
  if (number == 0 || (number >= 7 && number <= 22) || (number >= 25 && number <= 31) ||
      number == 40 || number == 65)
    return number;
  return 0;
}

// Gives b when both numbers lie in one group, otherwise a: (4, 5) gives 5, (4, 13) gives 4. An a
// of 0 stays 0 whatever b is.
CharsetNumber PickCommonCharset(int a, int b) {
  if (a == 0) return 0;
  static constexpr int kGroups[][3] = {
      {4, 5, -1}, {7, 10, -1}, {8, 9, -1}, {11, 12, 13}, {17, 24, -1}};
  // The check x >= 0 keeps an unknown charset, -1, from matching the -1 that pads the two-member
  // groups.
  auto in = [](const int(&g)[3], int x) { return x >= 0 && (g[0] == x || g[1] == x || g[2] == x); };
  for (const auto &g : kGroups) {
    if (in(g, a) && in(g, b)) return b;
  }
  return a;
}

// dst needs 13 bytes for the longest name. A number without a row, such as 12, gives the empty
// text.
void CharsetNumberToXmlName(char *dst, int number) {
  if (dst == nullptr) return;
  for (const CharsetAlias *a = kCharsetAliases; a->converter[0] != '\0'; ++a) {
    if (a->number == number) {
      std::strcpy(dst, a->mimeName);
      return;
    }
  }
  dst[0] = '\0';
}

// Rewrites name in place, and the new name can be longer: iso-8859-1 takes 11 bytes and
// windows-1252 takes 13, so the buffer must hold 13. The match is exact and in lower case;
// iso-8859-3 and other names without a pair stay as they are.
void WindowsCharsetForIso(char *name) {
  if (name == nullptr || std::strstr(name, "8859") == nullptr) return;
  static constexpr struct {
    const char *iso, *windows;
  } kMap[] = {{"iso-8859-1", "windows-1252"}, {"iso-8859-15", "windows-1252"},
              {"iso-8859-2", "windows-1250"}, {"iso-8859-4", "windows-1257"},
              {"iso-8859-5", "windows-1251"}, {"iso-8859-6", "windows-1256"},
              {"iso-8859-7", "windows-1253"}, {"iso-8859-8", "windows-1255"},
              {"iso-8859-9", "windows-1254"}, {"iso-8859-11", "windows-874"}};
  for (const auto &m : kMap) {
    if (std::strcmp(name, m.iso) == 0) {
      std::strcpy(name, m.windows);
      return;
    }
  }
}

// 1252 needs no row, since the fallback 0 is its number; unknown code pages get 0 as well.
CharsetNumber CodePageToCharsetNumber(int codePage) {
  static constexpr int kMap[][2] = {{874, 40},  {932, 5},   {936, 7},   {949, 11},  {950, 9},
                                    {1250, 23}, {1251, 24}, {1253, 25}, {1254, 26}, {1255, 27},
                                    {1256, 28}, {1257, 29}, {1258, 30}};
  for (const auto &m : kMap) {
    if (m[0] == codePage) return m[1];
  }
  return 0;
}

// Moves several ISO numbers to Windows ones for the process charset: 14 becomes 23, 17 becomes 24,
// 31 becomes 40, and 1 and 2 become 0. Applying it twice changes nothing more. Numbers outside 0
// to 34, such as 65 or -1, pass through.
CharsetNumber RemapProcessCharset(int number) {
  static constexpr uint8_t kRemap[35] = {0,  0,  0,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                         11, 13, 23, 15, 29, 24, 28, 25, 27, 26, 29, 23,
                                         24, 25, 26, 27, 28, 29, 30, 40, 32, 29, 34};
  return number >= 0 && number < 35 ? kRemap[number] : number;
}

}  // extern "C"
