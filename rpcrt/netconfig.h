// The built-in transport table and the name-to-address layer. Their names are those of libtirpc's
// netconfig and netdir interfaces, so they live here, with our own netconfig type, and are not
// exported. Internal (hidden).
#ifndef ZQ_RPCRT_NETCONFIG_H
#define ZQ_RPCRT_NETCONFIG_H

#include <cstdint>

#include "rpcrt/rpcrt.h"

namespace zq::rpc {

struct netconfig {
  const char *nc_netid;
  uint32_t nc_semantics;  // 1 datagrams, 2 connection mode
  uint32_t nc_flag;       // 1 visible
  const char *nc_protofmly;
  const char *nc_proto;
  const char *nc_device;
};

// NC_TPI_CLTS, NC_TPI_COTS and NC_VISIBLE are libtirpc's values (1, 2, 1), from <netconfig.h>.

// The iteration over the built-in table.
struct netconfig_iterator {
  uint32_t index;
};

netconfig_iterator *setnetconfig(rpc_ctx *ctx);
const netconfig *getnetconfig(rpc_ctx *ctx, netconfig_iterator *iterator);
int endnetconfig(rpc_ctx *ctx, netconfig_iterator *iterator);
const netconfig *getnetconfigent(rpc_ctx *ctx, const char *netid);
// Entries are static: nothing to give back.
inline void freenetconfigent(rpc_ctx *, const netconfig *) {}

// Netdir error numbers, kept in the context.
inline constexpr int ND_OK = 0;
inline constexpr int ND_NOHOST = 1;
inline constexpr int ND_NOSERV = 2;
inline constexpr int ND_NOCTRL = 6;

struct nd_hostserv {
  const char *h_host;
  const char *h_serv;
};

// One address: n_addrs points to the netbuf held inside the list.
struct nd_addrlist {
  uint32_t n_cnt;
  netbuf *n_addrs;
  netbuf address;
};

inline constexpr int ND_ADDRLIST = 2;
inline constexpr int ND_SET_BROADCAST = 1;

int netdir_getbyname(rpc_ctx *ctx, const netconfig *nconf, const nd_hostserv *service,
                     nd_addrlist **result);
char *taddr2uaddr(rpc_ctx *ctx, const netconfig *nconf, const netbuf *address);
netbuf *uaddr2taddr(rpc_ctx *ctx, const netconfig *nconf, const char *uaddr);
void netdir_free(rpc_ctx *ctx, void *structure, int kind);
const char *netdir_sperror(rpc_ctx *ctx);
int netdir_options(rpc_ctx *ctx, const netconfig *nconf, int option, int descriptor,
                   char *argument);

int nc_family(const netconfig *nconf);
bool nc_is_numeric_host(const char *text);
int nc_option_stub(const char *device, int value);

const char *nc_str_netpath();
const char *nc_str_inet();
const char *nc_str_inet6();
const char *nc_str_tcp();
const char *nc_str_udp();
const char *nc_str_tcp6();
const char *nc_str_udp6();
const char *nc_str_loopback();
const char *nc_str_loopback6();
const char *nc_str_tcp_dev();
const char *nc_str_udp_dev();
const char *nc_str_tcp6_dev();
const char *nc_str_udp6_dev();

}  // namespace zq::rpc

#endif
