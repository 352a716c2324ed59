// Text helpers shared by the message catalog and the status list. Hidden.
#ifndef ZQ_MODEL_STATUS_TEXT_H
#define ZQ_MODEL_STATUS_TEXT_H

#include <cstddef>

namespace zq::model {

// Status texts are at most 255 bytes and a NUL.
inline constexpr std::size_t kStatusTextSize = 256;

// Copies at most n bytes of src into dst[0..n) without splitting a character of the process
// charset and fills the rest of the n bytes with NUL (no terminator when n bytes were copied).
void CutText(char *dst, const char *src, std::size_t n);

}  // namespace zq::model

#endif
