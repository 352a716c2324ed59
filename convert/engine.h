// The engines every generation converter runs on (hidden). A converter is a table: list rules, the
// arms of a union by kind, or the members of a record by offset; the engines carry out the common
// procedure (null check, zeroed destination, first failure ends the walk, partial results
// released, zero destination on failure) so that a table says only what is the family's own.
#ifndef ZQ_CONVERT_ENGINE_H
#define ZQ_CONVERT_ENGINE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/alloc.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace zq::conv {

// The engines are expanded into every converter: a converter then is the straight code its table
// describes, without calls between engine and rows.
#define ZQ_CONV_INLINE inline __attribute__((always_inline))

inline constexpr int kOk = 0;
inline constexpr int kNullArgument = 233;
inline constexpr int kNoMemory = 154;
inline constexpr int kUnknownKind = 310;
inline constexpr int kCannotHold = 8949;
// The deep copies' number for no memory.
inline constexpr int kCopyNoMemory = 300;
// An element step's answer for an element a filtering list leaves out (never returned outside).
inline constexpr int kDropped = -1;

// A converter seen through void pointers, as the tables hold them.
using Step = int (*)(void *source, void *destination);
// Releases what an object points to (not the object).
using Release = void (*)(void *object);

template <class F>
struct Signature;
template <class S, class D>
struct Signature<int (*)(S *, D *)> {
  using Source = S;
  using Destination = D;
};

template <auto F>
ZQ_CONV_INLINE int Erased(void *source, void *destination) {
  using Sig = Signature<decltype(F)>;
  return F(static_cast<typename Sig::Source *>(source),
           static_cast<typename Sig::Destination *>(destination));
}

// Free mode of the object's codec on the calling thread's context.
template <auto Codec>
void ReleaseBy(void *object) {
  rpc_xdr_free(rpc_get_thread_ctx(), zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(Codec)), object);
}

// Free mode with no context, as the system's release call runs it: what the deep copies use.
template <auto Codec>
void FreeCopy(void *object) {
  rpc_xdr_free(nullptr, zq_xdrproc(reinterpret_cast<zq_xdrproc_t>(Codec)), object);
}

// ---- Name primitives on slots: reads stay inside the source slot.

// Up: the text of a slot of from bytes (at most from - 1) into a slot of to bytes.
void NameUp(const char *source, size_t from, char *destination, size_t to);
// Down: the whole-character cut to 30 bytes of a slot of from bytes.
void NameDown(const char *source, size_t from, char *destination);
// The cut of the record converters that copy 31 bytes and end the slot at its 31st byte; a
// character that the 31st byte would split stays out.
void NameCut31(const char *source, size_t from, char *destination);
// True when a name of at most max bytes read inside [source, source + bound) is kept whole by the
// down cut; its length goes to length.
bool FitsLegacy(const char *source, size_t bound, size_t *length);

// ---- Records and union arms: one row per member, offsets from the record (or the payload).

enum class Op : uint8_t {
  Copy,       // size bytes copied
  Move,       // size bytes copied, then the source's zeroed
  NameUp,     // a name slot of size bytes into a ZQName slot
  NameDown,   // a ZQName slot cut into a ZQLegacyName slot
  NameCut31,  // a ZQName slot cut as NameCut31 into a ZQLegacyName slot
  Nested,     // step(source member, destination member)
  Child,      // a pointer: null stays null, else a zeroed block of size bytes filled by step
  DupText,    // a text pointer duplicated when not null
  CutText31,  // a text pointer copied into a new 31-byte buffer, cut as NameCut31
  Slot,       // the text of a slot of size bytes into a slot of the same size, terminated
};

struct Member {
  Op op;
  uint32_t from;
  uint32_t to;
  uint32_t size;
  Step step;
};

