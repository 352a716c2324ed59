// Export and import of definitions: the export text handed over or written to the caller's file,
// the import text sent in the server's charset.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "api/engine.h"
#include "api/namelist.h"
#include "api/zqi.h"
#include "charset/charset.h"
#include "charset/internal.h"
#include "charset/xmldecl.h"
#include "charset/xmldecl_rewrite.h"
#include "common/alloc.h"

namespace zq::api {

namespace {

constexpr int32_t kImportLineMaximum = ZQ_IMPORT_LINE_SIZE - 1;

// The items reach the host as a copy whose element names are in the host's form, which is the
// form the list's codec reads when it releases the copy.
uint32_t CopyItems(ZQExportItemList *copy, const ZQExportItemList *items) {
  if (int rc = DupExportItemList(copy, items)) return static_cast<uint32_t>(rc);
  return static_cast<uint32_t>(ExportItemListToHostWhole(copy));
}

void ReleaseItems(ZQExportItemList *copy) {
  reply::ByCodec<xdr_ZQExportItemList>(copy);
}

bool FirstIsError(const ZQStatusList &list) {
  return list.count != 0 && list.entries != nullptr && list.entries[0].severity >= 2;
}

// What both export calls share: the record, the item copy and the data taken from the reply.
template <Op Id>
struct ExportCall : Operation<ZQExportArgs, ZQBytesReturn> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = kBytesReturnReply;
  const ZQExportItemList *items;
  const char *name;
  uint32_t value;
  const ZQLockInfo *lock;
  ReplyData data;
  // A reply without even its header, from a host whose messages say nothing went wrong.
  bool missing = false;

  Stop Prepare(Frame &frame) {
    args.name = const_cast<char *>(name != nullptr ? name : "");
    args.option = value;
    if (lock != nullptr) args.lock = *lock;
    if (uint32_t rc = CopyItems(&args.items, items)) {
      const uint32_t added = frame.Error(rc);
      // The memory export returns the copy's number, the file export what was added.
      return Id == Op::Export ? rc : added;
    }
    return {};
  }
  void Release() { ReleaseItems(&args.items); }

  Stop Take(Frame &frame) {
    if (!HoldsDataHeader(result.data)) {
      missing = !FirstIsError(result.status);
      return {};
    }
    if (!data.Take(result.data)) {
      frame.Error(300);
      return 2u;
    }
    return {};
  }
  // The data as a text: unpacked, and its length up to the first NUL.
  Stop Text(Frame &frame) {
    if (missing) return frame.Error(9905, frame.row().detail);
    if (data.bytes != nullptr && !data.Unpack()) return frame.Error(160, frame.row().detail);
    return {};
  }
};

struct Export : ExportCall<Op::Export> {
  char **text;

  void ClearOutputs() {
    if (text != nullptr) *text = nullptr;
  }
  Stop Check(Frame &frame) {
    if (text == nullptr) return frame.Error(155);
    return {};
  }
  // The data of a reply that reports an error is not read.
  Stop Accept(Frame &frame) {
    if (FirstIsError(result.status)) return {};
    return Take(frame);
  }
  Stop HandOver(Frame &frame) {
    if (Stop stop = Text(frame)) return stop;
    if (data.bytes != nullptr) *text = data.Hand();
    return {};
  }
};

struct ExportToFile : ExportCall<Op::ExportToFile> {
  FILE *file;

  Stop Check(Frame &frame) {
    if (file == nullptr) return frame.Error(295);
    if (lock == nullptr) return frame.Error(233);
    return {};
  }
  // The data is written whatever the reply's messages say.
  Stop Accept(Frame &frame) { return Take(frame); }
  Stop HandOver(Frame &frame) {
    if (Stop stop = Text(frame)) return stop;
    // An empty export writes nothing: a write of nothing is not a failed write.
    const size_t length = data.bytes != nullptr ? std::strlen(data.bytes) : 0;
    if (length != 0 && std::fwrite(data.bytes, length, 1, file) != 1) {
      frame.Error(301);
      return 2u;
    }
    return {};
  }
};

// The charset the text says it is written in: its XML declaration's encoding, else a
// "char-set:" line ahead of everything but comments and empty lines, else the server's.
uint32_t DeclaredCharset(const char *text, uint32_t server) {
  char encoding[ZQ_XML_ENCODING_SIZE];
  GetXmlDeclEncoding(text, encoding);
  if (encoding[0] != '\0') return static_cast<uint32_t>(CharsetNumberFromName(encoding));
  char line[ZQ_IMPORT_LINE_SIZE];
  char *cursor = const_cast<char *>(text);  // only read
  for (;;) {
    const char *more = ReadImportLine(&cursor, kImportLineMaximum, line);
    if (line[0] != '\0' && line[0] != '#') break;
    if (more == nullptr) return server;
  }
  constexpr char kCharsetLine[] = "char-set:";
  if (std::strncmp(line, kCharsetLine, sizeof kCharsetLine - 1) != 0) return server;
  return static_cast<uint32_t>(CharsetNumberFromName(line));
}

struct Import : Operation<ZQImportArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::Import;
  static constexpr const auto &kReply = kStatusReturnReply;
  const ZQExportItemList *items;
  const char *text;
  uint32_t value;
  char *converted = nullptr;  // the converted text's block
  const char *sent = nullptr;  // the text sent: in that block, or the caller's
  size_t textLength = 0;
  size_t sentLength = 0;

  ~Import() { std::free(converted); }

