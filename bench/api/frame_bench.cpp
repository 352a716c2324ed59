// The call frame's own cost: a call through the frame with prepared records against calling the
// host's procedure directly with the same records, on the test host, from 1 to 16 threads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "api/engine.h"
#include "bench/support/ratio.h"
#include "testhost/testhost.h"

namespace {

using zq::api::Op;

constexpr uint16_t kSlot = 1541;  // the delete of a schema: a cache change, bracketed

struct DeleteByName : zq::api::Operation<ZQDeleteByNameArgs, ZQStatusReturn> {
  static constexpr Op kId = Op::DeleteSchema;
  static constexpr const auto &kReply = zq::api::kStatusReturnReply;
  char *name = nullptr;
  zq::api::Stop Prepare(zq::api::Frame &) {
    args.name = name;
    return {};
  }
};

zq::testhost::Host &Host() {
  static zq::testhost::Host &host = [] () -> zq::testhost::Host & {
    zq::testhost::Host &h = zq::testhost::Host::Instance();
    h.Reset();
    zq::testhost::Binding b;
    b.statusOffset = offsetof(ZQStatusReturn, status);
    b.echo = true;
    h.Bind(kSlot, std::move(b));
    h.SetLogging(false);
    ZQStatusList status{};
    ZQIInitialization(&h.Table(), &status);
    return h;
  }();
  return host;
}

char gName[] = "Sales";

void Frame(benchmark::State &state) {
  Host();
  ZQCallContext context{};
  ZQStatusList status{};
  for (auto _ : state) {
    DeleteByName op;
    op.name = gName;
    benchmark::DoNotOptimize(zq::api::HostCall(op, &context, &status));
  }
}

void Direct(benchmark::State &state) {
  auto procedure = reinterpret_cast<ZQHostProcedure>(Host().Table().entries[kSlot].function);
  for (auto _ : state) {
    // The records the frame zeroes, filled with what it sends.
    ZQDeleteByNameArgs args;
    ZQStatusReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.name = gName;
    benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
    benchmark::ClobberMemory();
  }
}

// The same five host calls the frame makes (interface version, permission, begin, procedure,
// end), written out by hand: what is left between this and the frame is the frame's own work.
void HostCalls(benchmark::State &state) {
  const ZQHostTable &table = Host().Table();
  auto entry = [&](uint16_t slot) { return table.entries[slot].function; };
  auto version = reinterpret_cast<ZQHostInterfaceVersion>(entry(1680));
  auto permission = reinterpret_cast<ZQHostPermission>(entry(1686));
  auto begin = reinterpret_cast<ZQHostBeginCall>(entry(1526));
  auto end = reinterpret_cast<ZQHostEndCall>(entry(1527));
  auto procedure = reinterpret_cast<ZQHostProcedure>(entry(kSlot));
  for (auto _ : state) {
    ZQDeleteByNameArgs args;
    ZQStatusReturn result;
    zq::api::ZeroRecord(&args);
    zq::api::ZeroRecord(&result);
    args.name = gName;
    ZQInterfaceVersionRecord record{1, 2, 20};
    version(&record);
    if (permission(10) != 0) {
      begin(1, 10);
      benchmark::DoNotOptimize(procedure(&args, &result, nullptr));
      end(1);
    }
    benchmark::ClobberMemory();
  }
}

BENCHMARK(Frame)->ThreadRange(1, 16)->UseRealTime();
BENCHMARK(HostCalls)->ThreadRange(1, 16)->UseRealTime();
BENCHMARK(Direct)->ThreadRange(1, 16)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
  return zq::bench::RunWithRatios(argc, argv, [](const zq::bench::RatioReporter &r) {
    zq::bench::RatioPairs pairs;
    for (int t = 1; t <= 16; t *= 2) {
      const std::string suffix = "/real_time/threads:" + std::to_string(t);
      pairs.emplace_back("Frame" + suffix, "Direct" + suffix,
                         "frame / direct host call, " + std::to_string(t) + " threads");
      pairs.emplace_back("Frame" + suffix, "HostCalls" + suffix,
                         "frame / its five host calls by hand, " + std::to_string(t) + " threads");
    }
    // Scaling: the time of one call at t threads against one thread (1.0 scales perfectly).
    const auto one = r.Time("Frame/real_time/threads:1");
    for (int t = 2; t <= 16 && one; t *= 2) {
      if (auto at = r.Time("Frame/real_time/threads:" + std::to_string(t))) {
        std::printf("frame at %2d threads: %.2f of perfect scaling\n", t,
                    *one / (*at * t));
      }
    }
    return pairs;
  });
}
