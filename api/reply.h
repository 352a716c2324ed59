// What a reply holds that the host allocated, member by member: where it is, in which form and
// how it is released when it is not handed over. Internal.
//
// The form is the one the host writes in process, which is not always the wire record's type (a
// name list comes as a ZQCountedStringList where the record holds 255-byte slots), so members are
// released by their host form and never through the record's codec. The echo of the call context
// heads every reply and is not listed: its texts are the caller's, borrowed.
//
// A hand-over moves a member to the caller and zeroes it in the reply; after the call every
// member listed is released, so what was not handed over cannot leak, and a list converted to the
// caller's form must be handed over or released before that.
#ifndef ZQ_API_REPLY_H
#define ZQ_API_REPLY_H

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <type_traits>

#include "api/zqi.h"

namespace zq::api {

enum class Form : uint8_t {
  Status,       // ZQStatusList: merged into the caller's list, else released
  Text,         // char*, released with free
  CountedText,  // {u32 length; char* bytes}
  HostNames,    // a {count; pointer} header holding ZQCountedString items (host form of names)
  Routine,      // released by the release routine of its type
  Codec,        // released by running its codec in free mode on the thread's context
  Held,         // a pointer to a list header the host allocated, released with the header
};

struct ReplyMember {
  const char *name;
  size_t offset;
  Form form;
  void (*release)(void *member);
};

using ReplyTable = std::span<const ReplyMember>;

namespace reply {

void ReleaseText(void *member);
void ReleaseCountedText(void *member);
inline void ReleaseStatus(void *member) {
  auto *list = static_cast<ZQStatusList *>(member);
  if (list->count == 0 && list->entries == nullptr) return;  // merged, or the host sent none
  FreeStatusList(list, 0);
}
void ReleaseHostNames(void *member);

template <class F>
struct FirstArgument;
template <class T, class... Rest>
struct FirstArgument<void (*)(T *, Rest...)> {
  using Type = T;
};

template <auto Free>
void ByRoutine(void *member) {
  using T = typename FirstArgument<decltype(Free)>::Type;
  Free(static_cast<T *>(member), 0);
}

template <auto Free>
void HeldBy(void *member) {
  using T = typename FirstArgument<decltype(Free)>::Type;
  T **held = static_cast<T **>(member);
  Free(*held, 1);
  *held = nullptr;
}

void RunCodecFree(xdrproc_t codec, void *member);

template <auto Codec>
void ByCodec(void *member) {
  RunCodecFree(reinterpret_cast<xdrproc_t>(Codec), member);
}

// A release bound to the member type M it accepts (checked when a member is listed).
template <class Accepts>
struct How {
  Form form;
  void (*release)(void *);
  template <class M>
  static constexpr bool Fits = Accepts::template Fits<M>;
  constexpr ReplyMember At(const char *name, size_t offset) const {
    return {name, offset, form, release};
  }
};

template <class T>
struct Exactly {
  template <class M>
  static constexpr bool Fits = std::is_same_v<M, T>;
};
// Any {u32 count; pointer} list header: the host's form may differ from the record's type.
struct AnyListHeader {
  template <class M>
  static constexpr bool Fits = sizeof(M) == 16 && std::is_standard_layout_v<M>;
};

inline constexpr How<Exactly<ZQStatusList>> Status{Form::Status, ReleaseStatus};
inline constexpr How<Exactly<char *>> Text{Form::Text, ReleaseText};
inline constexpr How<AnyListHeader> CountedText{Form::CountedText, ReleaseCountedText};
inline constexpr How<AnyListHeader> HostNames{Form::HostNames, ReleaseHostNames};

template <auto Free>
inline constexpr How<Exactly<typename FirstArgument<decltype(Free)>::Type>> Routine{
    Form::Routine, ByRoutine<Free>};

template <auto Free>
inline constexpr How<Exactly<typename FirstArgument<decltype(Free)>::Type *>> Held{Form::Held,
                                                                                   HeldBy<Free>};

template <class F>
struct CodedType;
template <class T>
struct CodedType<bool_t (*)(XDR *, T *)> {
  using Type = T;
};

template <auto C>
inline constexpr How<Exactly<typename CodedType<decltype(C)>::Type>> Codec{Form::Codec,
                                                                          ByCodec<C>};

}  // namespace reply

// One member of a reply table: ZQ_REPLY_MEMBER(ZQNameListReturn, names, reply::HostNames).
#define ZQ_REPLY_MEMBER(Record, member, how)                                                 \
  ([]() constexpr {                                                                           \
    static_assert(std::remove_cvref_t<decltype(how)>::template Fits<decltype(Record::member)>, \
                  #member " is not of the form its release expects");                        \
    return (how).At(#member, offsetof(Record, member));                                      \
  }())

// Releases every member of the table in result.
inline void ReleaseReply(ReplyTable table, void *result) {
  for (const ReplyMember &m : table) m.release(static_cast<char *>(result) + m.offset);
}

consteval size_t StatusMembers(ReplyTable table) {
  size_t n = 0;
  for (const ReplyMember &m : table) n += m.form == Form::Status ? 1 : 0;
  return n;
}

// The header in front of reply data, its numbers in host order.
inline ZQDataReplyHeader ReadDataReplyHeader(const void *bytes) {
  ZQDataReplyHeader header;
  std::memcpy(&header, bytes, sizeof header);
  return {ntohl(header.compressed), ntohl(header.uncompressedLength)};
}
static_assert(sizeof(ZQDataReplyHeader) == 8);

inline bool HoldsDataHeader(const ZQCountedString &reply) {
  return reply.bytes != nullptr && reply.length >= sizeof(ZQDataReplyHeader);
}

// The data behind the header of a large value or an export, in a buffer of its own with a NUL
// behind it (not counted); released unless taken.
struct ReplyData {
  char *bytes = nullptr;
  uint32_t length = 0;
  bool compressed = false;

  ReplyData() = default;
  ReplyData(const ReplyData &) = delete;
  ReplyData &operator=(const ReplyData &) = delete;
  ~ReplyData() { std::free(bytes); }

  // Copies the data of a reply that holds a header and releases the reply's bytes; false when
  // there is no memory for the copy.
  bool Take(ZQCountedString &reply);
  // Packed data is unpacked in place of the copy (data without the container's magic stays as it
  // came); false when it does not unpack.
  bool Unpack();
  char *Hand() {
    char *b = bytes;
    bytes = nullptr;
    return b;
  }
};

// The replies of the generic records.
inline constexpr ReplyMember kStatusReturnReply[] = {
    ZQ_REPLY_MEMBER(ZQStatusReturn, status, reply::Status),
};
inline constexpr ReplyMember kBytesReturnReply[] = {
    ZQ_REPLY_MEMBER(ZQBytesReturn, data, reply::CountedText),
    ZQ_REPLY_MEMBER(ZQBytesReturn, status, reply::Status),
};
inline constexpr ReplyMember kNameListReturnReply[] = {
    ZQ_REPLY_MEMBER(ZQNameListReturn, names, reply::HostNames),
    ZQ_REPLY_MEMBER(ZQNameListReturn, status, reply::Status),
};

}  // namespace zq::api

#endif
