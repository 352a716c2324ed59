// Zeroing of whole records. Hidden.
#ifndef ZQ_MODEL_ZEROED_H
#define ZQ_MODEL_ZEROED_H

#include <cstring>

namespace zq::model {

// Every byte of *object, unions included: value-initialisation zeroes only a union's first member,
// which for a value is 4 of its 8 payload bytes.
template <class T>
void Zero(T *object) {
  std::memset(static_cast<void *>(object), 0, sizeof(T));
}

}  // namespace zq::model

#endif
