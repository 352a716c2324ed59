// Test-host bindings of the benchmarks: a slot that answers with a filled reply, and the
// procedure behind a slot for the direct calls the library is compared with.
#ifndef ZQ_BENCH_SUPPORT_HOST_ANSWER_H
#define ZQ_BENCH_SUPPORT_HOST_ANSWER_H

#include <cstddef>
#include <functional>

#include "api/frame.h"
#include "api/zqi.h"
#include "testhost/testhost.h"

namespace zq::bench {

template <class Result>
testhost::Binding Answer(std::function<void(Result &)> fill) {
  testhost::Binding b;
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  b.handler = [fill](const testhost::Call &, void *, void *result) {
    fill(*static_cast<Result *>(result));
    return 1u;
  };
  return b;
}

// The host's table installed, calls not logged, the server charset known in advance.
inline testhost::Host &Installed(testhost::Host &host) {
  host.SetLogging(false);
  ZQStatusList status{};
  ZQIInitialization(&host.Table(), &status);
  api::StoreServerCharset(65);
  return host;
}

inline ZQHostProcedure Procedure(const testhost::Host &host, uint16_t slot) {
  return reinterpret_cast<ZQHostProcedure>(host.Table().entries[slot].function);
}

}  // namespace zq::bench

#endif
