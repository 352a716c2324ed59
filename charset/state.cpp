// The process charset: one process-wide state, set up lazily from the C locale.
#include <strings.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <clocale>
#include <cstring>

#include <atomic>
#include <mutex>

#include "charset/internal.h"

namespace zq::charset {
namespace {

// Holds the number after RemapProcessCharset. Until g_set is raised, this 0 is only the starting
// value.
std::atomic<int> g_current{0};
std::atomic<bool> g_set{false};
std::atomic<bool> g_multibyte{true};
// -1 means not yet worked out; CacheOnce fills this and g_languageIndex a single time, so later
// locale changes do not show.
std::atomic<int> g_localeCharset{-1};
std::atomic<int> g_languageIndex{-1};
std::atomic<UCollator *> g_collator{nullptr};
std::once_flag g_setUpOnce;

std::mutex g_defaultNameMutex;
char g_defaultName[128];

const char *CtypeLocaleName() {
  const char *name = std::setlocale(LC_CTYPE, nullptr);
  if (name == nullptr) return "";
  return name[0] == '/' ? name + 1 : name;
}

void CacheOnce(std::atomic<int> &cache, int value) {
  // Threads may compute the value at the same time; the first to store wins and the other results
  // are dropped.
  int expected = -1;
  cache.compare_exchange_strong(expected, value);
}

void SetUp() {
  // Adopts the environment's locale for the whole process. It must come before CtypeLocaleName,
  // which would otherwise report the locale in force earlier.
  std::setlocale(LC_ALL, "");
  const char *name = CtypeLocaleName();
  CharsetNumber number;
  // UTF-8 is tested before the languages, so ja_JP.UTF-8 does not become 4. A plain zh gives 8
  // here, not the 7 of LocaleToCharsetNumber.
  if (IsUtf8CharsetName(name)) {
    number = ZQ_CHARSET_UTF8;
  } else if (strncasecmp(name, "ja", 2) == 0 || strncasecmp(name, "jpn", 3) == 0) {
    number = 4;
  } else if (strncasecmp(name, "ko", 2) == 0) {
    number = 13;
  } else if (strncasecmp(name, "zh_tw", 5) == 0) {
    number = 10;
  } else if (strncasecmp(name, "zh", 2) == 0) {
    number = 8;
  } else {
    number = LocaleToCharsetNumberOrDefault(name);
  }
  // The collator is opened before SetCurrentCharset raises the set flag: threads that find the
  // flag raised no longer wait for the set-up, so it must be complete by then.
  UErrorCode err = U_ZERO_ERROR;
  UCollator *collator = ucol_open(nullptr, &err);
  if (U_FAILURE(err)) {
    if (collator != nullptr) ucol_close(collator);
    collator = nullptr;
  }
  g_collator.store(collator, std::memory_order_release);
  // The number must have a descriptor: otherwise the set flag stays down, and LocaleCharsetNumber
  // would enter GetCurrentCharset again inside the running call_once.
  SetCurrentCharset(number);
}

}  // namespace

std::string IcuDefaultConverterName() {
  std::lock_guard<std::mutex> lock(g_defaultNameMutex);
  return g_defaultName;
}

// Null until the set-up has run, and afterwards if ICU could not open a collator.
UCollator *ProcessCollator() {
  return g_collator.load(std::memory_order_acquire);
}

}  // namespace zq::charset

using namespace zq::charset;

extern "C" {

CharsetNumber GetCurrentCharset(void) {
  if (!g_set.load(std::memory_order_acquire)) std::call_once(g_setUpOnce, SetUp);
  return g_current.load(std::memory_order_acquire);
}

CharsetNumber SetCurrentCharset(int number) {
  const CharsetNumber previous = g_current.load(std::memory_order_acquire);
  const CharsetNumber m = RemapProcessCharset(number);
  // A number without a descriptor leaves the current charset alone. The flag goes up last, so a
  // thread that sees it also sees the two values stored before it.
  if (HasDescriptor(m)) {
    g_current.store(m, std::memory_order_release);
    g_multibyte.store(CharsetDescriptorOf(m)->maxBytes > 1, std::memory_order_release);
    g_set.store(true, std::memory_order_release);
  }
  if (g_localeCharset.load(std::memory_order_acquire) == -1) LocaleCharsetNumber();
  if (g_languageIndex.load(std::memory_order_acquire) == -1) LanguageIndex();
  if (m != number) SetIcuDefaultConverter();
  return previous;
}

// ja_JP.UTF-8 gives 4 here: the number belongs to the language even when the process charset is
// UTF-8.
CharsetNumber LocaleCharsetNumber(void) {
  if (!g_set.load(std::memory_order_acquire)) GetCurrentCharset();
  if (g_localeCharset.load(std::memory_order_acquire) == -1) {
    // Only the part before the "." and its first dozen letters decide: a bounded copy serves.
    char copy[128];
    std::strncpy(copy, std::setlocale(LC_CTYPE, nullptr) ? std::setlocale(LC_CTYPE, nullptr) : "",
                 sizeof copy - 1);
    copy[sizeof copy - 1] = '\0';
    if (char *dot = std::strchr(copy, '.'); dot != nullptr && strncasecmp(dot + 1, "UTF", 3) == 0) {
      *dot = '\0';
    }
    CacheOnce(g_localeCharset, LocaleToCharsetNumberOrDefault(copy));
  }
  return g_localeCharset.load(std::memory_order_acquire);
}

// Does not start the set-up. Before it, the number comes from the locale as it stands and is not
// remapped: 14, where the set-up would store 23.
CharsetNumber ProcessCharsetNumber(void) {
  if (g_set.load(std::memory_order_acquire)) return g_current.load(std::memory_order_acquire);
  const char *name = CtypeLocaleName();
  return IsUtf8CharsetName(name) ? ZQ_CHARSET_UTF8 : LocaleToCharsetNumberOrDefault(name);
}

int LanguageIndex(void) {
  if (g_languageIndex.load(std::memory_order_acquire) == -1) {
    CacheOnce(g_languageIndex, LocaleToLanguageIndex(CtypeLocaleName()));
  }
  return g_languageIndex.load(std::memory_order_acquire);
}

void SetIcuDefaultConverter(void) {
  char name[16];
  CharsetNameFromNumber(static_cast<uint32_t>(g_current.load(std::memory_order_acquire)), name);
  // Held across the ICU call so that the stored name and ICU's default change together.
  std::lock_guard<std::mutex> lock(g_defaultNameMutex);
  std::strncpy(g_defaultName, name, sizeof g_defaultName - 1);
  if (g_defaultName[0] != '\0') ucnv_setDefaultName(g_defaultName);
}

}  // extern "C"
