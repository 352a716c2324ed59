// The host's active-link, escalation and character-menu procedures served from its definition
// store.
#ifndef ZQ_TESTHOST_WORKFLOWHOST_H
#define ZQ_TESTHOST_WORKFLOWHOST_H

#include "testhost/testhost.h"

namespace zq::testhost {

inline constexpr uint32_t kNoSuchActiveLink = 304;
inline constexpr uint32_t kNoSuchEscalation = 305;
inline constexpr uint32_t kNoSuchCharMenu = 306;
inline constexpr uint32_t kWorkflowExists = 8;
inline constexpr ZQTimestamp kWorkflowTime = 1700000200;
inline constexpr const char *kWorkflowChanger = "workflowhost";

// Get (1565), set (1566), create (1568), delete (1569), list (1570) on family "activelink";
// the multiple read (1567) bound to its argument snapshot.
void ServeActiveLinks(Host &host);
// Get (1560), set (1561), create (1562), delete (1563), list (1564) on family "escalation";
// the multiple read (1628) bound to its argument snapshot.
void ServeEscalations(Host &host);
// Get (1550), set (1551), create (1552), delete (1553), list (1554) on family "charmenu";
// the multiple read (1625) bound to its argument snapshot.
void ServeCharMenus(Host &host);

}  // namespace zq::testhost

#endif
