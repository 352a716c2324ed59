// Process-wide state of the frame. Internal.
#ifndef ZQ_API_FRAME_H
#define ZQ_API_FRAME_H

#include <cstdint>

#include "api/zqi.h"

namespace zq::api {

inline constexpr uint32_t kCharsetUnknown = 0xFFFFFFFFu;

// The server's charset number, kCharsetUnknown until the host has answered the charset query.
uint32_t ServerCharsetNumber();
void StoreServerCharset(uint32_t number);

}  // namespace zq::api

#endif
