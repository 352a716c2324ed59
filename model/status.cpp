// The status list: the routines that add, merge, change, remove, release and copy entries.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "charset/charset.h"
#include "common/alloc.h"
#include "model/status_text.h"
#include "model/zqapi.h"

namespace {

using zq::model::kStatusTextSize;

constexpr unsigned kNoMemory = 300;
constexpr unsigned kMergeNoMemory = 154;
constexpr unsigned kFreeTextNote = 8914;
constexpr std::size_t kFreeTextBlock = 8192;
constexpr unsigned kMaxGrowCount = 0x0FFFFFFF;

int HeadSeverity(const ZQStatusList *list) {
  return list->count == 0 ? 0 : static_cast<int>(list->entries[0].severity);
}

// Opens a slot at the place the list's order gives a new entry of this severity: before the first
// entry of equal or lower severity, so the newest of equals stands first. Null when the array
// cannot grow (the list is unchanged).
ZQStatusEntry *OpenSlot(ZQStatusList *list, unsigned severity) {
  if (list->count == 0) list->entries = nullptr;
  void *block = list->entries;
  if (!GrowArray(&block, sizeof(ZQStatusEntry), list->count + 1)) return nullptr;
  list->entries = static_cast<ZQStatusEntry *>(block);
  unsigned at = 0;
  while (at < list->count && list->entries[at].severity > severity) ++at;
  std::memmove(&list->entries[at + 1], &list->entries[at],
               (list->count - at) * sizeof(ZQStatusEntry));
  ++list->count;
  ZQStatusEntry *entry = &list->entries[at];
  *entry = ZQStatusEntry{severity, 0, nullptr, nullptr};
  return entry;
}

// A detail of at most 255 bytes, cut at a character boundary of the process charset.
char *CopyDetail(const char *detail) {
  constexpr std::size_t kMax = kStatusTextSize - 1;
  std::size_t length = strnlen(detail, kMax + 1);
  if (length <= kMax) return zq_strndup(detail, length);
  char *copy = static_cast<char *>(zq_malloc(kStatusTextSize));
  if (copy == nullptr) return nullptr;
  CharsetSafeCopy(copy, detail, kMax);
  copy[kMax] = '\0';
  return copy;
}

void ReleaseTexts(ZQStatusEntry *entry) {
  zq_free(entry->messageText);
  entry->messageText = nullptr;
  zq_free(entry->detailText);
  entry->detailText = nullptr;
}

void RemoveEntry(ZQStatusList *list, unsigned index) {
  ReleaseTexts(&list->entries[index]);
  std::memmove(&list->entries[index], &list->entries[index + 1],
               (list->count - index - 1) * sizeof(ZQStatusEntry));
  if (--list->count == 0) {
    zq_free(list->entries);
    list->entries = nullptr;
  }
}

void MoveList(ZQStatusList *from, ZQStatusList *to) {
  if (from == to) return;
  *to = *from;
  *from = ZQStatusList{0, nullptr};
}

bool IsSorted(const ZQStatusList *list) {
  for (unsigned i = 1; i < list->count; ++i) {
    if (list->entries[i - 1].severity < list->entries[i].severity) return false;
  }
  return true;
}

// Fills merged with the entries of both lists, most severe first and, among equals, the caller's
// before the host's. Lists that keep their order take one pass; a list out of order (as a host
// may send it) is put in order too, by a stable insertion that needs no memory of its own.
void MergeBySeverity(const ZQStatusList *caller, const ZQStatusList *host, ZQStatusEntry *merged) {
  std::size_t total = static_cast<std::size_t>(caller->count) + host->count;
  if (IsSorted(caller) && IsSorted(host)) {
    unsigned c = 0, h = 0;
    for (std::size_t out = 0; out < total; ++out) {
      bool fromCaller = h == host->count || (c < caller->count && caller->entries[c].severity >=
                                                                      host->entries[h].severity);
      merged[out] = fromCaller ? caller->entries[c++] : host->entries[h++];
    }
    return;
  }
  std::memcpy(merged, caller->entries, caller->count * sizeof(ZQStatusEntry));
  std::memcpy(merged + caller->count, host->entries, host->count * sizeof(ZQStatusEntry));
  for (std::size_t i = 1; i < total; ++i) {
    ZQStatusEntry moving = merged[i];
    std::size_t j = i;
    for (; j > 0 && merged[j - 1].severity < moving.severity; --j) merged[j] = merged[j - 1];
    merged[j] = moving;
  }
}

}  // namespace

