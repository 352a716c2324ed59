/* Every chief header compiles as C++ too, with C linkage. */
#include "api/zqi.h"
#include "charset/charset.h"
#include "convert/convert.h"
#include "model/zqapi.h"
#include "records/records.h"
#include "rpcrt/rpcrt.h"
#include "security/base64.h"
#include "security/zqencrypt.h"

int zq_header_check_cxx() { return 0; }