  Stop Check(Frame &frame) {
    if (text == nullptr || text[0] == '\0') return frame.Error(156);
    return {};
  }
  // The buffer starts at three bytes a byte and grows while the text does not fit. The text
  // is converted behind room for what a rewritten declaration can add (its charset name), so
  // that the new declaration is written in front of it rather than the whole text copied.
  Stop Convert(Frame &frame, uint32_t from, uint32_t to) {
    constexpr size_t kRoom = sizeof charset::XmlDeclRewrite::name;
    char *at = nullptr;
    for (size_t capacity = 3 * textLength + 1;; capacity *= 2) {
      auto *buffer = static_cast<char *>(zq_malloc(kRoom + capacity));
      if (buffer == nullptr) {
        frame.Error(300);
        return 2u;
      }
      at = buffer + kRoom;
      at[0] = '\0';
      const charset::Converted outcome =
          charset::ConvertValidText(text, textLength, static_cast<int>(from), at, capacity,
                                    static_cast<int>(to), &sentLength);
      if (outcome == charset::Converted::Done) {
        converted = buffer;
        break;
      }
      std::free(buffer);
      if (outcome == charset::Converted::Failed) return frame.Error(156);
    }
    sent = at;
    charset::XmlDeclRewrite rewrite;
    if (charset::PlanXmlDeclRewrite(at, to, &rewrite)) {
      // The old declaration took at least its attribute, quotes and tail: the new one is at
      // most its name longer, and kRoom holds any name.
      char *start = at + rewrite.restStart - rewrite.Length();
      rewrite.Write(start);
      sentLength = sentLength - rewrite.restStart + rewrite.Length();
      sent = start;
    }
    if (sent[0] == '\0') return frame.Error(156);
    return {};
  }
  Stop Prepare(Frame &frame) {
    // Until the server has told its charset the text goes as it is.
    const uint32_t server = ServerCharsetNumber();
    textLength = sentLength = std::strlen(text);
    if (server != kCharsetUnknown) {
      const uint32_t declared = DeclaredCharset(text, server);
      if (declared != server) {
        if (Stop stop = Convert(frame, declared, server)) return stop;
      }
    }
    if (sent == nullptr) sent = text;
    const size_t length = sentLength + 1;
    // The host's count is 32 bits: a longer text is refused rather than sent cut.
    if (length > UINT32_MAX) return frame.Error(156);
    args.importText = {static_cast<uint32_t>(length), const_cast<char *>(sent)};
    args.option = value;
    args.control.flag = 1;
    if (uint32_t rc = CopyItems(&args.items, items)) return frame.Error(rc);
    return {};
  }
  void Release() {
    args.importText = {};
    std::free(converted);
    converted = nullptr;
    sent = nullptr;
    ReleaseItems(&args.items);
  }
};

template <class O>
uint32_t RunExport(O &op, ZQCallContext *context, const ZQExportItemList *items, const char *name,
                   uint32_t value, const ZQLockInfo *lock, ZQStatusList *status) {
  op.items = items;
  op.name = name;
  op.value = value;
  op.lock = lock;
  return HostCall(op, context, status);
}

}  // namespace

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIExport(ZQCallContext *context, const ZQExportItemList *items, const char *name,
                   uint32_t value, const ZQLockInfo *lock, char **text, ZQStatusList *status) {
  Export op;
  op.text = text;
  return RunExport(op, context, items, name, value, lock, status);
}

uint32_t ZQIExportToFile(ZQCallContext *context, const ZQExportItemList *items, const char *name,
                         uint32_t value, const ZQLockInfo *lock, FILE *file,
                         ZQStatusList *status) {
  ExportToFile op;
  op.file = file;
  return RunExport(op, context, items, name, value, lock, status);
}

uint32_t ZQIImport(ZQCallContext *context, const ZQExportItemList *items, const char *text,
                   uint32_t value, ZQStatusList *status) {
  Import op;
  op.items = items;
  op.text = text;
  op.value = value;
  return HostCall(op, context, status);
}

uint32_t ZQIImportFromFile(ZQCallContext *context, const ZQExportItemList *items, FILE *file,
                           uint32_t value, ZQStatusList *status) {
  if (status == nullptr) return Row::kNullStatus;
  status->count = 0;
  status->entries = nullptr;
  EnsureThreadXdrContext();
  auto error = [status](uint32_t number) {
    return static_cast<uint32_t>(AddStatus(status, 2, number, nullptr));
  };
  if (file == nullptr) return error(295);
  constexpr off_t kLimit = off_t{1} << 31;
  const off_t size = fseeko(file, 0, SEEK_END) == 0 ? ftello(file) : -1;
  if (size < 1 || size >= kLimit || fseeko(file, 0, SEEK_SET) != 0) return error(295);
  auto *buffer = static_cast<char *>(zq_malloc(static_cast<size_t>(size) + 1));
  if (buffer == nullptr) return error(300);
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(size), file);
  buffer[got] = '\0';
  // A text cut by a failed read is not imported as if it were whole.
  if (got < static_cast<size_t>(size) && std::ferror(file) != 0) {
    std::free(buffer);
    return error(295);
  }
  ZQIImport(context, items, buffer, value, status);
  std::free(buffer);
  return status->count != 0 && status->entries != nullptr ? status->entries[0].severity : 0;
}

char *ReadImportLine(char **cursor, int32_t maximum, char *line) {
  if (cursor == nullptr || *cursor == nullptr || line == nullptr) return nullptr;
  const char *at = *cursor;
  int32_t n = 0;
  while (n < maximum && *at != '\0' && *at != '\n' && *at != '\r') line[n++] = *at++;
  line[n] = '\0';
  *cursor = const_cast<char *>(at);
  if (*at == '\0') return nullptr;
  ++*cursor;
  return line;
}

}  // extern "C"
