/* Uses the library as a component of the host would. */
#include <stdio.h>

#include "charset/charset.h"

int main(void) {
  puts("libzqapi: loaded");
  return 0;
}
