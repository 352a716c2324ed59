// The library's copy of the host table and the fixed entries it calls. Internal.
#ifndef ZQ_API_HOST_H
#define ZQ_API_HOST_H

#include <cstdint>

#include "api/zqi.h"

namespace zq::api {

// Fixed entries that are not procedures of numbered operations.
namespace slot {
inline constexpr uint16_t kBeginCall = 1526;
inline constexpr uint16_t kEndCall = 1527;
inline constexpr uint16_t kInterfaceVersion = 1680;
inline constexpr uint16_t kPermission = 1686;
inline constexpr uint16_t kXdrOpaque = 1708;
inline constexpr uint16_t kXdrString = 1709;
inline constexpr uint16_t kXdrGuardOff = 1710;
inline constexpr uint16_t kXdrGuardOn = 1711;
inline constexpr uint16_t kXdrBytes = 1712;
inline constexpr uint16_t kServerInfo = 1577;  // operation 36, also the charset query
}  // namespace slot

inline constexpr uint32_t kServerInfoOperation = 36;

// Written once by ZQIInitialization, before any other call, and only read afterwards.
extern ZQHostTable gHostTable;

// The entry of a slot as a function of type F, or null (also before initialization).
template <class F>
F HostEntry(uint16_t slot) {
  return reinterpret_cast<F>(gHostTable.entries[slot].function);
}

// The frame's fixed host calls; a null entry is skipped.
void NotifyBegin(uint32_t operation);
void NotifyEnd();
void SendInterfaceVersion();
// 0 (a refusal) also when the host has no permission entry.
uint32_t AskPermission(uint32_t operation);

}  // namespace zq::api

#endif
