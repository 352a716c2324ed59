// Checks every definition family runs the same way: the host's failure and the refusal of the
// cache-change permission with their details, every copy failure before the host, the bytes a
// change sends after its call context.
#ifndef ZQ_TESTS_API_FAMILY_CHECKS_H
#define ZQ_TESTS_API_FAMILY_CHECKS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/alloc_fault.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace zq::test {

using FamilyCall = std::function<uint32_t(ZQCallContext *, ZQStatusList *)>;

struct DetailCase {
  const char *detail;
  uint16_t slot;
  bool changes;  // asks the cache-change permission
  FamilyCall call;
};

// A host procedure returning 0 gives 9905 with the detail; a refused permission gives 9905 with
// the detail and its suffix, and the procedure is not called.
inline void CheckHostFailureDetails(testhost::Host &host, const std::vector<DetailCase> &cases) {
  using Entries = std::vector<Status::Entry>;
  for (const DetailCase &k : cases) {
    SCOPED_TRACE(k.detail);
    host.SetAnswer(k.slot, 0);
    {
      ZQCallContext context{};
      Status status;
      EXPECT_EQ(k.call(&context, &status), 2u);
      EXPECT_EQ(status.Entries(), (Entries{{2, 9905, k.detail}}));
    }
    host.SetAnswer(k.slot, 1);
    if (!k.changes) continue;
    host.SetPermission(0);
    host.ClearCalls();
    ZQCallContext context{};
    Status status;
    EXPECT_EQ(k.call(&context, &status), 2u);
    EXPECT_EQ(status.Entries(),
              (Entries{{2, 9905,
                        std::string(k.detail) + " - Cache Changing call from a Non-Admin thread"}}));
    EXPECT_TRUE(host.CallsOf(k.slot).empty());
    host.SetPermission(1);
  }
}

struct CopyCase {
  const char *what;
  uint16_t slot;
  FamilyCall call;
  std::function<void()> release;  // what a run handed over
};

// Fails each allocation in turn until a run makes none. A failure before the host ends the call:
// an added error returns 2 with one entry, a returned copy number 300 with none (or 2 when the
// copy's own number is added). Leaks show under LSan. Returns the failures seen before the host.
inline int CheckCopyFailures(testhost::Host &host, const CopyCase &k, uint32_t added = 0) {
  SCOPED_TRACE(k.what);
  int reached = 0;
  Inspect<char>(host, k.slot, [&](const char &) { ++reached; });
  int failures = 0;
  for (long n = 1;; ++n) {
    ZQCallContext context{};
    Status status;
    reached = 0;
    uint32_t rc;
    bool failed;
    {
      FailNthAllocation fail(n);
      rc = k.call(&context, &status);
      failed = zq_alloc_failed() != 0;
    }
    if (k.release) k.release();
    if (!failed) {
      EXPECT_EQ(rc, 0u);
      break;
    }
    if (reached != 0) continue;  // the host's own allocation failed
    ++failures;
    if (status.count != 0) {
      EXPECT_EQ(rc, 2u);
      EXPECT_EQ(status.count, 1u);
      EXPECT_EQ(status.entries[0].severity, 2u);
      if (added != 0) {
        EXPECT_EQ(status.entries[0].messageNumber, added);
      }
    } else {
      EXPECT_EQ(rc, 300u);
    }
  }
  EXPECT_GE(failures, 1);
  return failures;
}

// The last bytes the host received at a slot equal tail.
inline void ExpectSentTail(testhost::Host &host, uint16_t slot,
                           const std::vector<uint8_t> &tail) {
  const auto calls = host.CallsOf(slot);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].snapshot && calls[0].snapshot->encoded());
  const std::vector<uint8_t> &bytes = calls[0].snapshot->bytes();
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.end() - static_cast<long>(tail.size()), bytes.end()), tail);
}

}  // namespace zq::test

#endif
