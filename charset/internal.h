// Charset internals shared by the charset sources and the other charset services (not exported).
#ifndef ZQ_CHARSET_INTERNAL_H
#define ZQ_CHARSET_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include <unicode/ucol.h>

#include "charset/charset.h"

namespace zq::charset {

inline constexpr int kUnlimited = 0x7fffffff;

inline bool HasDescriptor(int number) {
  return number >= 0 && number < ZQ_CHARSET_COUNT;
}

// The descriptor of the process charset, setting the charset state up first when needed.
const CharsetDescriptor &CurrentDescriptor();

// The name last handed to ICU as its default converter (ICU 72 on Linux keeps UTF-8 as its own
// default whatever it is told, so code that wants the process's default converter opens this).
std::string IcuDefaultConverterName();

// The process collator (null until the lazy set-up opened it, or when ICU failed); never closed.
UCollator *ProcessCollator();

// ConvertCharset with the outcome: false when an ICU converter could not be opened, the conversion
// failed, or a side is UTF-16 or has no descriptor (the destination then holds the empty text),
// or when the converted text did not fit 3n + 1 bytes (it then holds the longest prefix of whole
// characters that fits, a stateful target closed).
bool ConvertCharsetChecked(const char *source, int from, char *destination, int to);

// A conversion of a text (of length bytes) that must be valid in its source charset into
// capacity bytes (terminator included), telling a text that needs more room from one that cannot
// be converted; *converted (when given) receives the converted length.
enum class Converted { Done, Overflow, Failed };
Converted ConvertValidText(const char *source, size_t length, int from, char *destination,
                           size_t capacity, int to, size_t *converted = nullptr);

// Tests only: the widest block check the UTF-8 scans may use (2 AVX-512, 1 AVX2, 0 only the exact
// scan); the CPU may allow less.
void LimitBlockChecks(int widest);

// ConvertSjisToEuc on non-null texts, returning where the terminator went.
char *SjisToEuc(const char *src, char *dst);
// The JIS writers with a destination capacity in bytes (terminator included): a text that would
// not fit stops at a character boundary with the two-byte mode closed, and *complete (when given)
// tells whether all of it fitted.
char *SjisToJis(const char *src, char *dst, size_t capacity, bool *complete = nullptr);
char *EucToJis(const char *src, char *dst, size_t capacity, bool *complete = nullptr);

// A row of the charset alias table: ICU converter name, MIME/XML name, charset number. The table
// ends with a row whose converter name is empty.
struct CharsetAlias {
  char converter[10];
  char mimeName[22];
  int32_t number;
};
static_assert(sizeof(CharsetAlias) == 36);
extern const CharsetAlias kCharsetAliases[];

}  // namespace zq::charset

#endif
