#include "testhost/replies.h"

#include <zlib.h>

#include <algorithm>

namespace zq::testhost {

namespace {

void *Allocate(size_t size) {
  void *block = std::calloc(1, size == 0 ? 1 : size);
  if (block == nullptr) std::abort();
  return block;
}

void BigEndian(char *out, uint32_t value) {
  out[0] = static_cast<char>(value >> 24);
  out[1] = static_cast<char>(value >> 16);
  out[2] = static_cast<char>(value >> 8);
  out[3] = static_cast<char>(value);
}

std::string LittleEndian(uint32_t v) {
  return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
}

}  // namespace

std::string PackedContainer(std::string_view data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
  std::string body(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef *>(body.data());
  z.avail_out = static_cast<uInt>(body.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
  body.resize(z.total_out);
  deflateEnd(&z);
  const auto crc = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())));
  return std::string{'\x1f', '\x8c', '\x02', '\x00'} +
         LittleEndian(static_cast<uint32_t>(data.size())) + body + LittleEndian(crc);
}

char *HeapText(std::string_view text) {
  char *copy = static_cast<char *>(Allocate(text.size() + 1));
  std::memcpy(copy, text.data(), text.size());
  return copy;
}

ZQStatusList StatusList(const std::vector<StatusSpec> &entries) {
  ZQStatusList list{};
  if (entries.empty()) return list;
  std::vector<StatusSpec> ordered(entries);
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const StatusSpec &a, const StatusSpec &b) { return a.severity > b.severity; });
  list.entries = static_cast<ZQStatusEntry *>(Allocate(ordered.size() * sizeof(ZQStatusEntry)));
  list.count = static_cast<uint32_t>(ordered.size());
  for (size_t i = 0; i < ordered.size(); ++i) {
    list.entries[i].severity = ordered[i].severity;
    list.entries[i].messageNumber = ordered[i].number;
    list.entries[i].messageText = HeapText(ordered[i].message);
    list.entries[i].detailText = ordered[i].detail.empty() ? nullptr : HeapText(ordered[i].detail);
  }
  return list;
}

ZQCountedStringList CountedStrings(const std::vector<std::string> &texts, bool countTerminator) {
  ZQCountedStringList list{};
  if (texts.empty()) return list;
  list.items = static_cast<ZQCountedString *>(Allocate(texts.size() * sizeof(ZQCountedString)));
  list.count = static_cast<uint32_t>(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    list.items[i].bytes = HeapText(texts[i]);
    list.items[i].length = static_cast<uint32_t>(texts[i].size() + (countTerminator ? 1 : 0));
  }
  return list;
}

ZQCountedString DataReply(uint32_t compressed, uint32_t uncompressedLength,
                          std::string_view data) {
  ZQCountedString reply{};
  reply.length = static_cast<uint32_t>(8 + data.size());
  reply.bytes = static_cast<char *>(Allocate(reply.length));
  BigEndian(reply.bytes, compressed);
  BigEndian(reply.bytes + 4, uncompressedLength);
  std::memcpy(reply.bytes + 8, data.data(), data.size());
  return reply;
}

}  // namespace zq::testhost
