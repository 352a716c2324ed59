// The security library against the same work done directly on OpenSSL, tracing off.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "security/base64.h"
#include "security/zqencrypt.h"

namespace {

const char kPassword[] = "bench password";
const char kStored[] = "AQTKADXeoCQguZz2vbc/FdR9fqqL";  // "secret" under salt 01..05

void LibraryVerify(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(VerifyHashedPassword(kPassword, kStored, 0));
}

// Decode, rebuild the 35-byte mix, MD5 it and compare, with a digest fetched once.
void DirectVerify(benchmark::State &state) {
  // Fetched before the loop, so that the algorithm lookup is not counted in each iteration.
  EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  for (auto _ : state) {
    // The 28 characters decode to 21 bytes, 5 of salt and 16 of digest, which fit in the 24.
    uint8_t decoded[24];
    EVP_DecodeBlock(decoded, reinterpret_cast<const uint8_t *>(kStored), 28);
    uint8_t mix[35];
    // The fill comes first and the copies overwrite its front: salt in bytes 0 to 4, the 14
    // password characters in 5 to 18, leaving 16 bytes of value 9. The whole 35 bytes are hashed,
    // so the fill counts towards the digest.
    memset(mix, 9, sizeof mix);
    memcpy(mix, decoded, 5);
    memcpy(mix + 5, kPassword, strlen(kPassword));
    uint8_t digest[16];
    EVP_Digest(mix, sizeof mix, digest, nullptr, md5, nullptr);
    // CRYPTO_memcmp looks at all 16 bytes whatever they hold, so the time does not depend on
    // whether the digests match.
    benchmark::DoNotOptimize(CRYPTO_memcmp(digest, decoded + 5, 16));
  }
  EVP_MD_free(md5);
}

// One shared input for the Base64 and AES benchmarks; smaller sizes use its first bytes. Callers
// take the reference before their timed loop, which keeps the filling out of the measurement.
const std::vector<uint8_t> &MiB() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 13);
    return bytes;
  }();
  return data;
}

// Base64 at two sizes: a few lines, and a large value.
constexpr size_t kSmall = 1024, kLarge = 1 << 20;

