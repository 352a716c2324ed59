/*
 * Repeats an operation with a later allocation failing each time, until a run meets no failure or
 * a fatal test failure ends the loop.
 */
#include "support/alloc_fault.h"

#include <gtest/gtest.h>

namespace zq::test {

int ForEachAllocationFailure(const std::function<void()> &attempt) {
  constexpr long kLimit = 1000000;
  for (long k = 1; k < kLimit; ++k) {
    bool failed;
    {
      FailNthAllocation fail(k);
      attempt();
      failed = InjectedFailure();
    }
    // The clean run is not counted.
    if (!failed) return static_cast<int>(k - 1);
    if (::testing::Test::HasFatalFailure()) return static_cast<int>(k);
  }
  ADD_FAILURE() << "operation never completed without an injected failure";
  return static_cast<int>(kLimit);
}

}  // namespace zq::test
