// Each thread's current context and service state; keys made once; contexts the library made for
// a thread go with the thread.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"
#include "support/alloc_fault.h"

namespace {

// Checks the per-thread slots for the current context and the service state: who sees them, who
// owns them and when they are released. Most bodies run through OnThread, whose join returns after
// the thread's exit cleanup, so what follows it sees the final state. CountingFree, installed as a
// context's free hook, makes each release visible in this shared counter. Nothing resets the
// counter, so the expected values assume a test that starts with it at zero, as in a process of
// its own.
std::atomic<int> released{0};

// Releases with std::free, so it may only be installed on a context whose record came from malloc
// or an allocator compatible with it.
void CountingFree(void *block, void *, rpc_ctx *) {
  released.fetch_add(1);
  std::free(block);
}

void *PlainAlloc(size_t size, void *, rpc_ctx *) {
  return std::malloc(size);
}

// Lambdas may capture locals by reference because the thread is joined before this returns. A
// failing ASSERT inside fn leaves only fn, and the test carries on after the join.
template <class F>
void OnThread(F &&fn) {
  std::thread t(std::forward<F>(fn));
  t.join();
}

TEST(ThreadContext, FreshProcessAndOtherThreadsSeeNull) {
  EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
  rpc_ctx *mine =
      rpc_ctx_create(nullptr, PlainAlloc, CountingFree, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(rpc_set_thread_ctx(mine), mine);
  EXPECT_EQ(rpc_get_thread_ctx(), mine);
  // Starts as a non-null value, so that the null seen below must have been written by the other
  // thread.
  rpc_ctx *seen = mine;
  OnThread([&] { seen = rpc_get_thread_ctx(); });
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(rpc_set_thread_ctx(nullptr), nullptr);
  EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
  rpc_ctx_destroy(mine);
}

TEST(ThreadContext, ConcurrentFirstStoresKeepEveryThreadsOwn) {
  constexpr int kThreads = 16;
  // Holds the threads until all have arrived, so that their first stores compete with each other.
  std::latch start(kThreads);
  // Elements are int because threads may write neighbouring ints without a race, whereas the
  // packed bits of vector<bool> would share storage.
  std::vector<int> ok(kThreads, 0);
  std::vector<std::thread> threads;
  std::vector<char> tokens(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      // The token is only an address unique to this thread; it is compared and must not be
      // dereferenced.
      auto *token = reinterpret_cast<rpc_ctx *>(&tokens[i]);
      start.arrive_and_wait();
      rpc_set_thread_ctx(token);
      rpc_set_thread_svc_state(reinterpret_cast<rpc_svc_state *>(token));
      bool same = true;
      for (int k = 0; k < 100; ++k) {
        same = same && rpc_get_thread_ctx() == token &&
               rpc_get_thread_svc_state() == reinterpret_cast<rpc_svc_state *>(token);
      }
      ok[i] = same;
      // The fake state is taken out before the thread ends. The fake context can stay, since
      // contexts stored by callers are not released at exit.
      rpc_set_thread_svc_state(nullptr);
    });
  }
  for (auto &t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(ok[i]) << i;
}

TEST(ThreadContext, LibraryContextIsReleasedWhenItsThreadEnds) {
  int socket = -1;
  OnThread([&] {
    ASSERT_EQ(rpc_thread_client_init(), 0);
    rpc_ctx *ctx = rpc_get_thread_ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rpc_thread_client_init(), 0);
    EXPECT_EQ(rpc_get_thread_ctx(), ctx) << "a thread keeps its context";
    ctx->freeHook = CountingFree;
    // An open endpoint goes with the context.
    int fd = t_open(ctx, "@udp", 0, nullptr);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(t_bind(ctx, fd, nullptr, nullptr), 0);
    // The number is carried out of the thread because the context that knows it is gone after the
    // join.
    socket = tli_socket_fd(ctx, fd);
  });
  // One call for the whole context, so only the record itself passes through the free hook, not
  // its table.
  EXPECT_EQ(released.load(), 1);
  ASSERT_GE(socket, 0);
  // F_GETFD fails on a closed descriptor, which proves that the endpoint's socket went with the
  // context.
  EXPECT_EQ(fcntl(socket, F_GETFD), -1);
}

TEST(ThreadContext, ContextsStoredByCallersAreLeftAlone) {
  rpc_ctx *theirs =
      rpc_ctx_create(nullptr, PlainAlloc, CountingFree, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0);
  OnThread([&] {
    rpc_set_thread_ctx(theirs);
    // Both init calls succeed without replacing the context already stored, and the requested size
    // of 10 has no effect on it.
    EXPECT_EQ(rpc_thread_client_init(), 0);
    EXPECT_EQ(rpc_thread_server_init(10), 0);
    EXPECT_EQ(rpc_get_thread_ctx(), theirs);
  });
  EXPECT_EQ(released.load(), 0);
  rpc_ctx_destroy(theirs);
  EXPECT_EQ(released.load(), 1);
}

