// Calls from several threads at once: one RPC context per thread, made on its first call, and
// the server charset asked for by whichever threads find it unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "api/frame.h"
#include "tests/api/frame_ops.h"
#include "tests/api/host_support.h"

namespace {

using zq::api::Op;

constexpr int kThreads = 8;
constexpr int kCalls = 25;

TEST(Threads, EachThreadGetsItsOwnContextOnItsFirstCall) {
  zq::testhost::Host &host = zq::test::InstallHost();
  zq::test::BindStatusReply(host, 1541, offsetof(ZQStatusReturn, status), true);
  host.SetEcho(3, 4);
  ASSERT_EQ(zq::api::ServerCharsetNumber(), zq::api::kCharsetUnknown);

  std::vector<rpc_ctx *> made(kThreads);
  std::vector<std::thread::id> ids(kThreads);
  std::vector<int> failures(kThreads);
  // Threads stay alive until all have looked, so that no context is released and its address
  // reused while another thread compares.
  std::barrier done(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ids[t] = std::this_thread::get_id();
      if (rpc_get_thread_ctx() != nullptr) ++failures[t];
      for (int i = 0; i < kCalls; ++i) {
        zq::test::Status status;
        ZQCallContext context{};
        if (zq::test::CallByName<Op::DeleteSchema>(&context, &status) != 0) ++failures[t];
        if (context.firstWord != 3 || context.secondWord != 4) ++failures[t];
        rpc_ctx *now = rpc_get_thread_ctx();
        if (i == 0) made[t] = now;
        if (now == nullptr || now != made[t]) ++failures[t];
      }
      done.arrive_and_wait();
    });
  }
  for (std::thread &t : threads) t.join();

  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  EXPECT_EQ(std::set<rpc_ctx *>(made.begin(), made.end()).size(), static_cast<size_t>(kThreads));
  // Every procedure call ran on the thread that made it, the same number on each.
  std::map<std::thread::id, int> perThread;
  for (const zq::testhost::Call &c : host.CallsOf(1541)) ++perThread[c.thread];
  ASSERT_EQ(perThread.size(), static_cast<size_t>(kThreads));
  for (std::thread::id id : ids) EXPECT_EQ(perThread[id], kCalls);
  // Whoever asked first, every thread stored the same answer.
  EXPECT_EQ(zq::api::ServerCharsetNumber(), 65u);
  EXPECT_GE(host.CallsOf(1577).size(), 1u);
  EXPECT_LE(host.CallsOf(1577).size(), static_cast<size_t>(kThreads));
}

}  // namespace
