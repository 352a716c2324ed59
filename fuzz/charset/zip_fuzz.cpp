// Unpacks arbitrary bytes as a container, once as given and once with the magic forced so that
// most inputs reach the inflate pass; the buffer and the descriptor path must agree.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "charset/charset.h"

namespace {

void Check(const unsigned char *data, size_t size) {
  unsigned char *out = nullptr;
  uint32_t length = 0;
  const int status = UnzipBufferToBuffer(data, static_cast<uint32_t>(size), &out, &length);
  if (status == 0 && out != nullptr && out[length] != 0) std::abort();
  if (status == 0 && out == nullptr && length != 0) std::abort();

  int in = memfd_create("zip_fuzz_in", 0);
  int to = memfd_create("zip_fuzz_out", 0);
  if (in <= 0 || to <= 0 || write(in, data, size) != static_cast<ssize_t>(size)) std::abort();
  if (UnzipFileToFile(in, to) != status) std::abort();
  if (status == 0) {
    std::vector<unsigned char> file(static_cast<size_t>(lseek(to, 0, SEEK_END)));
    if (pread(to, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size())) std::abort();
    if (file.size() != length || (length > 0 && std::memcmp(file.data(), out, length) != 0)) {
      std::abort();
    }
  }
  close(in);
  close(to);
  std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 20)) return 0;
  Check(data, size);
  if (size >= 2) {
    std::vector<unsigned char> forced(data, data + size);
    forced[0] = 0x1f;
    forced[1] = 0x8c;
    Check(forced.data(), forced.size());
  }
  return 0;
}
