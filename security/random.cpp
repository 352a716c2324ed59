// Random bytes from OpenSSL's pool, and the library's entropy gatherer that adds to its seeding.
#include <openssl/rand.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "security/internal.h"

namespace zq::security {
namespace {

std::atomic<uint32_t> g_previousMicroseconds{0};
std::once_flag g_seedOnce;

// OpenSSL 3 never calls an application's RAND_poll (and exports that name itself), so the
// gathered bytes are mixed in once, before the first draw; they add to the system's seeding.
void SeedPool() {
  Secret<40> bytes;
  if (GatherEntropy(nullptr, bytes.bytes, 40) == kOk) RAND_seed(bytes.bytes, 40);
}

inline int8_t Byte(uint32_t value, int index) {
  return static_cast<int8_t>(static_cast<uint8_t>(value >> (8 * index)));
}

}  // namespace
}  // namespace zq::security

using namespace zq::security;

extern "C" int32_t GenRandomBytes(CryptoContext *, uint32_t count, uint8_t *out) {
  int32_t status = kOk;
  if (count > 0 && out == nullptr) status = kMissingArgument;
  if (status == kOk && count > 0) {
    std::call_once(g_seedOnce, [] { SeedPool(); });
    for (uint32_t done = 0; done < count && status == kOk;) {
      uint32_t chunk = count - done > uint32_t(INT_MAX) ? uint32_t(INT_MAX) : count - done;
      // RAND_bytes reports failure as 0 or a negative value.
      if (RAND_bytes(out + done, static_cast<int>(chunk)) <= 0) status = kCryptoFailed;
      done += chunk;
    }
  }
  CryptoTrace(kTraceEntry, "GenRandomBytes Return:%d\n", status);
  return status;
}

extern "C" int32_t GatherEntropy(CryptoContext *, uint8_t *out, int32_t count) {
  if (out == nullptr || count <= 0) return kOk;
  const EVP_MD *sha1 = Ossl().sha1;
  if (sha1 == nullptr) return kCryptoFailed;

  volatile int local = 0;
  uint32_t t = static_cast<uint32_t>(time(nullptr));
  uint32_t p = static_cast<uint32_t>(getpid());
  uint32_t a = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&local));
  void *block = malloc(4);
  uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
  free(block);
  struct timeval now = {};
  gettimeofday(&now, nullptr);
  uint32_t micros = static_cast<uint32_t>(now.tv_usec);
  uint32_t d = g_previousMicroseconds.exchange(micros, std::memory_order_relaxed) - micros;

  uint8_t mix[256];
  uint8_t digest[20];
  int32_t written = 0;
  for (int r = 0; written < count; ++r) {
    int32_t sa, sb, sc, sd;
    if (r % 2 == 1) {
      sa = Byte(t, 1) - Byte(p, 3) + Byte(a, 0) + Byte(h, 1);
      sb = Byte(t, 2) + Byte(p, 1) - Byte(a, 1) + Byte(h, 3);
      sc = Byte(t, 3) + Byte(p, 0) + Byte(a, 2) - Byte(h, 2);
      sd = Byte(t, 0) + Byte(p, 2) + Byte(a, 3) + Byte(h, 0);
      for (int i = 0; i < 256; i += 4) {
        mix[i] = static_cast<uint8_t>(i + r + sa);
        mix[i + 1] = static_cast<uint8_t>(i + sb);
        mix[i + 2] = static_cast<uint8_t>(i + sc);
        mix[i + 3] = static_cast<uint8_t>(2 * r + sd);
      }
    } else {
      sa = Byte(t, 3) + Byte(p, 2) + Byte(a, 2) - Byte(d, 1);
      sb = Byte(t, 1) + Byte(p, 3) - Byte(a, 3) + Byte(d, 0);
      sc = Byte(t, 1) + Byte(p, 1) + Byte(a, 1) + Byte(d, 2);
      sd = Byte(t, 2) - Byte(p, 0) + Byte(a, 0) + Byte(d, 3);
      for (int i = 0; i < 256; i += 4) {
        mix[i] = static_cast<uint8_t>(i + sa);
        mix[i + 1] = static_cast<uint8_t>(i + r + sb);
        mix[i + 2] = static_cast<uint8_t>(i + r + sc);
        mix[i + 3] = static_cast<uint8_t>(i + sd);
      }
    }
    if (EVP_Digest(mix, sizeof mix, digest, nullptr, sha1, nullptr) != 1) return kCryptoFailed;
    int32_t take = count - written < 20 ? count - written : 20;
    memcpy(out + written, digest, size_t(take));
    written += take;
  }
  OPENSSL_cleanse(digest, sizeof digest);
  return kOk;
}
