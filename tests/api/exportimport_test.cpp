// Export and import on the test host: the host call each makes and the record the host decodes,
// what reaches the caller or its file for each kind of reply, the charset an import text is sent
// in, the file import's size bounds, the line reader, and the failure paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "support/alloc_fault.h"
#include "testhost/exporthost.h"
#include "tests/api/host_support.h"

namespace {

using zq::test::Bind;
using zq::test::InstallHost;
using zq::test::Sent;
using zq::test::Slots;
using zq::test::Status;
using zq::testhost::Binding;
using zq::testhost::Call;
using zq::testhost::Host;
using Entries = std::vector<Status::Entry>;

// Charset numbers in the form StoreServerCharset takes. The conversion cases below show the
// encoding name each puts into a rewritten declaration: 65 gives "utf-8", 0 "windows-1252" and 5
// "shift_jis". Since 0 is a real charset, a server whose charset is not known is marked with
// kCharsetUnknown instead.
constexpr uint32_t kUtf8 = 65;
constexpr uint32_t kWindows1252 = 0;
constexpr uint32_t kShiftJis = 5;
constexpr uint32_t kJis = 3;

// The caller's side: its context, status list and an item list whose elements are in the
// caller's form (255-byte slots).
struct Caller {
  ZQCallContext context{};
  Status status;
  ZQName elementNames[2] = {"Field A", "View B"};
  ZQExportItem item{};
  // The list points at this object's own item, and the item at its own elementNames. A copied or
  // moved Caller would still point into the one it came from, so the tests pass it by reference
  // only.
  ZQExportItemList items{1, &item};
  ZQLockInfo lock{};
  Caller() {
    item.type = 3;
    std::strcpy(item.name, "Sales");
    item.elements = {2, elementNames};
    lock.type = 2;
    std::strcpy(lock.key, "a lock key");
  }
};

// The host answering exports with the given data bytes (its 8-byte header included), or with no
// data at all when none is given.
void AnswerExport(Host &host, std::function<ZQCountedString()> data) {
  // Several tests call this after ExportHost, so this binding has to replace the one made there
  // for 1574. The 1 returned by the handler is the procedure's own answer; SetAnswer with 0 is how
  // a test turns the call into a failure.
  Bind<ZQExportArgs, ZQBytesReturn>(host, 1574, "ZQExportArgs_G5b",
                                    [data](const ZQExportArgs &, ZQBytesReturn &r) {
                                      // The function runs once for each export, so each reply gets
                                      // bytes built for it. With an empty function the reply's
                                      // data stays as the host prepared it, which is the "no data"
                                      // case.
                                      if (data) r.data = data();
                                      return 1u;
                                    });
}

// Builds a reply as raw bytes with no header added, so a test can hand over fewer than the
// header's 8. The length is taken from the string, which lets the bytes contain NULs. One byte
// more than needed is allocated, so even an empty string asks malloc for a nonzero size; that byte
// is neither set nor counted, so the data must not be read as terminated.
ZQCountedString Bytes(const std::string &bytes) {
  ZQCountedString s{static_cast<uint32_t>(bytes.size()), nullptr};
  s.bytes = static_cast<char *>(std::malloc(bytes.size() + 1));
  std::memcpy(s.bytes, bytes.data(), bytes.size());
  return s;
}

// The host with both procedures bound, a known server charset and a definitions text.
Host &ExportHost(uint32_t serverCharset = kUtf8) {
  Host &host = InstallHost();
  zq::api::StoreServerCharset(serverCharset);
  // A plain default reply, so that tests interested in something else get a successful export
  // without binding one. Tests that look at the data bind 1574 again.
  AnswerExport(host, [] { return zq::testhost::DataReply(0, 4, "text"); });
  Bind<ZQImportArgs, ZQStatusReturn>(host, 1575, "ZQImportArgs_G5c");
  return host;
}

// The bytes of an import text the host received (without the terminator its count includes).
std::string SentText(const Host &host) {
  const auto &sent = Sent<ZQImportArgs>(host.CallsOf(1575));
  // A null pointer is given a text of its own, so that a comparison can tell it from an empty
  // import text. The scan below is bounded by the counted length and stops at the first NUL, which
  // leaves out the counted terminator.
  if (sent.importText.bytes == nullptr) return "(none)";
  return std::string(sent.importText.bytes, strnlen(sent.importText.bytes, sent.importText.length));
}

// A file of the test's own, removed at its end.
struct TempFile {
  std::string path;
  explicit TempFile(const std::string &content = {}) {
    // mkstemp overwrites the six X characters in place, so the name has to be a writable array and
    // not a string literal.
    char name[] = "/tmp/zq_export_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    path = name;
    EXPECT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    // Only the path is kept. Each test opens its own stream in the mode it needs, and closing that
    // stream stays the test's job.
    close(fd);
  }
  ~TempFile() { unlink(path.c_str()); }
  // Opens the file anew by its path and therefore sees only what has left the writer's buffer.
  // Tests must fclose the stream they handed to the library before calling this, or written text
  // may seem to be missing.
  std::string Read() const {
    FILE *f = std::fopen(path.c_str(), "rb");
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    std::fclose(f);
    return out;
  }
};

bool StillOpen(FILE *file) {
  // F_GETFD changes nothing and fails when the descriptor is closed, so this tells whether the
  // library left the caller's stream open. Ask before the test's own fclose.
  return fcntl(fileno(file), F_GETFD) != -1;
}

// --- The host calls

TEST(ExportCalls, EachCallsItsSlotBracketedWithItsNumber) {
  // Compares the whole sequence of host calls, so an added, dropped or reordered call fails the
  // test. All four functions share 1680 at the start and the pair 1526 and 1527 around the main
  // procedure; the imports have 1686 as well. Both exports use number 34 and both imports 35,
  // whether a file is involved or not.
  struct Case {
    const char *name;
    std::vector<uint16_t> slots;
    uint32_t number;
    std::function<uint32_t(Caller &)> call;
  };
  const Case cases[] = {
      {"export", {1680, 1526, 1574, 1527}, 34,
       [](Caller &c) {
         char *text = nullptr;
         const uint32_t r =
             ZQIExport(&c.context, &c.items, "n", 1, &c.lock, &text, &c.status);
         std::free(text);
         return r;
       }},
      {"export to file", {1680, 1526, 1574, 1527}, 34,
       [](Caller &c) {
         FILE *f = std::tmpfile();
         const uint32_t r = ZQIExportToFile(&c.context, &c.items, "n", 1, &c.lock, f, &c.status);
         std::fclose(f);
         return r;
       }},
      // The import asks for the cache-change permission first.
      {"import", {1680, 1686, 1526, 1575, 1527}, 35,
       [](Caller &c) { return ZQIImport(&c.context, &c.items, "text", 1, &c.status); }},
      {"import from file", {1680, 1686, 1526, 1575, 1527}, 35,
       [](Caller &c) {
         TempFile file("text");
         FILE *f = std::fopen(file.path.c_str(), "r");
         const uint32_t r = ZQIImportFromFile(&c.context, &c.items, f, 1, &c.status);
         std::fclose(f);
         return r;
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost();
    // The host sends these two words back, and a successful call must leave them in the caller's
    // context, which starts out zeroed.
    host.SetEcho(31, 32);
    Caller c;
    EXPECT_EQ(k.call(c), 0u);
    EXPECT_EQ(c.status.count, 0u);
    const auto calls = host.Calls();
    ASSERT_EQ(Slots(calls), k.slots);
    // The last three calls are the opening one, the main procedure and the closing one, so the
    // opening call is found from the end. For an export's four slots the index is 1, for an
    // import's five it is 2. The opening call carries the function's number in its second word,
    // while the permission request at index 1 of an import carries it in the first.
    const size_t begin = k.slots.size() - 3;
    EXPECT_EQ(calls[begin].second, k.number);
    EXPECT_TRUE(calls[begin + 1].thirdNull);
    if (k.number == 35) {
      EXPECT_EQ(calls[1].first, 35u);
    }
    EXPECT_EQ(c.context.firstWord, 31u);
    EXPECT_EQ(c.context.secondWord, 32u);
  }
}

TEST(ExportCalls, AHostFailureIsReportedUnderTheFunctionsName) {
  struct Case {
    const char *name;
    uint16_t slot;
    const char *detail;
    std::function<uint32_t(Caller &, char **, FILE *)> call;
  };
  const Case cases[] = {
      {"export", 1574, "ZQIExport",
       [](Caller &c, char **text, FILE *) {
         return ZQIExport(&c.context, &c.items, "n", 0, nullptr, text, &c.status);
       }},
      {"export to file", 1574, "ZQIExportToFile",
       [](Caller &c, char **, FILE *f) {
         return ZQIExportToFile(&c.context, &c.items, "n", 0, &c.lock, f, &c.status);
       }},
      {"import", 1575, "ZQIImport",
       [](Caller &c, char **, FILE *) {
         return ZQIImport(&c.context, nullptr, "text", 0, &c.status);
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost();
    // Answer 0 makes the procedure itself fail, which is different from a reply that carries an
    // error status. The whole reply is then disregarded: neither its status entry nor its echo
    // words reach the caller, and the single entry 9905 names the function that was called.
    host.SetAnswer(k.slot, 0);
    host.SetReplyStatus(k.slot, {{1, 77, "host says", "why"}});  // not merged
    host.SetEcho(11, 12);
    Caller c;
    char *text = nullptr;
    TempFile file;
    FILE *f = std::fopen(file.path.c_str(), "w");
    EXPECT_EQ(k.call(c, &text, f), 2u);
    std::fclose(f);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(file.Read(), "");
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 9905, k.detail}}));
    // Still the initial 0, although the host was set to echo 11.
    EXPECT_EQ(c.context.firstWord, 0u);
  }
}

// --- What the host receives

TEST(ExportArguments, TheRecordCarriesACopyOfTheItemsInTheHostsForm) {
  for (bool toFile : {false, true}) {
    SCOPED_TRACE(toFile ? "export to file" : "export");
    Host &host = ExportHost();
    Caller c;
    // Taken while the host call is running and later only compared, never followed, because the
    // library's copy of the items need not outlive the call.
    const ZQExportItem *liveItems = nullptr;
    AnswerExport(host, {});
    Bind<ZQExportArgs, ZQBytesReturn>(host, 1574, "ZQExportArgs_G5b",
                                      [&](const ZQExportArgs &a, ZQBytesReturn &r) {
                                        liveItems = a.items.items;
                                        r.data = zq::testhost::DataReply(0, 1, "x");
                                        return 1u;
                                      });
    char *text = nullptr;
    FILE *f = std::tmpfile();
    const uint32_t r =
        toFile ? ZQIExportToFile(&c.context, &c.items, "the name", 0xFFFFFFF0u, &c.lock, f,
                                 &c.status)
               : ZQIExport(&c.context, &c.items, "the name", 0xFFFFFFF0u, &c.lock, &text,
                           &c.status);
    std::fclose(f);
    std::free(text);
    EXPECT_EQ(r, 0u);
    // The library must send a list of its own. The elements are turned into another form under the
    // same header, and doing that in place would change the caller's items.
    EXPECT_NE(liveItems, c.items.items);
    const auto &sent = Sent<ZQExportArgs>(host.CallsOf(1574));
    EXPECT_STREQ(sent.name, "the name");
    // A value with its high bits set shows that the option goes through unchanged in all 32 bits.
    EXPECT_EQ(sent.option, 0xFFFFFFF0u);
    EXPECT_EQ(sent.lock.type, 2u);
    EXPECT_STREQ(sent.lock.key, "a lock key");
    EXPECT_EQ(sent.number, 0u);
    ASSERT_EQ(sent.items.count, 1u);
    EXPECT_EQ(sent.items.items[0].type, 3u);
    EXPECT_STREQ(sent.items.items[0].name, "Sales");
    ZQCountedStringList names;  // the host's form under the list's header
    // The elements member is declared with the caller's list type but holds the host's at this
    // point. Copying the bytes into a variable of the right type reads it without breaking the
    // aliasing rules.
    std::memcpy(static_cast<void *>(&names), &sent.items.items[0].elements, sizeof names);
    ASSERT_EQ(names.count, 2u);
    EXPECT_EQ(std::string(names.items[1].bytes), "View B");
    // The six characters of "View B" and the terminator, which the count includes.
    EXPECT_EQ(names.items[1].length, 7u);
    // The caller's items are untouched.
    EXPECT_EQ(c.item.elements.items, c.elementNames);
    EXPECT_STREQ(c.item.elements.items[1], "View B");
  }
}

// Items, name and lock may all be null for the export to memory, and the host then gets an empty
// list, empty strings and lock type 0. The export to a file is stricter: without a lock it ends
// with 233, as the argument checks below show.
TEST(ExportArguments, NullNameAndLockAreSentEmpty) {
  Host &host = ExportHost();
  Caller c;
  char *text = nullptr;
  EXPECT_EQ(ZQIExport(&c.context, nullptr, nullptr, 0, nullptr, &text, &c.status), 0u);
  std::free(text);
  const auto &sent = Sent<ZQExportArgs>(host.CallsOf(1574));
  EXPECT_STREQ(sent.name, "");
  EXPECT_EQ(sent.lock.type, 0u);
  EXPECT_STREQ(sent.lock.key, "");
  EXPECT_EQ(sent.items.count, 0u);
}

TEST(ImportArguments, TheTextGoesWithItsTerminatorCountedAndTheFlagSet) {
  Host &host = ExportHost();
  Caller c;
  const char *text = "<definitions/>\n";
  // Holds the address the host saw during the call. It equals the caller's pointer only because
  // this text names no charset and so needs no conversion; a converted text has to live in another
  // buffer.
  const char *live = nullptr;
  Bind<ZQImportArgs, ZQStatusReturn>(host, 1575, "ZQImportArgs_G5c",
                                     [&](const ZQImportArgs &a, ZQStatusReturn &) {
                                       live = a.importText.bytes;
                                       return 1u;
                                     });
  EXPECT_EQ(ZQIImport(&c.context, &c.items, text, 9, &c.status), 0u);
  EXPECT_EQ(live, text);  // unconverted, the caller's text is lent
  const auto &sent = Sent<ZQImportArgs>(host.CallsOf(1575));
  // The text has 15 characters, so the length sent is 16.
  EXPECT_EQ(sent.importText.length, std::strlen(text) + 1);
  EXPECT_EQ(std::string(sent.importText.bytes), text);
  EXPECT_EQ(sent.option, 9u);
  EXPECT_EQ(sent.control.flag, 1);
  EXPECT_STREQ(sent.textA, "");
  EXPECT_STREQ(sent.textB, "");
  ASSERT_EQ(sent.items.count, 1u);
  ZQCountedStringList names;
  std::memcpy(static_cast<void *>(&names), &sent.items.items[0].elements, sizeof names);
  ASSERT_EQ(names.count, 2u);
  EXPECT_EQ(std::string(names.items[0].bytes), "Field A");

  // Drops the first import's record, so that the one looked at next can only come from the second
  // call.
  host.ClearCalls();
  EXPECT_EQ(ZQIImport(&c.context, nullptr, text, 0, &c.status), 0u);
  EXPECT_EQ(Sent<ZQImportArgs>(host.CallsOf(1575)).items.count, 0u);
}

// --- Export replies, to memory and to a file

TEST(ExportReplies, WhatReachesTheCallerAndTheFile) {
  const std::string body = "<export>\n  <schema name=\"Sales\"/>\n</export>\n";
  const auto plain = [body] { return zq::testhost::DataReply(0, 0, body); };
  // One host reply with the expected outcome of both exports. They have separate columns because
  // they part ways when the reply holds data together with an error: the memory export then hands
  // over null, while the file still receives the text.
  struct Case {
    const char *name;
    std::function<ZQCountedString()> data;  // none: no data at all
    std::vector<zq::testhost::StatusSpec> replyStatus;
    const char *memoryText;  // null: none handed over
    Entries memoryStatus;    // the detail "*" stands for the function's name
    uint32_t memoryResult;
    std::string fileText;
    Entries fileStatus;
    uint32_t fileResult;
  };
  const std::string packedBody = zq::testhost::PackedContainer(body);
  std::string corrupt = packedBody;
  // XOR with a nonzero value is sure to change the byte, whatever it was. The damage has to leave
  // the container recognisable: data without the magic would be taken as plain text, as in the
  // "flagged, not packed" case, and would not end with 160.
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);
  const Case cases[] = {
      {"plain", plain, {}, body.c_str(), {}, 0, body, {}, 0},
      {"packed",
       [&] { return zq::testhost::DataReply(1, static_cast<uint32_t>(body.size()), packedBody); },
       {}, body.c_str(), {}, 0, body, {}, 0},
      // A flag without the container's magic: the data is taken as it came.
      {"flagged, not packed", [&] { return zq::testhost::DataReply(7, 0, body); }, {},
       body.c_str(), {}, 0, body, {}, 0},
      {"packed, damaged", [&] { return zq::testhost::DataReply(1, 0, corrupt); }, {}, nullptr,
       {{2, 160, "*"}}, 2, "", {{2, 160, "*"}}, 2},
      // The header alone: an empty export hands over an empty text and writes nothing.
      {"empty", [] { return zq::testhost::DataReply(0, 0, ""); }, {}, "", {}, 0, "", {}, 0},
      {"shorter than the header", [] { return Bytes(std::string("\0\0\0\0\0\0\0", 7)); }, {},
       nullptr, {{2, 9905, "*"}}, 2, "", {{2, 9905, "*"}}, 2},
      {"no data", {}, {}, nullptr, {{2, 9905, "*"}}, 2, "", {{2, 9905, "*"}}, 2},
      // The data ends at its first NUL as a text.
      {"a NUL inside", [] { return zq::testhost::DataReply(0, 0, std::string("ab\0cd", 5)); }, {},
       "ab", {}, 0, "ab", {}, 0},
      {"a warning", plain, {{1, 50, "", "careful"}}, body.c_str(), {{1, 50, "careful"}}, 1, body,
       {{1, 50, "careful"}}, 1},
      // An error: the memory export takes nothing, the file export still writes.
      {"an error", plain, {{2, 51, "", "bad"}}, nullptr, {{2, 51, "bad"}}, 2, body,
       {{2, 51, "bad"}}, 2},
      // An error explains a missing data on its own.
      {"an error, no data", {}, {{2, 52, "", ""}}, nullptr, {{2, 52, ""}}, 2, "", {{2, 52, ""}},
       2},
  };
  // Takes the entries by value, so the "*" in the table survives and only the copy gets the name
  // of the function under test. An entry with any other detail passes through unchanged.
  const auto named = [](Entries entries, const char *function) {
    for (auto &e : entries) {
      if (e.detail == "*") e.detail = function;
    }
    return entries;
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost();
    AnswerExport(host, k.data);
    host.SetReplyStatus(1574, k.replyStatus);
    host.SetEcho(5, 6);
    Caller c;
    char *text = reinterpret_cast<char *>(&c);  // set to null first
    const uint32_t memoryResult =
        ZQIExport(&c.context, &c.items, "x", 0, nullptr, &text, &c.status);
    EXPECT_EQ(memoryResult, k.memoryResult);
    EXPECT_EQ(c.status.Entries(), named(k.memoryStatus, "ZQIExport"));
    if (k.memoryText == nullptr) {
      EXPECT_EQ(text, nullptr);
    } else {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(text), k.memoryText);
    }
    // Null in the cases that hand nothing over, which free accepts. Otherwise the text belongs to
    // the caller and is released with free.
    std::free(text);
    // The condition groups as (result below 2, or the host sent a status) ? 5 : 0. An error the
    // library finds itself, such as damaged or missing data, leaves the context at 0. An error the
    // host reports still brings the echo: "an error, no data" expects 5, while "no data" expects
    // 0.
    EXPECT_EQ(c.context.firstWord, k.memoryResult < 2 || !k.replyStatus.empty() ? 5u : 0u);

