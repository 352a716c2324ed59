// Checks every definition family runs the same way: the host's failure and the refusal of the
// cache-change permission with their details, every copy failure before the host, the bytes a
// change sends after its call context.
#ifndef ZQ_TESTS_API_FAMILY_CHECKS_H
#define ZQ_TESTS_API_FAMILY_CHECKS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/alloc_fault.h"
#include "tests/api/definition_support.h"
#include "tests/api/host_support.h"

namespace zq::test {

inline std::vector<std::string> NameStrings(const ZQNameList *list) {
  std::vector<std::string> out;
  if (list == nullptr) return out;
  for (uint32_t i = 0; i < list->count; ++i) out.push_back(Slot(list->items[i]));
  return out;
}

// A change (or a create) of the arguments give sets: its return and entries, and whether the
// host was called (by default: when nothing was added).
template <class Change>
struct CheckCase {
  const char *what;
  std::function<void(Change &)> give;
  bool create;
  uint32_t rc;
  std::vector<Status::Entry> entries;
  int reaches = -1;
};

// Sets run on `existing`, creates each on a fresh name.
template <class Change>
void RunCheckCases(testhost::Host &host, const std::vector<CheckCase<Change>> &cases,
                   const char *existing, uint16_t setSlot, uint16_t createSlot) {
  int created = 0;
  for (const CheckCase<Change> &k : cases) {
    SCOPED_TRACE(k.what);
    host.ClearCalls();
    Caller c;
    Change change;
    k.give(change);
    const std::string name = k.create ? "New" + std::to_string(created++) : existing;
    const uint32_t rc = k.create ? change.Create(&c.context, name.c_str(), &c.status)
                                 : change.Set(&c.context, name.c_str(), &c.status);
    EXPECT_EQ(rc, k.rc);
    EXPECT_EQ(c.status.Entries(), k.entries);
    const bool reaches = k.reaches < 0 ? k.entries.empty() : k.reaches != 0;
    EXPECT_EQ(host.CallsOf(k.create ? createSlot : setSlot).size(), reaches ? 1u : 0u);
  }
}

// Each call returns 2 with the one error and calls none of the slots.
inline void ExpectStoppedBeforeTheHost(testhost::Host &host, const std::vector<std::function<uint32_t(Caller &)>> &calls,
                                       const std::vector<uint16_t> &slots, uint32_t error) {
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    host.ClearCalls();
    Caller c;
    EXPECT_EQ(calls[i](c), 2u);
    EXPECT_EQ(c.status.Entries(), (std::vector<Status::Entry>{{2, error, ""}}));
    for (uint16_t slot : slots) EXPECT_TRUE(host.CallsOf(slot).empty());
  }
}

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

// Every copy failure before the host ends the call: an added error returns 2 with one entry (of
// number `added` when given), a returned copy number 300 with none. Leaks show under LSan.
inline void CheckCopyFailures(testhost::Host &host, const CopyCase &k, uint32_t added = 0) {
  SCOPED_TRACE(k.what);
  const int failures = FailEachAllocationBeforeTheHost(
      host, k.slot, [&](Caller &c) { return k.call(&c.context, &c.status); },
      [added](uint32_t rc, Caller &c) {
        if (c.status.count == 0) {
          EXPECT_EQ(rc, 300u);
          return;
        }
        EXPECT_EQ(rc, 2u);
        EXPECT_EQ(c.status.count, 1u);
        EXPECT_EQ(c.status.entries[0].severity, 2u);
        if (added != 0) {
          EXPECT_EQ(c.status.entries[0].messageNumber, added);
        }
      },
      k.release);
  EXPECT_GE(failures, 1);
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
