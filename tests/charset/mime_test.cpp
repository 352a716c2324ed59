// Quoted-printable text, MIME header words and the mail body line reader.
#include "charset/mime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "charset/charset.h"
#include "support/alloc_fault.h"

namespace {

// Checks how mail text is encoded into quoted-printable and MIME header words, and how it is
// decoded from strings and files. The encoder tests pin exact bytes, including where lines and
// words are folded, and the decoders are also fed the encoder's own output. The file tests write a
// temporary file and read one logical line per call, so their calls depend on the stream position
// left by the one before. Failures are expected as null results, and the header encoder must then
// leave an empty destination; injected allocation failures test the same contract.
constexpr int kSjis = 5, kUtf8 = 65;

// The count is used up by the loop; zero or a negative count gives an empty string.
std::string Repeat(const std::string &s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

std::string Encode(const std::string &src) {
  size_t n = src.size();
  // Three bytes for each escaped byte, three for each soft break and one for the NUL. Escaped text
  // breaks after 17 bytes, so one break per 16 plus one is enough: 17 bytes need 51 + 3 + 1 = 55
  // and get 58.
  std::vector<char> dst(3 * n + 3 * (n / 16 + 1) + 1, 'x');
  EXPECT_EQ(EncodeQuotedPrintable(dst.data(), src.c_str()), dst.data());
  return dst.data();
}

// Each decoded byte uses up at least one source byte, so the source length plus a NUL suffices.
// The check on the result would reveal a case that needs more.
std::string DecodeLine(const std::string &src) {
  std::vector<char> dst(src.size() + 1, 'x');
  EXPECT_EQ(DecodeQuotedPrintableLine(dst.data(), dst.size(), src.c_str()), dst.data()) << src;
  return dst.data();
}

TEST(TransferEncoding, SevenBitForJisOnly) {
  EXPECT_STREQ(MimeTransferEncodingName(3), "7bit");
  EXPECT_STREQ(MimeTransferEncodingName(4), "8bit");
  EXPECT_STREQ(MimeTransferEncodingName(65), "8bit");
}

TEST(QuotedPrintable, EncodesWithSoftBreaksAfterFiftyCharacters) {
  EXPECT_EQ(Encode("a b"), "a=20b");
  EXPECT_EQ(Encode("x=y\t\x7F\x80\n"), "x=3Dy=09=7F=80=0A");
  EXPECT_EQ(Encode(""), "");
  // The same limit holds for plain text: the 50th character passes 49 and triggers the break.
  // Hence 120 letters split into 50, 50 and 20.
  EXPECT_EQ(Encode(std::string(120, 'a')),
            std::string(50, 'a') + "=\n\r" + std::string(50, 'a') + "=\n\r" + std::string(20, 'a'));
  // 16 encoded bytes are 48 characters, the 17th passes 49.
  EXPECT_EQ(Encode(std::string(60, '\xE9')),
            Repeat(Repeat("=E9", 17) + "=\n\r", 3) + Repeat("=E9", 9));
  // The break is written as soon as the limit is passed, even when no text follows.
  EXPECT_EQ(Encode(std::string(17, '\xE9')), Repeat("=E9", 17) + "=\n\r");
}

// An equals sign before a non-hex character stays, while one before a single hex digit is dropped.
// Raw control and high bytes are left out except for the tab, but an escape such as =e9 can still
// produce a high byte. A line end without an equals sign before it stops the decoding.
TEST(QuotedPrintable, DecodesOneLine) {
  struct {
    std::string in, out;
  } cases[] = {
      {"a=3Db=\n", "a=b"},
      {"=4G", "4G"},
      {"=Z", "=Z"},
      {"=e9", "\xE9"},
      {"=4", "4"},
      {"=4\nrest", "4"},
      {"ab=", "ab"},
      {"a\tb c\x01\x7F\x80\xFF"
       "d",
       "a\tb cd"},
      {"ab\ncd", "ab"},
      {"ab\rcd", "ab"},
      // Soft breaks: the encoder's LF CR, and CR LF, LF or CR alone; the walk goes on.
      {"ab=\n\rcd", "abcd"},
      {"ab=\r\ncd", "abcd"},
      {"ab=\ncd", "abcd"},
      {"ab=\rcd", "abcd"},
      {"ab=\n\r", "ab"},
      {"", ""},
  };
  for (const auto &k : cases) EXPECT_EQ(DecodeLine(k.in), k.out) << k.in;
}

TEST(QuotedPrintable, DecoderReadsTheEncodersOutput) {
  std::string all;
  for (int i = 0; i < 3; ++i) {
    // Zero is left out because it would end the C string. CR, LF and the equals sign are included
    // and survive only because the encoder escapes them.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  }
  EXPECT_EQ(DecodeLine(Encode(all)), all);
}

TEST(QuotedPrintable, DecoderStaysInsideItsDestination) {
  char dst[4] = "xyz";
  // Three characters and the NUL fit; a fourth makes the call fail with an empty destination
  // instead of a cut text.
  EXPECT_EQ(DecodeQuotedPrintableLine(dst, sizeof dst, "abcd"), nullptr);
  EXPECT_STREQ(dst, "");
  // Space is measured on the decoded text: five source bytes become three.
  EXPECT_EQ(DecodeQuotedPrintableLine(dst, sizeof dst, "a=41b"), dst);
  EXPECT_STREQ(dst, "aAb");
  EXPECT_EQ(DecodeQuotedPrintableLine(dst, 0, "a"), nullptr);
  EXPECT_EQ(DecodeQuotedPrintableLine(nullptr, 4, "a"), nullptr);
}

TEST(MimeWordBase64, TextWithoutEscapeIsCopied) {
  char dst[16];
  // For copied text the result is the start of the destination; when words are encoded, as in the
  // next test, it is the end of the output.
  EXPECT_EQ(EncodeMimeWordBase64(dst, sizeof dst, "plain text", "iso-2022-jp"), dst);
  EXPECT_STREQ(dst, "plain text");
}

TEST(MimeWordBase64, FoldsBeforeEscapesAndRepeatsTheOpeningEscape) {
  // ESC $ B, ア (25 22), ESC ( J: the second group is cut before the ESC and the word folds.
  char dst[128];
  const char *jis = "ab\x1B$B%\"\x1B(J";
  char *end = EncodeMimeWordBase64(dst, sizeof dst, jis, "iso-2022-jp");
  EXPECT_STREQ(dst, "ab=?iso-2022-jp?B?GyRCJSI=?=\n \t=?iso-2022-jp?B?GyRCGyhK?=");
  // The result points at the terminating NUL, so a caller can append there.
  EXPECT_EQ(end, dst + strlen(dst));
  char small[30];
  EXPECT_EQ(EncodeMimeWordBase64(small, sizeof small, jis, "iso-2022-jp"), nullptr);
  EXPECT_STREQ(small, "");
}

TEST(MimeHeader, JisPiecesOfTwentyBytes) {
  SetCurrentCharset(kSjis);
  std::string text(45, 'a');
  // Cycling through the alphabet makes a lost, repeated or shifted piece visible, which a run of
  // equal letters would hide.
  for (int i = 0; i < 45; ++i) text[i] = static_cast<char>('A' + i % 26);
  char dst[256];
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, text.c_str(), 3, kSjis), dst);
  EXPECT_EQ(std::string(dst),
            text.substr(0, 20) + "\n \t" + text.substr(20, 20) + "\n \t" + text.substr(40));
}

TEST(MimeHeader, JisWordsOfShiftJisText) {
  SetCurrentCharset(kSjis);
  // 日本 (93 FA 96 7B) is ESC $ B F | K \ ESC ( J in JIS.
  char dst[256];
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, "\x93\xFA\x96\x7B", 3, kSjis), dst);
  EXPECT_STREQ(dst, "=?iso-2022-jp?B?GyRCRnxLXA==?=\n \t=?iso-2022-jp?B?GyRCGyhK?=");
  // The first word alone, 30 characters, would fit into 40 bytes, but the second does not. The
  // whole call fails and no partial header is left.
  char small[40];
  EXPECT_EQ(EncodeMimeHeader(small, sizeof small, "\x93\xFA\x96\x7B", 3, kSjis), nullptr);
  EXPECT_STREQ(small, "");
}

