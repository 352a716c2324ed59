// The host's view procedures served from its definition store, each view kept under its schema
// and id.
#ifndef ZQ_TESTHOST_VIEWHOST_H
#define ZQ_TESTHOST_VIEWHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchView = 305;
inline constexpr uint32_t kViewExists = 8;
inline constexpr ZQTimestamp kViewTime = 1700000300;
inline constexpr const char *kViewChanger = "viewhost";
// The id the host gives a view created with id 0, and the next ones after it.
inline constexpr ZQNumericId kFirstViewId = 536870913;

// Binds get (1593), set (1594), create (1595), delete (1596) and list (1597) to
// host.definitions(), family "view"; the multiple read (1624) to its argument snapshot.
void ServeViews(Host &host);

}  // namespace zq::testhost

#endif
