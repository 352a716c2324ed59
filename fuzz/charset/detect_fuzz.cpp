// The Japanese encoding detector on outside bytes.
#include <cstdint>
#include <cstdio>

#include "charset/charset.h"

// Feeds the input to the detector as a read-only memory stream and traps unless the result is 0 or
// 3 to 6.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  FILE *f = fmemopen(const_cast<uint8_t *>(data), size, "rb");
  if (f == nullptr) return 0;
  const int v = DetectJapaneseEncoding(f);
  fclose(f);
  if (v != 0 && (v < 3 || v > 6)) __builtin_trap();
  return 0;
}
