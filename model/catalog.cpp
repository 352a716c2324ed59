// The message catalog: status texts by number, with the library's two fallback texts.
#include <nl_types.h>
#include <sched.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "charset/charset.h"
#include "model/status_text.h"
#include "model/zqapi.h"

namespace {

constexpr const char *kCatalogName = "zqtorvan.cat";
constexpr int kCatalogSet = 1;
constexpr const char *kCannotOpen = "Cannot open catalog; Message number = ";
constexpr const char *kNotInCatalog = "Message not in catalog; Message number = ";
// Room left for "%d" of any int (11 characters) behind the lead-in text.
constexpr std::size_t kMaxLeadIn = 242;

const nl_catd kInvalidCatalog = reinterpret_cast<nl_catd>(-1);

// The handle ReopenCatalog publishes. A lookup registers in the slot of the current epoch before
// it reads the handle; a reopen swaps the handle, moves on to the next epoch and waits until the
// lookups registered in the previous one are done before it closes the old handle. New lookups
// register in the other slot, so the wait ends however busy the catalog is.
std::atomic<nl_catd> cachedCatalog{kInvalidCatalog};
std::atomic<unsigned> catalogEpoch{0};
std::atomic<long> lookupsInEpoch[2];
std::mutex reopenMutex;  // one reopen at a time; lookups never take it

class CatalogLookup {
 public:
  CatalogLookup() {
    for (;;) {
      unsigned epoch = catalogEpoch.load();
      slot_ = &lookupsInEpoch[epoch & 1];
      slot_->fetch_add(1);
      if (catalogEpoch.load() == epoch) break;
      slot_->fetch_sub(1);
    }
    handle_ = cachedCatalog.load();
    if (handle_ == kInvalidCatalog) {
      handle_ = catopen(kCatalogName, 0);
      owned_ = true;
    }
  }
  ~CatalogLookup() {
    if (owned_ && handle_ != kInvalidCatalog) catclose(handle_);
    slot_->fetch_sub(1);
  }
  CatalogLookup(const CatalogLookup &) = delete;
  CatalogLookup &operator=(const CatalogLookup &) = delete;

  bool valid() const { return handle_ != kInvalidCatalog; }
  const char *get(int number, const char *fallback) const {
    return catgets(handle_, kCatalogSet, number, fallback);
  }

 private:
  std::atomic<long> *slot_;
  nl_catd handle_;
  bool owned_ = false;
};

void CopyCatalogText(char *buffer, const char *text) {
  CharsetSafeCopy(buffer, text, zq::model::kStatusTextSize - 1);
  buffer[zq::model::kStatusTextSize - 1] = '\0';
}

}  // namespace

extern "C" {

int GetMessageText(unsigned int number, char *buffer) {
  if (number == 0 || number > 9999 || number == 8914) {
    buffer[0] = '\0';
    return 0;
  }
  GetCatalogMessage(number, buffer);
  return 0;
}

void GetCatalogMessage(unsigned int number, char *buffer) {
  std::memset(buffer, 0, zq::model::kStatusTextSize);
  CatalogLookup catalog;
  // The number is printed as the system always printed it, as a signed decimal.
  const int printed = static_cast<int>(number);
  if (!catalog.valid()) {
    std::snprintf(buffer, zq::model::kStatusTextSize, "%s%d", kCannotOpen, printed);
    return;
  }
  const char *text = catalog.get(printed, "");
  if (text != nullptr && text[0] != '\0') {
    CopyCatalogText(buffer, text);
    return;
  }
  text = catalog.get(1, kNotInCatalog);
  CopyCatalogText(buffer, text != nullptr ? text : kNotInCatalog);
  // The lead-in comes from the catalog: it is copied, never used as a format.
  std::size_t used = std::strlen(buffer);
  if (used <= kMaxLeadIn) {
    std::snprintf(buffer + used, zq::model::kStatusTextSize - used, "%d", printed);
  }
}

void ReopenCatalog(void) {
  std::lock_guard<std::mutex> lock(reopenMutex);
  nl_catd fresh = catopen(kCatalogName, 0);
  nl_catd old = cachedCatalog.exchange(fresh);
  if (old == kInvalidCatalog) return;
  // Only lookups registered before the epoch moves on can hold the old handle.
  unsigned previous = catalogEpoch.fetch_add(1);
  while (lookupsInEpoch[previous & 1].load() != 0) sched_yield();
  catclose(old);
}

}  // extern "C"
