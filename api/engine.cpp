// The parts of the call frame that do not depend on an operation's records.
#include "api/engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/zipbuf.h"
#include "common/alloc.h"

namespace zq::api {

uint32_t Frame::Add(uint32_t severity, uint32_t number, const char *detail) const {
  return static_cast<uint32_t>(AddStatus(status_, severity, number, detail));
}

rpc_ctx *Frame::Rpc() const {
  return rpc_get_thread_ctx();
}

namespace engine {

uint32_t Refuse(const Frame &frame) {
  char detail[128];
  std::snprintf(detail, sizeof detail, "%s - Cache Changing call from a Non-Admin thread",
                frame.row().RefusalName());
  return frame.Error(9905, detail);
}

}  // namespace engine

namespace reply {

void ReleaseText(void *member) {
  char **text = static_cast<char **>(member);
  std::free(*text);
  *text = nullptr;
}

void ReleaseCountedText(void *member) {
  auto *text = static_cast<ZQCountedString *>(member);
  std::free(text->bytes);
  text->bytes = nullptr;
  text->length = 0;
}

void ReleaseHostNames(void *member) {
  FreeCountedStringList(static_cast<ZQCountedStringList *>(member), 0);
}

void RunCodecFree(xdrproc_t codec, void *member) {
  rpc_xdr_free(rpc_get_thread_ctx(), codec, member);
}

}  // namespace reply

bool ReplyData::Take(ZQCountedString &reply) {
  const ZQDataReplyHeader header = ReadDataReplyHeader(reply.bytes);
  const uint32_t n = reply.length - static_cast<uint32_t>(sizeof header);
  bytes = static_cast<char *>(zq_malloc(size_t{n} + 1));
  if (bytes != nullptr) {
    std::memcpy(bytes, reply.bytes + sizeof header, n);
    bytes[n] = '\0';
    length = n;
    compressed = header.compressed != 0;
  }
  reply::ReleaseCountedText(&reply);
  return bytes != nullptr;
}

bool ReplyData::Unpack() {
  if (!compressed) return true;
  unsigned char *unpacked = nullptr;
  uint32_t unpackedLength = 0;
  if (UnzipBufferToBuffer(reinterpret_cast<unsigned char *>(bytes), length, &unpacked,
                          &unpackedLength) != 0) {
    std::free(unpacked);
    return false;
  }
  compressed = false;
  if (unpacked == nullptr) return true;
  std::free(bytes);
  bytes = reinterpret_cast<char *>(unpacked);
  length = unpackedLength;
  return true;
}

}  // namespace zq::api
