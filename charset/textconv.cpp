// Conversions into buffers sized for what the conversion really writes.
#include <unicode/ucnv.h>

#include <cstring>
#include <memory>

#include "charset/text_internal.h"
#include "common/alloc.h"

namespace zq::charset {
namespace {

struct ConverterCloser {
  void operator()(UConverter *c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(const char *name) {
  UErrorCode err = U_ZERO_ERROR;
  UConverter *c = name ? ucnv_open(name, &err) : nullptr;
  return Converter(U_SUCCESS(err) ? c : nullptr);
}

char *NewText(size_t capacity) {
  auto *p = static_cast<char *>(zq_malloc(capacity));
  if (p) *p = '\0';
  return p;
}

// An ICU conversion into a stateful (ISO-2022) charset, in a buffer doubled until the whole text
// with its escape sequences fits; null when it cannot be made.
char *IcuToStatefulNew(const char *text, int from, int to) {
  const size_t n = strlen(text);
  Converter source = OpenConverter(CharsetDescriptorOf(from)->converterName);
  Converter target = OpenConverter(CharsetDescriptorOf(to)->converterName);
  if (!source || !target) return nullptr;
  for (size_t capacity = 3 * n + 16;; capacity *= 2) {
    char *dst = NewText(capacity);
    if (!dst) return nullptr;
    char *t = dst;
    const char *s = text;
    UErrorCode err = U_ZERO_ERROR;
    ucnv_convertEx(target.get(), source.get(), &t, dst + capacity - 1, &s, text + n, nullptr,
                   nullptr, nullptr, nullptr, true, true, &err);
    if (U_SUCCESS(err)) {
      *t = '\0';
      return dst;
    }
    zq_free(dst);
    if (err != U_BUFFER_OVERFLOW_ERROR) return nullptr;
  }
}

}  // namespace

char *ConvertToNew(const char *text, int from, int to) {
  const size_t n = strlen(text);
  if (from != to && HasDescriptor(from) && HasDescriptor(to)) {
    const int families = CharsetDescriptorOf(from)->family | CharsetDescriptorOf(to)->family;
    if (to == 3 && (from == 4 || from == 5)) {
      // Every change into and out of the two-byte mode adds 3 bytes: 5n + 4 at worst.
      char *dst = NewText(5 * n + 5);
      if (dst && from == 5) SjisToJis(text, dst, 5 * n + 5);
      if (dst && from == 4) EucToJis(text, dst, 5 * n + 5);
      return dst;
    }
    if ((CharsetDescriptorOf(to)->family & ZQ_CSF_ISO2022) && (families & ZQ_CSF_ICU) &&
        !(families & ZQ_CSF_NOT_BYTES)) {
      return IcuToStatefulNew(text, from, to);
    }
  }
  char *dst = NewText(3 * n + 1);
  if (dst && !ConvertCharsetChecked(text, from, dst, to)) {
    zq_free(dst);
    return nullptr;
  }
  return dst;
}

}  // namespace zq::charset
