// Charset numbers, names, the vocabularies between them and the descriptor queries.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace {

// Table-driven checks of the charset number as the shared key between several vocabularies: parsed
// names, XML names, code pages, locales and mail names. The descriptor tests then build the
// expected byte-class tables from ranges, compare all 66 slots with them, and cross-check the real
// tables against the length functions. The code-page test also depends on the process charset,
// which it sets itself before the calls that read it and leaves at 65.
std::string Name(uint32_t n) {
  // The buffer starts non-empty, so a number without a name gives "" only if the call itself
  // writes the terminator; an untouched buffer would come back as "garbage".
  char buf[16] = "garbage";
  CharsetNameFromNumber(n, buf);
  return buf;
}

// One parser takes canonical names, aliases and locale names. A codeset after the dot can decide
// the result, as "de_DE" gives 1 but "de_DE.UTF-8" gives 65, while "ru_RU.KOI8-R" gives 17, the
// number of ISO_8859_5.
TEST(CharsetNames, ParseTable) {
  const struct {
    const char *text;
    int number;
  } cases[] = {
      {"ISO-8859-15", 0},  {"8859-10", 22},
      {"ISO-2022-JP", 1},  {"EUC-CN", 4},
      {"eucKR", 4},        {"EUC-KR", 13},
      {"GBK", 7},          {"utf8", 65},
      {"UTF-16LE", 64},    {"", -1},
      {"xq", -1},          {"ISO-8859-11", 31},
      {"Western", 0},      {"EUC_TW", 10},
      {"euc_zh", 8},       {"sjis", 5},
      {"JIS", 3},          {"big5", 9},
      {"KSC_5601_87", 11}, {"KSC_5601_92", 12},
      {"cp1251", 24},      {"windows-874", 40},
      {"ISO_8859_5", 17},  {"8859_9", 21},
      {"de_DE", 1},        {"ru_RU.KOI8-R", 17},
      {"zh_TW", 10},       {"de_DE.UTF-8", 65},
  };
  for (const auto &c : cases) EXPECT_EQ(ParseCharsetName(c.text), c.number) << c.text;
  EXPECT_EQ(ParseCharsetName(nullptr), -1);
  // Unlike ParseCharsetName, this call reports failure as 0, which is also the number of real
  // names such as "Western". A caller that must tell the two apart needs the -1 of
  // ParseCharsetName.
  EXPECT_EQ(CharsetNumberFromName(""), 0);
  EXPECT_EQ(CharsetNumberFromName("xq"), 0);
  EXPECT_EQ(CharsetNumberFromName(nullptr), 0);
  EXPECT_EQ(CharsetNumberFromName("EUC"), 4);
  EXPECT_EQ(CharsetNumberFromName("SJIS"), 5);
  EXPECT_EQ(CharsetNumberFromName("UTF-8"), 65);
}

TEST(CharsetNames, NamesParseBack) {
  // Runs to 66, one past the last descriptor slot, so the first number out of range is covered
  // too.
  for (uint32_t n = 0; n <= 66; ++n) {
    const std::string name = Name(n);
    if (name.empty()) continue;
    EXPECT_LE(name.size(), 12u);
    // Number 11 is the one exception to the round trip: its name is "EUC-KR", which parses to 13.
    EXPECT_EQ(ParseCharsetName(name.c_str()), n == 11 ? 13 : int(n)) << name;
  }
  // 0xFFFFFFFF is what -1 becomes in the unsigned parameter, so a failed parse passed straight on
  // gives an empty name.
  for (uint32_t n : {1u, 2u, 6u, 33u, 66u, 0xFFFFFFFFu}) EXPECT_EQ(Name(n), "") << n;
  EXPECT_EQ(Name(11), "EUC-KR");
  EXPECT_EQ(Name(31), "ISO-8859-11");
  CharsetNameFromNumber(0, nullptr);  // does nothing
}

