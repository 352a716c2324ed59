// The definition operations: six kinds (read, change, create, delete, list, read several) run by
// one engine on the call frame, each operation a table of rows. Internal.
//
// An operation is
//
//   struct GetThing : Definition<GetThing, ZQGetByNameArgs, ZQGetThingReturn> {
//     static constexpr Op kId = Op::GetThing;             // its row of the operation table
//     static constexpr const auto &kReply = kThingReply;  // what its reply holds (reply.h)
//     static constexpr const Plan &kPlan = kGetThing;     // its rows below
//   };
//
// and its export packs the caller's arguments (context and status list aside) into one array of
// pointers, a value argument by its address: Run<GetThing>(context, status, {name, &option, out}).
//
// The Plan lists, by argument position:
//   In     an input: the record field it fills, its change bit, how it is passed (caller's
//          pointer, a u32 read through it, bytes copied whole, a copy by routine), when it counts
//          as given and what the record takes when it is absent;
//   Out    an output: the result field, its mask bit, how it is cleared before the call and how
//          it is handed over after it;
//   Rule   a check, in order: its test on an argument and the error it adds.
// What an operation needs beyond the rows (a conversion of its own) is a Copy or Custom row with
// its routine, or a hook the operation overrides as with any operation of the frame.
#ifndef ZQ_API_DEFINITIONS_H
#define ZQ_API_DEFINITIONS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <array>
#include <span>
#include <type_traits>

#include "api/engine.h"

namespace zq::api::def {

enum class Kind : uint8_t { Read, Change, Create, Delete, List, ReadSeveral };

inline constexpr size_t kNoField = SIZE_MAX;
// Names the record holds in 255-byte slots: longer caller names are refused (103).
inline constexpr size_t kMaxName = 254;
inline constexpr uint32_t kNameTooLong = 103;

// A record field of type T at an offset; ZQ_FIELD(Record, member).
template <class T>
struct At {
  size_t offset;
};
#define ZQ_FIELD(Record, member) \
  (::zq::api::def::At<std::remove_cvref_t<decltype(Record::member)>>{offsetof(Record, member)})

// ---- Inputs

enum class Pass : uint8_t {
  Name,     // const char*, at most 254 characters: the caller's pointer
  NewName,  // the new name of a change: given when non-empty and not the current name (argument 0)
  Text,     // const char* without bound: the caller's pointer
  Number,   // a u32 read through the argument
  Bytes,    // the argument's bytes copied whole into the field (a node, a struct, a time)
  Copy,     // copied by the row's routine, released by its release after the call
};

enum class Given : uint8_t {
  NonNull,  // the argument's pointer is not null
  KindSet,  // not null, and the first u32 it points to (a reference's kind) is not 0
  LowBit,   // not null, and bit 0 of the u32 it points to is set (a flags argument)
};

enum class Absent : uint8_t {
  Zero,       // the zeroed field: number 0, empty list, empty query, kind 0
  EmptyText,  // the empty text "", never a null pointer
  Words,      // the row's two default words (an enable flag of 1, a time criterion {1, 300})
};

enum class OnFailure : uint8_t {
  Return,  // a failed copy returns the routine's number, no entry added
  Add,     // a failed copy adds its number as an error and returns what AddStatus returns
};

using CopyRoutine = int (*)(void *field, const void *caller);
using ReleaseRoutine = void (*)(void *field);

struct In {
  uint8_t arg;
  size_t field;
  uint32_t bit = 0;
  Pass pass = Pass::Text;
  size_t size = 0;
  Given given = Given::NonNull;
  Absent absent = Absent::Zero;
  uint32_t words[2] = {};
  CopyRoutine copy = nullptr;
  ReleaseRoutine release = nullptr;
  OnFailure failure = OnFailure::Return;
  bool counted = true;  // counts in the nothing-to-change test of a change

