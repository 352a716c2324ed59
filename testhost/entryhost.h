// The host's entry procedures served from its entry store: create, set, get and delete answer as
// a server would, an unknown entry with the server's "entry does not exist" error (302).
#ifndef ZQ_TESTHOST_ENTRYHOST_H
#define ZQ_TESTHOST_ENTRYHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchEntry = 302;

// Binds the four procedures (slots 1532, 1531, 1528, 1533) to host.entries(), with argument
// snapshots when the host resolves the records' codecs.
void ServeEntries(Host &host);

}  // namespace zq::testhost

#endif
