// Decodes arbitrary bytes through every generated codec of the registry: the first two bytes pick
// the codec, the rest is the stream. Whatever is decoded, even in part, is released in free mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "model/xdrregistry.h"
#include "rpcrt/zqxdr.h"

namespace {

const std::vector<const zq::gen::CodecInfo *> &Codecs() {
  static const std::vector<const zq::gen::CodecInfo *> all = [] {
    std::vector<const zq::gen::CodecInfo *> v;
    for (const auto &c : zq::gen::ModelCodecs()) v.push_back(&c);
    for (const auto &c : zq::gen::RecordsCodecs()) v.push_back(&c);
    return v;
  }();
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const auto &codecs = Codecs();
  if (size < 2 || codecs.empty()) return 0;
  const zq::gen::CodecInfo &c = *codecs[(data[0] << 8 | data[1]) % codecs.size()];
  std::vector<char> stream(data + 2, data + size);
  void *object = calloc(1, c.size);
  XDR x;
  zq_xdrmem_create(&x, stream.data(), static_cast<u_int>(stream.size()), XDR_DECODE, nullptr);
  if (c.codec(&x, object)) {
    // what decoded also encodes again
    std::vector<char> again(stream.size() + 64);
    XDR e;
    zq_xdrmem_create(&e, again.data(), static_cast<u_int>(again.size()), XDR_ENCODE, nullptr);
    c.codec(&e, object);
  }
  XDR f;
  zq_xdrmem_create(&f, nullptr, 0, XDR_FREE, nullptr);
  c.codec(&f, object);
  free(object);
  return 0;
}
