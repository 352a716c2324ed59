/* A host program built against the installed library: every chief header, and a call into two
 * subsystems. */
#include <stdio.h>
#include <string.h>

#include "api/zqi.h"
#include "charset/charset.h"
#include "convert/convert.h"
#include "model/zqapi.h"
#include "records/records.h"
#include "rpcrt/rpcrt.h"
#include "security/base64.h"
#include "security/zqencrypt.h"

int main(void) {
  char text[8] = {0};
  if (CharsetNumberFromName("UTF-8") != ZQ_CHARSET_UTF8) return 1;
  Base64EncodeBlock((const uint8_t *)"abc", 3, NULL, text);
  if (strcmp(text, "YWJj") != 0) return 2;
  puts("host ok");
  return 0;
}
