// Wrappers over the C library's thread, host look-up and time functions.
#include "charset/oswrap.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

namespace {

// asctime and ctime texts take 26 bytes with their terminator.
constexpr size_t kTimeTextSize = 26;

// The glibc look-ups report a buffer that is too small or a lower-level failure through their
// result; the caller sees it as NETDB_INTERNAL with errno set.
hostent *LookupResult(int rc, hostent *found, int *error) {
  // glibc can leave a resolver error behind a success (seen for "localhost" from the hosts file).
  if (found != nullptr) {
    *error = 0;
    return found;
  }
  // A resolver code already stored stays; only a failure that came without one becomes
  // NETDB_INTERNAL. The error number the look-up returned then goes to errno, where the caller
  // expects it.
  if (*error == 0) {
    *error = NETDB_INTERNAL;
    if (rc != 0) errno = rc;
  }
  return nullptr;
}

char *CopyTimeText(const char *text, char *output) {
  // A null text leaves output as it is, which the callers have already emptied.
  if (text == nullptr) return nullptr;
  std::memcpy(output, text, std::strlen(text) + 1);
  return output;
}

}  // namespace

extern "C" {

int MutexInit(pthread_mutex_t *mutex) {
  // Default attributes give a mutex that one thread must not lock twice.
  return mutex == nullptr ? EINVAL : pthread_mutex_init(mutex, nullptr);
}

int MutexLock(pthread_mutex_t *mutex) {
  return mutex == nullptr ? EINVAL : pthread_mutex_lock(mutex);
}

int MutexUnlock(pthread_mutex_t *mutex) {
  return mutex == nullptr ? EINVAL : pthread_mutex_unlock(mutex);
}

int MutexDestroy(pthread_mutex_t *mutex) {
  return mutex == nullptr ? EINVAL : pthread_mutex_destroy(mutex);
}

int ThreadKeyCreate(pthread_key_t *key) {
  return key == nullptr ? EINVAL : pthread_key_create(key, nullptr);
}

void *ThreadKeyGet(pthread_key_t key) {
  return pthread_getspecific(key);
}

int ThreadKeySet(pthread_key_t key, const void *value) {
  return pthread_setspecific(key, value);
}

int ThreadKeyDelete(pthread_key_t key) {
  // Values still stored under the key are not released by this.
  return pthread_key_delete(key);
}

struct hostent *HostByName(const char *name, struct hostent *entry, char *buffer, int bufferSize,
                           int *error) {
  int local;
  // From here on error can be written without a test, whether or not the caller wants the code.
  if (error == nullptr) error = &local;
  *error = 0;
  // bufferSize is checked while it is still signed: a negative value cast to size_t below would
  // claim an enormous buffer.
  if (name == nullptr || entry == nullptr || buffer == nullptr || bufferSize <= 0) {
    *error = NETDB_INTERNAL;
    errno = EINVAL;
    return nullptr;
  }
  hostent *found = nullptr;
  int rc = gethostbyname_r(name, entry, buffer, static_cast<size_t>(bufferSize), &found, error);
  return LookupResult(rc, found, error);
}

struct hostent *HostByAddress(const void *address, int length, int family, struct hostent *entry,
                              char *buffer, int bufferSize, int *error) {
  int local;
  if (error == nullptr) error = &local;
  *error = 0;
  // The sign check matters for length too, which is cast to the unsigned socklen_t.
  if (address == nullptr || length < 0 || entry == nullptr || buffer == nullptr ||
      bufferSize <= 0) {
    *error = NETDB_INTERNAL;
    errno = EINVAL;
    return nullptr;
  }
  hostent *found = nullptr;
  int rc = gethostbyaddr_r(address, static_cast<socklen_t>(length), family, entry, buffer,
                           static_cast<size_t>(bufferSize), &found, error);
  return LookupResult(rc, found, error);
}

char *HostAddressText(const char *name) {
  if (name == nullptr) return nullptr;
  hostent entry;
  char buffer[1024];
  int error;
  // entry and buffer live only for this call, so the address is copied out and inet_ntoa puts the
  // text elsewhere. An answer that needs more than 1024 bytes ends as null.
  hostent *found = HostByName(name, &entry, buffer, sizeof buffer, &error);
  if (found == nullptr || found->h_addrtype != AF_INET ||
      found->h_length != static_cast<int>(sizeof(in_addr)) || found->h_addr_list == nullptr ||
      found->h_addr_list[0] == nullptr) {
    return nullptr;
  }
  in_addr address;
  // Copied as bytes because h_addr_list holds char pointers, which promise no alignment for
  // in_addr.
  std::memcpy(&address, found->h_addr_list[0], sizeof address);
  return inet_ntoa(address);
}

char *AscTimeText(const struct tm *time, char *output) {
  if (output == nullptr) return nullptr;
  output[0] = '\0';
  char text[kTimeTextSize];
  // The text is formed locally first, so a failing asctime_r leaves output empty, not half
  // written.
  return time == nullptr ? nullptr : CopyTimeText(asctime_r(time, text), output);
}

char *CTime32Text(const int32_t *time, char *output) {
  if (output == nullptr) return nullptr;
  output[0] = '\0';
  if (time == nullptr) return nullptr;
  const time_t value = *time;
  char text[kTimeTextSize];
  return CopyTimeText(ctime_r(&value, text), output);
}

struct tm *GmTime32(const int32_t *time, struct tm *result) {
  if (result == nullptr) return nullptr;
  // The 0 only fills value for a null time; the test below returns null before it is used.
  const time_t value = time == nullptr ? 0 : *time;
  if (time == nullptr || gmtime_r(&value, result) == nullptr) {
    std::memset(result, 0, sizeof *result);
    return nullptr;
  }
  return result;
}

struct tm *LocalTime32(const int32_t *time, struct tm *result) {
  if (result == nullptr) return nullptr;
  const time_t value = time == nullptr ? 0 : *time;
  if (time == nullptr || localtime_r(&value, result) == nullptr) {
    std::memset(result, 0, sizeof *result);
    return nullptr;
  }
  return result;
}

int32_t MakeTime32(int32_t *output, struct tm *time) {
  // mktime reads the record as local time and also normalizes its fields in place, so the caller's
  // record can change.
  return ClampTime32(output, time == nullptr ? static_cast<time_t>(-1) : mktime(time));
}

int32_t Time32(int32_t *output) {
  return ClampTime32(output, time(nullptr));
}

int32_t ClampTime32(int32_t *output, time_t value) {
  // The range is -1 to INT32_MAX: 2147483648 and -5 both give -1. The time one second before 1970
  // therefore looks the same as a failure.
  const int32_t clamped = value >= -1 && value <= INT32_MAX ? static_cast<int32_t>(value) : -1;
  if (output != nullptr) *output = clamped;
  return clamped;
}

int TimeOfDay32(TimeVal32 *now) {
  if (now == nullptr) {
    errno = EINVAL;
    return -1;
  }
  timeval tv;
  // On failure now stays untouched.
  if (int rc = gettimeofday(&tv, nullptr); rc != 0) return rc;
  now->seconds = ClampTime32(nullptr, tv.tv_sec);
  now->microseconds = static_cast<int32_t>(tv.tv_usec);
  return 0;
}

}  // extern "C"
