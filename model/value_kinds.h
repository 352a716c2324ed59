// Kinds of values, as the codec, the release and the copy all read them. Hidden.
#ifndef ZQ_MODEL_VALUE_KINDS_H
#define ZQ_MODEL_VALUE_KINDS_H

namespace zq::model {

// The kinds whose payload is a text owned by the value.
constexpr bool IsTextKind(unsigned kind) {
  return kind == 4 || kind == 5 || kind == 10 || kind == 42 || kind == 43;
}

}  // namespace zq::model

#endif