constexpr Member Copy(size_t from, size_t to, size_t size) {
  return {Op::Copy, uint32_t(from), uint32_t(to), uint32_t(size), nullptr};
}
constexpr Member Move(size_t from, size_t to, size_t size) {
  return {Op::Move, uint32_t(from), uint32_t(to), uint32_t(size), nullptr};
}
constexpr Member NameUpAt(size_t from, size_t to, size_t sourceSlot) {
  return {Op::NameUp, uint32_t(from), uint32_t(to), uint32_t(sourceSlot), nullptr};
}
constexpr Member NameDownAt(size_t from, size_t to) {
  return {Op::NameDown, uint32_t(from), uint32_t(to), 255, nullptr};
}
constexpr Member NameCut31At(size_t from, size_t to) {
  return {Op::NameCut31, uint32_t(from), uint32_t(to), 255, nullptr};
}
constexpr Member SlotText(size_t from, size_t to, size_t size) {
  return {Op::Slot, uint32_t(from), uint32_t(to), uint32_t(size), nullptr};
}
constexpr Member Nested(size_t from, size_t to, Step step) {
  return {Op::Nested, uint32_t(from), uint32_t(to), 0, step};
}
constexpr Member Child(size_t from, size_t to, size_t childSize, Step step) {
  return {Op::Child, uint32_t(from), uint32_t(to), uint32_t(childSize), step};
}
constexpr Member DupText(size_t from, size_t to) {
  return {Op::DupText, uint32_t(from), uint32_t(to), 0, nullptr};
}
constexpr Member CutText31(size_t from, size_t to) {
  return {Op::CutText31, uint32_t(from), uint32_t(to), 0, nullptr};
}

// Out of line: the text rows.
int TextRow(const Member &row, char *from, char *to);

// One row, its operation known when the table is compiled: copies become moves of constant
// size and nested converters direct calls.
template <const Member *Rows, size_t I>
ZQ_CONV_INLINE int RunRow(char *source, char *destination) {
  constexpr Member R = Rows[I];
  char *from = source + R.from;
  char *to = destination + R.to;
  if constexpr (R.op == Op::Copy) {
    std::memcpy(to, from, R.size);
  } else if constexpr (R.op == Op::Move) {
    std::memcpy(to, from, R.size);
    std::memset(from, 0, R.size);
  } else if constexpr (R.op == Op::NameUp) {
    NameUp(from, R.size, to, 255);
  } else if constexpr (R.op == Op::NameDown) {
    NameDown(from, R.size, to);
  } else if constexpr (R.op == Op::NameCut31) {
    NameCut31(from, R.size, to);
  } else if constexpr (R.op == Op::Slot) {
    NameUp(from, R.size, to, R.size);
  } else if constexpr (R.op == Op::Nested) {
    return R.step(from, to);
  } else if constexpr (R.op == Op::Child) {
    void *child;
    std::memcpy(&child, from, sizeof child);
    std::memset(to, 0, sizeof child);
    if (child == nullptr) return kOk;
    void *block = zq_calloc(1, R.size);
    if (block == nullptr) return kNoMemory;
    if (int rc = R.step(child, block); rc != kOk) {
      zq_free(block);
      return rc;
    }
    std::memcpy(to, &block, sizeof block);
  } else {
    return TextRow(R, from, to);
  }
  return kOk;
}

// Runs the rows in order and stops at the first that fails, returning its number. A Child row
// releases its own block on failure; what earlier rows built is the caller's to release.
template <const Member *Rows, size_t N>
ZQ_CONV_INLINE int RunMembers(char *source, char *destination) {
  return [&]<size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    int rc = kOk;
    (void)(((rc = RunRow<Rows, I>(source, destination)) == kOk) && ...);
    return rc;
  }
  (std::make_index_sequence<N>{});
}

// A record converter: zero the destination, run the rows; on failure release the destination
// with release (when given) and zero it.
struct RecordTable {
  const Member *rows;
  size_t count;
  size_t destinationSize;
  Release release;
};

template <const RecordTable &T>
ZQ_CONV_INLINE int ConvertRecord(void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, T.destinationSize);
  int rc =
      RunMembers<T.rows, T.count>(static_cast<char *>(source), static_cast<char *>(destination));
  if (rc != kOk) {
    if (T.release != nullptr) T.release(destination);
    std::memset(destination, 0, T.destinationSize);
  }
  return rc;
}

template <class S, class D, size_t N>
constexpr RecordTable Record(const Member (&rows)[N], Release release = nullptr) {
  return {rows, N, sizeof(D), release};
}

// ---- Unions: {u32 kind; payload}. An arm covers kinds first..last; its rows work on the
// payloads; mapTo gives the destination another kind; status ends the arm with that number.
struct Arm {
  uint32_t first;
  uint32_t last;
  const Member *rows;
  size_t count;
  int status;
  int64_t mapTo;  // -1: the kind is kept
};

template <size_t N>
constexpr Arm Kinds(uint32_t first, uint32_t last, const Member (&rows)[N]) {
  return {first, last, rows, N, kOk, -1};
}
constexpr Arm Kinds(uint32_t first, uint32_t last) {
  return {first, last, nullptr, 0, kOk, -1};
}
constexpr Arm Refuse(uint32_t first, uint32_t last, int status = kUnknownKind) {
  return {first, last, nullptr, 0, status, -1};
}
constexpr Arm MapKind(uint32_t first, uint32_t last, uint32_t to) {
  return {first, last, nullptr, 0, kOk, to};
}
template <size_t N>
constexpr Arm MapKind(uint32_t first, uint32_t last, uint32_t to, const Member (&rows)[N]) {
  return {first, last, rows, N, kOk, to};
}