// The XML vocabulary covers numbers 1 and 2, which CharsetNameFromNumber leaves nameless. Number
// 12 and the failure value -1 give an empty text.
TEST(CharsetNames, XmlAndWindowsNames) {
  char buf[32];
  const struct {
    int number;
    const char *xml;
  } xml[] = {{0, "windows-1252"}, {1, "iso-8859-1"}, {11, "euc-kr"},     {12, ""},
             {41, "iso-2022-cn"}, {65, "utf-8"},     {2, "iso-8859-15"}, {-1, ""}};
  for (const auto &c : xml) {
    CharsetNumberToXmlName(buf, c.number);
    EXPECT_STREQ(buf, c.xml) << c.number;
  }
  // The match is on the whole lower-case name: "iso-8859-10" must not be taken for "iso-8859-1",
  // and the upper-case "ISO-8859-2" stays as it is. Names without a Windows counterpart here, such
  // as "iso-8859-3", are also left unchanged.
  const struct {
    const char *in, *out;
  } win[] = {{"iso-8859-1", "windows-1252"}, {"iso-8859-15", "windows-1252"},
             {"iso-8859-2", "windows-1250"}, {"iso-8859-11", "windows-874"},
             {"iso-8859-3", "iso-8859-3"},   {"iso-8859-10", "iso-8859-10"},
             {"ISO-8859-2", "ISO-8859-2"},   {"utf-8", "utf-8"}};
  for (const auto &c : win) {
    // The name is rewritten in place and can grow: "iso-8859-2" has 10 characters, "windows-1250"
    // has 12. Thirteen bytes hold the longest result and its terminator, so a buffer sized for the
    // input alone would be too small.
    char name[13];
    std::strcpy(name, c.in);
    WindowsCharsetForIso(name);
    EXPECT_STREQ(name, c.out) << c.in;
  }
  EXPECT_EQ(CodePageToCharsetNumber(932), 5);
  EXPECT_EQ(CodePageToCharsetNumber(1252), 0);
  EXPECT_EQ(CodePageToCharsetNumber(1258), 30);
  // An unlisted code page gives 0, the same result as 1252, so the return value does not show
  // whether the page was known.
  EXPECT_EQ(CodePageToCharsetNumber(437), 0);
}

TEST(CharsetNames, Utf8NamesAndFindNoCase) {
  EXPECT_TRUE(IsUtf8CharsetName("en_US.utf8"));
  EXPECT_TRUE(IsUtf8CharsetName("text/plain;charset=utf-8"));
  EXPECT_TRUE(IsUtf8CharsetName("UTF_8"));
  EXPECT_FALSE(IsUtf8CharsetName("en_US.ISO-8859-1"));
  EXPECT_FALSE(IsUtf8CharsetName("utf-8.latin1"));  // only the part after the first "."
  const char *h = "abcDEF";
  // The result points into the searched text, so addresses are compared. An empty needle matches
  // at the start, and a null text gives null.
  EXPECT_EQ(FindNoCase(h, "cde"), h + 2);
  EXPECT_EQ(FindNoCase(h, "x"), nullptr);
  EXPECT_EQ(FindNoCase(h, ""), h);
  EXPECT_EQ(FindNoCase(nullptr, "a"), nullptr);
}

