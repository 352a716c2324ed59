// The address text of the host records is bounded by the protocol version the process speaks,
// asked at every coding: a host that defines Zq_xdr_api_protocol_vers moves the bound.
#include <gtest/gtest.h>

#include <rpc/xdr.h>

#include <string>
#include <vector>

#include "records/records.h"

namespace {
int gVersion = 18;
}

extern "C" __attribute__((visibility("default"))) int Zq_xdr_api_protocol_vers(void) {
  return gVersion;
}

namespace {

bool EncodesAddress(size_t length) {
  std::string address(length, 'a');
  ZQHostAddressRecord r = {};
  r.address = address.data();
  std::vector<char> buf(4096);
  XDR x{};
  xdrmem_create(&x, buf.data(), static_cast<u_int>(buf.size()), XDR_ENCODE);
  bool ok = xdr_ZQHostAddressRecord(&x, &r);
  xdr_destroy(&x);
  return ok;
}

// The wire of a record whose texts are empty but the address, of length bytes 'a'.
bool DecodesAddress(size_t length) {
  std::vector<char> wire(20, 0);
  for (int i = 0; i < 3; ++i) wire.push_back(static_cast<char>(length >> (24 - 8 * i)));
  wire.push_back(static_cast<char>(length));
  wire.insert(wire.end(), (length + 3) & ~size_t{3}, 0);
  std::fill(wire.begin() + 24, wire.begin() + 24 + static_cast<long>(length), 'a');
  wire.insert(wire.end(), 12, 0);
  ZQHostAddressRecord r = {};
  XDR x{};
  xdrmem_create(&x, wire.data(), static_cast<u_int>(wire.size()), XDR_DECODE);
  bool ok = xdr_ZQHostAddressRecord(&x, &r) && xdr_getpos(&x) == wire.size();
  xdr_destroy(&x);
  xdr_free(reinterpret_cast<xdrproc_t>(xdr_ZQHostAddressRecord), reinterpret_cast<char *>(&r));
  return ok;
}

TEST(HostAddressRecord, BoundFollowsTheHostsProtocolVersion) {
  struct Case {
    int version;
    size_t length;
    bool fits;
  };
  const Case cases[] = {
      {18, 16, true}, {18, 17, false}, {19, 17, true}, {19, 47, true},
      {19, 48, false}, {18, 47, false}, {25, 47, true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE("version " + std::to_string(k.version) + " length " + std::to_string(k.length));
    gVersion = k.version;
    EXPECT_EQ(EncodesAddress(k.length), k.fits);
    EXPECT_EQ(DecodesAddress(k.length), k.fits);
  }
}

}  // namespace
