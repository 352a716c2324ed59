// A host that defines Zq_xdr_api_protocol_vers decides the protocol version for the whole process:
// the library, loaded as a host loads it, asks the process's definition.
#include <gtest/gtest.h>

#include "model/zqapi.h"

extern "C" __attribute__((visibility("default"))) int Zq_xdr_api_protocol_vers(void) {
  return 19;
}

namespace {

TEST(ProtocolHelpers, HostDefinitionRulesTheProcess) {
  EXPECT_EQ(Zq_xdr_versioned_string_max(), 47u);
}

}  // namespace
