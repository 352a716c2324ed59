// Entries with their field values: the deep copy of a list of them.
#include "common/alloc.h"
#include "model/zqapi.h"

// Builds the copy in place; whichever step fails, the caller gets an empty list and 300, not the
// failing routine's own number.
extern "C" int DupEntryWithFieldsList(ZQEntryWithFieldsList *destination,
                                      const ZQEntryWithFieldsList *source) {
  constexpr int kNoMemory = 300;
  if (destination == nullptr) return 0;
  *destination = ZQEntryWithFieldsList{0, nullptr};
  if (source == nullptr || source->count == 0 || source->items == nullptr) return 0;
  destination->items =
      static_cast<ZQEntryWithFields *>(zq_calloc(source->count, sizeof(ZQEntryWithFields)));
  if (destination->items == nullptr) return kNoMemory;
  // Set before the loop so that a release after a failure at entry 2 of 5 walks the whole array;
  // entries not reached are still zeroed.
  destination->count = source->count;
  for (unsigned i = 0; i < source->count; ++i) {
    ZQEntryWithFields &to = destination->items[i];
    const ZQEntryWithFields &from = source->items[i];
    // Each copied entry gets its own fieldValues block, even where the source pointer is null.
    if (DupEntryIdList(&to.entryId, &from.entryId) != 0 ||
        (to.fieldValues =
             static_cast<ZQFieldValueList *>(zq_calloc(1, sizeof(ZQFieldValueList)))) == nullptr ||
        DupFieldValueList(to.fieldValues, from.fieldValues) != 0) {
      FreeEntryWithFieldsList(destination, 0);
      return kNoMemory;
    }
  }
  return 0;
}
