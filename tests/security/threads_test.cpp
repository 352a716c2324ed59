// The load-time lock array and callbacks, the trace mutex and the lazily created context under
// several threads.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include "security/internal.h"
#include "security/zqencrypt.h"

namespace {

using zq::security::InstalledIdCallback;
using zq::security::InstalledLockingCallback;
using zq::security::LockCount;

// Cleanup answers 1 when it had an array to remove and 0 when called again with nothing left. The
// closing setup call puts the locks and callbacks back for code that runs later in the same
// process.
TEST(CryptoLibraryGuard, InstalledAtLoadAndRemovedByCleanup) {
#if defined(CRYPTO_num_locks)
  EXPECT_EQ(LockCount(), CRYPTO_num_locks());
#else
  EXPECT_EQ(LockCount(), 1);
#endif
  EXPECT_EQ(InstalledLockingCallback(), &CryptoLockingCallback);
  EXPECT_EQ(InstalledIdCallback(), &CryptoThreadIdCallback);
  EXPECT_EQ(CryptoThreadCleanup(), 1);
  EXPECT_EQ(LockCount(), 0);
  EXPECT_EQ(InstalledLockingCallback(), nullptr);
  EXPECT_EQ(InstalledIdCallback(), nullptr);
  EXPECT_EQ(CryptoThreadCleanup(), 0);
  // Without an array the callback has nothing to lock and must not touch memory.
  CryptoLockingCallback(5, 0, __FILE__, __LINE__);
  EXPECT_EQ(CryptoThreadSetup(), 1);
  EXPECT_GE(LockCount(), 1);
  EXPECT_EQ(InstalledLockingCallback(), &CryptoLockingCallback);
}

TEST(CryptoLibraryGuard, LockModesLockAndUnlockTheNumberedMutex) {
  ASSERT_GE(LockCount(), 1);
  // The last valid index, so that the top edge of the array is the one exercised.
  const int n = LockCount() - 1;
  // Modes are sums of OpenSSL's flags: lock 1, unlock 2, read 4, write 8. So 5 locks for reading,
  // 9 locks for writing and 10 undoes 9.
  CryptoLockingCallback(5, n, __FILE__, __LINE__);  // lock, read
  std::atomic<bool> entered{false};
  std::thread other([&] {
    CryptoLockingCallback(9, n, __FILE__, __LINE__);  // lock, write
    entered = true;
    CryptoLockingCallback(10, n, __FILE__, __LINE__);
  });
  // Gives the other thread time to reach its lock call. A thread that starts late leaves entered
  // false too, so a slow machine cannot fail the check below.
  usleep(50 * 1000);
  EXPECT_FALSE(entered.load());
  CryptoLockingCallback(6, n, __FILE__, __LINE__);  // unlock, read
  other.join();
  EXPECT_TRUE(entered.load());
  // Numbers outside the array are ignored.
  CryptoLockingCallback(5, LockCount(), __FILE__, __LINE__);
  CryptoLockingCallback(5, -1, __FILE__, __LINE__);
}

TEST(CryptoLibraryGuard, ThreadIdCallbackNamesTheCallingThread) {
  unsigned long mine = CryptoThreadIdCallback();
  EXPECT_EQ(mine, static_cast<unsigned long>(pthread_self()));
  unsigned long theirs = 0;
  // The join makes the write to theirs visible here. The calling thread is still alive, so its id
  // cannot have been reused for the new one.
  std::thread([&] { theirs = CryptoThreadIdCallback(); }).join();
  EXPECT_NE(mine, theirs);
}

TEST(TraceMutex, LinesOfThreadsNeverInterleave) {
  std::string path = testing::TempDir() + "zqtrace.threads." + std::to_string(getpid());
  unlink(path.c_str());
  // Both variables must be set before the first trace call, because the environment is read once.
  setenv("ZQCRYPTOTRACE", path.c_str(), 1);
  setenv("ZQCRYPTOTRACELEVEL", "256", 1);
  constexpr int kThreads = 8, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      // Each thread has its own letter, thread 3 writing 100 times 'd', so a foreign fragment
      // inside a line shows up.
      std::string payload(100, char('a' + t));
      for (int i = 0; i < kLines; ++i) CryptoTrace(256, "T%d %s\n", t, payload.c_str());
    });
  }
  for (auto &thread : threads) thread.join();
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    // The banner's text also begins with T right after the prefix, hence the second test that
    // skips it.
    size_t at = line.find(") T");
    if (at == std::string::npos || line.find("Trace file") != std::string::npos) continue;
    ++count;
    // ") T" is three characters, so the thread digit stands at at + 3 and the payload at at + 5.
    // This holds for one-digit thread numbers only.
    int t = line[at + 3] - '0';
    ASSERT_GE(t, 0);
    ASSERT_LT(t, kThreads);
    EXPECT_EQ(line.substr(at + 5), std::string(100, char('a' + t)));
  }
  // Lines that were lost or glued together are caught here: 8 * 200 = 1600 must be found.
  EXPECT_EQ(count, kThreads * kLines);
  unlink(path.c_str());
}

TEST(LazyContext, FirstUseFromManyThreadsAgrees) {
  constexpr int kThreads = 8;
  std::vector<std::thread> threads;
  // Each thread writes only its own element of these vectors, so they need no lock.
  std::vector<std::string> results(kThreads);
  std::vector<int32_t> randomStatus(kThreads, -1);
  std::vector<int32_t> cipherStatus(kThreads, -1);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      char field[31] = "same password";
      ObfuscatePassword(field);
      results[size_t(t)] = field;
      uint8_t bytes[32];
      randomStatus[size_t(t)] = GenRandomBytes(nullptr, sizeof bytes, bytes);
      uint8_t entropy[45];
      GatherEntropy(nullptr, entropy, sizeof entropy);
      // Both cipher generations from the shared context at once.
      uint8_t keyBytes[24] = "threaded key data 24 b.";
      BufItem key{24, keyBytes};
      char stored[121] = {};
      cipherStatus[size_t(t)] = EncryptCharPasswordEx(&key, "threaded", stored);
      if (cipherStatus[size_t(t)] == 0)
        cipherStatus[size_t(t)] = DecryptCharPasswordEx(&key, stored);
      if (cipherStatus[size_t(t)] == 0 && strcmp(stored, "threaded") != 0)
        cipherStatus[size_t(t)] = -2;
      char *tagged = nullptr, *plain = nullptr;
      uint32_t algorithm = 0;
      // The order matters: strcmp runs only after both calls succeeded, when plain has been set.
      if (EncryptFunctionTagged("threaded text", "pw", &tagged, 7) != 0 ||
          DecryptFunctionTagged(tagged, "pw", &plain, &algorithm) != 0 ||
          strcmp(plain, "threaded text") != 0) {
        cipherStatus[size_t(t)] = -3;
      }
      free(tagged);
      free(plain);
    });
  }
  for (auto &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(results[size_t(t)], results[0]);
    EXPECT_EQ(randomStatus[size_t(t)], 0);
    EXPECT_EQ(cipherStatus[size_t(t)], 0);
  }
  // Without this, eight equally empty results would pass the comparison above.
  EXPECT_EQ(results[0].size(), 24u);
}

}  // namespace
