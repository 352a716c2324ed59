// The compression container against zlib used directly (raw deflate or inflate plus crc32) on
// the same inputs; prints the time ratio of each pair after the runs.
#include <zlib.h>

#include <benchmark/benchmark.h>

#include "bench/support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "charset/charset.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Four loops compress or decompress the same inputs, two through the library and two through zlib.
// GetCase makes each input with MakeInput and compresses it once, and the decompressing loops
// share that container. The zlib loops follow its layout, with the raw deflate stream starting at
// byte 8, and main pairs the runs by name. MakeInput seeds its generator with a constant, so every
// run sees the same bytes; the text form may overshoot n by part of a word and is cut back.
Bytes MakeInput(bool text, size_t n) {
  static const char *const words[] = {"entry ",   "schema ",    "field ", "value ",
                                      "status\n", "qualifier ", "1042 ",  "menu "};
  std::mt19937 rng(text ? 5 : 9);
  Bytes b;
  b.reserve(n);
  if (text) {
    while (b.size() < n) {
      const char *w = words[rng() % 8];
      b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
  } else {
    b.resize(n);
    for (auto &c : b) c = static_cast<unsigned char>(rng());
  }
  return b;
}

struct Case {
  Bytes data;
  Bytes container;
};

// Returns a reference into a static map. Map nodes do not move when others are added, so
// references handed out earlier stay valid. There is no lock: the benchmarks here are registered
// without threads.
const Case &GetCase(bool text, size_t n) {
  static std::map<std::pair<bool, size_t>, Case> cases;
  // try_emplace leaves an existing entry alone, so the input is built and compressed only when
  // fresh is true.
  auto [it, fresh] = cases.try_emplace({text, n});
  if (fresh) {
    it->second.data = MakeInput(text, n);
    unsigned char *out = nullptr;
    uint32_t length = 0;
    // Level 6 is also what BM_RawDeflateCrc uses; change both together or the ratio compares
    // different work.
    if (ZipBufferToBuffer(6, it->second.data.data(), static_cast<uint32_t>(n), &out, &length) !=
        0) {
      std::abort();
    }
    // The container is copied into the vector, after which the library's buffer is released with
    // free.
    it->second.container.assign(out, out + length);
    std::free(out);
  }
  return it->second;
}

// n is the uncompressed size for both directions, so the throughput of zipping and unzipping can
// be compared. 16384 bytes out for 65536 in shows as 0.25; an empty input divides by 1 instead of
// 0.
void Label(benchmark::State &state, bool text, size_t n, size_t out) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * n));
  state.counters["out/in"] = static_cast<double>(out) / static_cast<double>(n ? n : 1);
  state.SetLabel(text ? "text" : "random");
}

