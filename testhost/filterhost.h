// The host's filter procedures served from its definition store.
#ifndef ZQ_TESTHOST_FILTERHOST_H
#define ZQ_TESTHOST_FILTERHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchFilter = 302;
inline constexpr uint32_t kFilterExists = 8;
inline constexpr ZQTimestamp kFilterTime = 1700000100;
inline constexpr const char *kFilterChanger = "filterhost";

// Binds get (1555), set (1556), create (1557), delete (1558) and list (1559) to
// host.definitions(), family "filter", and the multiple read (1629) to its argument snapshot.
void ServeFilters(Host &host);

}  // namespace zq::testhost

#endif
