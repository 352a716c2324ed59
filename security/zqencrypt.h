/* Security library: password scrambling, encryption, hashing, channel encryption. */
#ifndef ZQ_SECURITY_ZQENCRYPT_H
#define ZQ_SECURITY_ZQENCRYPT_H

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

ZQ_END_DECLS

#endif