void BM_ZipBufferToBuffer(benchmark::State &state, bool text) {
  const Case &c = GetCase(text, static_cast<size_t>(state.range(0)));
  // Declared outside the loop because Label needs the length from the last turn.
  uint32_t length = 0;
  for (auto _ : state) {
    unsigned char *out = nullptr;
    if (ZipBufferToBuffer(6, c.data.data(), static_cast<uint32_t>(c.data.size()), &out, &length) !=
        0) {
      state.SkipWithError("zip failed");
    }
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  Label(state, text, c.data.size(), length);
}

void BM_RawDeflateCrc(benchmark::State &state, bool text) {
  const Case &c = GetCase(text, static_cast<size_t>(state.range(0)));
  size_t made = 0;
  for (auto _ : state) {
    z_stream zs{};
    // Negative window bits ask for a raw stream with no zlib header or trailer. deflateBound below
    // relies on this setup having been done first.
    deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Uninitialised, as the library's malloc'd buffer.
    const size_t room = deflateBound(&zs, c.data.size()) + 12;
    std::unique_ptr<unsigned char[]> out(new unsigned char[room]);
    zs.next_in = const_cast<Bytef *>(c.data.data());
    zs.avail_in = static_cast<uInt>(c.data.size());
    zs.next_out = out.get() + 8;
    // Of the 12 extra bytes, 8 lie before the stream and 4 after it. What remains is exactly
    // deflateBound, enough for a single Z_FINISH call to reach the end.
    zs.avail_out = static_cast<uInt>(room - 12);
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("deflate failed");
    uLong crc = crc32(0, c.data.data(), static_cast<uInt>(c.data.size()));
    benchmark::DoNotOptimize(crc);
    // The 12 bytes are counted so that out/in can be set beside the library's figure. total_out is
    // read before deflateEnd.
    made = zs.total_out + 12;
    deflateEnd(&zs);
    benchmark::DoNotOptimize(out.get());
  }
  Label(state, text, c.data.size(), made);
}

void BM_UnzipBufferToBuffer(benchmark::State &state, bool text) {
  const Case &c = GetCase(text, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    unsigned char *out = nullptr;
    uint32_t length = 0;
    if (UnzipBufferToBuffer(c.container.data(), static_cast<uint32_t>(c.container.size()), &out,
                            &length) != 0) {
      state.SkipWithError("unzip failed");
    }
    benchmark::DoNotOptimize(out);
    std::free(out);
  }
  Label(state, text, c.data.size(), c.container.size());
}

void BM_RawInflateCrc(benchmark::State &state, bool text) {
  const Case &c = GetCase(text, static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    z_stream zs{};
    inflateInit2(&zs, -15);
    std::unique_ptr<unsigned char[]> out(new unsigned char[c.data.size() + 1]);
    zs.next_in = const_cast<Bytef *>(c.container.data() + 8);
    // This count still includes the bytes behind the stream. inflate recognises the end of the
    // deflate data by itself and leaves them unread.
    zs.avail_in = static_cast<uInt>(c.container.size() - 8);
    zs.next_out = out.get();
    zs.avail_out = static_cast<uInt>(c.data.size() + 1);
    if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
    // The checksum covers the decompressed bytes, so it has to come after inflate.
    uLong crc = crc32(0, out.get(), static_cast<uInt>(zs.total_out));
    benchmark::DoNotOptimize(crc);
    inflateEnd(&zs);
    benchmark::DoNotOptimize(out.get());
  }
  Label(state, text, c.data.size(), c.container.size());
}

void Sizes(benchmark::internal::Benchmark *b) {
  // 64 << 10 is 65536 and 16 << 20 is 16777216, the sizes main spells out in its run names.
  b->Arg(64 << 10)->Arg(16 << 20)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_ZipBufferToBuffer, text, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RawDeflateCrc, text, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_ZipBufferToBuffer, random, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RawDeflateCrc, random, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_UnzipBufferToBuffer, text, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RawInflateCrc, text, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_UnzipBufferToBuffer, random, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_RawInflateCrc, random, false)->Apply(Sizes);

// Keeps each run's time per iteration to print the library/zlib ratios at the end.

}  // namespace

int main(int argc, char **argv) {
  zq::bench::RatioPairs pairs;
  // Two directions, two kinds and two sizes give eight pairs, such as
  // BM_ZipBufferToBuffer/text/65536 over BM_RawDeflateCrc/text/65536. A new size or kind must be
  // added both here and in the registrations.
  for (const auto &[lib, raw] : {std::pair{"BM_ZipBufferToBuffer", "BM_RawDeflateCrc"},
                                 std::pair{"BM_UnzipBufferToBuffer", "BM_RawInflateCrc"}}) {
    for (const char *kind : {"text", "random"}) {
      for (const char *size : {"65536", "16777216"}) {
        const std::string suffix = std::string("/") + kind + "/" + size;
        pairs.push_back({lib + suffix, raw + suffix});
      }
    }
  }
  return zq::bench::RunWithRatios(argc, argv, pairs);
}
