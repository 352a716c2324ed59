// Load-time object: the lock array with its callbacks for OpenSSL, and the trace mutex.
#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>

#include "security/internal.h"

namespace zq::security {
namespace {

// OpenSSL 3 locks internally and turned the callback setters into no-op macros (or removed them
// with the deprecated interfaces); the library still keeps its own lock array and records which
// callbacks it installed, so that a library built against the older interface behaves alike.
#if defined(CRYPTO_num_locks)
int ReportedLockCount() {
  return CRYPTO_num_locks();
}
#else
int ReportedLockCount() {
  return 1;
}
#endif

std::atomic<pthread_mutex_t *> g_locks{nullptr};
std::atomic<int> g_lockCount{0};
std::atomic<LockingCallback> g_lockingCallback{nullptr};
std::atomic<IdCallback> g_idCallback{nullptr};
pthread_mutex_t g_traceMutex = PTHREAD_MUTEX_INITIALIZER;

void SetIdCallback(IdCallback callback) {
  g_idCallback.store(callback);
#if OPENSSL_VERSION_NUMBER < 0x10100000L
  CRYPTO_set_id_callback(callback);
#endif
}

void SetLockingCallback(LockingCallback callback) {
  g_lockingCallback.store(callback);
#if OPENSSL_VERSION_NUMBER < 0x10100000L
  CRYPTO_set_locking_callback(callback);
#endif
}

// The program's only static object: it makes the cryptographic library thread-safe at load and
// undoes it at unload (its destructor is registered against this library's handle).
struct CryptoLibraryGuard {
  CryptoLibraryGuard() {
    CryptoThreadSetup();
    InitTraceMutex();
  }
  ~CryptoLibraryGuard() { CryptoThreadCleanup(); }
  CryptoLibraryGuard(const CryptoLibraryGuard &) = delete;
  CryptoLibraryGuard &operator=(const CryptoLibraryGuard &) = delete;
};
CryptoLibraryGuard g_guard;

}  // namespace

LockingCallback InstalledLockingCallback() {
  return g_lockingCallback.load();
}
IdCallback InstalledIdCallback() {
  return g_idCallback.load();
}
int LockCount() {
  return g_locks.load() != nullptr ? g_lockCount.load() : 0;
}
pthread_mutex_t *TraceMutex() {
  return &g_traceMutex;
}

}  // namespace zq::security

using namespace zq::security;

extern "C" int CryptoThreadSetup(void) {
  if (g_locks.load() != nullptr) return 1;
  int count = ReportedLockCount();
  if (count < 1) count = 1;
  auto *locks = static_cast<pthread_mutex_t *>(zq_calloc(size_t(count), sizeof(pthread_mutex_t)));
  if (locks == nullptr) return 0;
  for (int i = count - 1; i >= 0; --i) CryptoMutexInit(&locks[i]);
  g_lockCount.store(count);
  g_locks.store(locks);
  SetIdCallback(CryptoThreadIdCallback);
  SetLockingCallback(CryptoLockingCallback);
  return 1;
}

extern "C" int CryptoThreadCleanup(void) {
  pthread_mutex_t *locks = g_locks.load();
  if (locks == nullptr) return 0;
  SetIdCallback(nullptr);
  SetLockingCallback(nullptr);
  g_locks.store(nullptr);
  for (int i = g_lockCount.load() - 1; i >= 0; --i) pthread_mutex_destroy(&locks[i]);
  g_lockCount.store(0);
  zq_free(locks);
  return 1;
}

extern "C" void CryptoLockingCallback(int mode, int n, const char *, int) {
  pthread_mutex_t *locks = g_locks.load();
  if (locks == nullptr || n < 0 || n >= g_lockCount.load()) return;
  if ((mode & 1) != 0) {
    CryptoMutexLock(&locks[n]);
  } else {
    CryptoMutexUnlock(&locks[n]);
  }
}

extern "C" unsigned long CryptoThreadIdCallback(void) {
  return static_cast<unsigned long>(pthread_self());
}

extern "C" void InitTraceMutex(void) {
  CryptoMutexInit(&g_traceMutex);
}

extern "C" void CryptoMutexInit(pthread_mutex_t *mutex) {
  pthread_mutex_init(mutex, nullptr);
}
extern "C" void CryptoMutexLock(pthread_mutex_t *mutex) {
  pthread_mutex_lock(mutex);
}
extern "C" void CryptoMutexUnlock(pthread_mutex_t *mutex) {
  pthread_mutex_unlock(mutex);
}