  // Builders: with an absent default, a change bit, a routine's failure policy.
  constexpr In Bit(uint32_t b) const { In r = *this; r.bit = b; return r; }
  constexpr In OrEmptyText() const { In r = *this; r.absent = Absent::EmptyText; return r; }
  constexpr In OrWords(uint32_t first, uint32_t second = 0) const {
    In r = *this;
    r.absent = Absent::Words;
    r.words[0] = first;
    r.words[1] = second;
    return r;
  }
  constexpr In WhenKindSet() const { In r = *this; r.given = Given::KindSet; return r; }
  constexpr In WhenLowBit() const { In r = *this; r.given = Given::LowBit; return r; }
  constexpr In Uncounted() const { In r = *this; r.counted = false; return r; }
  constexpr In Adding() const { In r = *this; r.failure = OnFailure::Add; return r; }
};

inline constexpr In Name(uint8_t arg, At<char *> at) { return {arg, at.offset, 0, Pass::Name}; }
inline constexpr In NewName(uint8_t arg, At<char *> at) {
  return {arg, at.offset, 1, Pass::NewName, 0, Given::NonNull, Absent::EmptyText};
}
inline constexpr In Text(uint8_t arg, At<char *> at) { return {arg, at.offset, 0, Pass::Text}; }
inline constexpr In Number(uint8_t arg, At<uint32_t> at) {
  return {arg, at.offset, 0, Pass::Number, sizeof(uint32_t)};
}
template <class T>
constexpr In Whole(uint8_t arg, At<T> at) {
  return {arg, at.offset, 0, Pass::Bytes, sizeof(T)};
}

template <class F>
struct RoutineArgs;
template <class R, class T, class... Rest>
struct RoutineArgs<R (*)(T *, Rest...)> {
  using Type = T;
};

template <auto Dup>
int CopyBy(void *field, const void *caller) {
  using T = typename RoutineArgs<decltype(Dup)>::Type;
  return Dup(static_cast<T *>(field), static_cast<const T *>(caller));
}
template <auto Free>
void ReleaseBy(void *field) {
  using T = typename RoutineArgs<decltype(Free)>::Type;
  Free(static_cast<T *>(field), 0);
}

// A deep copy with the type's Dup routine, released with its Free routine.
template <auto Dup, auto Free, class T>
constexpr In Copied(uint8_t arg, At<T> at) {
  static_assert(std::is_same_v<typename RoutineArgs<decltype(Dup)>::Type, T> &&
                    std::is_same_v<typename RoutineArgs<decltype(Free)>::Type, T>,
                "the routines copy and release the field's type");
  return {arg, at.offset, 0, Pass::Copy, sizeof(T), Given::NonNull, Absent::Zero, {},
          CopyBy<Dup>, ReleaseBy<Free>};
}
// A copy or conversion of the operation's own.
template <class T>
constexpr In Converted(uint8_t arg, At<T> at, CopyRoutine copy, ReleaseRoutine release) {
  return {arg, at.offset, 0, Pass::Copy, sizeof(T), Given::NonNull, Absent::Zero, {}, copy,
          release};
}

// A schema reference: copied and its names converted into the host's counted form, released by
// the reference's codec (which reads that form); a failed copy or conversion adds its number.
int CopySchemaRefToHost(void *field, const void *caller);
void ReleaseSchemaRefCopy(void *field);
inline constexpr In SchemaRefIn(uint8_t arg, At<ZQWorkflowSchemaRef> at) {
  return Converted(arg, at, CopySchemaRefToHost, ReleaseSchemaRefCopy).Adding();
}

// Rows joined in order, for operations that share a run of rows.
template <size_t... N>
constexpr auto Join(const In (&...parts)[N]) {
  std::array<In, (N + ...)> rows{};
  size_t k = 0;
  ([&] { for (const In &row : parts) rows[k++] = row; }(), ...);
  return rows;
}

// A create sends no bits: its rows are the change's without them.
template <size_t N>
constexpr auto WithoutBits(std::array<In, N> rows) {
  for (In &row : rows) row.bit = 0;
  return rows;
}

// ---- Outputs

enum class Hand : uint8_t {
  Bytes,          // the field moved whole (number, time, list header, node, struct, union)
  Name,           // a fixed name: at most size - 1 bytes up to the NUL, always terminated
  Text,           // the text pointer of a counted text
  SchemaRef,      // converted from the host's names, then moved
  SchemaRefList,  // converted from the host's names, then the header moved
  TextList,       // the host's counted texts built into a text list
  NameList,       // the host's counted names converted, then the header moved
  Custom,         // the row's routine
};

enum class Clear : uint8_t {
  None,
  FirstWord,      // a count, a kind, a query's operation: the first u32 set to 0
  Pointer,        // a text pointer set to null
  Whole,          // every byte of the output
  NulAfterReset,  // a name buffer's first byte, once the status list is known
  CountAfterReset,  // a list's count, once the status list is known
};

using HandRoutine = void (*)(const Frame &frame, void *caller, void *field);

struct Out {
  uint8_t arg;
  size_t field;
  uint32_t bit = 0;
  Hand hand = Hand::Bytes;
  size_t size = 0;  // bytes of the caller's output
  Clear clear = Clear::None;
  HandRoutine routine = nullptr;

