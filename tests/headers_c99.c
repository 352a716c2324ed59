/* Every chief header is plain C. */
#include "api/zqi.h"
#include "charset/charset.h"
#include "convert/convert.h"
#include "model/zqapi.h"
#include "records/records.h"
#include "rpcrt/rpcrt.h"
#include "security/base64.h"
#include "security/zqencrypt.h"

int zq_header_check_c99(void) { return 0; }
