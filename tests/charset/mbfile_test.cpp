// Line and file input and output with charset conversion, on temporary files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "charset/charset.h"
#include "icu_support.h"
#include "support/alloc_fault.h"

namespace {

constexpr int kJis = 3, kEucJp = 4, kSjis = 5, kUtf8 = 65;

// 日本 in Shift_JIS and in UTF-8 (python3: '日本'.encode(...)).
const std::string kNihonSjis = "\x93\xFA\x96\x7B";
const std::string kNihonUtf8 = "\xE6\x97\xA5\xE6\x9C\xAC";

class TempFile {
 public:
  explicit TempFile(const std::string &content = "") {
    char name[] = "/tmp/zq_mbfile_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    Write(content);
  }
  ~TempFile() { unlink(path_.c_str()); }
  void Write(const std::string &content) const {
    std::ofstream(path_, std::ios::binary) << content;
  }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  const char *path() const { return path_.c_str(); }

 private:
  std::string path_;
};

struct FileCloser {
  void operator()(FILE *f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

TEST(CharsetFgets, ConvertsIntoTheProcessCharsetAndCutsAtCharacters) {
  SetCurrentCharset(kUtf8);
  TempFile file(kNihonSjis + "\n" + kNihonSjis + "\n");
  File f(fopen(file.path(), "rb"));
  char line[64];
  ASSERT_EQ(CharsetFgets(line, sizeof line, f.get(), kSjis), line);
  EXPECT_EQ(std::string(line), kNihonUtf8 + "\n");
  // The 4 bytes read convert to 6, of which room for 4 keeps the first character only.
  char small[5];
  ASSERT_EQ(CharsetFgets(small, sizeof small, f.get(), kSjis), small);
  EXPECT_EQ(std::string(small), kNihonUtf8.substr(0, 3));
  EXPECT_STREQ(CharsetFgets(line, sizeof line, f.get(), kSjis), "\n");
  EXPECT_EQ(CharsetFgets(line, sizeof line, f.get(), kSjis), nullptr);
}

TEST(CharsetFgets, PlainWithoutConversion) {
  SetCurrentCharset(kSjis);
  TempFile file("abc\n");
  File f(fopen(file.path(), "rb"));
  char line[16];
  EXPECT_STREQ(CharsetFgets(line, sizeof line, f.get(), 0), "abc\n");
  EXPECT_EQ(CharsetFgets(nullptr, 4, f.get(), kSjis), nullptr);
}

TEST(CharsetFputs, ConvertsFromTheProcessCharset) {
  SetCurrentCharset(kUtf8);
  TempFile file;
  {
    File f(fopen(file.path(), "wb"));
    EXPECT_GE(CharsetFputs((kNihonUtf8 + "\n").c_str(), f.get(), kSjis), 0);
    EXPECT_GE(CharsetFputs("x", f.get(), 0), 0);
    EXPECT_EQ(CharsetFputs(nullptr, f.get(), kSjis), 0);
  }
  EXPECT_EQ(file.Read(), kNihonSjis + "\nx");
}

TEST(CharsetFputs, JisOutputLongerThanThreeTimesTheInputIsWrittenWhole) {
  // Half-width katakana ｱ (B1) between letters: each pair becomes ESC $ B, the full-width ア
  // (JIS 25 22), ESC ( J and the letter: 9 bytes for 2, beyond 3n + 1.
  SetCurrentCharset(kSjis);
  std::string text, expected;
  for (int i = 0; i < 600; ++i) {
    text +=
        "\xB1"
        "a";
    expected += "\x1B$B%\"\x1B(Ja";
  }
  TempFile file;
  {
    File f(fopen(file.path(), "wb"));
    EXPECT_GE(CharsetFputs(text.c_str(), f.get(), kJis), 0);
  }
  EXPECT_EQ(file.Read(), expected);
}

TEST(CharsetFputs, IcuIso2022OutputLongerThanThreeTimesTheInput) {
  // python3: 'α'.encode('iso2022_jp') is ESC $ B & A ESC ( B, 8 bytes for 2.
  SetCurrentCharset(kUtf8);
  TempFile file;
  {
    File f(fopen(file.path(), "wb"));
    EXPECT_GE(CharsetFputs("\xCE\xB1", f.get(), kJis), 0);
  }
  EXPECT_EQ(file.Read(), "\x1B$B&A\x1B(B");
}

TEST(CharsetFputs, ConversionThatCannotBeMadeIsAFailure) {
  // UTF-16 is no byte string and 70 has no descriptor: nothing can be written.
  SetCurrentCharset(kUtf8);
  TempFile file;
  {
    File f(fopen(file.path(), "wb"));
    EXPECT_EQ(CharsetFputs("abc", f.get(), 64), EOF);
    EXPECT_EQ(CharsetFputs("abc", f.get(), 70), EOF);
  }
  EXPECT_EQ(file.Read(), "");
}

TEST(CharsetFgets, ConversionThatCannotBeMadeIsAFailure) {
  SetCurrentCharset(kUtf8);
  TempFile file("abc\nabc\n");
  File f(fopen(file.path(), "rb"));
  char line[16] = "keep";
  EXPECT_EQ(CharsetFgets(line, sizeof line, f.get(), 64), nullptr);
  EXPECT_EQ(CharsetFgets(line, sizeof line, f.get(), 70), nullptr);
}

TEST(CharsetFputs, ReportsMissingMemory) {
  SetCurrentCharset(kUtf8);
  std::string text(2000, 'a');
  TempFile file;
  File f(fopen(file.path(), "wb"));
  zq::test::FailNthAllocation fail(1);
  EXPECT_EQ(CharsetFputs(text.c_str(), f.get(), kSjis), -1);
}

TEST(CharsetFreadText, ChunkEndingInALeadByteStepsBack) {
  SetCurrentCharset(kSjis);
  std::string content(8191, 'a');
  content += kNihonSjis + "b";
  TempFile file(content);
  File f(fopen(file.path(), "rb"));
  std::string chunk(8193, '\0');
  EXPECT_EQ(CharsetFreadText(chunk.data(), 8192, f.get(), kSjis), 8191u);
  EXPECT_EQ(strlen(chunk.c_str()), 8191u);
  EXPECT_EQ(CharsetFreadTextCurrent(chunk.data(), 8192, f.get()), 5u);
  EXPECT_EQ(std::string(chunk.c_str()), kNihonSjis + "b");
}

TEST(CharsetFreadText, InvalidBytesAndNulsBecomeQuestionMarks) {
  SetCurrentCharset(kUtf8);
  const std::string content(
      "a\xFF"
      "b\0c\xC0\x80"
      "d\xE6\x97",
      10);
  TempFile file(content);
  File f(fopen(file.path(), "rb"));
  char chunk[11];
  // The incomplete last character goes back to the stream; the overlong C0 80 is replaced.
  EXPECT_EQ(CharsetFreadText(chunk, 10, f.get(), kUtf8), 8u);
  EXPECT_STREQ(chunk, "a?b?c??d");
  EXPECT_EQ(CharsetFreadText(chunk, 10, f.get(), kUtf8), 2u);
  EXPECT_STREQ(chunk, "\xE6\x97");
}

TEST(CharsetFreadText, SingleByteChunksAreTakenAsRead) {
  TempFile file("abc\xFF");
  File f(fopen(file.path(), "rb"));
  char chunk[5];
  EXPECT_EQ(CharsetFreadText(chunk, 4, f.get(), 0), 4u);
  EXPECT_EQ(std::string(chunk, 4), "abc\xFF");
}

TEST(ConvertFileCharset, ChunkBoundaryInsideACharacter) {
  SetCurrentCharset(kUtf8);
  // The odd prefix puts a double-byte character across every 8192-byte chunk boundary.
  std::string sjis = "x", utf8 = "x";
  for (int i = 0; i < 5000; ++i) {
    sjis += kNihonSjis;
    utf8 += kNihonUtf8;
  }
  TempFile in(sjis), out("old");
  ASSERT_EQ(ConvertFileCharset(in.path(), out.path(), 0, kSjis), 1);
  EXPECT_EQ(out.Read(), utf8);
  ASSERT_EQ(ConvertFileCharset(in.path(), out.path(), 1, kSjis), 1);
  EXPECT_EQ(out.Read(), utf8 + utf8);
}

// JIS with two-byte runs (日本, こんにちは, 日), each opened by ESC $ B and closed by ESC ( B or
// ESC ( J, between ASCII letters.
const std::string kJisSample = "\x1B$BF|K\\\x1B(Bab\x1B$B$3$s$K$A$O\x1B(Jcd\x1B$BF|\x1B(B\n";

std::string ConvertedFile(const std::string &content, int from) {
  TempFile in(content), out;
  EXPECT_EQ(ConvertFileCharset(in.path(), out.path(), 0, from), 1);
  return out.Read();
}

TEST(ConvertFileCharset, JisStateAndSequencesCarryOverChunkBoundaries) {
  // Where the first 8192-byte boundary falls in the sample: inside and right after each escape
  // sequence, inside and between the pairs of a run, in the letters between runs.
  const size_t kOffsets[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 13, 14, 15,
                             16, 17, 19, 24, 25, 26, 27, 28, 31, 32, 34, 35, 36, 38};
  // A long run across the second boundary, which falls between or inside its pairs by the offset.
  std::string longRun = "\x1B$B";
  for (int i = 0; i < 5000; ++i) longRun += "F|";
  longRun += "\x1B(B";
  // Letters keep each closing escape from the next opening one: the reference takes two escapes
  // in a row for an error.
  for (size_t offset : kOffsets) {
    SCOPED_TRACE(offset);
    ASSERT_LT(offset, kJisSample.size());
    const std::string jis = std::string(8192 - offset, 'a') + kJisSample + "x" + longRun + "z" +
                            kJisSample + "y" + kJisSample;
    SetCurrentCharset(kUtf8);
    EXPECT_EQ(ConvertedFile(jis, kJis), zq::test::IcuConvert(jis, "ISO-2022-JP", "UTF-8", true));
    SetCurrentCharset(kEucJp);
    EXPECT_EQ(ConvertedFile(jis, kJis), zq::test::IcuConvert(jis, "ISO-2022-JP", "EUC-JP", true));
  }
}

TEST(ConvertFileCharset, PlainAsciiJisIsUnchanged) {
  std::string ascii;
  while (ascii.size() < 20000) ascii += "plain ASCII line of a JIS file\n";
  SetCurrentCharset(kUtf8);
  EXPECT_EQ(ConvertedFile(ascii, kJis), ascii);
  SetCurrentCharset(kEucJp);
  EXPECT_EQ(ConvertedFile(ascii, kJis), ascii);
}

TEST(ConvertFileCharset, NulBytesOfSingleByteTextAreKept) {
  // python3: b'a\0b\xe9'.decode('cp1252').encode('utf-8') == b'a\x00b\xc3\xa9'
  SetCurrentCharset(kUtf8);
  TempFile in(std::string("a\0b\xE9\0", 5)), out;
  ASSERT_EQ(ConvertFileCharset(in.path(), out.path(), 0, 0), 1);
  EXPECT_EQ(out.Read(), std::string("a\0b\xC3\xA9\0", 6));
}

TEST(ConvertFileCharset, Refusals) {
  SetCurrentCharset(kUtf8);
  TempFile in("abc"), out;
  EXPECT_EQ(ConvertFileCharset("/nonexistent/zq_in", out.path(), 0, kSjis), 0);
  EXPECT_EQ(ConvertFileCharset(in.path(), "/nonexistent/dir/zq_out", 0, kSjis), 0);
  // UTF-16 is no byte string.
  EXPECT_EQ(ConvertFileCharset(in.path(), out.path(), 0, 64), 0);
  EXPECT_EQ(out.Read(), "");
  zq::test::FailNthAllocation fail(1);
  EXPECT_EQ(ConvertFileCharset(in.path(), out.path(), 0, kSjis), 0);
}

}  // namespace
