// Initialization, the host table and the pass-throughs to the host's XDR routines.
#include <cstdio>
#include <cstring>

#include "api/frame.h"
#include "api/host.h"

namespace zq::api {

ZQHostTable gHostTable;

static_assert(sizeof(ZQHostTable) == 13840, "1730 entries of 8 bytes");
static_assert(sizeof(ZQInterfaceVersionRecord) == 24, "three values in 8-byte slots");

void NotifyBegin(uint32_t operation) {
  if (auto begin = HostEntry<ZQHostBeginCall>(slot::kBeginCall)) begin(1, operation);
}

void NotifyEnd() {
  if (auto end = HostEntry<ZQHostEndCall>(slot::kEndCall)) end(1);
}

void SendInterfaceVersion() {
  ZQInterfaceVersionRecord record{1, 2, ZQIInterfaceVersion};
  if (auto receive = HostEntry<ZQHostInterfaceVersion>(slot::kInterfaceVersion)) receive(&record);
}

uint32_t AskPermission(uint32_t operation) {
  auto ask = HostEntry<ZQHostPermission>(slot::kPermission);
  return ask != nullptr ? ask(operation) : 0;
}

}  // namespace zq::api

using namespace zq::api;

extern "C" {

uint32_t ZQIInitialization(const ZQHostTable *table, ZQStatusList *status) {
  if (table == nullptr) return static_cast<uint32_t>(AddStatus(status, 2, 233, nullptr));
  std::memcpy(&gHostTable, table, sizeof gHostTable);
  if (gHostTable.entries[0].version > 19) {
    EnsureThreadXdrContext();
    return 0;
  }
  char detail[96];
  std::snprintf(detail, sizeof detail,
                "Version %d of the ZQIAPI interface is not supported by the server",
                static_cast<int>(ZQIInterfaceVersion));
  return static_cast<uint32_t>(AddStatus(status, 2, 9756, detail));
}

uint32_t ZQITermination(void *) {
  return 0;
}

bool_t ZQI_svr_xdr_opaque(XDR *stream, void *data, u_int length) {
  auto host = HostEntry<ZQHostXdrOpaque>(slot::kXdrOpaque);
  return host != nullptr ? host(stream, data, length) : FALSE;
}

bool_t ZQI_svr_xdr_string(XDR *stream, char **text, u_int maximum) {
  auto host = HostEntry<ZQHostXdrString>(slot::kXdrString);
  return host != nullptr ? host(stream, text, maximum) : FALSE;
}

bool_t ZQI_svr_xdr_ZqvGuardOpaqueOff(XDR *stream, void *object) {
  auto host = HostEntry<ZQHostXdrGuard>(slot::kXdrGuardOff);
  return host != nullptr ? host(stream, object) : FALSE;
}

bool_t ZQI_svr_xdr_ZqvGuardOpaqueOn(XDR *stream, void *object) {
  auto host = HostEntry<ZQHostXdrGuard>(slot::kXdrGuardOn);
  return host != nullptr ? host(stream, object) : FALSE;
}

bool_t ZQI_svr_xdr_bytes(XDR *stream, char **bytes, u_int *length, u_int maximum) {
  auto host = HostEntry<ZQHostXdrBytes>(slot::kXdrBytes);
  return host != nullptr ? host(stream, bytes, length, maximum) : FALSE;
}

}  // extern "C"
