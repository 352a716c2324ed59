// Base64 decoder (and the stored-hash check built on it) on arbitrary text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "security/base64.h"
#include "security/zqencrypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text(reinterpret_cast<const char *>(data), size);
  text = text.c_str();  // the decoder reads a NUL-terminated text
  uint8_t *bytes = nullptr;
  uint32_t count = 0;
  if (Base64DecodeBuffer(text.c_str(), &bytes, &count) != 0) return 0;
  if (count > text.size() * 3 / 4) abort();
  // What was decoded encodes and decodes back to the same bytes.
  char *encoded = nullptr;
  if (Base64EncodeBuffer(bytes, count, &encoded) == 0) {
    uint8_t *again = nullptr;
    uint32_t againCount = 0;
    if (Base64DecodeBuffer(encoded, &again, &againCount) == 0) {
      if (againCount != count || (count > 0 && memcmp(again, bytes, count) != 0)) abort();
    }
    free(again);
  }
  free(encoded);
  free(bytes);
  int32_t status = VerifyHashedPassword("fuzz password", text.c_str(), 1);
  if (status != 0 && status != 233 && status != 329 && status != 300) abort();
  return 0;
}
