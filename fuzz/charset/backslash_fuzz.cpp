// ParseBackslashList on outside text, and writing back what it read.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_common.h"

// Parses the text, writes the list back and parses the result again; both lists must hold the same
// numbers in the same order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text = zq::fuzz::TakeCharsetAndText(data, size);
  CodeNumberList list;
  int rc = ParseBackslashList(text.c_str(), &list);
  if (rc != 0 && (list.count != 0 || list.entries != nullptr)) abort();
  if (rc == 0 && list.count > text.size()) abort();
  std::vector<char> buffer(text.size() + 16);
  uint32_t position = 0;
  // A nonzero result is accepted and skips the second parse.
  if (WriteBackslashList(&list, &position, static_cast<uint32_t>(buffer.size()), buffer.data()) ==
      0) {
    CodeNumberList again;
    if (ParseBackslashList(buffer.data(), &again) != 0 || again.count != list.count) abort();
    for (uint32_t i = 0; i < list.count; ++i) {
      if (again.entries[i].number != list.entries[i].number) abort();
    }
    free(again.entries);
  }
  // After a failed parse the first check has established that this is null, so the call does
  // nothing.
  free(list.entries);
  return 0;
}