TEST(MimeHeader, JisPieceLoopGoesOnPastABrokenCharacter) {
  // The text begins with a byte that is no UTF-8 character: that byte becomes a piece of its own
  // and the pieces behind it follow.
  SetCurrentCharset(kUtf8);
  const std::string text = "\xFF" + std::string(25, 'a');
  char dst[256];
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, text.c_str(), 3, kUtf8), dst);
  const std::string out = dst;
  const size_t fold = out.find("\n \t");
  // An assertion that stops the test, because substr with npos as its start would throw. What the
  // broken byte itself became is not checked.
  ASSERT_NE(fold, std::string::npos);
  EXPECT_EQ(out.substr(fold), "\n \t" + std::string(20, 'a') + "\n \t" + std::string(5, 'a'));
}

TEST(MimeHeader, QuotedPrintableWordsPerSoftBreak) {
  SetCurrentCharset(kUtf8);
  char dst[512];
  const std::string word = "=?iso-8859-2?Q?";
  // The temporary string lives until the end of the full expression, so its buffer is valid during
  // the call.
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, std::string(60, '\xE9').c_str(), 14, 14), dst);
  EXPECT_EQ(std::string(dst),
            Repeat(word + Repeat("=E9", 17) + "?=\n \t", 3) + word + Repeat("=E9", 9) + "?=");
  // Ending exactly at a soft break leaves the fold at the end.
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, std::string(17, '\xE9').c_str(), 14, 14), dst);
  EXPECT_EQ(std::string(dst), word + Repeat("=E9", 17) + "?=\n \t");
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, "Hello World", 65, 65), dst);
  EXPECT_STREQ(dst, "=?UTF-8?Q?Hello=20World?=");
  // UTF-8 converted to windows-1252 for the mail charset 0.
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, "caf\xC3\xA9", 0, 65), dst);
  EXPECT_STREQ(dst, "=?iso-8859-1?Q?caf=E9?=");
  ASSERT_EQ(EncodeMimeHeader(dst, sizeof dst, "", 14, 14), dst);
  EXPECT_STREQ(dst, "");
  // The size argument counts, not the real array: the word takes 25 characters plus the NUL, more
  // than the 20 allowed.
  EXPECT_EQ(EncodeMimeHeader(dst, 20, "Hello World", 65, 65), nullptr);
  EXPECT_STREQ(dst, "");
}

