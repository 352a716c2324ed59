// Drives the allocation seam: run an operation once per allocation it makes, failing each in turn.
#ifndef ZQ_TESTS_SUPPORT_ALLOC_FAULT_H
#define ZQ_TESTS_SUPPORT_ALLOC_FAULT_H

#include <cstddef>
#include <functional>

#include "common/alloc.h"

namespace zq::test {

// Calls attempt() with the 1st, 2nd, ... allocation failing until a run makes no failing
// allocation. attempt() does the whole operation from scratch, checks its outcome (use
// InjectedFailure() to tell a failed run) and releases what it made. Returns the number of
// failure points exercised.
int ForEachAllocationFailure(const std::function<void()> &attempt);

// True when the armed failure happened during the current attempt.
inline bool InjectedFailure() { return zq_alloc_failed() != 0; }

// Fails the k-th allocation while in scope.
class FailNthAllocation {
 public:
  explicit FailNthAllocation(long k) { zq_alloc_fail_nth(k); }
  ~FailNthAllocation() { zq_alloc_fail_nth(0); }
  FailNthAllocation(const FailNthAllocation &) = delete;
  FailNthAllocation &operator=(const FailNthAllocation &) = delete;
};

// Every byte zero, padding included, read in place: a copy of the object may not carry padding.
template <class T>
bool AllZero(const T &object) {
  const auto *bytes = reinterpret_cast<const unsigned char *>(&object);
  for (size_t i = 0; i < sizeof object; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

}  // namespace zq::test

#endif
