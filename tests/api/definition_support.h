// Helpers of the definition operation tests: the live argument record, a reply of one's own, the
// decoded snapshot of what the host received.
#ifndef ZQ_TESTS_API_DEFINITION_SUPPORT_H
#define ZQ_TESTS_API_DEFINITION_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "api/zqi.h"
#include "common/alloc.h"
#include "support/alloc_fault.h"
#include "testhost/testhost.h"
#include "tests/api/host_support.h"

namespace zq::test {

// Runs inspect on the live argument record before the bound handler answers.
template <class Args>
void Inspect(testhost::Host &host, uint16_t slot, std::function<void(const Args &)> inspect) {
  testhost::Binding b = host.BindingOf(slot);
  auto inner = b.handler;
  b.handler = [inspect, inner](const testhost::Call &call, void *args, void *result) {
    inspect(*static_cast<const Args *>(args));
    return inner ? inner(call, args, result) : 1u;
  };
  host.Bind(slot, std::move(b));
}

// Replaces the answer of a slot: the handler fills the reply.
template <class Result>
void Answer(testhost::Host &host, uint16_t slot, std::function<void(Result &)> fill) {
  testhost::Binding b = host.BindingOf(slot);
  b.handler = [fill](const testhost::Call &, void *, void *result) {
    fill(*static_cast<Result *>(result));
    return 1u;
  };
  host.Bind(slot, std::move(b));
}

template <class Args>
const Args &Sent(testhost::Host &host, uint16_t slot) {
  static const Args none{};
  const auto calls = host.CallsOf(slot);
  if (calls.empty() || !calls.back().snapshot || !calls.back().snapshot->decoded()) {
    ADD_FAILURE() << "no decoded argument record at " << slot;
    return none;
  }
  return calls.back().snapshot->As<Args>();
}

inline std::string Slot(const char *slot, size_t size = sizeof(ZQName)) {
  return std::string(slot, strnlen(slot, size));
}

// A caller's call context and status list, released at the end.
struct Caller {
  ZQCallContext context{};
  Status status;
};

// Runs call with its first, second, ... allocation failing until one runs without a failure
// (which must succeed). Each failure before the host's slot is reached goes to check; failures
// in the host's own work are skipped. Returns how many reached check. The host logs nothing
// meanwhile: its snapshots allocate too.
inline int FailEachAllocationBeforeTheHost(testhost::Host &host, uint16_t slot,
                                           const std::function<uint32_t(Caller &)> &call,
                                           const std::function<void(uint32_t, Caller &)> &check,
                                           const std::function<void()> &after = {}) {
  host.SetLogging(false);
  int reached = 0, failures = 0;
  Inspect<char>(host, slot, [&reached](const char &) { ++reached; });
  for (long n = 1;; ++n) {
    Caller c;
    reached = 0;
    uint32_t rc;
    bool failed;
    {
      FailNthAllocation fail(n);
      rc = call(c);
      failed = zq_alloc_failed() != 0;
    }
    if (after) after();
    if (!failed) {
      EXPECT_EQ(rc, 0u);
      break;
    }
    if (reached != 0) continue;
    ++failures;
    check(rc, c);
  }
  host.SetLogging(true);
  return failures;
}

}  // namespace zq::test

#endif
