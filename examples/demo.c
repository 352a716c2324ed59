/* Uses the library as a component of the host would: converts a text between charsets, then
 * measures and cuts multibyte text without splitting a character, and prints what it did. */
#include <stdio.h>
#include <string.h>

#include "charset/charset.h"

static void Hex(const char *label, const char *text) {
  printf("  %-22s", label);
  for (const unsigned char *p = (const unsigned char *)text; *p != '\0'; ++p) printf(" %02X", *p);
  printf("  (%zu bytes)\n", strlen(text));
}

int main(void) {
  /* "Tokyo" in kanji, then "Cafe" with a combining acute accent, in UTF-8. */
  const char *text = "\xe6\x9d\xb1\xe4\xba\xac Cafe\xcc\x81";
  char euc[64], sjis[64], jis[64], back[64], name[16];

  SetCurrentCharset(ZQ_CHARSET_UTF8);
  CharsetNameFromNumber((uint32_t)GetCurrentCharset(), name);
  printf("process charset: %d (%s)\n", GetCurrentCharset(), name);

  printf("conversion of \"%s\":\n", text);
  Hex("UTF-8", text);
  ConvertCharset(text, ZQ_CHARSET_UTF8, euc, CharsetNumberFromName("EUC-JP"));
  Hex("EUC-JP", euc);
  ConvertCharset(euc, 4, sjis, 5);
  Hex("Shift_JIS (built-in)", sjis);
  ConvertCharset(sjis, 5, jis, 3);
  Hex("JIS (built-in)", jis);
  ConvertCharset(euc, 4, back, ZQ_CHARSET_UTF8);
  printf("  back to UTF-8: \"%s\" (%s)\n", back,
         strcmp(back, text) == 0 ? "the same text" : "the accent has no EUC-JP form");

  printf("measuring and cutting \"%s\":\n", text);
  printf("  %d bytes, %d characters (e with its accent counts once)\n", (int)strlen(text),
         CharsetCharCount(text));
  for (int n = 1; n <= 8; ++n) {
    /* The copy ends on a character boundary and fills the rest of the n bytes with NULs; the
     * field has one byte more for the terminator, as the copy writes none when all n fit. */
    char field[16];
    const int fit = CharsetPrefixBytes(text, n);
    CharsetSafeCopy(field, text, (size_t)n);
    field[n] = '\0';
    printf("  a field of %d bytes holds %d bytes: \"%s\"\n", n, fit, field);
  }
  {
    char cut[32];
    strcpy(cut, text);
    const int kept = CharsetTruncateChars(cut, 6);
    printf("  the first 6 characters: \"%s\" (%d kept, %zu bytes)\n", cut, kept, strlen(cut));
    strcpy(cut, text);
    CharsetTruncateChars(cut, 7);
    printf("  the first 7 characters: \"%s\" (the accent stays with its e)\n", cut);
  }
  return 0;
}
