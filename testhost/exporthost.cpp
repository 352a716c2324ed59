#include "testhost/exporthost.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace zq::testhost {

void DefinitionText::Set(std::string text) {
  std::lock_guard<std::mutex> hold(lock_);
  text_ = std::move(text);
}

std::string DefinitionText::Get() const {
  std::lock_guard<std::mutex> hold(lock_);
  return text_;
}

void DefinitionText::SetPacked(bool packed) {
  std::lock_guard<std::mutex> hold(lock_);
  packed_ = packed;
}

bool DefinitionText::packed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return packed_;
}

namespace {

template <class Args, class Result>
Binding Bound(Host &host, const char *argsCodec,
              std::function<uint32_t(const Args &, Result &)> serve) {
  Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [serve](const Call &, void *args, void *result) {
    return serve(*static_cast<const Args *>(args), *static_cast<Result *>(result));
  };
  return b;
}

}  // namespace

void ServeExports(Host &host, std::shared_ptr<DefinitionText> text) {
  host.Bind(1574, Bound<ZQExportArgs, ZQBytesReturn>(
                      host, "ZQExportArgs_G5b", [text](const ZQExportArgs &, ZQBytesReturn &r) {
                        const std::string plain = text->Get();
                        const auto length = static_cast<uint32_t>(plain.size());
                        r.data = text->packed() ? DataReply(1, length, PackedContainer(plain))
                                                : DataReply(0, length, plain);
                        return 1u;
                      }));
  // The text's count includes its terminator.
  host.Bind(1575, Bound<ZQImportArgs, ZQStatusReturn>(
                      host, "ZQImportArgs_G5c", [text](const ZQImportArgs &a, ZQStatusReturn &) {
                        const ZQCountedString &t = a.importText;
                        if (t.bytes == nullptr || t.length == 0) return 0u;
                        text->Set(std::string(t.bytes, strnlen(t.bytes, t.length)));
                        return 1u;
                      }));
}

}  // namespace zq::testhost
