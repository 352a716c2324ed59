// Universal addresses from outside (rpcbind answers): what converts to a transport address must
// convert back to a text that gives the same address.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rpcrt/netconfig.h"
#include "rpcrt/rpcrt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static rpc_ctx *ctx = rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr,
                                       nullptr, nullptr, 0, 0, 0, 0, 0);
  std::string text(reinterpret_cast<const char *>(data), size);
  nc_is_numeric_host(text.c_str());
  for (const char *netid : {"tcp", "udp6"}) {
    const zq::rpc::netconfig *nc = zq::rpc::getnetconfigent(ctx, netid);
    netbuf *address = zq::rpc::uaddr2taddr(ctx, nc, text.c_str());
    if (address == nullptr) continue;
    char *back = zq::rpc::taddr2uaddr(ctx, nc, address);
    if (back == nullptr) abort();
    netbuf *again = zq::rpc::uaddr2taddr(ctx, nc, back);
    if (again == nullptr || again->len != address->len ||
        std::memcmp(again->buf, address->buf, address->len) != 0) {
      abort();
    }
    std::free(back);
    netdir_free(ctx, again, 0);
    netdir_free(ctx, address, 0);
  }
  return 0;
}
