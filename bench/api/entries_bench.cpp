// The entry operations against doing their work directly, on the test host: a read of 10 values
// against the host's procedure called with prepared records; a change of 10, 100 and 1,000
// values against a hand-written deep copy and release around the same procedure; a packed large
// value of 1 MiB against inflating it with zlib and checking its CRC-32; a list of 10,000
// entries against the procedure and the list's release.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/frame.h"
#include "api/zqi.h"
#include "bench/support/host_answer.h"
#include "bench/support/ratio.h"
#include "testhost/testhost.h"

namespace {

using zq::bench::Answer;
using zq::testhost::Host;

char gSchema[] = "Sales";
ZQEntryId gIdPart = "000000000000001";
ZQEntryIdList gEntry{1, &gIdPart};

ZQFieldValueList HeapValues(uint32_t n) {
  auto *items = static_cast<ZQFieldValue *>(std::calloc(n, sizeof(ZQFieldValue)));
  for (uint32_t i = 0; i < n; ++i) {
    items[i].fieldId = 100 + i;
    items[i].value.kind = 2;
    items[i].value.u.integer = static_cast<int32_t>(i);
  }
  return {n, items};
}

// Values of a change: every other one a text, so that a copy has something to copy.
std::vector<ZQFieldValue> ChangeValues(uint32_t n) {
  static char text[] = "a text value of an entry";
  std::vector<ZQFieldValue> v(n);
  for (uint32_t i = 0; i < n; ++i) {
    v[i] = {};
    v[i].fieldId = 100 + i;
    if (i % 2 == 0) {
      v[i].value.kind = 4;
      v[i].value.u.text = text;
    } else {
      v[i].value.kind = 2;
      v[i].value.u.integer = static_cast<int32_t>(i);
    }
  }
  return v;
}

const std::string &Document() {
  static const std::string doc = [] {
    std::string d;
    for (int i = 0; d.size() < (1u << 20); ++i) d += "line " + std::to_string(i) + " of a value\n";
    d.resize(1u << 20);
    return d;
  }();
  return doc;
}
const std::string &Container() {
  static const std::string c = zq::testhost::PackedContainer(Document());
  return c;
}

constexpr uint32_t kListed = 10000;

Host &TheHost() {
  static Host &host = []() -> Host & {
    Host &h = Host::Instance();
    h.Reset();
    h.Bind(1528, Answer<ZQGetEntryReturn>([](ZQGetEntryReturn &r) { r.values = HeapValues(10); }));
    h.Bind(1531, Answer<ZQStatusReturn>([](ZQStatusReturn &) {}));
    h.Bind(1529, Answer<ZQBytesReturn>([](ZQBytesReturn &r) {
      r.data = zq::testhost::DataReply(1, 1u << 20, Container());
    }));
    h.Bind(1535, Answer<ZQGetListEntryReturn>([](ZQGetListEntryReturn &r) {
      auto *items = static_cast<ZQEntryListItem *>(std::calloc(kListed, sizeof(ZQEntryListItem)));
      for (uint32_t i = 0; i < kListed; ++i) {
        items[i].entryId = {1, static_cast<ZQEntryId *>(std::calloc(1, sizeof(ZQEntryId)))};
        std::memcpy(items[i].entryId.items[0], "000000000000001", 16);
        items[i].text = zq::testhost::HeapText("an entry's list line");
      }
      r.entries = {kListed, items};
      r.matches = kListed;
    }));
    return zq::bench::Installed(h);
  }();
  return host;
}

ZQHostProcedure Procedure(uint16_t slot) {
  return zq::bench::Procedure(TheHost(), slot);
}

void GetEntry(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  ZQNumericId ids[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  ZQNumericIdList fields{10, ids};
  for (auto _ : state) {
    ZQFieldValueList values{};
    benchmark::DoNotOptimize(ZQIGetEntry(&context, gSchema, &gEntry, &fields, &values, &status));
    FreeFieldValueList(&values, 0);
  }
}

void GetEntryDirect(benchmark::State &state) {
  auto procedure = Procedure(1528);
  ZQNumericId ids[10] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
  for (auto _ : state) {
    ZQGetEntryArgs args;
    ZQGetEntryReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    args.entryId = gEntry;
    args.fieldIds = {10, ids};
    args.valuesWanted = 1;
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    FreeFieldValueList(&result.values, 0);
  }
}

void SetEntry(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  auto values = ChangeValues(static_cast<uint32_t>(state.range(0)));
  ZQFieldValueList list{static_cast<uint32_t>(values.size()), values.data()};
  for (auto _ : state) {
    benchmark::DoNotOptimize(ZQISetEntry(&context, gSchema, &gEntry, &list, 0, 0, &status));
  }
}

// The copies the change makes, written by hand: the id's parts, each value (texts duplicated),
// released after the procedure.
void SetEntryByHand(benchmark::State &state) {
  auto procedure = Procedure(1531);
  auto values = ChangeValues(static_cast<uint32_t>(state.range(0)));
  const auto n = static_cast<uint32_t>(values.size());
  for (auto _ : state) {
    ZQSetEntryArgs args;
    ZQStatusReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    args.entryId = {1, static_cast<ZQEntryId *>(std::malloc(sizeof(ZQEntryId)))};
    std::memcpy(args.entryId.items, gEntry.items, sizeof(ZQEntryId));
    auto *items = static_cast<ZQFieldValue *>(std::malloc(n * sizeof(ZQFieldValue)));
    for (uint32_t i = 0; i < n; ++i) {
      items[i] = values[i];
      if (values[i].value.kind == 4) items[i].value.u.text = strdup(values[i].value.u.text);
    }
    args.values = {n, items};
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    for (uint32_t i = 0; i < n; ++i) {
      if (items[i].value.kind == 4) std::free(items[i].value.u.text);
    }
    std::free(items);
    std::free(args.entryId.items);
  }
}

void GetEntryBLOB(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    ZQAttachLocation location{};
    location.locationType = ZQ_LOC_BUFFER;
    benchmark::DoNotOptimize(ZQIGetEntryBLOB(&context, gSchema, &gEntry, 1, &location, &status));
    std::free(location.u.buffer.data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

// The host's reply, then inflating its body with zlib and checking the CRC-32 by hand.
void BlobWithZlib(benchmark::State &state) {
  auto procedure = Procedure(1529);
  for (auto _ : state) {
    ZQGetEntryBLOBArgs args;
    ZQBytesReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    procedure(&args, &result, nullptr);
    const auto *packed = reinterpret_cast<const Bytef *>(result.data.bytes) + 8;
    const uint32_t packedLength = result.data.length - 8;
    uint32_t length;
    std::memcpy(&length, packed + 4, 4);
    auto *out = static_cast<Bytef *>(std::malloc(length + 1));
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef *>(packed + 8);
    z.avail_in = packedLength - 12;
    z.next_out = out;
    z.avail_out = length;
    benchmark::DoNotOptimize(inflate(&z, Z_FINISH));
    inflateEnd(&z);
    uint32_t crc;
    std::memcpy(&crc, packed + packedLength - 4, 4);
    if (crc32(0, out, length) != crc) state.SkipWithError("CRC");
    std::free(out);
    std::free(result.data.bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (1 << 20));
}

void GetListEntry(benchmark::State &state) {
  TheHost();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    ZQEntryList entries{};
    uint32_t matches = 0;
    benchmark::DoNotOptimize(ZQIGetListEntry(&context, gSchema, nullptr, nullptr, nullptr, 0,
                                             kListed, 0, &entries, &matches, &status));
    FreeEntryList(&entries, 0);
  }
}

void GetListEntryDirect(benchmark::State &state) {
  auto procedure = Procedure(1535);
  for (auto _ : state) {
    ZQGetListEntryArgs args;
    ZQGetListEntryReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.schema = gSchema;
    args.maxEntries = kListed;
    args.countWanted = 1;
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    FreeEntryList(&result.entries, 0);
  }
}

BENCHMARK(GetEntry);
BENCHMARK(GetEntryDirect);
BENCHMARK(SetEntry)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(SetEntryByHand)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(GetEntryBLOB);
BENCHMARK(BlobWithZlib);
BENCHMARK(GetListEntry);
BENCHMARK(GetListEntryDirect);

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &) {
    zq::bench::RatioPairs pairs;
    pairs.emplace_back("GetEntry", "GetEntryDirect", "get entry of 10 values / direct host call");
    for (const char *n : {"10", "100", "1000"}) {
      pairs.emplace_back(std::string("SetEntry/") + n, std::string("SetEntryByHand/") + n,
                         std::string("set entry of ") + n + " values / copies by hand");
    }
    pairs.emplace_back("GetEntryBLOB", "BlobWithZlib", "1 MiB packed value / zlib and CRC-32");
    pairs.emplace_back("GetListEntry", "GetListEntryDirect",
                       "list of 10,000 entries / direct host call");
    return pairs;
  });
}
