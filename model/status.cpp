// Copies of status entries: the parts of the status-list routines that are not mechanical.
#include <cstring>

#include "common/alloc.h"
#include "model/zqapi.h"

extern "C" {

int DupStatusEntry(ZQStatusEntry *destination, const ZQStatusEntry *source) {
  if (destination == nullptr) return 0;
  memset(destination, 0, sizeof *destination);
  if (source == nullptr) return 0;
  destination->severity = source->severity;
  destination->number = source->number;
  if (source->messageText != nullptr) {
    if (source->severity == 0 && source->number == 8914) {
      // The free text of note 8914 keeps room to grow: the smallest multiple of 8192 bytes above
      // its length.
      size_t length = strlen(source->messageText);
      size_t room = (length / 8192 + 1) * 8192;
      destination->messageText = static_cast<char *>(zq_malloc(room));
      if (destination->messageText != nullptr)
        memcpy(destination->messageText, source->messageText, length + 1);
    } else {
      destination->messageText = zq_strdup(source->messageText);
    }
    if (destination->messageText == nullptr) return 300;
  }
  if (source->detail != nullptr) {
    destination->detail = zq_strdup(source->detail);
    if (destination->detail == nullptr) {
      zq_free(destination->messageText);
      destination->messageText = nullptr;
      return 300;
    }
  }
  return 0;
}

int DupStatusEntryV1(ZQStatusEntryV1 *destination, const ZQStatusEntryV1 *source) {
  if (destination == nullptr) return 0;
  memset(destination, 0, sizeof *destination);
  if (source == nullptr) return 0;
  destination->severity = source->severity;
  destination->number = source->number;
  if (source->messageText != nullptr) {
    destination->messageText = zq_strdup(source->messageText);
    if (destination->messageText == nullptr) return 300;
  }
  return 0;
}

}  // extern "C"