  constexpr Out Bit(uint32_t b) const { Out r = *this; r.bit = b; return r; }
  constexpr Out Clearing(Clear c) const { Out r = *this; r.clear = c; return r; }
};

template <class T>
constexpr Out Moved(uint8_t arg, At<T> at) {
  return {arg, at.offset, 0, Hand::Bytes, sizeof(T)};
}
// A list header, cleared by its count.
template <class T>
constexpr Out List(uint8_t arg, At<T> at) {
  return Moved(arg, at).Clearing(Clear::FirstWord);
}
template <size_t N>
constexpr Out FixedName(uint8_t arg, At<char[N]> at) {
  return {arg, at.offset, 0, Hand::Name, N};
}
inline constexpr Out TextOut(uint8_t arg, At<ZQCountedString> at) {
  return {arg, at.offset, 0, Hand::Text, sizeof(char *), Clear::Pointer};
}
inline constexpr Out SchemaRefOut(uint8_t arg, At<ZQWorkflowSchemaRef> at) {
  return {arg, at.offset, 0, Hand::SchemaRef, sizeof(ZQWorkflowSchemaRef), Clear::FirstWord};
}
inline constexpr Out SchemaRefListOut(uint8_t arg, At<ZQWorkflowSchemaRefList> at) {
  return {arg, at.offset, 0, Hand::SchemaRefList, sizeof(ZQWorkflowSchemaRefList),
          Clear::FirstWord};
}
inline constexpr Out TextListOut(uint8_t arg, At<ZQCountedStringList> at) {
  return {arg, at.offset, 0, Hand::TextList, sizeof(ZQTextList), Clear::FirstWord};
}
template <class T>
constexpr Out NameListOut(uint8_t arg, At<T> at) {
  static_assert(sizeof(T) == sizeof(ZQCountedStringList), "a name list header");
  return {arg, at.offset, 0, Hand::NameList, sizeof(ZQNameList), Clear::FirstWord};
}
// Caller is the caller's type of the output, which its Whole clear covers.
template <class Caller, class T>
constexpr Out CustomOut(uint8_t arg, At<T> at, HandRoutine routine) {
  return {arg, at.offset, 0, Hand::Custom, sizeof(Caller), Clear::None, routine};
}

// ---- Checks

enum class Test : uint8_t {
  Missing,  // the argument is null
  Outside,  // given, and the u32 it points to is below low or above high
  Custom,   // the row's predicate
};

using Predicate = bool (*)(const void *const *argv);

struct Rule {
  uint8_t arg;
  Test test;
  uint32_t number;
  uint32_t low = 0;
  uint32_t high = 0;
  uint32_t severity = 2;  // a warning (severity 1) is added and the call goes on
  Predicate fails = nullptr;
  bool afterFill = false;  // tested once the call context is filled, before the inputs

  constexpr Rule AfterFill() const { Rule r = *this; r.afterFill = true; return r; }
};

inline constexpr Rule Required(uint8_t arg, uint32_t number) { return {arg, Test::Missing, number}; }
inline constexpr Rule Within(uint8_t arg, uint32_t low, uint32_t high, uint32_t number) {
  return {arg, Test::Outside, number, low, high};
}

// ---- One operation

struct Plan {
  Kind kind;
  std::span<const In> inputs;
  std::span<const Out> outputs = {};
  std::span<const Rule> rules = {};
  size_t mask = kNoField;  // the output or change mask in the argument record
};

// The caller's arguments in the order of the export, context and status list aside.
using Argv = const void *const *;

// The engine's steps, on the operation's rows.
void ClearOutputs(const Plan &plan, Argv argv, bool afterReset);
Stop Check(const Plan &plan, Argv argv, Frame &frame);
// Fills the record; `copied` records the inputs whose copy must be released.
Stop Prepare(const Plan &plan, Argv argv, Frame &frame, void *args, uint64_t &copied);
void Release(const Plan &plan, void *args, uint64_t &copied);
void HandOver(const Plan &plan, Argv argv, const Frame &frame, void *result);

template <class Self, class Args, class Result>
struct Definition : Operation<Args, Result> {
  Argv argv = nullptr;
  uint64_t copied = 0;

  void ClearOutputs() { def::ClearOutputs(Self::kPlan, argv, false); }
  void AfterReset(Frame &) { def::ClearOutputs(Self::kPlan, argv, true); }
  Stop Check(Frame &frame) { return def::Check(Self::kPlan, argv, frame); }
  Stop Prepare(Frame &frame) {
    return def::Prepare(Self::kPlan, argv, frame, &this->args, copied);
  }
  void Release() { def::Release(Self::kPlan, &this->args, copied); }
  Stop HandOver(Frame &frame) {
    def::HandOver(Self::kPlan, argv, frame, &this->result);
    return {};
  }
};

// An operation that is its rows and nothing more.
template <Op Id, class Args, class Result, const auto &Reply, const Plan &Rows>
struct Plain : Definition<Plain<Id, Args, Result, Reply, Rows>, Args, Result> {
  static constexpr Op kId = Id;
  static constexpr const auto &kReply = Reply;
  static constexpr const Plan &kPlan = Rows;
};

template <class O>
uint32_t Run(ZQCallContext *context, ZQStatusList *status,
             std::initializer_list<const void *> arguments) {
  static_assert(O::kPlan.inputs.size() + O::kPlan.outputs.size() <= 64);
  O op;
  op.argv = arguments.begin();
  return HostCall(op, context, status);
}

}  // namespace zq::api::def

#endif
