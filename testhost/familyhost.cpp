#include "testhost/familyhost.h"

namespace zq::testhost {

void FillSlot(char *slot, size_t size, const char *text) {
  std::memset(slot, 0, size);
  if (text != nullptr) std::memcpy(slot, text, strnlen(text, size - 1));
}

ZQStatusList ErrorStatus(uint32_t number) {
  return StatusList({{2, number, "", ""}});
}

void MoveOutput(const Output &o, void *stored, void *reply) {
  char *source = static_cast<char *>(stored) + o.from;
  char *target = static_cast<char *>(reply) + o.to;
  switch (o.as) {
    case As::Same:
      std::memcpy(target, source, o.size);
      std::memset(source, 0, o.size);
      break;
    case As::Counted: {
      // The host counts a text's bytes without its NUL.
      char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      std::memset(source, 0, sizeof(void *));
      auto *counted = reinterpret_cast<ZQCountedString *>(target);
      counted->length = text != nullptr ? static_cast<uint32_t>(std::strlen(text)) : 0;
      counted->bytes = text;
      break;
    }
    case As::Slot: {
      const char *text = nullptr;
      std::memcpy(&text, source, sizeof text);
      FillSlot(target, o.size, text);
      break;
    }
  }
}

}  // namespace zq::testhost
