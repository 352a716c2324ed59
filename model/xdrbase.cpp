// The XDR wrappers every codec calls and the protocol helpers the library exports.
#include <dlfcn.h>

#include <cstring>

#include "charset/charset.h"
#include "charset/internal.h"
#include "model/xdrsupport.h"
#include "model/zqapi.h"
#include "rpcrt/zqxdr.h"

extern "C" {

bool_t ZqXdrOpaque(XDR *xdrs, void *data, u_int length) {
  return xdr_opaque(xdrs, static_cast<char *>(data), length);
}

bool_t ZqXdrString(XDR *xdrs, char **text, u_int maximum) {
  return zq_xdr_string(xdrs, text, maximum);
}

bool_t ZqXdrBytes(XDR *xdrs, char **bytes, u_int *length, u_int maximum) {
  return zq_xdr_bytes(xdrs, bytes, length, maximum);
}

bool_t ZQGuardOpaqueOnHook(XDR *, void *) {
  return TRUE;
}
bool_t ZQGuardOpaqueOffHook(XDR *, void *) {
  return TRUE;
}

bool_t XdrOpaque20(XDR *xdrs, void *data) {
  return zq::gen::OpaqueSlot(xdrs, static_cast<char *>(data), 20);
}
bool_t XdrOpaque40(XDR *xdrs, void *data) {
  return zq::gen::OpaqueSlot(xdrs, static_cast<char *>(data), 40);
}

bool_t XdrInlineName(XDR *xdrs, char *slot) {
  return zq::gen::InlineSlot(xdrs, slot, 255);
}
bool_t XdrInlineAccountName(XDR *xdrs, char *slot) {
  return zq::gen::InlineSlot(xdrs, slot, 255);
}

bool_t ZqXdrLegacyName(XDR *xdrs, char *slot) {
  return zq::gen::FixedSlot(xdrs, slot, 31);
}

int Zq_xdr_api_protocol_vers(void) {
  return 12;
}

u_int Zq_xdr_versioned_string_max(void) {
  return zq::gen::ProtocolVersion() <= 18 ? 16 : 47;
}

// The caller owns a destination of 3 x strlen(source) + 1 bytes (ConvertCharset's rule). A
// conversion that fails reports 0: a text lost on the way is never passed on as converted.
u_int Zq_xdr_clntsvr_convert(const char *source, char *destination, u_int fromCharset,
                             u_int toCharset) {
  if (source == nullptr || destination == nullptr) return 0;
  const size_t length = std::strlen(source);
  return zq::charset::ConvertValidText(source, length, static_cast<int>(fromCharset), destination,
                                       3 * length + 1, static_cast<int>(toCharset)) ==
                 zq::charset::Converted::Done
             ? 1
             : 0;
}

u_int Zq_xdr_svrclnt_convert(const char *source, char *destination, u_int fromCharset,
                             u_int toCharset) {
  if (source == nullptr || destination == nullptr) return 0;
  return zq::charset::ConvertCharsetChecked(source, static_cast<int>(fromCharset), destination,
                                            static_cast<int>(toCharset))
             ? 1
             : 0;
}

}  // extern "C"

namespace zq::gen {

// A host that defines Zq_xdr_api_protocol_vers decides the version for the whole process, so the
// codecs never call the library's own definition directly (it is bound locally).
int ProtocolVersion() {
  using Fn = int (*)(void);
  static const Fn fn = [] {
    void *found = dlsym(RTLD_DEFAULT, "Zq_xdr_api_protocol_vers");
    return found != nullptr ? reinterpret_cast<Fn>(found) : &Zq_xdr_api_protocol_vers;
  }();
  return fn();
}

}  // namespace zq::gen
