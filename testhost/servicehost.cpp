#include "testhost/servicehost.h"

namespace zq::testhost {

void ServeServices(Host &host) {
  host.Bind(1587, RecordBinding<ZQExecuteProcessArgs, ZQExecuteProcessReturn>(
                      host, "ZQExecuteProcessArgs_G5", true));
  for (uint16_t slot : {1682, 1683, 1684}) {
    host.Bind(slot, RecordBinding<ZQControlOnlyArgs, ZQStatusReturn>(host, "ZQControlOnlyArgs_G5",
                                                                     true));
  }
  host.Bind(1706, RecordBinding<ZQControlOnlyArgs, ZQBeginClientManagedTransactionReturn>(
                      host, "ZQControlOnlyArgs_G5", true));
  host.Bind(1707, RecordBinding<ZQControlIntArgs, ZQStatusReturn>(host, "ZQControlIntArgs_G5",
                                                                  true));
  host.Bind(1573, RecordBinding<ZQControlOnlyArgs, ZQVerifyUserReturn>(
                      host, "ZQControlOnlyArgs_G5", true));
}

}  // namespace zq::testhost
