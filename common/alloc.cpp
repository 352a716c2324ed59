/*
 * Puts a test switch in front of the C heap: each wrapper first asks should_fail whether this call
 * is the one to refuse, then goes to malloc, calloc or realloc. The string copies allocate through
 * zq_malloc, so they take part in the same count. Arming resets the counter and the fired flag
 * that the query functions report.
 */
#include "common/alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

// Disarmed, the fast path is one relaxed load.
std::atomic<bool> armed{false};
std::atomic<long> target{0};
std::atomic<long> calls{0};
std::atomic<bool> fired{false};

bool should_fail() {
  if (__builtin_expect(!armed.load(std::memory_order_relaxed), 1)) {
    return false;
  }
  // Counting starts at 1 and the test is for equality, so with k = 3 the third call fails and the
  // fourth, with n = 4, succeeds again.
  long n = calls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n == target.load(std::memory_order_relaxed)) {
    fired.store(true, std::memory_order_relaxed);
    return true;
  }
  return false;
}

}  // namespace

extern "C" {

void *zq_malloc(size_t size) { return should_fail() ? nullptr : std::malloc(size); }

void *zq_calloc(size_t count, size_t size) {
  return should_fail() ? nullptr : std::calloc(count, size);
}

void *zq_realloc(void *block, size_t size) {
  // A refused call never reaches realloc, so the old block stays valid and still belongs to the
  // caller.
  return should_fail() ? nullptr : std::realloc(block, size);
}

char *zq_strdup(const char *text) {
  if (text == nullptr) return nullptr;
  size_t size = std::strlen(text) + 1;
  char *copy = static_cast<char *>(zq_malloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

char *zq_strndup(const char *text, size_t max) {
  if (text == nullptr) return nullptr;
  size_t n = strnlen(text, max);
  char *copy = static_cast<char *>(zq_malloc(n + 1));
  if (copy != nullptr) {
    std::memcpy(copy, text, n);
    copy[n] = '\0';
  }
  return copy;
}

void zq_alloc_fail_nth(long k) {
  calls.store(0, std::memory_order_relaxed);
  fired.store(false, std::memory_order_relaxed);
  target.store(k, std::memory_order_relaxed);
  armed.store(k > 0, std::memory_order_relaxed);
}

int zq_alloc_failed(void) { return fired.load(std::memory_order_relaxed) ? 1 : 0; }

long zq_alloc_calls(void) { return calls.load(std::memory_order_relaxed); }

}  // extern "C"
