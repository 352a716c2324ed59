// What every deep copy is made of: texts, flat arrays and child records built for the destination
// only, each released again when a later step of the same copy fails.
#ifndef ZQ_CONVERT_COPY_SUPPORT_H
#define ZQ_CONVERT_COPY_SUPPORT_H

#include <cstring>

#include "convert/engine.h"

namespace zq::conv::copy {

template <class T>
T *NewZeroed() {
  return static_cast<T *>(zq_calloc(1, sizeof(T)));
}

inline int DupText(char **to, const char *from) {
  *to = nullptr;
  if (from == nullptr) return kOk;
  *to = zq_strdup(from);
  return *to != nullptr ? kOk : kCopyNoMemory;
}

// A name slot's text up to its terminator, read and written inside the slot only.
template <size_t N>
void CopyName(char (&to)[N], const char (&from)[N]) {
  NameUp(from, N, to, N);
}

// The texts of a record duplicated in row order; on failure those already made are released.
template <class T, size_t N>
int DupTexts(T *destination, const T *source, char *T::*const (&rows)[N]) {
  for (size_t i = 0; i < N; ++i) {
    if (int rc = DupText(&(destination->*rows[i]), source->*rows[i]); rc != kOk) {
      for (size_t j = 0; j < i; ++j) {
        zq_free(destination->*rows[j]);
        destination->*rows[j] = nullptr;
      }
      return rc;
    }
  }
  return kOk;
}

// A new block holding count items copied as bytes; null for none (count 0 or no array).
template <class T>
int DupItems(T **to, const T *from, uint32_t count) {
  *to = nullptr;
  if (count == 0 || from == nullptr) return kOk;
  *to = static_cast<T *>(zq_calloc(count, sizeof(T)));
  if (*to == nullptr) return kCopyNoMemory;
  std::memcpy(static_cast<void *>(*to), from, size_t(count) * sizeof(T));
  return kOk;
}

template <class L>
int FlatCopy(L *destination, const L *source) {
  if (destination == nullptr || source == nullptr) return kNullArgument;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  int rc = DupItems(&destination->items, source->items, source->count);
  if (rc == kOk && destination->items != nullptr) destination->count = source->count;
  return rc;
}

// A pointer member: null stays null, else a copy of the pointed-to record.
template <class T>
int Pointed(T **to, T *from, int (*copy)(T **, const T *)) {
  *to = nullptr;
  return from == nullptr ? kOk : copy(to, from);
}

// A required child record: a zeroed block filled by its copy; null gives 233.
template <class T>
int RequiredChild(T **to, const T *from, int (*copy)(T *, const T *)) {
  *to = nullptr;
  if (from == nullptr) return kNullArgument;
  T *child = NewZeroed<T>();
  if (child == nullptr) return kCopyNoMemory;
  if (int rc = copy(child, from); rc != kOk) {
    zq_free(child);
    return rc;
  }
  *to = child;
  return kOk;
}

// Two members built in order; when the second fails the first is released with its codec.
template <auto FirstCodec, class T, class A, class B, class CopyA, class CopyB>
int InOrder(T *destination, const T *source, A T::*first, CopyA copyFirst, B T::*second,
            CopyB copySecond) {
  int rc = copyFirst(&(destination->*first), &(source->*first));
  if (rc == kOk) {
    rc = copySecond(&(destination->*second), &(source->*second));
    if (rc != kOk) FreeCopy<FirstCodec>(&(destination->*first));
  }
  return rc;
}

// Items copied by their copy, released with their codec when a later one fails.
template <auto ItemCopy, auto ItemCodec, class L>
int CopyItems(L *destination, const L *source) {
  return ConvertList(
      const_cast<L *>(source), destination, [](auto *s, auto *d) { return ItemCopy(d, s); },
      ListMode::Standard, &FreeCopy<ItemCodec>, kCopyNoMemory);
}

template <class T>
int ZeroOnFailure(T *destination, int rc) {
  if (rc != kOk) std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  return rc;
}

}  // namespace zq::conv::copy

#endif
