// Mutex and thread-key wrappers under several threads (also run under TSan).
#include <pthread.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "charset/charset.h"

namespace {

// Runs the mutex, thread-key and address-text wrappers in eight threads at once, where lost
// updates or values seen by the wrong thread would show. Each test joins its threads before it
// checks the final state or releases the mutex or key.
constexpr int kThreads = 8;

TEST(OsThreads, MutexSerialisesUpdates) {
  pthread_mutex_t mutex;
  ASSERT_EQ(MutexInit(&mutex), 0);
  // A plain long on purpose: only the mutex orders the updates, and a lost one would leave the sum
  // below 8 * 20000 = 160000.
  long counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        ASSERT_EQ(MutexLock(&mutex), 0);
        ++counter;
        ASSERT_EQ(MutexUnlock(&mutex), 0);
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(counter, kThreads * 20000L);
  EXPECT_EQ(MutexDestroy(&mutex), 0);
  EXPECT_NE(MutexInit(nullptr), 0);
  EXPECT_NE(MutexLock(nullptr), 0);
}

TEST(OsThreads, KeyHoldsOneValuePerThread) {
  pthread_key_t key;
  ASSERT_EQ(ThreadKeyCreate(&key), 0);
  int mine = 0;
  ASSERT_EQ(ThreadKeySet(key, &mine), 0);
  // Sized once and not resized, so each thread's address stays valid and distinct.
  std::vector<int> values(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      EXPECT_EQ(ThreadKeyGet(key), nullptr);  // a new thread starts without a value
      EXPECT_EQ(ThreadKeySet(key, &values[t]), 0);
      for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(ThreadKeyGet(key), &values[t]);
        std::this_thread::yield();
      }
    });
  }
  for (auto &th : threads) th.join();
  EXPECT_EQ(ThreadKeyGet(key), &mine);
  EXPECT_EQ(ThreadKeyDelete(key), 0);
  EXPECT_NE(ThreadKeyCreate(nullptr), 0);
}

// Each thread reads its own address text: the C library's buffer is per thread.
TEST(OsThreads, AddressTextsOfConcurrentThreads) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string address = "192.0.2." + std::to_string(t + 1);
      for (int i = 0; i < 200; ++i) {
        const char *text = HostAddressText(address.c_str());
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(address, text);
      }
    });
  }
  for (auto &th : threads) th.join();
}

}  // namespace