// Three look-ups on the same locale that can disagree: "nn_NO" has language 10 but no charset
// number, "pl_PL" has number 14 but language 0. A codeset can change the number, as "zh_TW" gives
// 10 and "zh_TW.Big5" gives 9, but "en_US.UTF-8" still gives 1 while its alias is "UTF-8".
TEST(CharsetNames, LocaleTables) {
  const struct {
    const char *locale;
    int number, language;
    const char *alias;
  } cases[] = {
      {"de_DE", 1, 2, "WESTERN"},
      {"pl_PL", 14, 0, "8859_2"},
      {"ru_RU", 17, 0, "8859_5"},
      {"ar_EG", 18, 0, "8859_6"},
      {"el_GR", 19, 0, "8859_7"},
      {"iw_IL", 20, 0, "8859_8"},
      {"tr_TR", 21, 0, "8859_9"},
      {"th_TH", 31, 0, "8859_11"},
      {"lt_LT", 16, 0, "8859_4"},
      {"ja_JP", 4, 15, "EUC"},
      {"ko_KR", 13, 16, "EUC_K"},
      {"zh_TW.Big5", 9, 14, "BIG5"},
      {"zh_CN.GB2312", 7, 13, "GB2312"},
      {"zh_TW", 10, 14, "EUC_H"},
      {"zh.GBK", 8, 13, "EUC_C"},
      {"zh_SG", 7, 13, "GB2312"},
      {"fr_CH.ISO8859-1", 1, 2, "WESTERN"},
      {"nn_NO", -1, 10, "WESTERN"},
      {"xx", -1, 0, "WESTERN"},
      {"en_US.UTF-8", 1, 3, "UTF-8"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(LocaleToCharsetNumber(c.locale), c.number) << c.locale;
    EXPECT_EQ(LocaleToLanguageIndex(c.locale), c.language) << c.locale;
    // The longest aliases, such as "WESTERN" and "8859_11", have seven characters and fill the
    // eight bytes exactly with their terminator.
    char alias[8];
    LocaleToCharsetAlias(c.locale, alias);
    EXPECT_STREQ(alias, c.alias) << c.locale;
    // Only asks that the alias is a name the parser knows. Equality with the locale's number would
    // not hold: "xx" has number -1 and still gets the alias "WESTERN".
    EXPECT_NE(ParseCharsetName(alias), -1) << alias;
  }
  EXPECT_EQ(LocaleToCharsetNumberOrDefault("xx"), 0);
}

// Replaces the codeset of a locale by a code page and keeps a modifier such as "@euro". The
// returned text starts at the codeset when the locale has one; for a locale without one the result
// is the start of the output buffer.
TEST(CharsetNames, CodePageNames) {
  const struct {
    const char *locale, *out, *result;
  } cases[] = {
      {"pl_PL.ISO8859-2@euro", "pl_PL.cp1250@euro", "cp1250@euro"},
      {"de_DE.ISO8859-10", "de_DE.cp1252", "cp1252"},
      {"lt_LT.ISO8859-13", "lt_LT.cp1257", "cp1257"},
      {"ru_RU.ISO8859-5", "ru_RU.cp1251", "cp1251"},
      {"en_US.UTF-8", "en_US.UTF-8", "UTF-8"},
  };
  for (const auto &c : cases) {
    char dst[64];
    const char *r = LocaleToCodePageName(c.locale, dst, sizeof dst);
    ASSERT_NE(r, nullptr) << c.locale;
    EXPECT_STREQ(dst, c.out);
    EXPECT_STREQ(r, c.result);
  }
  // A locale without a codeset takes its code page from the process charset, so the charset must
  // be set before each group of calls: "C" becomes "C.cp1252" under 0. Under 65 "en_US" gets no
  // suffix, yet "zh_TW" still gets ".big5".
  SetCurrentCharset(0);
  char dst[32];
  EXPECT_EQ(LocaleToCodePageName("C", dst, sizeof dst), dst);
  EXPECT_STREQ(dst, "C.cp1252");
  SetCurrentCharset(65);
  EXPECT_EQ(LocaleToCodePageName("en_US", dst, sizeof dst), dst);
  EXPECT_STREQ(dst, "en_US");
  EXPECT_EQ(LocaleToCodePageName("zh_TW", dst, sizeof dst), dst);
  EXPECT_STREQ(dst, "zh_TW.big5");
  char tiny[8];
  // "pl_PL.cp1250" needs 13 bytes with its terminator and only 8 are offered, so the call returns
  // null, not a shortened name.
  EXPECT_EQ(LocaleToCodePageName("pl_PL.ISO8859-2", tiny, sizeof tiny), nullptr);
  const std::string longName = "xx." + std::string(200, 'a');
  EXPECT_EQ(LocaleToCodePageName(longName.c_str(), dst, sizeof dst), nullptr);
}

// The two mail directions are not inverses: "iso-2022-cn-bg5" gives 9, but 9 gives "iso-2022-cn".
// An unknown name gives 0, and a number without a mail name, such as 5, gives "iso-8859-1".
TEST(CharsetNames, MailVocabulary) {
  const struct {
    const char *name;
    int number;
  } mime[] = {{"US-ASCII", 0},        {"iso-2022-jp", 3},
              {"ISO-2022-CN-EXT", 7}, {"iso-2022-cn-bg5", 9},
              {"iso-2022-kr", 12},    {"cp-1257", 29},
              {"iso-8859-10", 22},    {"utf-8", 65},
              {"koi8-r", 0},          {"", 0}};
  for (const auto &c : mime) EXPECT_EQ(MimeNameToCharsetNumber(c.name), c.number) << c.name;
  EXPECT_STREQ(CharsetNumberToMimeName(0), "iso-8859-1");
  EXPECT_STREQ(CharsetNumberToMimeName(9), "iso-2022-cn");
  EXPECT_STREQ(CharsetNumberToMimeName(12), "iso-2022-kr");
  EXPECT_STREQ(CharsetNumberToMimeName(25), "cp-1253");
  EXPECT_STREQ(CharsetNumberToMimeName(22), "iso-8859-10");
  EXPECT_STREQ(CharsetNumberToMimeName(5), "iso-8859-1");
  // Goes the opposite way to RemapProcessCharset: 23 becomes 14 here, while there 14 becomes 23.
  // Numbers such as 64 or -3 fall back to 0.
  EXPECT_EQ(MailCharsetNumber(5), 3);
  EXPECT_EQ(MailCharsetNumber(23), 14);
  EXPECT_EQ(MailCharsetNumber(24), 17);
  EXPECT_EQ(MailCharsetNumber(40), 40);
  EXPECT_EQ(MailCharsetNumber(64), 0);
  EXPECT_EQ(MailCharsetNumber(-3), 0);
  // In these five pairs the lower number is the result, whether it comes first or second.
  EXPECT_EQ(PickCommonCharset(5, 4), 4);
  EXPECT_EQ(PickCommonCharset(7, 8), 7);
  EXPECT_EQ(PickCommonCharset(0, 5), 0);
  EXPECT_EQ(PickCommonCharset(13, 11), 11);
  EXPECT_EQ(PickCommonCharset(24, 17), 17);
}

TEST(CharsetDescriptors, Queries) {
  // Moves ISO charsets to Windows ones: 14 (iso-8859-2) becomes 23 (windows-1250) and 33
  // (iso-8859-13) becomes 29 (windows-1257). Other numbers, even -1, pass through unchanged.
  EXPECT_EQ(RemapProcessCharset(14), 23);
  EXPECT_EQ(RemapProcessCharset(2), 0);
  EXPECT_EQ(RemapProcessCharset(33), 29);
  EXPECT_EQ(RemapProcessCharset(35), 35);
  EXPECT_EQ(RemapProcessCharset(-1), -1);
  EXPECT_EQ(CharsetMaxBytesOf(65), 18);
  EXPECT_EQ(CharsetMaxBytesOf(10), 4);
  EXPECT_EQ(CharsetMaxBytesOf(3), 0);
  // Numbers outside the table answer as slot 0 does, with one byte per character, so 99 and -5
  // need no check by the caller.
  EXPECT_EQ(CharsetMaxBytesOf(99), 1);
  EXPECT_EQ(CharsetMaxBytesOf(-5), 1);
  EXPECT_TRUE(IsLeadByteIn(0x81, 5));
  EXPECT_TRUE(IsLeadByteIn(0x181, 5));  // low 8 bits
  EXPECT_FALSE(IsLeadByteIn(0xA1, 5));
  EXPECT_FALSE(IsLeadByteIn(0xA1, 8));  // EUC-CN marks no lead bytes
  // Charsets 4 and 5 both have family 0x04, while 9 has 0x08. A number outside the table shares no
  // family with 4, although its descriptor is that of slot 0.
  EXPECT_TRUE(CharsetsShareFamily(4, 5));
  EXPECT_FALSE(CharsetsShareFamily(4, 9));
  EXPECT_FALSE(CharsetsShareFamily(4, 66));
  EXPECT_FALSE(CharsetsShareFamily(-1, 4));
  EXPECT_TRUE(CanConvertCharsets(65, 23));
  EXPECT_TRUE(CanConvertCharsets(9, 10));
  EXPECT_FALSE(CanConvertCharsets(4, 9));
  // Refused although the family values 0x83 and 0x03 overlap; slot 64 has no converter name.
  EXPECT_FALSE(CanConvertCharsets(64, 65));
  EXPECT_FALSE(CanConvertCharsets(65, -1));
  // The width class cannot be derived from the maximum byte count: 65 has 18 bytes and class 4, 12
  // has 2 bytes and class 1, and 64 has 0 bytes and class 2.
  EXPECT_EQ(CharsetWidthClass(4), 3);
  EXPECT_EQ(CharsetWidthClass(65), 4);
  EXPECT_EQ(CharsetWidthClass(64), 2);
  EXPECT_EQ(CharsetWidthClass(12), 1);
  EXPECT_EQ(CharsetWidthClass(-7), 1);
  EXPECT_EQ(CharLengthIn("\x88\x9f", 2, 5), 2);
  EXPECT_EQ(CharLengthIn("\xe3\x81\x82", 18, 65), 3);
}

// The byte classes of one table, written as ranges as the descriptor table gives them.
struct ClassRange {
  // Both ends belong to the range. cls is a sum of flag bits: 7 is 4 + 2 + 1 and 5 is 4 + 1, so a
  // byte of class 4 lacks the "alone" bit that both of them carry, and 8 marks a lead byte.
  int lo, hi, cls;
};
// Bytes in no range keep class 0, as 0x80, 0xA0 and 0xF0 to 0xFF do in the Shift_JIS table. If
// ranges overlapped, the later one would win.
std::vector<int> Classes(std::initializer_list<ClassRange> ranges) {
  std::vector<int> c(256, 0);
  for (const ClassRange &r : ranges) {
    // b is an int because a byte-sized counter could never pass a hi of 0xFF, and the loop would
    // not end.
    for (int b = r.lo; b <= r.hi; ++b) c[size_t(b)] = r.cls;
  }
  return c;
}

TEST(CharsetDescriptors, TheSixtySixSlots) {
  const std::vector<int> w = Classes({{0x00, 0x7F, 7}, {0x80, 0x9F, 5}, {0xA0, 0xFF, 7}});
  const std::vector<int> sb = Classes({{0x00, 0x7F, 7}, {0x80, 0xFF, 5}});
  const std::vector<int> z = Classes({});
  const std::vector<int> u = Classes({{0x00, 0x7F, 7}, {0xC0, 0xF7, 8}});
  const std::vector<int> sj = Classes(
      {{0x00, 0x3F, 7}, {0x40, 0x7F, 4}, {0x81, 0x9F, 8}, {0xA1, 0xDF, 4}, {0xE0, 0xEF, 8}});
  const std::vector<int> ej = Classes({{0x00, 0x7F, 7}, {0x8E, 0x8F, 8}, {0xA1, 0xFE, 8}});
  const std::vector<int> d = Classes({{0x00, 0x7F, 7}, {0xA1, 0xFE, 8}});
  // Only ASCII has a class here, which is why IsLeadByteIn is false for 0xA1 in charset 8 although
  // its length function handles two-byte characters.
  const std::vector<int> c = Classes({{0x00, 0x7F, 7}});
  // The tables of the charsets whose trail bytes reach into ASCII: those bytes are characters of
  // their own (4) but not alone (1), as the length functions accept them as trail bytes.
  const std::vector<int> big5 =
      Classes({{0x00, 0x3F, 7}, {0x40, 0x7E, 4}, {0x7F, 0x7F, 7}, {0xA1, 0xFE, 8}});
  const std::vector<int> tw = Classes(
      {{0x00, 0x3F, 7}, {0x40, 0x7E, 4}, {0x7F, 0x7F, 7}, {0x8E, 0x8E, 8}, {0xA1, 0xFE, 8}});
  const std::vector<int> k1 = Classes({{0x00, 0x40, 7},
                                       {0x41, 0x5A, 4},
                                       {0x5B, 0x60, 7},
                                       {0x61, 0x7A, 4},
                                       {0x7B, 0x7F, 7},
                                       {0x81, 0xFE, 8}});
  const std::vector<int> k2 = Classes({{0x00, 0x40, 7},
                                       {0x41, 0x7E, 4},
                                       {0x7F, 0x7F, 7},
                                       {0x84, 0xD3, 8},
                                       {0xD8, 0xDE, 8},
                                       {0xE0, 0xF9, 8}});
  struct Slot {
    CharLengthFn fn;
    int maxBytes, family;
    const char *converter;
    // Points at the vectors above, which must outlive the slots; several slots share one table, as
    // 7 and 13 do.
    const std::vector<int> *classes;
  };
  const Slot western{SingleByteCharLength, 1, 0x00, "windows-1252", &w};
  // Each slot starts as western and is then overridden, so numbers not named below, such as 0, 6,
  // 32 or 63, are expected to be western.
  std::vector<Slot> want(66, western);
  want[3] = {SingleByteCharLength, 0, 0x44, "iso_2022_jp", &z};
  want[4] = {MbLenEucJp, 3, 0x04, "euc-jp", &ej};
  want[5] = {MbLenShiftJis, 2, 0x04, "Shift_JIS", &sj};
  want[7] = {MbLenGb2312, 2, 0x08, "gb2312", &d};
  want[8] = {MbLenEucCn, 2, 0x08, "EUC-CN", &c};
  want[9] = {MbLenBig5, 2, 0x08, "Big5", &big5};
  want[10] = {MbLenEucTw, 4, 0x08, "EUC-TW", &tw};
  want[11] = {MbLenUhc, 2, 0x10, "ibm-1363_P11B-1998", &k1};
  want[12] = {MbLenJohab, 2, 0x10, "ibm-1363_P11B-1998", &k2};
  want[13] = {MbLenEucKr, 2, 0x10, "EUC-KR", &d};
  const char *iso[] = {"iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6",
                       "iso-8859-7", "iso-8859-8", "iso-8859-9", "iso-8859-10"};
  for (int i = 0; i < 9; ++i) want[size_t(14 + i)] = {SingleByteCharLength, 1, 0, iso[i], &sb};
  // Must follow the loop, which writes family 0 to slots 14 to 22. Slot 17 (iso-8859-5) shares
  // family 0x20 with slot 24 (windows-1251).
  want[17].family = 0x20;
  const char *windows[] = {"windows-1250", "windows-1251", "windows-1253", "windows-1254",
                           "windows-1255", "windows-1256", "windows-1257", "windows-1258"};
  for (int i = 0; i < 8; ++i) want[size_t(23 + i)] = {SingleByteCharLength, 1, 0, windows[i], &sb};
  want[24].family = 0x20;
  want[31] = {SingleByteCharLength, 1, 0x00, "windows-874", &sb};
  want[33] = {SingleByteCharLength, 1, 0x00, "iso-8859-13", &sb};
  want[34] = {SingleByteCharLength, 1, 0x00, "iso-8859-14", &sb};
  want[40] = {SingleByteCharLength, 1, 0x00, "windows-874", &sb};
  want[41] = {SingleByteCharLength, 0, 0x48, "iso_2022_cn", &z};
  want[42] = {SingleByteCharLength, 0, 0x50, "iso_2022_kr", &z};
  want[64] = {SingleByteCharLength, 0, 0x83, nullptr, &z};
  want[65] = {Utf8CharLength, 18, 0x03, "UTF-8", &u};
  for (int n = 0; n < 66; ++n) {
    const CharsetDescriptor *got = CharsetDescriptorOf(n);
    const Slot &s = want[size_t(n)];
    EXPECT_EQ(got->lengthFn, s.fn) << n;
    EXPECT_EQ(got->maxBytes, s.maxBytes) << n;
    EXPECT_EQ(got->family, s.family) << n;
    if (s.converter == nullptr) {
      EXPECT_EQ(got->converterName, nullptr) << n;
    } else {
      EXPECT_STREQ(got->converterName, s.converter) << n;
    }
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(got->charClass[b], (*s.classes)[size_t(b)]) << n << " " << b;
  }
  // Compares addresses, not contents: unassigned and out-of-range numbers get the very descriptor
  // of slot 0, so the result is not null for them.
  EXPECT_EQ(CharsetDescriptorOf(6), CharsetDescriptorOf(0));  // numbers share descriptors
  EXPECT_EQ(CharsetDescriptorOf(66), CharsetDescriptorOf(0));
  EXPECT_EQ(CharsetDescriptorOf(-1), CharsetDescriptorOf(0));
}

// A byte that can be the trail of a character never claims to stand alone, so that byte searches
// do not match inside characters; and class tables agree with the length functions on lead bytes.
TEST(CharsetDescriptors, ClassTablesAgreeWithLengthFunctions) {
  // Charset 8 is left out, as its table marks no lead bytes at all.
  for (int number : {4, 5, 7, 9, 10, 11, 12, 13}) {
    const CharsetDescriptor *d = CharsetDescriptorOf(number);
    for (int lead = 0x80; lead < 0x100; ++lead) {
      const char one[2] = {char(lead), 0};
      // With a single byte to look at, the function reports the length that the lead byte
      // announces.
      const int len = d->lengthFn(one, 1);
      if (d->charClass[lead] & ZQ_CSC_LEAD) {
        EXPECT_GE(len, 2) << number << " " << lead;
      }
      if (len < 2) continue;
      // Starts at 1 because 0 is the terminator and stops at 0x7F because these are the bytes a
      // search for ASCII text could find inside a character.
      for (int trail = 1; trail < 0x80; ++trail) {
        const char two[3] = {char(lead), char(trail), 0};
        // A result of 2 means the pair was accepted as one character. In Shift_JIS 0x40 has class
        // 4 and passes as a trail byte, while 0x3F has class 7, so accepting it after any lead
        // byte would fail here.
        if (d->lengthFn(two, 2) == 2) {
          EXPECT_FALSE(d->charClass[trail] & ZQ_CSC_ALONE) << number << " trail " << trail;
        }
      }
    }
  }
}

}  // namespace
