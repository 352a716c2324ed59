// Small pieces the operations share when they hand a reply over. Internal.
#ifndef ZQ_API_HANDOVER_H
#define ZQ_API_HANDOVER_H

#include <cstddef>
#include <cstring>

#include "charset/charset.h"

namespace zq::api {

// Moves a list header (or any plain member) out of the reply: the caller owns it now.
template <class T>
void MoveHeader(T *to, T &from) {
  *to = from;
  from = {};
}

}  // namespace zq::api

#endif