TEST(MimeHeader, SourceThatCannotBeConvertedIsAFailure) {
  SetCurrentCharset(kUtf8);
  char dst[128] = "junk";
  // Mail charset 3 goes through the JIS pieces and 14 through the quoted-printable words, so both
  // routes must report the failed conversion. The initial junk shows that the destination is
  // cleared.
  for (int mail : {3, 14}) {
    EXPECT_EQ(EncodeMimeHeader(dst, sizeof dst, "abc", mail, 70), nullptr) << mail;
    EXPECT_STREQ(dst, "");
  }
}

TEST(MimeHeader, WithoutMemory) {
  SetCurrentCharset(kUtf8);
  char dst[128];
  int points = zq::test::ForEachAllocationFailure([&] {
    char *r = EncodeMimeHeader(dst, sizeof dst, "caf\xC3\xA9", 14, 65);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(r, nullptr);
      EXPECT_STREQ(dst, "");
    } else {
      EXPECT_STREQ(r, "=?iso-8859-2?Q?caf=E9?=");
    }
  });
  // A lower limit on the failure points keeps the test from passing when no allocation was made to
  // fail.
  EXPECT_GE(points, 2);
}

// Owns a temporary file and the stream opened on it. Tests fill the file through Open, and
// TearDown closes the stream before the name is removed.
class MailFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/zq_mime_XXXXXX";
    // mkstemp replaces the X characters in place, so the name must be a writable array. The
    // descriptor is closed at once because the file is later reopened by name.
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path_ = name;
  }
  void TearDown() override {
    if (file_) fclose(file_);
    unlink(path_.c_str());
  }
  FILE *Open(const std::string &content) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes it
    // before the file is opened for reading. Binary mode keeps the LF CR sequences as written.
    std::ofstream(path_, std::ios::binary) << content;
    file_ = fopen(path_.c_str(), "rb");
    return file_;
  }
  std::string path_;
  FILE *file_ = nullptr;
};

