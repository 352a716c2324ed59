// Single-byte round-trip recoders between Windows and ISO code pages of Cyrillic and Central
// European text.
#include "charset/internal.h"
#include "charset/tables.h"

namespace {

char *Recode(const uint8_t (&map)[256], const char *src, char *dst) {
  if (src == nullptr || dst == nullptr) return dst;
  char *d = dst;
  for (const char *s = src; *s != '\0'; ++s) *d++ = char(map[static_cast<unsigned char>(*s)]);
  *d = '\0';
  return dst;
}

}  // namespace

using namespace zq::charset::tables;

extern "C" {

char *Cp1251ToIso88595(const char *src, char *dst) {
  return Recode(kCp1251ToIso88595, src, dst);
}
char *Iso88595ToCp1251(const char *src, char *dst) {
  return Recode(kIso88595ToCp1251, src, dst);
}
char *Cp1250ToIso88592(const char *src, char *dst) {
  return Recode(kCp1250ToIso88592, src, dst);
}
char *Iso88592ToCp1250(const char *src, char *dst) {
  return Recode(kIso88592ToCp1250, src, dst);
}

}  // extern "C"
