// The host's container procedures served from its definition store.
#ifndef ZQ_TESTHOST_CONTAINERHOST_H
#define ZQ_TESTHOST_CONTAINERHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchContainer = 304;
inline constexpr uint32_t kContainerExists = 8;
inline constexpr ZQTimestamp kContainerTime = 1700000200;
inline constexpr const char *kContainerChanger = "containerhost";

// Binds get (1605), set (1606), create (1607) and delete (1608) to host.definitions(), family
// "container"; the list (1609) and the multiple read (1627) to their argument snapshots.
void ServeContainers(Host &host);

}  // namespace zq::testhost

#endif