    c.context.firstWord = 0;
    // The next export resets the list without releasing what it held, so the entries of the first
    // one have to be freed here.
    FreeStatusList(&c.status, 0);
    TempFile file("");
    FILE *f = std::fopen(file.path.c_str(), "w");
    const uint32_t fileResult =
        ZQIExportToFile(&c.context, &c.items, "x", 0, &c.lock, f, &c.status);
    // Exporting must not close the caller's stream. The fclose that follows also flushes it, which
    // Read depends on.
    ASSERT_TRUE(StillOpen(f));
    std::fclose(f);
    EXPECT_EQ(fileResult, k.fileResult);
    EXPECT_EQ(c.status.Entries(), named(k.fileStatus, "ZQIExportToFile"));
    EXPECT_EQ(file.Read(), k.fileText);
  }
}

TEST(ExportReplies, AFailedWriteReports301) {
  Host &host = ExportHost();
  AnswerExport(host, [] { return zq::testhost::DataReply(0, 0, "some text"); });
  TempFile file("before");
  // Writing to a stream opened for reading fails, which stands for any failing write. The result
  // is 301 as an error, with the stream still open and the file's content as it was.
  FILE *readOnly = std::fopen(file.path.c_str(), "r");
  Caller c;
  EXPECT_EQ(ZQIExportToFile(&c.context, &c.items, "x", 0, &c.lock, readOnly, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 301, ""}}));
  EXPECT_TRUE(StillOpen(readOnly));
  std::fclose(readOnly);
  EXPECT_EQ(file.Read(), "before");
}

