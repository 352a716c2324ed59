// What the message catalog and the status list share. Hidden.
#ifndef ZQ_MODEL_STATUS_TEXT_H
#define ZQ_MODEL_STATUS_TEXT_H

#include <cstddef>

namespace zq::model {

// Status texts are at most 255 bytes and a NUL.
inline constexpr std::size_t kStatusTextSize = 256;

}  // namespace zq::model

#endif