struct UnionTable {
  const Arm *arms;
  size_t count;
  size_t sourcePayload;
  size_t destinationPayload;
  size_t destinationSize;
  int otherwise;  // kinds without an arm: 310, or 0 to carry the kind with an empty payload
};

template <class S, class D, size_t N>
constexpr UnionTable Union(const Arm (&arms)[N], int otherwise = kUnknownKind) {
  return {arms, N, offsetof(S, u), offsetof(D, u), sizeof(D), otherwise};
}

// The arm converter: zero the destination, copy the kind, run the arm; on failure zero it.
template <const UnionTable &T, size_t I>
ZQ_CONV_INLINE int RunArm(uint32_t kind, char *source, char *destination) {
  constexpr Arm arm = T.arms[I];
  if constexpr (arm.status != kOk) {
    return arm.status;
  } else {
    uint32_t to = arm.mapTo < 0 ? kind : static_cast<uint32_t>(arm.mapTo);
    std::memcpy(destination, &to, sizeof to);
    int rc = RunMembers<arm.rows, arm.count>(source + T.sourcePayload,
                                             destination + T.destinationPayload);
    if (rc != kOk) std::memset(destination, 0, T.destinationSize);
    return rc;
  }
}

template <const UnionTable &T>
ZQ_CONV_INLINE int ConvertUnion(void *source, void *destination) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  std::memset(destination, 0, T.destinationSize);
  uint32_t kind;
  std::memcpy(&kind, source, sizeof kind);
  auto *s = static_cast<char *>(source);
  auto *d = static_cast<char *>(destination);
  return [&]<size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    int rc = T.otherwise;
    bool matched = false;
    (void)((kind >= T.arms[I].first && kind <= T.arms[I].last &&
            (matched = true, rc = RunArm<T, I>(kind, s, d), true)) ||
           ...);
    if (!matched && T.otherwise == kOk) std::memcpy(d, &kind, sizeof kind);
    return rc;
  }
  (std::make_index_sequence<T.count>{});
}

// ---- Lists {u32 count; items}.
enum class ListMode : uint8_t {
  Standard,    // the count follows the converted elements; failure releases them
  Filtering,   // as Standard, an element step may drop its element (kDropped)
  Copying,     // the elements share the source's memory: failure releases the array (and what
               // releaseElement gives, which is the destination's own)
  CountFirst,  // the count is the source's at once; failure keeps what was converted
};

template <class SL, class DL, class F>
int ConvertList(SL *source, DL *destination, F &&element, ListMode mode,
                Release releaseElement = nullptr, int noMemory = kNoMemory) {
  if (source == nullptr || destination == nullptr) return kNullArgument;
  using Item = std::remove_pointer_t<decltype(destination->items)>;
  std::memset(static_cast<void *>(destination), 0, sizeof *destination);
  // A count without an array holds nothing to convert.
  if (source->count == 0 || source->items == nullptr) return kOk;
  auto *items = static_cast<Item *>(zq_calloc(source->count, sizeof(Item)));
  if (items == nullptr) return noMemory;
  destination->items = items;
  if (mode == ListMode::CountFirst) destination->count = source->count;
  for (uint32_t i = 0; i < source->count; ++i) {
    Item *slot = mode == ListMode::CountFirst ? &items[i] : &items[destination->count];
    int rc = element(&source->items[i], slot);
    if (rc == kOk) {
      if (mode != ListMode::CountFirst) ++destination->count;
      continue;
    }
    if (rc == kDropped && mode == ListMode::Filtering) continue;
    if (mode == ListMode::CountFirst) return rc;
    if (releaseElement != nullptr)
      for (uint32_t j = 0; j < destination->count; ++j) releaseElement(&items[j]);
    zq_free(items);
    std::memset(static_cast<void *>(destination), 0, sizeof *destination);
    return rc;
  }
  return kOk;
}

// A list converted element by element with an exported element converter.
template <auto Element, class SL, class DL>
int ConvertListWith(SL *source, DL *destination, ListMode mode, Release releaseElement) {
  return ConvertList(
      source, destination, [](auto *s, auto *d) { return Element(s, d); }, mode, releaseElement);
}

}  // namespace zq::conv

#endif
