// Small pieces the operations share when they copy inputs and hand a reply over. Internal.
#ifndef ZQ_API_HANDOVER_H
#define ZQ_API_HANDOVER_H

#include <cstdint>
#include <optional>

#include "api/reply.h"

namespace zq::api {

// A copy routine's failure ends the call with its number.
inline std::optional<uint32_t> Copied(int rc) {
  if (rc != 0) return static_cast<uint32_t>(rc);
  return std::nullopt;
}

// Moves a list header (or any plain member) out of the reply: the caller owns it now.
template <class T>
void MoveHeader(T *to, T &from) {
  *to = from;
  from = {};
}

// The reply of the host services that return their status alone.
inline constexpr ReplyMember kHostStatusReply[] = {
    ZQ_REPLY_MEMBER(ZQHostStatusReturn, status, reply::Status),
};

}  // namespace zq::api

#endif