TEST(ExportChecks, RequiredArgumentsStopBeforeTheHost) {
  struct Case {
    const char *name;
    std::function<uint32_t(Caller &)> call;
    Entries status;
    uint32_t result;
  };
  // Each missing argument has its own number: 155 for the text output, 295 for the file and 156
  // for an import text, where null and empty count alike. A missing context and a missing lock
  // share 233.
  const Case cases[] = {
      {"export without text output",
       [](Caller &c) { return ZQIExport(&c.context, &c.items, "", 0, nullptr, nullptr, &c.status); },
       {{2, 155, ""}}, 2},
      {"export to no file",
       [](Caller &c) {
         return ZQIExportToFile(&c.context, &c.items, "", 0, &c.lock, nullptr, &c.status);
       },
       {{2, 295, ""}}, 2},
      {"export to file without lock",
       [](Caller &c) {
         FILE *f = std::tmpfile();
         const uint32_t r = ZQIExportToFile(&c.context, &c.items, "", 0, nullptr, f, &c.status);
         std::fclose(f);
         return r;
       },
       {{2, 233, ""}}, 2},
      {"export without context",
       [](Caller &c) {
         char *text = nullptr;
         return ZQIExport(nullptr, &c.items, "", 0, nullptr, &text, &c.status);
       },
       {{2, 233, ""}}, 2},
      {"import of null", [](Caller &c) { return ZQIImport(&c.context, nullptr, nullptr, 0, &c.status); },
       {{2, 156, ""}}, 2},
      {"import of nothing", [](Caller &c) { return ZQIImport(&c.context, nullptr, "", 0, &c.status); },
       {{2, 156, ""}}, 2},
      {"import from no file",
       [](Caller &c) { return ZQIImportFromFile(&c.context, nullptr, nullptr, 0, &c.status); },
       {{2, 295, ""}}, 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost();
    Caller c;
    AddStatus(&c.status, 0, 1, "before");  // every one resets the list
    // A copy of the list's header that still refers to the "before" entry. The call resets
    // c.status without freeing that entry, so it is released through this copy afterwards; if the
    // call freed it as well, it would be freed twice.
    ZQStatusList earlier = c.status;
    EXPECT_EQ(k.call(c), k.result);
    FreeStatusList(&earlier, 0);
    EXPECT_EQ(c.status.Entries(), k.status);
    // Only the main procedures are ruled out here. Whether the library made other host calls
    // before it noticed the bad argument is left open, unlike the null status list below, where no
    // call at all may happen.
    EXPECT_TRUE(host.CallsOf(1574).empty());
    EXPECT_TRUE(host.CallsOf(1575).empty());
  }
  // Without a status list: 4, and the text output cleared all the same.
  Host &host = ExportHost();
  Caller c;
  char *text = reinterpret_cast<char *>(&c);
  FILE *f = std::tmpfile();
  // With no list to put an entry in, the result alone tells of the problem: 4, which is distinct
  // from the 2 of a reported error.
  EXPECT_EQ(ZQIExport(&c.context, &c.items, "", 0, nullptr, &text, nullptr), 4u);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(ZQIExportToFile(&c.context, &c.items, "", 0, &c.lock, f, nullptr), 4u);
  EXPECT_EQ(ZQIImport(&c.context, nullptr, "x", 0, nullptr), 4u);
  EXPECT_EQ(ZQIImportFromFile(&c.context, nullptr, f, 0, nullptr), 4u);
  std::fclose(f);
  EXPECT_TRUE(host.Calls().empty());
}

TEST(ImportChecks, ARefusedCacheChangeIsReportedAndNothingSent) {
  Host &host = ExportHost();
  // The refusal comes from the host's answer to the permission request, so the import stops before
  // its text is sent. The entry's detail starts with the function's name and adds the reason.
  host.SetPermission(0);
  Caller c;
  EXPECT_EQ(ZQIImport(&c.context, &c.items, "text", 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(),
            (Entries{{2, 9905, "ZQIImport - Cache Changing call from a Non-Admin thread"}}));
  EXPECT_TRUE(host.CallsOf(1575).empty());
}

// --- The charset of an import text

TEST(ImportCharsets, TheTextIsSentInTheServersCharset) {
  struct Case {
    const char *name;
    uint32_t server;
    std::string text;
    std::string sent;  // worked out by hand from the charsets' code tables
  };
  const std::string bom = "\xEF\xBB\xBF";
  // An XML declaration gets the server's encoding name when the text is converted, and keeps its
  // own spelling, such as "UTF-8", when it already names the server's charset. A char-set line is
  // never rewritten: its bytes still say UTF-8 even though the text behind it has changed. In the
  // first case E9 becomes C3 A9 and 80 becomes E2 82 AC.
  const Case cases[] = {
      {"declared windows-1252, server UTF-8", kUtf8,
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>caf\xE9 \x80</a>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>caf\xC3\xA9 \xE2\x82\xAC</a>"},
      // The name grows, the other attributes stay, the blanks after the declaration go.
      {"declared utf-8 with an attribute and blanks behind, server windows-1252", kWindows1252,
       "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>  \n<a>caf\xC3\xA9</a>",
       "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>\n<a>caf\xE9</a>"},
      {"byte-order mark, declared the server's", kUtf8,
       bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>",
       bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>caf\xC3\xA9</a>"},
      {"char-set line behind a comment and an empty line", kWindows1252,
       "# exported definitions\n\nchar-set: UTF-8\nname: caf\xC3\xA9\n",
       "# exported definitions\n\nchar-set: UTF-8\nname: caf\xE9\n"},
      {"char-set line, CR LF line ends", kWindows1252,
       "#c\r\n\r\nchar-set: UTF-8\r\nname: \xC3\xA9\r\n",
       "#c\r\n\r\nchar-set: UTF-8\r\nname: \xE9\r\n"},
      // Only the first line that is neither a comment nor empty can name the charset.
      {"char-set line too late", kWindows1252, "begin\nchar-set: UTF-8\n\xC3\xA9\n",
       "begin\nchar-set: UTF-8\n\xC3\xA9\n"},
      {"neither declaration nor char-set line", kWindows1252, "name: \xC3\xA9\n",
       "name: \xC3\xA9\n"},
      {"comments only", kWindows1252, "# \xC3\xA9\n\n#", "# \xC3\xA9\n\n#"},
      // Until the server's charset is known nothing is converted.
      {"server charset unknown", zq::api::kCharsetUnknown,
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\xE9</a>",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\xE9</a>"},
      // A multibyte server charset, both ways: U+65E5 U+672C.
      {"UTF-8 to a Shift_JIS server", kShiftJis,
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xE6\x97\xA5\xE6\x9C\xAC</a>",
       "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\n<a>\x93\xFA\x96\x7B</a>"},
      {"Shift_JIS to a UTF-8 server", kUtf8,
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<a>\x93\xFA\x96\x7B</a>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\xE6\x97\xA5\xE6\x9C\xAC</a>"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost(k.server);
    host.SetCharset(zq::testhost::CharsetAnswer::Fail);  // the charset stays as stored
    Caller c;
    EXPECT_EQ(ZQIImport(&c.context, nullptr, k.text.c_str(), 0, &c.status), 0u);
    EXPECT_EQ(c.status.count, 0u);
    EXPECT_EQ(SentText(host), k.sent);
  }
}

TEST(ImportCharsets, AConversionLongerThanThreeBytesABytesGetsTheRoomItNeeds) {
  // Shift_JIS half-width katakana to JIS: each "a" and half-width A (2 bytes) becomes "a", the
  // two-byte mode, the full-width A and JIS-Roman again (9 bytes).
  std::string text = "char-set: SJIS\n";
  std::string expected = text;
  // Each round adds 2 bytes to the text and 9 to the result. With the 15 bytes of the first line
  // that makes 95 bytes going in and 375 coming out. A buffer of three bytes for each input byte
  // would hold 285, so the conversion has to find more room and still lose nothing.
  for (int i = 0; i < 40; ++i) {
    text += "a\xB1";
    expected += "a\x1B$B%\"\x1B(J";
  }
  Host &host = ExportHost(kJis);
  host.SetCharset(zq::testhost::CharsetAnswer::Fail);
  Caller c;
  EXPECT_EQ(ZQIImport(&c.context, nullptr, text.c_str(), 0, &c.status), 0u);
  EXPECT_EQ(c.status.count, 0u);
  EXPECT_EQ(SentText(host), expected);
}

TEST(ImportCharsets, TextsThatDoNotConvertAreRefused) {
  struct Case {
    const char *name;
    std::string text;
  };
  const Case cases[] = {
      {"not UTF-8 although declared so", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\xFF\xFE"},
      {"a charset that is not bytes", "char-set: UTF-16\nname\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // The server's charset differs from both declared ones, so a conversion is really attempted.
    // When it fails the import is refused with 156, the number also used for an empty text, and
    // the unconverted text is not sent instead.
    Host &host = ExportHost(kWindows1252);
    host.SetCharset(zq::testhost::CharsetAnswer::Fail);
    Caller c;
    EXPECT_EQ(ZQIImport(&c.context, nullptr, k.text.c_str(), 0, &c.status), 2u);
    EXPECT_EQ(c.status.Entries(), (Entries{{2, 156, ""}}));
    EXPECT_TRUE(host.CallsOf(1575).empty());
  }
}

// --- Import from a file

TEST(ImportFromFile, TheWholeFileIsImportedAndTheFileLeftOpen) {
  Host &host = ExportHost(kWindows1252);
  host.SetCharset(zq::testhost::CharsetAnswer::Fail);
  // The declared charset differs from the server's, which shows that a text read from a file goes
  // through the same conversion as one passed in memory: C3 A9 arrives as E9.
  TempFile file("char-set: UTF-8\n\xC3\xA9\n");
  FILE *f = std::fopen(file.path.c_str(), "r");
  std::fseek(f, 5, SEEK_SET);  // read from the start whatever the position
  Caller c;
  // A warning in the reply does not stop the import. Its severity, 1, becomes the result and its
  // entry is merged into the caller's list.
  host.SetReplyStatus(1575, {{1, 40, "", "warned"}});
  EXPECT_EQ(ZQIImportFromFile(&c.context, nullptr, f, 0, &c.status), 1u);
  EXPECT_EQ(c.status.Entries(), (Entries{{1, 40, "warned"}}));
  EXPECT_EQ(SentText(host), "char-set: UTF-8\n\xE9\n");
  EXPECT_TRUE(StillOpen(f));
  std::fclose(f);
}

TEST(ImportFromFile, SizesOutsideOneTo2To31Minus1AreRefused) {
  struct Case {
    const char *name;
    off_t size;  // of a sparse file
    Entries status;
  };
  // The two outcomes tell where the bounds lie. A refused size gives 295 before any buffer is
  // asked for; an accepted one gets as far as the allocation, which is made to fail and gives 300.
  // For 2^31 - 1 the buffer would be 2^31 bytes, so failing it also spares the test that much
  // memory.
  const Case cases[] = {
      {"empty", 0, {{2, 295, ""}}},
      {"2^31", off_t{1} << 31, {{2, 295, ""}}},
      {"2^31 + 1", (off_t{1} << 31) + 1, {{2, 295, ""}}},
      // Accepted: the buffer of size + 1 bytes is asked for (and refused here).
      {"2^31 - 1", (off_t{1} << 31) - 1, {{2, 300, ""}}},
      {"1", 1, {{2, 300, ""}}},
  };
  Host &host = ExportHost();
  {
    Caller warm;  // the thread's context is made outside the counted calls
    ZQIImport(&warm.context, nullptr, "x", 0, &warm.status);
  }
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    host.ClearCalls();
    TempFile file;
    // Sets the size without writing any data, so even the files of 2^31 bytes take up next to no
    // disk space.
    ASSERT_EQ(truncate(file.path.c_str(), k.size), 0);
    FILE *f = std::fopen(file.path.c_str(), "r");
    Caller c;
    uint32_t r;
    if (k.status[0].number == 300) {
      // Fails the first allocation after this point, which has to be the file's buffer. That is
      // why the warm-up call above is needed: the thread's one-time allocation would otherwise be
      // the one to fail.
      zq::test::FailNthAllocation fail(1);
      r = ZQIImportFromFile(&c.context, nullptr, f, 0, &c.status);
      // Proves that the size passed the check and the buffer was really asked for.
      EXPECT_TRUE(zq::test::InjectedFailure());
    } else {
      r = ZQIImportFromFile(&c.context, nullptr, f, 0, &c.status);
    }
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(c.status.Entries(), k.status);
    EXPECT_TRUE(host.CallsOf(1575).empty());
    EXPECT_TRUE(StillOpen(f));
    std::fclose(f);
  }
}

TEST(ImportFromFile, AFailedReadOrPositionIsRefused) {
  Host &host = ExportHost();
  TempFile file("some text");
  // A stream that cannot be read.
  FILE *writeOnly = std::fopen(file.path.c_str(), "a");
  Caller c;
  EXPECT_EQ(ZQIImportFromFile(&c.context, nullptr, writeOnly, 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 295, ""}}));
  std::fclose(writeOnly);
  FreeStatusList(&c.status, 0);
  // A pipe has no size.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Bytes are waiting in the pipe, so the refusal cannot be put down to an empty input; the stream
  // is refused because it cannot be positioned.
  ASSERT_EQ(write(fds[1], "text", 4), 4);
  FILE *pipeEnd = fdopen(fds[0], "r");
  EXPECT_EQ(ZQIImportFromFile(&c.context, nullptr, pipeEnd, 0, &c.status), 2u);
  EXPECT_EQ(c.status.Entries(), (Entries{{2, 295, ""}}));
  // Closes fds[0] too, since fdopen handed that descriptor to the stream. Only the write end is
  // left to close by hand.
  std::fclose(pipeEnd);
  close(fds[1]);
  EXPECT_TRUE(host.CallsOf(1575).empty());
}

// --- The line reader

TEST(ReadImportLine, LinesEndAtLineEndsAtTheMaximumAndAtTheEnd) {
  struct Step {
    std::string line;
    bool more;  // a line was returned (not null)
  };
  struct Case {
    const char *name;
    std::string text;
    int32_t maximum;
    std::vector<Step> steps;  // until the result is null
  };
  // With a maximum of 3, "abcdefg\nh" gives "abc" and loses the d, then "efg" with the line feed
  // as the character stepped over, then "h" with null. In the CR LF case the CR ends "ab" and the
  // LF ends an empty line of its own.
  const Case cases[] = {
      {"LF", "ab\ncd\n", 10, {{"ab", true}, {"cd", true}, {"", false}}},
      {"last line without an end", "ab\ncd", 10, {{"ab", true}, {"cd", false}}},
      {"CR LF reads an empty line between", "ab\r\ncd", 10, {{"ab", true}, {"", true}, {"cd", false}}},
      {"empty text", "", 10, {{"", false}}},
      // A line of the maximum length: the character behind it is stepped over.
      {"maximum", "abcdefg\nh", 3, {{"abc", true}, {"efg", true}, {"h", false}}},
      {"maximum at a line end", "abc\nd", 3, {{"abc", true}, {"d", false}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<char> text(k.text.begin(), k.text.end());
    text.push_back('\0');
    char *cursor = text.data();
    char line[16];
    for (const Step &step : k.steps) {
      // Filler from the previous step or from zeroed memory could hide a missing terminator. With
      // '#' everywhere, the comparison holds only if the reader ended the line itself, so a line
      // buffer needs one character more than the maximum.
      std::memset(line, '#', sizeof line);
      char *result = ReadImportLine(&cursor, k.maximum, line);
      EXPECT_EQ(std::string(line), step.line);
      EXPECT_EQ(result, step.more ? line : nullptr);
    }
    // The cursor rests on the text's terminator and not behind it, so a further call would still
    // start inside the text.
    EXPECT_EQ(*cursor, '\0');
  }
  char line[4] = "abc";
  char *none = nullptr;
  char text[] = "x";
  char *cursor = text;
  // A null cursor address, a null cursor or a null line gives null at once, with neither the
  // buffer nor the cursor changed.
  EXPECT_EQ(ReadImportLine(nullptr, 3, line), nullptr);
  EXPECT_EQ(ReadImportLine(&none, 3, line), nullptr);
  EXPECT_EQ(ReadImportLine(&cursor, 3, nullptr), nullptr);
  EXPECT_STREQ(line, "abc");  // untouched
  EXPECT_EQ(cursor, text);
}

// --- Memory running out

TEST(ExportMemory, EveryFailedAllocationEndsWithAnErrorAndNothingHandedOver) {
  const std::string body(3000, 'e');
  struct Case {
    const char *name;
    bool packed;
  };
  for (const Case &k : {Case{"plain", false}, Case{"packed", true}}) {
    SCOPED_TRACE(k.name);
    Host &host = ExportHost();
    AnswerExport(host, [&] {
      return k.packed ? zq::testhost::DataReply(1, 3000, zq::testhost::PackedContainer(body))
                      : zq::testhost::DataReply(0, 3000, body);
    });
    Binding plain = host.BindingOf(1574);
    plain.argsCodec = nullptr;  // snapshots would allocate through the library's codecs
    host.Bind(1574, plain);
    {
      Caller warm;
      char *text = nullptr;
      ZQIExport(&warm.context, &warm.items, "", 0, nullptr, &text, &warm.status);
      std::free(text);
    }
    // Runs the export again and again with a different allocation failing. A run in which no
    // failure was injected has to deliver the complete text; every other run must report an error
    // and leave the output null. The Caller is made inside the lambda so that no status or context
    // carries over between runs.
    const int points = zq::test::ForEachAllocationFailure([&] {
      Caller c;
      char *text = nullptr;
      const uint32_t r = ZQIExport(&c.context, &c.items, "", 0, nullptr, &text, &c.status);
      if (!zq::test::InjectedFailure()) {
        EXPECT_EQ(r, 0u);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), body);
      } else {
        EXPECT_NE(r, 0u);
        EXPECT_EQ(text, nullptr);
        ASSERT_GE(c.status.count, 1u);
        EXPECT_EQ(c.status.entries[0].severity, 2u);
      }
      std::free(text);
    });
    EXPECT_GE(points, 3);  // the item copy, its names and the data at least
  }
}

TEST(ImportMemory, EveryFailedAllocationEndsBeforeTheHostOrSendsTheWholeText) {
  Host &host = ExportHost(kUtf8);
  host.SetCharset(zq::testhost::CharsetAnswer::Fail);
  Binding plain = host.BindingOf(1575);
  plain.argsCodec = nullptr;
  std::string received;
  // Without the codec no snapshot of the arguments is kept, so the handler copies the text itself
  // while the record is still valid. The 1 taken off the length is the counted terminator.
  plain.handler = [&](const Call &, void *args, void *) {
    const auto &a = *static_cast<const ZQImportArgs *>(args);
    received.assign(a.importText.bytes, a.importText.length - 1);
    return 1u;
  };
  host.Bind(1575, plain);
  // Declared in a charset other than the server's, so the conversion and its allocations are among
  // those made to fail.
  const std::string text = "char-set: windows-1252\n\xE9\n";
  {
    Caller warm;
    ZQIImport(&warm.context, &warm.items, text.c_str(), 0, &warm.status);
  }
  const int points = zq::test::ForEachAllocationFailure([&] {
    // Calls left from an earlier run would make the check below believe that this run had reached
    // the host.
    host.ClearCalls();
    received.clear();
    Caller c;
    const uint32_t r = ZQIImport(&c.context, &c.items, text.c_str(), 0, &c.status);
    // Decided by whether the host was called and not by whether an allocation failed, because a
    // failure can also come after the text has been sent. In that case only the text matters: it
    // must be complete and converted, never cut short.
    if (host.CallsOf(1575).empty()) {
      EXPECT_TRUE(zq::test::InjectedFailure());
      EXPECT_EQ(r, 2u);
      ASSERT_GE(c.status.count, 1u);
      EXPECT_EQ(c.status.entries[0].severity, 2u);
    } else {
      EXPECT_EQ(received, "char-set: windows-1252\n\xC3\xA9\n");
    }
  });
  EXPECT_GE(points, 2);
}

}  // namespace
