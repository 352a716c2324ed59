// The host's field procedures served from its definition store: create, set, get, delete, the
// lists and the read of several fields answer as a server would, with its own reading of the
// change and output masks.
#ifndef ZQ_TESTHOST_FIELDHOST_H
#define ZQ_TESTHOST_FIELDHOST_H

#include <cstdint>

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchField = 314;
inline constexpr uint32_t kFieldExists = 315;
// What the host reports as the time of last change and the last changer of every field.
inline constexpr ZQTimestamp kFieldTime = 1700000100;
inline constexpr const char *kFieldChanger = "testhost";
// The id the host gives a field created with id 0 when the schema has none above it.
inline constexpr uint32_t kFirstFieldId = 536870913;

// Binds get (1543, workflow 1700), set (1544), create (1545), delete (1546), delete several
// (1585), the id lists (1547, workflow 1702), the name list (1548) and the read of several (1549)
// to host.definitions(), family "field", with argument snapshots.
void ServeFields(Host &host);

}  // namespace zq::testhost

#endif
