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

void StorePointer(char *at, void *p) { std::memcpy(at, &p, sizeof p); }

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

int RunMembers(const Member *rows, size_t count, char *source, char *destination) {
  for (size_t i = 0; i < count; ++i) {
    const Member &r = rows[i];
    char *from = source + r.from;
    char *to = destination + r.to;
    switch (r.op) {
      case Op::Copy:
        std::memcpy(to, from, r.size);
        break;
      case Op::Move:
        std::memcpy(to, from, r.size);
        std::memset(from, 0, r.size);
        break;
      case Op::NameUp:
        NameUp(from, r.size, to, kNameSlot);
        break;
      case Op::NameDown:
        NameDown(from, r.size, to);
        break;
      case Op::NameCut31:
        NameCut31(from, r.size, to);
        break;
      case Op::Nested:
        if (int rc = r.step(from, to); rc != kOk) return rc;
        break;
      case Op::Child: {
        StorePointer(to, nullptr);
        void *child = LoadPointer(from);
        if (child == nullptr) break;
        void *block = zq_calloc(1, r.size);
        if (block == nullptr) return kNoMemory;
        if (int rc = r.step(child, block); rc != kOk) {
          zq_free(block);
          return rc;
        }
        StorePointer(to, block);
        break;
      }
      case Op::DupText: {
        StorePointer(to, nullptr);
        auto *text = static_cast<const char *>(LoadPointer(from));
        if (text == nullptr) break;
        char *copy = zq_strdup(text);
        if (copy == nullptr) return kNoMemory;
        StorePointer(to, copy);
        break;
      }
      case Op::CutText31: {
        StorePointer(to, nullptr);
        auto *text = static_cast<const char *>(LoadPointer(from));
        if (text == nullptr) break;
        auto *cut = static_cast<char *>(zq_calloc(1, kLegacyText + 1));
        if (cut == nullptr) return kNoMemory;
        NameCut31(text, kNameSlot, cut);
        StorePointer(to, cut);
        break;
      }
      case Op::Slot:
        NameUp(from, r.size, to, r.size);
        break;
    }
  }
  return kOk;
}

int ConvertRecord(const RecordTable &table, void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, table.destinationSize);
  int rc = RunMembers(table.rows, table.count, static_cast<char *>(source),
                      static_cast<char *>(destination));
  if (rc != kOk) {
    if (table.release != nullptr) table.release(destination);
    std::memset(destination, 0, table.destinationSize);
  }
  return rc;
}

int ConvertUnion(const UnionTable &table, void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, table.destinationSize);
  uint32_t kind;
  std::memcpy(&kind, source, sizeof kind);
  const Arm *arm = nullptr;
  for (size_t i = 0; i < table.count && arm == nullptr; ++i)
    if (kind >= table.arms[i].first && kind <= table.arms[i].last) arm = &table.arms[i];
  if (arm == nullptr) {
    if (table.otherwise != kOk) return table.otherwise;
    std::memcpy(destination, &kind, sizeof kind);
    return kOk;
  }
  if (arm->status != kOk) return arm->status;
  uint32_t to = arm->mapTo < 0 ? kind : static_cast<uint32_t>(arm->mapTo);
  std::memcpy(destination, &to, sizeof to);
  int rc = RunMembers(arm->rows, arm->count, static_cast<char *>(source) + table.sourcePayload,
                      static_cast<char *>(destination) + table.destinationPayload);
  if (rc != kOk) std::memset(destination, 0, table.destinationSize);
  return rc;
}

}  // namespace zq::conv
