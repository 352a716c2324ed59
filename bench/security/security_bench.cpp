// The security library against the same work done directly on OpenSSL, tracing off.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <benchmark/benchmark.h>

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
const char kStored[] = "AQIDBAUecYYcsXs7ayb/EqL2cmjB";  // "secret" under salt 01..05

void LibraryVerify(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(VerifyHashedPassword(kPassword, kStored, 0));
}

// Decode, rebuild the 35-byte mix, MD5 it and compare, with a digest fetched once.
void DirectVerify(benchmark::State &state) {
  EVP_MD *md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  for (auto _ : state) {
    uint8_t decoded[24];
    EVP_DecodeBlock(decoded, reinterpret_cast<const uint8_t *>(kStored), 28);
    uint8_t mix[35];
    memset(mix, 9, sizeof mix);
    memcpy(mix, decoded, 5);
    memcpy(mix + 5, kPassword, strlen(kPassword));
    uint8_t digest[16];
    EVP_Digest(mix, sizeof mix, digest, nullptr, md5, nullptr);
    benchmark::DoNotOptimize(CRYPTO_memcmp(digest, decoded + 5, 16));
  }
  EVP_MD_free(md5);
}

const std::vector<uint8_t> &MiB() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> bytes(1 << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 13);
    return bytes;
  }();
  return data;
}

void LibraryEncode(benchmark::State &state) {
  const auto &data = MiB();
  for (auto _ : state) {
    char *text = nullptr;
    Base64EncodeBuffer(data.data(), uint32_t(data.size()), &text);
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

// OpenSSL's block encoder writes no line breaks: the same 57-byte lines are encoded one by one.
void DirectEncode(benchmark::State &state) {
  const auto &data = MiB();
  for (auto _ : state) {
    size_t lines = (data.size() + 56) / 57;
    char *text = static_cast<char *>(calloc(lines * 77 + 1, 1));
    char *at = text;
    for (size_t done = 0; done < data.size(); done += 57) {
      int chunk = int(data.size() - done < 57 ? data.size() - done : 57);
      at += EVP_EncodeBlock(reinterpret_cast<uint8_t *>(at), data.data() + done, chunk);
      *at++ = '\n';
    }
    benchmark::DoNotOptimize(text);
    free(text);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

std::string &EncodedMiB() {
  static std::string text = [] {
    char *t = nullptr;
    Base64EncodeBuffer(MiB().data(), uint32_t(MiB().size()), &t);
    std::string s(t);
    free(t);
    return s;
  }();
  return text;
}

void LibraryDecode(benchmark::State &state) {
  const std::string &text = EncodedMiB();
  for (auto _ : state) {
    uint8_t *bytes = nullptr;
    uint32_t count = 0;
    Base64DecodeBuffer(text.c_str(), &bytes, &count);
    benchmark::DoNotOptimize(bytes);
    free(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MiB().size()));
}

// OpenSSL's streaming decoder, which also skips the line breaks.
void DirectDecode(benchmark::State &state) {
  const std::string &text = EncodedMiB();
  for (auto _ : state) {
    auto *bytes = static_cast<uint8_t *>(calloc(text.size() * 3 / 4 + 1, 1));
    EVP_ENCODE_CTX *ctx = EVP_ENCODE_CTX_new();
    EVP_DecodeInit(ctx);
    int n = 0, tail = 0;
    EVP_DecodeUpdate(ctx, bytes, &n, reinterpret_cast<const uint8_t *>(text.data()),
                     int(text.size()));
    EVP_DecodeFinal(ctx, bytes + n, &tail);
    EVP_ENCODE_CTX_free(ctx);
    benchmark::DoNotOptimize(bytes);
    free(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MiB().size()));
}

// Keeps each run's time per iteration so that main can print library / direct ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char *what, const char *library, const char *direct) const {
    auto l = times_.find(library), d = times_.find(direct);
    if (l == times_.end() || d == times_.end() || d->second <= 0) return;
    printf("ratio %-28s library/direct = %.2f\n", what, l->second / d->second);
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char **argv) {
  benchmark::RegisterBenchmark("VerifyHashedPassword/library", LibraryVerify);
  benchmark::RegisterBenchmark("VerifyHashedPassword/direct", DirectVerify);
  benchmark::RegisterBenchmark("Base64Encode1MiB/library", LibraryEncode);
  benchmark::RegisterBenchmark("Base64Encode1MiB/direct", DirectEncode);
  benchmark::RegisterBenchmark("Base64Decode1MiB/library", LibraryDecode);
  benchmark::RegisterBenchmark("Base64Decode1MiB/direct", DirectDecode);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("VerifyHashedPassword", "VerifyHashedPassword/library",
                      "VerifyHashedPassword/direct");
  reporter.PrintRatio("Base64 encode 1 MiB", "Base64Encode1MiB/library", "Base64Encode1MiB/direct");
  reporter.PrintRatio("Base64 decode 1 MiB", "Base64Decode1MiB/library", "Base64Decode1MiB/direct");
  benchmark::Shutdown();
  return 0;
}
