// The XML encoding declaration, read and rewritten, and the backslash list codec.
#include "charset/xmldecl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "charset/charset.h"
#include "support/alloc_fault.h"

namespace {

constexpr int kSjis = 5, kUtf8 = 65;

std::string Encoding(const std::string &text) {
  char out[ZQ_XML_ENCODING_SIZE];
  // The fill makes a missing terminator or an untouched buffer show up as a wrong string instead
  // of passing for an empty result.
  memset(out, 'x', sizeof out);
  GetXmlDeclEncoding(text.c_str(), out);
  return out;
}

TEST(GetXmlDeclEncoding, ReadsTheEncodingAttribute) {
  SetCurrentCharset(kUtf8);
  struct {
    std::string text, encoding;
  } cases[] = {
      {"\xEF\xBB\xBF\n\n  <?XML version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "Shift_JIS"},
      {"<?xml version='1.0' encoding='EUC-JP' standalone='yes'?>", "EUC-JP"},
      {"<?xml version = \"1.0\"\n encoding =\t\"utf-8\" ?>", "utf-8"},
      {"<?xml version=\"1.0\"?><a encoding=\"x\"/>", ""},
      {"<a/><?xml version=\"1.0\" encoding=\"utf-8\"?>", ""},
      {"<?xml version=\"1.0\" encoding=\"utf-8", ""},
      {"<?xml version=\"1.0\" encoding=utf-8?>", ""},
      {"<?xml version=\"1.0\" en-coding=\"utf-8\"?>", ""},
      {"<?xml version=\"1.0' encoding=\"utf-8\"?>", ""},
      {"<?xml encoding=\"\"?>", ""},
      {"", ""},
      {"<?xm", ""},
  };
  // In the case with version="1.0' the double-quoted value runs on to the next double quote and
  // becomes 1.0' encoding=, so no attribute named encoding is met. The unclosed and the unquoted
  // value also give an empty string, not a partial one.
  for (const auto &k : cases) EXPECT_EQ(Encoding(k.text), k.encoding) << k.text;
  // 325 characters are the longest value handed out; one more gives an empty string and not a cut
  // one.
  EXPECT_EQ(Encoding("<?xml encoding=\"" + std::string(325, 'a') + "\"?>"), std::string(325, 'a'));
  EXPECT_EQ(Encoding("<?xml encoding=\"" + std::string(326, 'a') + "\"?>"), "");
  // A value longer than 325 bytes in an earlier attribute also ends the search.
  EXPECT_EQ(Encoding("<?xml v=\"" + std::string(326, 'a') + "\" encoding=\"x\"?>"), "");
  // A null output buffer must simply be tolerated, while a null text still has to clear the
  // buffer, which is why it starts as "junk".
  GetXmlDeclEncoding("<?xml encoding=\"x\"?>", nullptr);
  char out[ZQ_XML_ENCODING_SIZE] = "junk";
  GetXmlDeclEncoding(nullptr, out);
  EXPECT_STREQ(out, "");
}

TEST(GetXmlDeclEncoding, MultibyteValue) {
  SetCurrentCharset(kSjis);
  // 表 (95 5C) inside the value: the closing quote is found by characters.
  EXPECT_EQ(Encoding("<?xml encoding=\"\x95\x5C\"?>"), "\x95\x5C");
}

TEST(SkipHelpers, BomAndBlanks) {
  EXPECT_STREQ(SkipUtf8Bom("\xEF\xBB\xBFx"), "x");
  EXPECT_STREQ(SkipUtf8Bom("\xEF\xBB"), "\xEF\xBB");
  EXPECT_EQ(SkipUtf8Bom(nullptr), nullptr);
  EXPECT_STREQ(SkipBlanks(" \t\r\n\v\fx "), "x ");
  EXPECT_EQ(SkipBlanks(nullptr), nullptr);
}

std::string Rewrite(const std::string &text, uint32_t charset) {
  // Starting from the invalid pointer 1 proves that a refusal stores null itself. A result is a
  // heap string owned by the caller, hence the copy before free.
  char *out = reinterpret_cast<char *>(1);
  RewriteXmlDeclEncoding(text.c_str(), charset, &out);
  if (!out) return "(null)";
  std::string s = out;
  free(out);
  return s;
}

TEST(RewriteXmlDeclEncoding, ReplacesTheDoubleQuotedValue) {
  SetCurrentCharset(kUtf8);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
  // The ISO name is replaced by its Windows counterpart; the blanks behind "?>" go.
  EXPECT_EQ(Rewrite(decl + "  <a/>", 14), "<?xml version=\"1.0\" encoding=\"windows-1250\"?><a/>");
  // A line feed behind "?>" stays, unlike the two spaces of the case before.
  EXPECT_EQ(Rewrite(decl + "\n<a/>", 65), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>");
  EXPECT_EQ(Rewrite("<?xml version=\"1.0\" encoding=\"x\" standalone=\"yes\"?><a/>", 5),
            "<?xml version=\"1.0\" encoding=\"shift_jis\" standalone=\"yes\"?><a/>");
  // A long document keeps everything behind the declaration.
  const std::string body(5000, 'b');
  EXPECT_EQ(Rewrite(decl + body, 4), "<?xml version=\"1.0\" encoding=\"euc-jp\"?>" + body);
}

TEST(RewriteXmlDeclEncoding, RefusesOtherForms) {
  SetCurrentCharset(kUtf8);
  const std::string cases[] = {
      "<?xml version='1.0' encoding='iso-8859-1'?>",
      "<?xml version=\"1.0\" encoding= \"iso-8859-1\"?>",
      "<?xml version=\"1.0\" encoding=iso-8859-1 x=\"y\"?>",
      "<?xml version=\"1.0\"?>",
      "<?xml version=\"1.0\" encoding=\"iso-8859-1\"",
      "<?xml version=\"1.0\" encoding=\"iso-8859-1?>",
      // The declaration ends beyond the first 79 bytes.
      "<?xml version=\"1.0\" " + std::string(60, ' ') + "encoding=\"iso-8859-1\"?>",
      "<a encoding=\"x\"?>",
  };
  // Charset 14 works with the plain declaration in the test above, so the null comes from the
  // text. The first two forms, single quotes and a blank before the value, are ones
  // GetXmlDeclEncoding does read.
  for (const auto &text : cases) EXPECT_EQ(Rewrite(text, 14), "(null)") << text;
  const std::string decl = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>";
  // 12 has no XML name; 66 no descriptor.
  EXPECT_EQ(Rewrite(decl, 12), "(null)");
  EXPECT_EQ(Rewrite(decl, 66), "(null)");
  char *out = reinterpret_cast<char *>(1);
  RewriteXmlDeclEncoding(nullptr, 14, &out);
  EXPECT_EQ(out, nullptr);
  RewriteXmlDeclEncoding(decl.c_str(), 14, nullptr);
  {
    zq::test::FailNthAllocation fail(1);
    out = reinterpret_cast<char *>(1);
    RewriteXmlDeclEncoding(decl.c_str(), 14, &out);
    EXPECT_EQ(out, nullptr);
  }
}

TEST(RewriteXmlDeclEncoding, HeadIsCutAtACharacterBoundary) {
  SetCurrentCharset(kSjis);
  // 表 (95 5C) takes bytes 78 and 79: the head keeps 78 bytes and the "?>" behind it is not seen.
  const std::string prefix = "<?xml version=\"1.0\" encoding=\"x\"";
  // The prefix is 32 bytes long, so 46 spaces bring the text to exactly 78.
  const std::string text = prefix + std::string(78 - prefix.size(), ' ');
  EXPECT_EQ(Rewrite(text + "\x95\x5C?>", 5), "(null)");
  // Here "?>" takes bytes 76 and 77, counted from zero, and so still lies within the head that is
  // kept.
  EXPECT_EQ(Rewrite(text.substr(0, 76) + "?>\x95\x5C", 5),
            "<?xml version=\"1.0\" encoding=\"shift_jis\"" + std::string(76 - prefix.size(), ' ') +
                "?>\x95\x5C");
}

// Owns its code as a string, so that parsed entries can be compared with expected ones after the
// parser's array is freed.
struct Entry {
  std::string code;
  int32_t number;
  bool operator==(const Entry &) const = default;
};

std::vector<Entry> Parse(const std::string &text, int expectRc = 0) {
  // The preset count and pointer are junk on purpose: on failure the parser has to reset both,
  // otherwise the free below would be handed the pointer 1.
  CodeNumberList list{99, reinterpret_cast<CodeNumberEntry *>(1)};
  EXPECT_EQ(ParseBackslashList(text.c_str(), &list), expectRc) << text;
  std::vector<Entry> out;
  for (uint32_t i = 0; i < list.count; ++i) {
    out.push_back({list.entries[i].code, list.entries[i].number});
  }
  if (expectRc) {
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.entries, nullptr);
  }
  free(list.entries);
  return out;
}

TEST(BackslashList, WritesAndReadsBack) {
  SetCurrentCharset(kUtf8);
  CodeNumberEntry entries[] = {{"AB", 2}, {"CD", 7}, {"", -5}};
  CodeNumberList list{2, entries};
  char buffer[64];
  uint32_t position = 0;
  ASSERT_EQ(WriteBackslashList(&list, &position, sizeof buffer, buffer), 0);
  EXPECT_STREQ(buffer, "2\\AB\\2\\CD\\7\\");
  // The position ends on the terminator: 2 bytes for the count, 5 for AB and its number, 5 for CD
  // and its number make 12.
  EXPECT_EQ(position, 12u);
  EXPECT_EQ(Parse(buffer), (std::vector<Entry>{{"AB", 2}, {"CD", 7}}));

  list.count = 3;
  position = 4;
  ASSERT_EQ(WriteBackslashList(&list, &position, sizeof buffer, buffer), 0);
  // These bytes still held 2\AB from the first write, so the zeros show that the writer clears the
  // room in front of its start position.
  EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
  EXPECT_STREQ(buffer + 4, "3\\AB\\2\\CD\\7\\\\-5\\");
  EXPECT_EQ(Parse(buffer + 4), (std::vector<Entry>{{"AB", 2}, {"CD", 7}, {"", -5}}));

  position = 0;
  EXPECT_EQ(WriteBackslashList(nullptr, &position, sizeof buffer, buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST(BackslashList, WriteStaysInsideTheBuffer) {
  CodeNumberEntry entries[] = {{"AB", 2}, {"CD", 7}};
  CodeNumberList list{2, entries};
  // "2\AB\2\" needs 7 bytes and its terminator; the second entry does not fit.
  for (uint32_t size : {6u, 8u, 12u}) {
    std::vector<char> buffer(size, 'x');
    uint32_t position = 0;
    EXPECT_EQ(WriteBackslashList(&list, &position, size, buffer.data()), -3) << size;
    // Leaves open how much was written, but requires a terminated prefix of the first entry's
    // text, 7 bytes at most.
    EXPECT_EQ(std::string(buffer.data(), position), std::string("2\\AB\\2\\").substr(0, position));
    EXPECT_EQ(buffer[position], '\0');
  }
  // The count alone is longer than the room left behind position + 5.
  CodeNumberList big{4000000000u, entries};
  std::vector<char> buffer(8);
  uint32_t position = 0;
  EXPECT_EQ(WriteBackslashList(&big, &position, 8, buffer.data()), -3);
  // 3 + 5 already equals the size 8, so the call fails and the position stays where it was.
  position = 3;
  EXPECT_EQ(WriteBackslashList(&list, &position, 8, buffer.data()), -3);
  EXPECT_EQ(position, 3u);
}

TEST(BackslashList, ReadBoundsTheCountByTheEntriesPresent) {
  SetCurrentCharset(kUtf8);
  EXPECT_EQ(Parse("-2\\AB\\2\\CD\\7\\"), (std::vector<Entry>{{"AB", 2}, {"CD", 7}}));
  EXPECT_EQ(Parse("1000000000\\AB\\2\\"), (std::vector<Entry>{{"AB", 2}}));
  EXPECT_EQ(Parse("-2147483648\\AB\\1\\"), (std::vector<Entry>{{"AB", 1}}));
  // B counts as an entry because a backslash closes its code, and its missing number reads as 0;
  // an unclosed code, as in 2\AB, is dropped.
  EXPECT_EQ(Parse("99999999999999999999999\\A\\1\\B\\"), (std::vector<Entry>{{"A", 1}, {"B", 0}}));
  EXPECT_EQ(Parse("1\\AB\\2\\CD\\7\\"), (std::vector<Entry>{{"AB", 2}}));
  EXPECT_EQ(Parse("3\\AB\\5"), (std::vector<Entry>{{"AB", 5}}));
  EXPECT_EQ(Parse("2\\AB"), std::vector<Entry>{});
  EXPECT_EQ(Parse("0\\AB\\1\\"), std::vector<Entry>{});
  EXPECT_EQ(Parse("2\\ABCD\\99999999999\\"), (std::vector<Entry>{{"ABC", 2147483647}}));
  // A code is cut to 3 bytes without splitting a character: é is C3 A9.
  EXPECT_EQ(Parse("2\\a\xC3\xA9\\1\\ab\xC3\xA9\\2\\"),
            (std::vector<Entry>{{"a\xC3\xA9", 1}, {"ab", 2}}));
  Parse("no backslash", 402);
  Parse("", 402);
  CodeNumberList list{};
  EXPECT_EQ(ParseBackslashList(nullptr, &list), 402);
}

TEST(BackslashList, ShiftJisTrailBytesAreNoSeparators) {
  SetCurrentCharset(kSjis);
  // ソ (83 5C) in a code.
  EXPECT_EQ(Parse("1\\\x83\x5C\\4\\"), (std::vector<Entry>{{"\x83\x5C", 4}}));
  // The one 5C byte here is the second half of a character, so the text counts as having no
  // separator.
  Parse("\x83\x5C", 402);
}

TEST(BackslashList, ReadWithoutMemory) {
  SetCurrentCharset(kUtf8);
  // Armed after the charset is set, so the failure falls into the parser; Parse then also checks
  // that the list was emptied.
  zq::test::FailNthAllocation fail(1);
  Parse("1\\AB\\2\\", 300);
}

}  // namespace
