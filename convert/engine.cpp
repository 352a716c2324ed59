#include "convert/engine.h"

#include <algorithm>

#include "charset/charset.h"

namespace zq::conv {

namespace {

constexpr size_t kLegacyText = 30;  // bytes of text a ZQLegacyName holds
constexpr size_t kNameSlot = 255;

void *LoadPointer(const char *at) {
  void *p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

void StorePointer(char *at, void *p) {
  std::memcpy(at, &p, sizeof p);
}

// The charset's scans stop at the terminator and read up to 31 bytes: a shorter slot is read
// through a terminated copy.
using Scratch = char[kLegacyText + 2];
const char *Terminated(const char *source, size_t from, Scratch &scratch) {
  if (from > kLegacyText + 1) return source;
  std::memset(scratch, 0, sizeof scratch);
  std::memcpy(scratch, source, strnlen(source, from - 1));
  return scratch;
}

}  // namespace

void NameUp(const char *source, size_t from, char *destination, size_t to) {
  size_t n = std::min(strnlen(source, from - 1), to - 1);
  std::memcpy(destination, source, n);
  destination[n] = '\0';
}

void NameDown(const char *source, size_t from, char *destination) {
  Scratch scratch;
  source = Terminated(source, from, scratch);
  int n = CharsetPrefixBytes(source, static_cast<int>(kLegacyText));
  if (n < 0) n = 0;
  CharsetSafeCopy(destination, source, static_cast<size_t>(n));
  destination[n] = '\0';
}

void NameCut31(const char *source, size_t from, char *destination) {
  Scratch scratch;
  source = Terminated(source, from, scratch);
  CharsetSafeCopy(destination, source, kLegacyText + 1);
  // Ending the slot at its 31st byte would split a character that ends there: keep it out.
  if (destination[kLegacyText] != '\0') CharsetSafeCopy(destination, source, kLegacyText);
  destination[kLegacyText] = '\0';
}

bool FitsLegacy(const char *source, size_t bound, size_t *length) {
  size_t n = strnlen(source, std::min(bound, kLegacyText + 1));
  if (n > kLegacyText) return false;
  char scratch[kLegacyText + 2] = {};
  std::memcpy(scratch, source, n);
  *length = n;
  return CharsetPrefixBytes(scratch, static_cast<int>(kLegacyText)) == static_cast<int>(n);
}

int TextRow(const Member &row, char *from, char *to) {
  StorePointer(to, nullptr);
  auto *text = static_cast<const char *>(LoadPointer(from));
  if (text == nullptr) return kOk;
  char *copy;
  if (row.op == Op::DupText) {
    copy = zq_strdup(text);
  } else {
    copy = static_cast<char *>(zq_calloc(1, kLegacyText + 1));
    if (copy != nullptr) NameCut31(text, kNameSlot, copy);
  }
  if (copy == nullptr) return kNoMemory;
  StorePointer(to, copy);
  return kOk;
}

}  // namespace zq::conv
