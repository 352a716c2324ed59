/*
 * Checks the allocation seam that the fault tests rest on: an armed allocation fails alone, a
 * disarmed seam fails none, and the driver makes each allocation of an operation fail in its turn.
 */
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "support/alloc_fault.h"

namespace {

TEST(AllocSeam, FailsExactlyTheArmedAllocation) {
  zq::test::FailNthAllocation fail(2);
  void *a = zq_malloc(8);
  void *b = zq_calloc(2, 8);
  char *c = zq_strdup("x");
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  EXPECT_TRUE(zq::test::InjectedFailure());
  // The call that failed is counted as well, hence 3 and not 2.
  EXPECT_EQ(zq_alloc_calls(), 3);
  zq_free(a);
  zq_free(c);
}

TEST(AllocSeam, DisarmedNeverFails) {
  for (int i = 0; i < 100; ++i) {
    void *p = zq_realloc(nullptr, 16);
    ASSERT_NE(p, nullptr);
    zq_free(p);
  }
  EXPECT_FALSE(zq::test::InjectedFailure());
}

TEST(AllocSeam, StrndupStopsAtBoundAndTerminates) {
  char *p = zq_strndup("abcdef", 3);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p, "abc");
  zq_free(p);
  EXPECT_EQ(zq_strdup(nullptr), nullptr);
}

// The driver visits every allocation of an operation once.
TEST(AllocSeam, DriverVisitsEachAllocation) {
  int failures_seen = 0;
  int points = zq::test::ForEachAllocationFailure([&] {
    char *a = zq_strdup("one");
    char *b = zq_strdup("two");
    char *c = zq_strdup("three");
    if (zq::test::InjectedFailure()) {
      ++failures_seen;
      EXPECT_TRUE(a == nullptr || b == nullptr || c == nullptr);
    }
    // In a failing round one of the three is null, so these frees also pass a null pointer to
    // zq_free.
    zq_free(a);
    zq_free(b);
    zq_free(c);
  });
  EXPECT_EQ(points, 3);
  EXPECT_EQ(failures_seen, 3);
}

}  // namespace