TEST_F(MailFile, JoinsContinuationLinesAndConverts) {
  SetCurrentCharset(kUtf8);
  // The first logical line covers three physical ones. The encoder's soft break is LF CR, so after
  // the LF ends a read, the CR begins the next line and has to be dropped: caf\xC3\xA9 latte and x
  // join.
  FILE *f = Open("caf=C3=A9 =\nlatte=\n\rx\n=93=FA\nlast=\n");
  char dst[64];
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8), dst);
  EXPECT_STREQ(dst, "caf\xC3\xA9 lattex\n");
  // Shift_JIS 93 FA is 日 (E6 97 A5).
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kSjis, 3, kUtf8), dst);
  EXPECT_STREQ(dst, "\xE6\x97\xA5\n");
  // The continuation line is missing.
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8), nullptr);
  // Repeating the call at the end of the file gives null again.
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8), nullptr);
}

TEST_F(MailFile, ReadsTheEncodersOutput) {
  SetCurrentCharset(kUtf8);
  std::string text;
  for (int i = 0; i < 40; ++i) text += "caf\xC3\xA9 = ";
  // The encoder escapes each equals sign of the text, so the ones left at line ends are soft
  // breaks. The added newline ends the logical line.
  FILE *f = Open(Encode(text) + "\n");
  std::vector<char> dst(1024);
  ASSERT_EQ(DecodeQuotedPrintableFile(dst.data(), dst.size(), f, kUtf8, 3, kUtf8), dst.data());
  EXPECT_EQ(std::string(dst.data()), text + "\n");
}

TEST_F(MailFile, CutsAtACharacterBoundary) {
  SetCurrentCharset(kUtf8);
  // windows-1252 abc and e acute become 5 UTF-8 bytes; 4 fit, and the e acute does not.
  FILE *f = Open("abc\xE9\n");
  char dst[5];
  // Unlike the string decoder, the file reader returns a shortened line as a success. The newline
  // behind the dropped character is lost too.
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, 0, 8, kUtf8), dst);
  EXPECT_STREQ(dst, "abc");
}

TEST_F(MailFile, PlainLinesAndEncodingFour) {
  SetCurrentCharset(kUtf8);
  FILE *f = Open("\x93\xFA=41\n");
  char dst[64] = "keep";
  // With encoding 4 the destination is untouched and no line is consumed: the next call still
  // reads the first line.
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kSjis, 4, kUtf8), dst);
  EXPECT_STREQ(dst, "keep");
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kSjis, 8, kUtf8), dst);
  // Under encoding 8 the charset is converted but escapes are not decoded, so =41 stays as text.
  EXPECT_STREQ(dst, "\xE6\x97\xA5=41\n");
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kSjis, 8, kUtf8), nullptr);
  EXPECT_EQ(DecodeQuotedPrintableFile(nullptr, 8, f, kSjis, 8, kUtf8), nullptr);
}

TEST_F(MailFile, LineThatCannotBeConvertedIsAFailure) {
  SetCurrentCharset(kUtf8);
  // Two lines are provided so that the null of the second call comes from the failed conversion
  // and not from the end of the file.
  FILE *f = Open("abc\na=3Db\n");
  char dst[16];
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, 64, 8, kUtf8), nullptr);
  EXPECT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, 70), nullptr);
}

TEST_F(MailFile, LongRunsOfContinuationLinesStayBounded) {
  SetCurrentCharset(kUtf8);
  FILE *f = Open(Repeat("abcdefgh=\n", 200) + "end\nnext\n");
  char dst[16];
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8), dst);
  // Fifteen characters and the NUL fill the destination. The rest of the joined line is read and
  // discarded, so the next call starts at the line after it.
  EXPECT_STREQ(dst, "abcdefghabcdefg");
  ASSERT_EQ(DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8), dst);
  EXPECT_STREQ(dst, "next\n");
}

TEST_F(MailFile, WithoutMemory) {
  SetCurrentCharset(kUtf8);
  int points = zq::test::ForEachAllocationFailure([&] {
    // The body runs repeatedly, and each run needs the file from its start. Open overwrites the
    // stream pointer, so the previous stream is closed first.
    if (file_) fclose(file_);
    FILE *f = Open("a=3Db\n");
    char dst[16];
    char *r = DecodeQuotedPrintableFile(dst, sizeof dst, f, kUtf8, 3, kUtf8);
    if (zq::test::InjectedFailure()) {
      EXPECT_EQ(r, nullptr);
    } else {
      EXPECT_STREQ(r, "a=b\n");
    }
  });
  EXPECT_GE(points, 3);
}

}  // namespace
