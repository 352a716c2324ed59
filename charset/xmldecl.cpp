// The XML encoding declaration (read and rewritten) and the backslash list codec.
#include "charset/xmldecl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "charset/mbstring.h"
#include "charset/text_internal.h"
#include "charset/xmldecl_rewrite.h"
#include "common/alloc.h"

namespace {

// Reads or replaces the encoding value of an XML declaration, and turns lists of code-and-number
// entries into backslash-separated text and back. A rewrite has two steps: PlanXmlDeclRewrite
// copies the head of the text and records offsets into it, then Write builds the new declaration
// from that copy, and the caller appends the text from restStart on. GetXmlDeclEncoding does not
// use the plan: it walks the attributes in place and takes either quote and blanks around "=",
// where the plan needs encoding=" exactly.
constexpr size_t kMaxEncodingValue = ZQ_XML_ENCODING_SIZE - 1;
constexpr char kEncodingAttr[] = "encoding=";
constexpr size_t kEncodingAttrLen = sizeof kEncodingAttr - 1;

// The cast matters: isspace is undefined for a negative char, which bytes from 0x80 up can be.
bool IsBlank(char c) {
  return isspace(static_cast<unsigned char>(c)) != 0;
}

// Out-of-range numbers stop at the limits instead of wrapping: 5000000000 becomes 2147483647.
int32_t ClampInt32(long long v) {
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// The next entry of a list text at p: the end of its code field, or null when p holds no code
// field terminated by a backslash. *next receives the text behind the entry's number field.
const char *NextEntry(const char *p, const char **next) {
  const char *codeEnd = CharsetStrChr(p, '\\');
  if (!codeEnd) return nullptr;
  // The last number may lack its closing backslash; *next then points at the terminating NUL,
  // where the next call finds no code field and ends the walk.
  const char *numberEnd = CharsetStrChr(codeEnd + 1, '\\');
  *next = numberEnd ? numberEnd + 1 : codeEnd + 1 + strlen(codeEnd + 1);
  return codeEnd;
}

}  // namespace

namespace zq::charset {

bool PlanXmlDeclRewrite(const char *text, uint32_t charset, XmlDeclRewrite *plan) {
  if (!text || charset >= ZQ_CHARSET_COUNT) return false;
  // Only the head of the text is searched, cut at a character boundary (and the text is not
  // measured for it: it may be megabytes long).
  char *head = plan->head;
  const size_t headLength = CharsetSafePrefixLength(text, sizeof plan->head - 1);
  std::memcpy(head, text, headLength);
  head[headLength] = '\0';
  const char *decl = CharsetStrStr(head, "?xml version=");
  const char *attr = decl ? CharsetStrStr(decl, kEncodingAttr) : nullptr;
  if (!attr || attr[kEncodingAttrLen] != '"') return false;
  const char *close = CharsetStrChr(attr + kEncodingAttrLen + 1, '"');
  // The search stays in head, so a "?>" that the cut removed counts as missing and the plan fails.
  const char *end = close ? CharsetStrStr(close + 1, "?>") : nullptr;
  if (!end) return false;
  CharsetNumberToXmlName(plan->name, static_cast<int>(charset));
  if (!*plan->name) return false;
  WindowsCharsetForIso(plan->name);
  // Measured only after WindowsCharsetForIso has had the name.
  plan->nameLength = strlen(plan->name);
  plan->before = size_t(attr - head);
  plan->tailStart = size_t(close + 1 - head);
  plan->tailLength = size_t(end + 2 - (close + 1));
  // head is an exact prefix of text, so offsets in one hold in the other. For <?xml version="1.0"
  // encoding="x"?> and two spaces, before is 20, tailStart 32, tailLength 2, and restStart moves
  // from 34 to 36.
  const char *rest = text + (end + 2 - head);
  while (*rest == ' ') ++rest;
  plan->restStart = size_t(rest - text);
  return true;
}

// The 2 stands for the quotes that Write puts around the name.
size_t XmlDeclRewrite::Length() const {
  return before + kEncodingAttrLen + nameLength + 2 + tailLength;
}

// Needs Length() bytes at w and writes no terminator.
char *XmlDeclRewrite::Write(char *w) const {
  w = std::copy_n(head, before, w);
  w = std::copy_n(kEncodingAttr, kEncodingAttrLen, w);
  *w++ = '"';
  w = std::copy_n(name, nameLength, w);
  *w++ = '"';
  return std::copy_n(head + tailStart, tailLength, w);
}

}  // namespace zq::charset

extern "C" {

const char *SkipUtf8Bom(const char *text) {
  if (!text) return nullptr;
  return strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
}

const char *SkipBlanks(const char *text) {
  if (!text) return nullptr;
  while (IsBlank(*text)) ++text;
  return text;
}

void GetXmlDeclEncoding(const char *text, char *output) {
  if (!output) return;
  output[0] = '\0';
  if (!text) return;
  const char *p = SkipBlanks(SkipUtf8Bom(text));
  if (CharsetStrNCaseCmp(p, "<?xml", 5) != 0) return;
  p += 5;
  for (;;) {
    p = SkipBlanks(p);
    if (p[0] == '?' && p[1] == '>') return;
    const char *name = p;
    while (isalpha(static_cast<unsigned char>(*p))) ++p;
    size_t nameLen = p - name;
    // This also ends the walk at the NUL of an unfinished declaration, as the NUL is no letter.
    if (nameLen == 0) return;
    p = SkipBlanks(p);
    if (*p != '=') return;
    p = SkipBlanks(p + 1);
    char quote = *p;
    if (quote != '"' && quote != '\'') return;
    const char *value = p + 1;
    const char *close = CharsetStrChr(value, quote);
    // A value that would not fit leaves the output empty rather than cut.
    if (!close || static_cast<size_t>(close - value) > kMaxEncodingValue) return;
    if (nameLen == 8 && memcmp(name, "encoding", 8) == 0) {
      size_t k = CharsetSafeCopyLen(output, value, close - value);
      output[k] = '\0';
      return;
    }
    p = close + 1;
  }
}

void RewriteXmlDeclEncoding(const char *text, uint32_t charset, char **result) {
  if (!result) return;
  *result = nullptr;
  zq::charset::XmlDeclRewrite plan;
  if (!zq::charset::PlanXmlDeclRewrite(text, charset, &plan)) return;
  const char *rest = text + plan.restStart;
  const size_t restLen = strlen(rest);
  // The text is measured once, and the buffer zeroed only behind what is written into it.
  const size_t textLen = plan.restStart + restLen;
  // The rewrite adds at most the 21 bytes a name can have, so the 80 spare bytes cover it and the
  // terminator.
  const size_t size = std::max(textLen + 80, plan.Length() + restLen + 1);
  auto *out = static_cast<char *>(zq_malloc(size));
  if (!out) return;
  char *w = std::copy_n(rest, restLen, plan.Write(out));
  std::memset(w, 0, size - size_t(w - out));
  *result = out;
}

int WriteBackslashList(const CodeNumberList *list, uint32_t *position, uint32_t bufferSize,
                       char *buffer) {
  if (!buffer || !position) return -3;
  memset(buffer, 0, bufferSize);
  if (!list) return 0;
  // The sum is made in 64 bits so that a position near the 32-bit limit cannot wrap past the test.
  if (uint64_t{*position} + 5 >= bufferSize || (list->count && !list->entries)) return -3;
  size_t pos = *position;
  // Each piece must fit with its terminator; a piece that does not is not left half written.
  auto put = [&](int written) {
    // snprintf returns the length the piece needs without its NUL, hence >=. After a failure
    // *position stands behind the last piece that fitted.
    if (written < 0 || pos + static_cast<size_t>(written) >= bufferSize) {
      memset(buffer + pos, 0, bufferSize - pos);
      return false;
    }
    pos += written;
    *position = static_cast<uint32_t>(pos);
    return true;
  };
  if (!put(snprintf(buffer + pos, bufferSize - pos, "%u%c", list->count, '\\'))) return -3;
  for (uint32_t i = 0; i < list->count; ++i) {
    const CodeNumberEntry &e = list->entries[i];
    int codeLen = static_cast<int>(strnlen(e.code, sizeof e.code));
    if (!put(snprintf(buffer + pos, bufferSize - pos, "%.*s%c%d%c", codeLen, e.code, '\\', e.number,
                      '\\'))) {
      return -3;
    }
  }
  return 0;
}

int ParseBackslashList(const char *text, CodeNumberList *list) {
  if (!list) return 402;
  list->count = 0;
  list->entries = nullptr;
  const char *first = text ? CharsetStrChr(text, '\\') : nullptr;
  if (!first) return 402;
  long long declared = strtoll(text, nullptr, 10);
  // A negative count is taken by its magnitude; subtracting as unsigned also handles the lowest
  // long long, which has no positive counterpart.
  unsigned long long count =
      declared < 0 ? 0ULL - static_cast<unsigned long long>(declared) : declared;
  // The declared count drives an allocation: it is bounded by the entries actually present.
  unsigned long long present = 0;
  for (const char *p = first + 1, *next = nullptr; present < count && NextEntry(p, &next); p = next) {
    ++present;
  }
  // A declared count of 0, or no entry behind it, is a success with an empty list and null
  // entries.
  if (present == 0) return 0;
  auto *entries = static_cast<CodeNumberEntry *>(zq_calloc(present, sizeof(CodeNumberEntry)));
  if (!entries) return 300;
  const char *p = first + 1;
  for (unsigned long long i = 0; i < present; ++i) {
    const char *next = nullptr;
    const char *codeEnd = NextEntry(p, &next);
    CodeNumberEntry &e = entries[i];
    // Code bytes beyond the third are dropped, which keeps room for the NUL in the four-byte
    // field.
    size_t k = CharsetSafeCopyLen(e.code, p, std::min<size_t>(codeEnd - p, 3));
    e.code[k] = '\0';
    e.number = ClampInt32(strtoll(codeEnd + 1, nullptr, 10));
    p = next;
  }
  list->entries = entries;
  list->count = static_cast<uint32_t>(present);
  return 0;
}

}  // extern "C"
