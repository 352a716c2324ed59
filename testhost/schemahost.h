// The host's schema procedures served from its definition store: create, set, get, delete, list
// and the multiple read answer as a server would, with its own reading of the change and output
// masks.
#ifndef ZQ_TESTHOST_SCHEMAHOST_H
#define ZQ_TESTHOST_SCHEMAHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchSchema = 303;
inline constexpr uint32_t kSchemaExists = 8;
// What the host reports as the time of last change and the last changer of every schema.
inline constexpr ZQTimestamp kSchemaTime = 1700000000;
inline constexpr const char *kSchemaChanger = "testhost";

// Binds get (1538, and 1701 for the workflow read), set (1539), create (1540), delete (1541) and
// list (1542, 1703) and the multiple read (1626) to host.definitions(), family "schema", with
// argument snapshots.
void ServeSchemas(Host &host);

}  // namespace zq::testhost

#endif