void LibraryEncodeBlock(benchmark::State &state, size_t size) {
  const auto &data = MiB();
  // Four characters for every started group of three bytes, and one for the terminator: 1024 bytes
  // make 342 groups, so 1369 characters. The buffer is made once, so the block benchmarks time
  // encoding without allocation.
  std::vector<char> text((size + 2) / 3 * 4 + 1);
  for (auto _ : state) {
    Base64EncodeBlock(data.data(), uint32_t(size), nullptr, text.data());
    benchmark::DoNotOptimize(text.data());
    // Makes the compiler treat the text as read by someone, so the writes into it cannot be
    // dropped.
    benchmark::ClobberMemory();
  }
  // Throughput is counted in raw bytes, not in Base64 characters, in the encoders and decoders
  // alike.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void DirectEncodeBlock(benchmark::State &state, size_t size) {
  const auto &data = MiB();
  std::vector<char> text((size + 2) / 3 * 4 + 1);
  for (auto _ : state) {
    EVP_EncodeBlock(reinterpret_cast<uint8_t *>(text.data()), data.data(), int(size));
    benchmark::DoNotOptimize(text.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void LibraryEncode(benchmark::State &state, size_t size) {
  const auto &data = MiB();
  for (auto _ : state) {
    // This form returns a buffer that the caller frees, so its time includes the allocation.
    // DirectEncode allocates inside its loop to match.
    char *text = nullptr;
    Base64EncodeBuffer(data.data(), uint32_t(size), &text);
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// OpenSSL's block encoder writes no line breaks: the same 57-byte lines are encoded one by one.
void DirectEncode(benchmark::State &state, size_t size) {
  const auto &data = MiB();
  for (auto _ : state) {
    size_t lines = (size + 56) / 57;
    // A full line is 57 bytes as 76 characters plus the line break, hence 77. For 1024 bytes there
    // are 18 lines, the last holding 55 bytes. The extra zeroed byte ends the text after the final
    // line break.
    char *text = static_cast<char *>(calloc(lines * 77 + 1, 1));
    char *at = text;
    for (size_t done = 0; done < size; done += 57) {
      int chunk = int(size - done < 57 ? size - done : 57);
      // The returned count leaves out the terminator that EVP_EncodeBlock writes, so the line
      // break below overwrites it.
      at += EVP_EncodeBlock(reinterpret_cast<uint8_t *>(at), data.data() + done, chunk);
      *at++ = '\n';
    }
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// Text for both decoders, made by the library's encoder before timing starts, so that they read
// the same characters.
std::string Encoded(size_t size) {
  char *t = nullptr;
  Base64EncodeBuffer(MiB().data(), uint32_t(size), &t);
  std::string s(t);
  free(t);
  return s;
}

void LibraryDecode(benchmark::State &state, size_t size) {
  const std::string text = Encoded(size);
  for (auto _ : state) {
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    Base64DecodeBuffer(text.c_str(), &bytes, &count);
    benchmark::DoNotOptimize(bytes);
    free(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// OpenSSL's block decoder takes no line breaks: each line is decoded on its own and the bytes
// of the padding taken off the count.
void DirectDecode(benchmark::State &state, size_t size) {
  const std::string text = Encoded(size);
  for (auto _ : state) {
    // Line breaks are counted as if they held data, which makes the size slightly larger than the
    // decoded bytes need.
    auto *bytes = static_cast<uint8_t *>(calloc(text.size() * 3 / 4 + 1, 1));
    size_t count = 0;
    for (const char *line = text.c_str(); *line != '\0';) {
      const char *end = static_cast<const char *>(memchr(line, '\n', text.size()));
      const int n =
          EVP_DecodeBlock(bytes + count, reinterpret_cast<const uint8_t *>(line), int(end - line));
      // EVP_DecodeBlock reports three bytes for each four characters, padding included. The last
      // line of the 1 KiB text gives 57 with two '=' signs, so 55 are counted, and 17 * 57 + 55
      // makes 1024.
      count += size_t(n) - (end[-1] == '=') - (end[-2] == '=');
      line = end + 1;
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::DoNotOptimize(count);
    free(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

// The direct sequences use their own context with ciphers fetched once, as the library does.
struct Direct {
  OSSL_LIB_CTX *ctx = OSSL_LIB_CTX_new();
  EVP_CIPHER *des = nullptr;
  EVP_CIPHER *aes = nullptr;
  EVP_MAC *hmac = nullptr;
  Direct() {
    // Both providers must be in this context before the fetches below. DES-CBC comes from the
    // legacy provider, AES and HMAC from the default one, which is no longer loaded by itself once
    // another provider is loaded explicitly.
    OSSL_PROVIDER_load(ctx, "default");
    OSSL_PROVIDER_load(ctx, "legacy");
    des = EVP_CIPHER_fetch(ctx, "DES-CBC", nullptr);
    aes = EVP_CIPHER_fetch(ctx, "AES-256-CBC", nullptr);
    hmac = EVP_MAC_fetch(ctx, "HMAC", nullptr);
  }
};
// Created on first use and shared by the direct password and AES benchmarks.
Direct &D() {
  static Direct direct;
  return direct;
}

// One complete CBC run with the default block padding; returns the bytes written. Encrypting
// always adds padding, so 40 bytes become 48 under DES and 16 become 24, and out needs room for up
// to one more block than the input. Decrypting takes the padding off again.
int Cbc(bool encrypt, const EVP_CIPHER *cipher, const uint8_t *key, const uint8_t *iv,
        const uint8_t *in, int length, uint8_t *out) {
  EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
  int n = 0, m = 0;
  EVP_CipherInit_ex(c, cipher, nullptr, key, iv, encrypt);
  EVP_CipherUpdate(c, out, &n, in, length);
  // The final block goes right behind what the update wrote, so the update's count must be known
  // first.
  EVP_CipherFinal_ex(c, out + n, &m);
  EVP_CIPHER_CTX_free(c);
  return n + m;
}

void Mac(const char *digest, const uint8_t *data, size_t length, uint8_t *out, size_t size) {
  static const uint8_t kZero[8] = {};
  EVP_MAC_CTX *c = EVP_MAC_CTX_new(D().hmac);
  // A length of 0 lets OpenSSL measure the digest name itself.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", const_cast<char *>(digest), 0),
                         OSSL_PARAM_construct_end()};
  EVP_MAC_init(c, kZero, 8, params);
  EVP_MAC_update(c, data, length);
  EVP_MAC_final(c, out, &size, size);
  EVP_MAC_CTX_free(c);
}

// The direct code uses bytes 0 to 7 as the DES key and 8 to 15 as the initial vector.
uint8_t g_keyData[24] = {'b', 'e', 'n', 'c', 'h', ' ', 'k', 'e', 'y', ' ', 'd', 'a',
                         't', 'a', ' ', 'f', 'o', 'r', ' ', 'p', 'w', 's', '!', '!'};
const char kBenchPassword[] = "a password of 26 character";

void LibraryPasswordEncrypt(benchmark::State &state) {
  BufItem key{24, g_keyData};
  char out[121];
  for (auto _ : state) benchmark::DoNotOptimize(EncryptCharPasswordEx(&key, kBenchPassword, out));
}

// Frame (salt, password, trailer), salt it under a random DES key, then DES with HMAC-MD5.
void DirectPasswordEncrypt(benchmark::State &state) {
  SecurityConstants constants;
  GetSecurityConstants(&constants);
  const uint32_t length = uint32_t(strlen(kBenchPassword));
  for (auto _ : state) {
    // With the 26-character password, bytes 0 to 9 are random salt, 10 to 35 the password and 36
    // to 39 its length. The layout leaves room for at most 36 password characters.
    uint8_t frame[40];
    RAND_bytes(frame, int(36 - length));
    memcpy(frame + 36 - length, kBenchPassword, length);
    memcpy(frame + 36, &length, 4);
    uint8_t salted[56];
    uint8_t saltKey[8];
    RAND_bytes(saltKey, 8);
    int n = Cbc(true, D().des, saltKey, constants.fixedIv, frame, 40, salted);
    // The random key travels behind the 48 encrypted bytes, making 56, because decryption needs it
    // to open the inner layer.
    memcpy(salted + n, saltKey, 8);
    // The 56 salted bytes encrypt to 64 and the 16 of the MAC to 24, which fills the 88 exactly.
    // The MAC covers the salted bytes before encryption, the appended key included.
    uint8_t mac[16], cipher[88];
    Mac("MD5", salted, 56, mac, 16);
    int c = Cbc(true, D().des, g_keyData, g_keyData + 8, salted, 56, cipher);
    // A second CBC run starting from the same vector, not a continuation of the first, which is
    // why decryption can split the data at byte 64.
    Cbc(true, D().des, g_keyData, g_keyData + 8, mac, 16, cipher + c);
    // 88 bytes make 30 groups of four characters, 120, and the terminator.
    char text[121];
    benchmark::DoNotOptimize(EVP_EncodeBlock(reinterpret_cast<uint8_t *>(text), cipher, 88));
  }
}

std::string StoredPassword() {
  BufItem key{24, g_keyData};
  char out[121];
  EncryptCharPasswordEx(&key, kBenchPassword, out);
  return out;
}

void LibraryPasswordDecrypt(benchmark::State &state) {
  const std::string stored = StoredPassword();
  BufItem key{24, g_keyData};
  for (auto _ : state) {
    char field[121];
    // The call gets a writable buffer, so each iteration passes a fresh copy; 121 includes the
    // terminator.
    memcpy(field, stored.c_str(), 121);
    benchmark::DoNotOptimize(DecryptCharPasswordEx(&key, field));
  }
}

void DirectPasswordDecrypt(benchmark::State &state) {
  const std::string stored = StoredPassword();
  SecurityConstants constants;
  GetSecurityConstants(&constants);
  for (auto _ : state) {
    // 120 characters decode to 90 bytes here, because EVP_DecodeBlock also counts the two that
    // stand for padding. Only the first 88 are used.
    uint8_t cipher[90];
    EVP_DecodeBlock(cipher, reinterpret_cast<const uint8_t *>(stored.data()), 120);
    uint8_t salted[64], mac[32], local[16];
    int n = Cbc(false, D().des, g_keyData, g_keyData + 8, cipher, 64, salted);
    Cbc(false, D().des, g_keyData, g_keyData + 8, cipher + 64, 24, mac);
    Mac("MD5", salted, size_t(n), local, 16);
    // An errored run is left out by the ratio reporter, so a mismatch shows as a benchmark error
    // and not as a ratio.
    if (CRYPTO_memcmp(local, mac, 16) != 0) state.SkipWithError("mismatch");
    uint8_t frame[64];
    // The last 8 of the 56 salted bytes are the inner key, and the 48 before them decrypt to the
    // 40-byte frame.
    int f = Cbc(false, D().des, salted + n - 8, constants.fixedIv, salted, n - 8, frame);
    uint32_t length = 0;
    memcpy(&length, frame + f - 4, 4);
    char field[121];
    // The length is read from the end of the frame and the password lies just before it: 40 - 4 -
    // 26 gives offset 10, past the salt.
    memcpy(field, frame + f - 4 - length, length);
    field[length] = '\0';
    benchmark::DoNotOptimize(field);
  }
}

uint8_t g_aesKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

void LibraryAes1MiB(benchmark::State &state) {
  const auto &data = MiB();
  DataEncryptKey key{7, g_aesKey, 32, {}};
  for (auto _ : state) {
    uint8_t *out = nullptr;
    uint32_t length = 0;
    EncryptDataAes(nullptr, &key, data.data(), uint32_t(data.size()), &out, &length);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

void DirectAes1MiB(benchmark::State &state) {
  const auto &data = MiB();
  for (auto _ : state) {
    uint8_t mac[20];
    Mac("SHA1", data.data(), data.size(), mac, 20);
    // Padding turns the 1 MiB into 16 bytes more and the 20-byte MAC into 32, so 48 extra bytes
    // are needed and 84 are there.
    auto *out = static_cast<uint8_t *>(malloc(data.size() + 20 + 64));
    int n = Cbc(true, D().aes, g_aesKey, g_aesKey + 16, data.data(), int(data.size()), out);
    Cbc(true, D().aes, g_aesKey, g_aesKey + 16, mac, 20, out + n);
    benchmark::DoNotOptimize(out);
    free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("VerifyHashedPassword/library", LibraryVerify);
  benchmark::RegisterBenchmark("VerifyHashedPassword/direct", DirectVerify);
  // Each row is registered at both sizes, with the size bound as the extra argument, which gives
  // names such as Base64EncodeBlock1KiB/library.
  struct {
    const char *name;
    void (*library)(benchmark::State &, size_t);
    void (*direct)(benchmark::State &, size_t);
  } base64[] = {{"Base64EncodeBlock", LibraryEncodeBlock, DirectEncodeBlock},
                {"Base64EncodeBuffer", LibraryEncode, DirectEncode},
                {"Base64DecodeBuffer", LibraryDecode, DirectDecode}};
  std::vector<std::string> base64Names;
  for (const auto &b : base64) {
    for (size_t size : {kSmall, kLarge}) {
      const std::string name = std::string(b.name) + (size == kSmall ? "1KiB" : "1MiB");
      benchmark::RegisterBenchmark((name + "/library").c_str(), b.library, size);
      benchmark::RegisterBenchmark((name + "/direct").c_str(), b.direct, size);
      base64Names.push_back(name);
    }
  }
  benchmark::RegisterBenchmark("EncryptCharPasswordEx/library", LibraryPasswordEncrypt);
  benchmark::RegisterBenchmark("EncryptCharPasswordEx/direct", DirectPasswordEncrypt);
  benchmark::RegisterBenchmark("DecryptCharPasswordEx/library", LibraryPasswordDecrypt);
  benchmark::RegisterBenchmark("DecryptCharPasswordEx/direct", DirectPasswordDecrypt);
  benchmark::RegisterBenchmark("EncryptDataAes1MiB/library", LibraryAes1MiB);
  benchmark::RegisterBenchmark("EncryptDataAes1MiB/direct", DirectAes1MiB);
  zq::bench::RatioPairs pairs;
  std::vector<std::string> names = {"VerifyHashedPassword"};
  names.insert(names.end(), base64Names.begin(), base64Names.end());
  for (const char *name : {"EncryptCharPasswordEx", "DecryptCharPasswordEx", "EncryptDataAes1MiB"})
    names.push_back(name);
  // The suffixes must match the registered names exactly, since a pair with an unknown name prints
  // no ratio.
  for (const std::string &name : names) pairs.push_back({name + "/library", name + "/direct"});
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