TEST(ThreadContext, ServerInitMakesASizedTableAndEnsureMakesOne) {
  uint32_t count = 0;
  OnThread([&] {
    ASSERT_EQ(rpc_thread_server_init(10), 0);
    // Read inside the thread, as the context and its table do not outlive it.
    count = rpc_get_thread_ctx()->tliTable->count;
    rpc_get_thread_ctx()->freeHook = CountingFree;
  });
  EXPECT_EQ(count, 10u);
  EXPECT_EQ(released.load(), 1);
  OnThread([&] {
    rpc_ctx *ctx = zq::rpc::ensure_thread_ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(rpc_get_thread_ctx(), ctx);
    EXPECT_EQ(zq::rpc::ensure_thread_ctx(), ctx);
    ctx->freeHook = CountingFree;
    // A caller that clears the current context and asks again gets a second one; both go.
    rpc_set_thread_ctx(nullptr);
    rpc_ctx *second = zq::rpc::ensure_thread_ctx();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, ctx);
    second->freeHook = CountingFree;
    // One destroyed early is not released again when the thread ends.
    rpc_ctx_destroy(second);
    EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
    // One release from the server thread above plus the early one of second; ctx follows at thread
    // end and makes three.
    EXPECT_EQ(released.load(), 2);
  });
  EXPECT_EQ(released.load(), 3);
}

TEST(ThreadServiceState, MadeOnFirstUseAndReleasedWithTheThread) {
  OnThread([] {
    rpc_svc_state *state = rpc_get_thread_svc_state();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->svcRunning, 0u);
    EXPECT_EQ(state->selectSet, nullptr);
    EXPECT_EQ(rpc_get_thread_svc_state(), state);
    // This state lives on the stack, so it has to be out of the slot before the lambda returns.
    rpc_svc_state mine{1, nullptr};
    EXPECT_EQ(rpc_set_thread_svc_state(&mine), &mine);
    EXPECT_EQ(rpc_get_thread_svc_state(), &mine);
    rpc_set_thread_svc_state(nullptr);
    EXPECT_EQ(rpc_get_thread_svc_state(), state) << "ours is stored again, not made anew";
    // The poll's set goes with the state (LeakSanitizer would report it).
    ASSERT_EQ(rpc_thread_client_init(), 0);
    EXPECT_EQ(tli_poll(rpc_get_thread_ctx(), nullptr, 0, 0), 0);
    EXPECT_NE(state->selectSet, nullptr);
  });
}

TEST(ThreadContext, RunningOutOfMemoryIsReported) {
  OnThread([] {
    for (long k : {1, 2}) {  // the record, then its table
      zq::test::FailNthAllocation fail(k);
      EXPECT_EQ(rpc_thread_client_init(), 12) << k;
      // A failed init must leave the slot empty, or the retry further down would find a broken
      // context.
      EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
    }
    {
      zq::test::FailNthAllocation fail(1);
      EXPECT_EQ(rpc_thread_server_init(4), 12);
    }
    {
      zq::test::FailNthAllocation fail(1);
      EXPECT_EQ(zq::rpc::ensure_thread_ctx(), nullptr);
    }
    {
      zq::test::FailNthAllocation fail(1);
      EXPECT_EQ(rpc_get_thread_svc_state(), nullptr);
    }
    ASSERT_EQ(rpc_thread_client_init(), 0);
    {
      // The poll's state, then its descriptor set.
      zq::test::FailNthAllocation fail(1);
      EXPECT_EQ(tli_poll(rpc_get_thread_ctx(), nullptr, 0, 0), -1);
    }
    {
      zq::test::FailNthAllocation fail(2);
      EXPECT_EQ(tli_poll(rpc_get_thread_ctx(), nullptr, 0, 0), -1);
      // Confirms that the second allocation was really reached, so the -1 came from the descriptor
      // set and not from elsewhere.
      EXPECT_TRUE(zq::test::InjectedFailure());
    }
    // The state made by the failed poll has no set yet; the next poll has to complete it.
    EXPECT_EQ(tli_poll(rpc_get_thread_ctx(), nullptr, 0, 0), 0);
  });
}

TEST(ThreadLibraryInit, ConcurrentCallsSetUpOnce) {
  constexpr int kThreads = 8;
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      rpc_library_init();
      // Library setup gives no thread a context; that takes the client init below.
      EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
      EXPECT_EQ(rpc_thread_client_init(), 0);
      EXPECT_NE(rpc_get_thread_ctx(), nullptr);
    });
  }
  for (auto &t : threads) t.join();
}

}  // namespace
