// Deep copies: see copy_support.h for the rules every copy follows.
#include "convert/convert.h"
#include "convert/copy_support.h"
