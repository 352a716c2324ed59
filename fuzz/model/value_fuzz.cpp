// Decodes outside input as the value model's records: a value, a field-value list, a display
// instance list and a list of entries with fields. The first byte picks the record. What decodes
// is encoded again, copied and released; what fails is released in free mode.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

namespace {

template <class T>
void Exercise(bool_t (*codec)(XDR *, T *), int (*dup)(T *, const T *),
              void (*release)(T *, unsigned char), const std::uint8_t *data, std::size_t size) {
  std::vector<char> in(data, data + size);
  XDR xdrs{};
  xdrmem_create(&xdrs, in.data(), static_cast<u_int>(in.size()), XDR_DECODE);
  T object;
  std::memset(static_cast<void *>(&object), 0, sizeof object);  // a union's every byte
  bool decoded = codec(&xdrs, &object);
  if (decoded) {
    std::vector<char> out(size * 2 + 64);
    XDR enc{};
    xdrmem_create(&enc, out.data(), static_cast<u_int>(out.size()), XDR_ENCODE);
    codec(&enc, &object);
    T copy;
    dup(&copy, &object);
    release(&copy, 0);
  }
  XDR freeing{};
  freeing.x_op = XDR_FREE;
  codec(&freeing, &object);
  release(&object, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t *body = data + 1;
  std::size_t length = size - 1;
  switch (data[0] % 4) {
    case 0:
      Exercise(xdr_ZQValue, DupValue, FreeValue, body, length);
      break;
    case 1:
      Exercise(xdr_ZQFieldValueList, DupFieldValueList, FreeFieldValueList, body, length);
      break;
    case 2:
      Exercise(xdr_ZQDisplayInstanceList, DupDisplayInstanceList, FreeDisplayInstanceList, body,
               length);
      break;
    default:
      Exercise(xdr_ZQEntryWithFieldsList, DupEntryWithFieldsList, FreeEntryWithFieldsList, body,
               length);
      break;
  }
  return 0;
}