extern "C" {

int GrowArray(void **array, unsigned int elementSize, unsigned int count) {
  if (count > kMaxGrowCount) return 0;
  std::size_t size = static_cast<std::size_t>(elementSize) * count;
  if (size == 0) {
    zq_free(*array);
    *array = nullptr;
    return 1;
  }
  void *grown = zq_realloc(*array, size);
  if (grown == nullptr) return 0;
  *array = grown;
  return 1;
}

int AddStatus(ZQStatusList *list, unsigned int severity, unsigned int number, const char *detail) {
  if (list == nullptr) return ZQ_SEVERITY_ERROR;
  ZQStatusEntry *entry = OpenSlot(list, severity);
  if (entry == nullptr) return ZQ_SEVERITY_FATAL;
  entry->messageNumber = number;
  char text[kStatusTextSize];
  GetMessageText(number, text);
  entry->messageText = zq_strndup(text, kStatusTextSize - 1);
  if (entry->messageText == nullptr) return ZQ_SEVERITY_FATAL;
  if (detail != nullptr && detail[0] != '\0') {
    entry->detailText = CopyDetail(detail);
    if (entry->detailText == nullptr) return ZQ_SEVERITY_FATAL;
  }
  return HeadSeverity(list);
}

int AddStatusWithNumber(ZQStatusList *list, unsigned int severity, unsigned int number,
                        unsigned int value) {
  char detail[16];
  std::snprintf(detail, sizeof detail, "%u", value);
  return AddStatus(list, severity, number, detail);
}

int AddStatusFormatted(ZQStatusList *list, unsigned int severity, unsigned int number,
                       const char *format, ...) {
  // Room beyond 255 bytes lets AddStatus cut the detail at a character boundary rather than the
  // formatter in the middle of a character.
  char detail[2 * kStatusTextSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(detail, sizeof detail, format, args);
  va_end(args);
  return AddStatus(list, severity, number, detail);
}

int InsertEmptyStatus(ZQStatusList *list, unsigned int severity, unsigned int number) {
  if (list == nullptr) return ZQ_SEVERITY_ERROR;
  ZQStatusEntry *entry = OpenSlot(list, severity);
  if (entry == nullptr) return ZQ_SEVERITY_FATAL;
  entry->messageNumber = number;
  entry->messageText = zq_strdup("");
  entry->detailText = zq_strdup("");
  if (entry->messageText == nullptr || entry->detailText == nullptr) {
    ReleaseTexts(entry);
    return ZQ_SEVERITY_FATAL;
  }
  return static_cast<int>(severity);
}

void MergeStatusLists(ZQStatusList *host, ZQStatusList *caller, ZQStatusList *result) {
  if (host == nullptr || caller == nullptr) return;
  if (host->count == 0 && caller->count == 0) {
    if (caller != result) *result = ZQStatusList{0, nullptr};
    return;
  }
  if (host->count == 0) return MoveList(caller, result);
  if (caller->count == 0) return MoveList(host, result);

  std::size_t total = static_cast<std::size_t>(host->count) + caller->count;
  auto *merged = total > kMaxGrowCount
                     ? nullptr
                     : static_cast<ZQStatusEntry *>(zq_malloc(total * sizeof(ZQStatusEntry)));
  if (merged == nullptr) {
    // Keep the list that reports the worse outcome, the caller's on a tie.
    bool callerSurvives = host->entries[0].severity <= caller->entries[0].severity;
    ZQStatusList *survivor = callerSurvives ? caller : host;
    FreeStatusList(callerSurvives ? host : caller, 0);
    MoveList(survivor, result);
    AddStatus(result, ZQ_SEVERITY_ERROR, kMergeNoMemory, "");
    return;
  }
  // The entry records move; their texts go with them.
  MergeBySeverity(caller, host, merged);
  zq_free(host->entries);
  zq_free(caller->entries);
  *host = ZQStatusList{0, nullptr};
  *caller = ZQStatusList{0, nullptr};
  *result = ZQStatusList{static_cast<unsigned>(total), merged};
}

int ReplaceStatusNumber(unsigned int oldNumber, unsigned int newNumber, unsigned int newSeverity,
                        int absentResult, ZQStatusList *list) {
  if (list == nullptr) return absentResult;
  for (unsigned i = 0; i < list->count; ++i) {
    ZQStatusEntry *entry = &list->entries[i];
    if (entry->messageNumber != oldNumber) continue;
    entry->messageNumber = newNumber;
    entry->severity = newSeverity;
    char text[kStatusTextSize];
    GetMessageText(newNumber, text);
    zq_free(entry->messageText);
    // Out of memory the entry goes without a text rather than with the old number's.
    entry->messageText = zq_strndup(text, kStatusTextSize - 1);
    return static_cast<int>(newSeverity);
  }
  return absentResult;
}

int RemoveStatus(ZQStatusList *list, unsigned int severity, unsigned int number) {
  if (list == nullptr) return 0;
  for (unsigned i = 0; i < list->count; ++i) {
    if (list->entries[i].severity == severity && list->entries[i].messageNumber == number) {
      RemoveEntry(list, i);
      break;
    }
  }
  return HeadSeverity(list);
}

void RemoveStatusAt(ZQStatusList *list, unsigned int index) {
  if (list == nullptr || index >= list->count) return;
  RemoveEntry(list, index);
}

int DupStatusEntry(ZQStatusEntry *destination, const ZQStatusEntry *source) {
  if (destination == nullptr) return 0;
  *destination = ZQStatusEntry{};
  if (source == nullptr) return 0;
  destination->severity = source->severity;
  destination->messageNumber = source->messageNumber;
  if (source->messageText != nullptr) {
    std::size_t length = std::strlen(source->messageText);
    if (source->severity == ZQ_SEVERITY_NOTE && source->messageNumber == kFreeTextNote) {
      // The free text of this note keeps the room in whole 8 KiB blocks that its readers have
      // always been given.
      std::size_t block = (length / kFreeTextBlock + 1) * kFreeTextBlock;
      destination->messageText = static_cast<char *>(zq_malloc(block));
      if (destination->messageText != nullptr) {
        std::memcpy(destination->messageText, source->messageText, length + 1);
      }
    } else {
      destination->messageText = zq_strndup(source->messageText, length);
    }
    if (destination->messageText == nullptr) return kNoMemory;
  }
  if (source->detailText != nullptr) {
    destination->detailText = zq_strdup(source->detailText);
    if (destination->detailText == nullptr) {
      ReleaseTexts(destination);
      return kNoMemory;
    }
  }
  return 0;
}

int StatusNoOp(unsigned int, unsigned int) {
  return 0;
}

}  // extern "C"
