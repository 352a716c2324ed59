// Conversions into buffers sized for what the conversion really writes.
#include <unicode/ucnv.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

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

struct PieceConverter::Icu {
  Converter source, target;
  UChar pivot[1024];
  UChar *pivotSource = pivot, *pivotTarget = pivot;
};

PieceConverter::PieceConverter(int from, int to) : from_(from), to_(to) {
  if (from == to || !HasDescriptor(from) || !HasDescriptor(to)) return;
  const int sourceFamily = CharsetDescriptorOf(from)->family;
  const int families = sourceFamily | CharsetDescriptorOf(to)->family;
  if (!(sourceFamily & ZQ_CSF_ISO2022) || (families & ZQ_CSF_NOT_BYTES)) return;
  // The pieces must meet the reader that ConvertCharset would give the whole text; the pairs
  // that it copies byte for byte need no carrying over.
  if (families & ZQ_CSF_ICU) {
    path_ = Path::kIcu;
  } else if (from == 3 && (to == 4 || to == 5)) {
    path_ = Path::kJis;
  }
}

PieceConverter::~PieceConverter() {
  delete icu_;
}

char *PieceConverter::Next(const char *piece, bool last) {
  const size_t n = strlen(piece);
  switch (path_) {
    case Path::kIcu:
      return NextIcu(piece, n, last);
    case Path::kJis:
      return NextJis(piece, n, last);
    case Path::kPlain:
      break;
  }
  return ConvertToNew(piece, from_, to_);
}

// ICU keeps the state and a cut sequence in its converters as long as they are not flushed.
char *PieceConverter::NextIcu(const char *piece, size_t n, bool last) {
  if (!icu_) {
    icu_ = new (std::nothrow) Icu;
    if (!icu_) return nullptr;
    icu_->source = OpenConverter(CharsetDescriptorOf(from_)->converterName);
    icu_->target = OpenConverter(CharsetDescriptorOf(to_)->converterName);
  }
  if (!icu_->source || !icu_->target) return nullptr;
  bool reset = !open_;
  open_ = !last;
  size_t capacity = 3 * n + 16;
  char *dst = NewText(capacity);
  if (!dst) return nullptr;
  char *t = dst;
  const char *s = piece;
  for (;;) {
    UErrorCode err = U_ZERO_ERROR;
    ucnv_convertEx(icu_->target.get(), icu_->source.get(), &t, dst + capacity - 1, &s, piece + n,
                   icu_->pivot, &icu_->pivotSource, &icu_->pivotTarget,
                   icu_->pivot + std::size(icu_->pivot), reset, last, &err);
    reset = false;
    if (U_SUCCESS(err)) break;
    auto *grown = static_cast<char *>(err == U_BUFFER_OVERFLOW_ERROR ? zq_realloc(dst, 2 * capacity)
                                                                     : nullptr);
    if (!grown) {
      zq_free(dst);
      return nullptr;
    }
    t = grown + (t - dst);
    dst = grown;
    capacity *= 2;
  }
  *t = '\0';
  return dst;
}

// The built-in JIS reader takes an escape sequence (2 bytes, 3 after "$" or "("), a line end,
// and in the two-byte mode a pair; the piece is cut before the first of these that it does not
// hold whole, and the next begins with that rest after an escape into the mode it was read in.
char *PieceConverter::NextJis(const char *piece, size_t n, bool last) {
  const size_t len = heldLength_ + n;
  auto *work = static_cast<char *>(zq_malloc(len + 1));
  if (!work) return nullptr;
  memcpy(work, held_, heldLength_);
  memcpy(work + heldLength_, piece, n);
  work[len] = '\0';
  heldLength_ = 0;
  if (!last) {
    const auto *b = reinterpret_cast<const unsigned char *>(work);
    bool twoByte = false;
    size_t pos = 0;
    for (;;) {
      const unsigned char c = b[pos];
      const bool escape = c == 0x1B, lineEnd = c == '\r' || c == '\n';
      size_t step = twoByte && !lineEnd ? 2 : 1;
      if (escape) step = pos + 1 < len && (b[pos + 1] == '$' || b[pos + 1] == '(') ? 3 : 2;
      if (pos + step > len) break;
      if (escape) twoByte = b[pos + 1] == '$' || b[pos + 1] == 'K';
      if (lineEnd) twoByte = false;
      pos += step;
    }
    if (twoByte) {
      memcpy(held_, "\x1B$B", 3);
      heldLength_ = 3;
    }
    memcpy(held_ + heldLength_, work + pos, len - pos);
    heldLength_ += len - pos;
    work[pos] = '\0';
  }
  open_ = !last;
  char *dst = ConvertToNew(work, from_, to_);
  zq_free(work);
  return dst;
}

}  // namespace zq::charset
