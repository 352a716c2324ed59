/* Character sets and platform services. */
#ifndef ZQ_CHARSET_CHARSET_H
#define ZQ_CHARSET_CHARSET_H

#include "charset/charset_bounds.h"
#include "charset/charset_builtin.h"
#include "charset/charset_convert.h"
#include "charset/charset_names.h"

#endif /* ZQ_CHARSET_CHARSET_H */

/* finer headers of the other charset services (each has its own include guard) */
