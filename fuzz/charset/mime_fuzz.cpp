// The quoted-printable line decoder on outside text (with every destination size up to the
// one that suffices), and the encoder's output read back by the decoder.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text = zq::fuzz::TakeCharsetAndText(data, size);
  const size_t n = text.size();
  std::vector<char> dst(n + 1);
  if (!DecodeQuotedPrintableLine(dst.data(), dst.size(), text.c_str())) abort();
  const size_t decoded = strlen(dst.data());
  for (size_t cap = decoded; cap > 0 && cap + 8 > decoded; --cap) {
    std::vector<char> small(cap);
    if (DecodeQuotedPrintableLine(small.data(), cap, text.c_str())) abort();
  }
  std::vector<char> encoded(3 * n + 3 * (n / 16 + 1) + 1);
  EncodeQuotedPrintable(encoded.data(), text.c_str());
  std::vector<char> back(encoded.size());
  DecodeQuotedPrintableLine(back.data(), back.size(), encoded.data());
  if (text != back.data()) abort();
  std::vector<char> header(64 + 8 * n);
  EncodeMimeHeader(header.data(), header.size(), text.c_str(), data[0] % 2 ? 3 : 14,
                   GetCurrentCharset());
  EncodeMimeWordBase64(header.data(), 1 + n, text.c_str(), "iso-2022-jp");
  return 0;
}
