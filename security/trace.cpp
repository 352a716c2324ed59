// The security library's own trace file.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "security/internal.h"

namespace zq::security {
namespace {

std::once_flag g_traceOnce;
std::atomic<FILE *> g_traceFile{nullptr};
std::atomic<uint32_t> CryptoTraceLevel{0};
char *g_tracePath = nullptr;  // kept for the life of the process

constexpr char kRule[] = "---------------------------------------------------------\n";

// Bounded parse: long digit runs or junk never overflow; a negative value keeps its bits as
// atoi would have given them.
uint32_t ParseLevel(const char *text) {
  errno = 0;
  char *end = nullptr;
  long long value = strtoll(text, &end, 10);
  if (end == text) return 0;
  if (errno == ERANGE) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

void WriteLine(const char *format, va_list args) {
  FILE *file = g_traceFile.load(std::memory_order_acquire);
  if (file == nullptr) return;
  char stamp[31] = {};
  struct tm local;
  CryptoLocaltime(static_cast<int64_t>(time(nullptr)), &local);
  strftime(stamp, sizeof stamp, "%a %b %d %Y %H:%M:%S", &local);
  int pid = static_cast<int>(getpid());
  long thread = static_cast<long>(pthread_self());
  pthread_mutex_t *mutex = TraceMutex();
  CryptoMutexLock(mutex);
  fprintf(file, "%s ", stamp);
  fprintf(file, "(%d:%ld) ", pid, thread);
  vfprintf(file, format, args);
  fflush(file);
  CryptoMutexUnlock(mutex);
}

void WriteLineF(const char *format, ...) __attribute__((format(printf, 1, 2)));
void WriteLineF(const char *format, ...) {
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

void Initialise() {
  const char *path = getenv("ZQCRYPTOTRACE");
  if (path == nullptr || *path == '\0') return;
  g_tracePath = strdup(path);
  if (g_tracePath == nullptr) return;
  const char *levelText = getenv("ZQCRYPTOTRACELEVEL");
  uint32_t level = 3;
  if (levelText != nullptr && *levelText != '\0') level = ParseLevel(levelText) | 0x13;
  CryptoTraceLevel.store(level);
  FILE *file = fopen(g_tracePath, "a+");
  if (file == nullptr) return;
  g_traceFile.store(file, std::memory_order_release);
  if ((level & kTraceBanner) != 0) WriteLineF("Trace file Opened TraceLevel(%d)\n%s", level, kRule);
}

}  // namespace

int32_t TraceFailure(const char *operation, int32_t status) {
  if (status != kOk) CryptoTrace(kTraceFailure, "-->%s Failed:(%d)\n", operation, status);
  return status;
}

bool TraceWanted(uint32_t mask) {
  CryptoTraceInit();
  return (mask & CryptoTraceLevel.load(std::memory_order_relaxed)) != 0 &&
         g_traceFile.load(std::memory_order_acquire) != nullptr;
}

}  // namespace zq::security

using namespace zq::security;

extern "C" void CryptoTraceInit(void) {
  std::call_once(g_traceOnce, [] { Initialise(); });
}

extern "C" void CryptoTrace(uint32_t mask, const char *format, ...) {
  if (format == nullptr || !TraceWanted(mask)) return;
  va_list args;
  va_start(args, format);
  WriteLine(format, args);
  va_end(args);
}

extern "C" void CryptoTraceDump(const uint8_t *data, uint32_t length, const char *label,
                                uint32_t mask) {
  if (!TraceWanted(mask)) return;
  if (label == nullptr) label = "";
  int width = static_cast<int>(strlen(label)) - 1;
  const char *separator = length > 80 ? "\n" : "";
  if (length == 0 || data == nullptr) {
    CryptoTrace(mask, "%*s %s[%s]\n", width, label, separator, "<-- Zero Length -->");
    return;
  }
  // One extra character per 82 for the inserted newlines, and the NUL.
  size_t size = size_t(length) + length / 82 + 1;
  char *text = static_cast<char *>(zq_malloc(size));
  if (text == nullptr) return;
  size_t at = 0;
  int newlines = 0;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t byte = data[i];
    char shown = static_cast<char>(byte);
    if (byte == 0) shown = '_';
    if (byte == '\n') shown = 'N';
    if (byte == '\r') shown = 'R';
    if (byte == 7) shown = 'B';
    text[at++] = shown;
    if ((i + 1) % 82 == 0) {
      text[at++] = '\n';
      ++newlines;
    }
  }
  text[at] = '\0';
  if (newlines < 2) {
    CryptoTrace(mask, "%*s %s[%s]\n", width, label, separator, text);
  } else {
    CryptoTrace(mask, "%*s %s[%s]\n%s", width, label, separator, text, kRule);
  }
  zq_free(text);
}

extern "C" struct tm *CryptoLocaltime(int64_t seconds, struct tm *out) {
  if (out == nullptr) return nullptr;
  time_t t = static_cast<time_t>(seconds);
  struct tm *result = localtime_r(&t, out);
  if (result == nullptr) memset(out, 0, sizeof *out);
  return result;
}
