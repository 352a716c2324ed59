// The built-in transport table and the name-to-address layer over getaddrinfo.
#include "rpcrt/netconfig.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/alloc.h"
#include "rpcrt/internal.h"

namespace zq::rpc {

namespace {

// These strings are named arrays so that the table and the nc_str_ functions hand out the same
// static storage; none of it is to be freed.
constexpr const char kNetpath[] = "NETPATH";
constexpr const char kInet[] = "inet";
constexpr const char kInet6[] = "inet6";
constexpr const char kTcp[] = "tcp";
constexpr const char kUdp[] = "udp";
constexpr const char kTcp6[] = "tcp6";
constexpr const char kUdp6[] = "udp6";
constexpr const char kLoopback[] = "loopback";
constexpr const char kLoopback6[] = "loopback6";
constexpr const char kTcpDev[] = "@tcp";
constexpr const char kUdpDev[] = "@udp";
constexpr const char kTcp6Dev[] = "@tcp6";
constexpr const char kUdp6Dev[] = "@udp6";

// getnetconfig walks the rows in this order: connection mode before datagrams, IPv6 before IPv4 in
// each pair, loopback last. The IPv6 rows carry the plain protocol names "tcp" and "udp", so the
// protocol alone does not tell the address family.
constexpr std::array<netconfig, 6> builtin_netconfig = {{
    {kTcp6, NC_TPI_COTS, NC_VISIBLE, kInet6, kTcp, kTcp6Dev},
    {kTcp, NC_TPI_COTS, NC_VISIBLE, kInet, kTcp, kTcpDev},
    {kUdp6, NC_TPI_CLTS, NC_VISIBLE, kInet6, kUdp, kUdp6Dev},
    {kUdp, NC_TPI_CLTS, NC_VISIBLE, kInet, kUdp, kUdpDev},
    {kLoopback6, NC_TPI_CLTS, NC_VISIBLE, kLoopback6, kUdp, kUdp6Dev},
    {kLoopback, NC_TPI_CLTS, NC_VISIBLE, kLoopback, kUdp, kUdpDev},
}};

constexpr uint16_t kRpcbindPort = 111;
// As large as sockaddr_storage on Linux, so any address netdir_getbyname copies fits.
constexpr size_t kAddressBuffer = 128;

// The null test comes first because comparing a null pointer with a string_view would read through
// it.
bool equal(const char *a, std::string_view b) {
  return a != nullptr && a == b;
}

// Stores the code for a later netdir_sperror and returns it, so that callers can record and return
// in one statement. The context must not be null.
int set_error(rpc_ctx *ctx, int error) {
  ctx->netdirError = error;
  return error;
}

// A netbuf and its zeroed 128-byte buffer in one block, so that one release frees both.
netbuf *new_address(size_t length) {
  auto *block = static_cast<unsigned char *>(zq_calloc(1, sizeof(netbuf) + kAddressBuffer));
  if (block == nullptr) return nullptr;
  auto *nb = reinterpret_cast<netbuf *>(block);
  nb->buf = block + sizeof(netbuf);
  // Both lengths are those of the address (16 for sockaddr_in, 28 for sockaddr_in6), not the 128
  // bytes available. taddr2uaddr tests maxlen, so the result can be passed straight back to it.
  nb->maxlen = nb->len = static_cast<unsigned int>(length);
  return nb;
}

// A byte of a universal address: decimal digits only, 0 to 255.
bool parse_byte(std::string_view digits, unsigned *value) {
  // Three digits at most keep the sum at 999 or less, so it cannot overflow. "007" gives 7, while
  // "256" and an empty part fail and leave the output untouched.
  if (digits.empty() || digits.size() > 3) return false;
  unsigned v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 255) return false;
  *value = v;
  return true;
}

}  // namespace

// The zeroed index starts the walk at the first row. Null means no memory, which getnetconfig
// treats like the end of the table.
netconfig_iterator *setnetconfig(rpc_ctx *) {
  return static_cast<netconfig_iterator *>(zq_calloc(1, sizeof(netconfig_iterator)));
}

// Returns the current row and moves on; after the sixth row it keeps returning null. The rows are
// static and stay valid after endnetconfig.
const netconfig *getnetconfig(rpc_ctx *, netconfig_iterator *iterator) {
  if (iterator == nullptr || iterator->index >= builtin_netconfig.size()) return nullptr;
  return &builtin_netconfig[iterator->index++];
}

int endnetconfig(rpc_ctx *, netconfig_iterator *iterator) {
  zq_free(iterator);
  return 0;
}

// The whole netid must match, with case: "tcp" does not find "tcp6", and an unknown id gives null.
const netconfig *getnetconfigent(rpc_ctx *, const char *netid) {
  if (netid == nullptr) return nullptr;
  for (const netconfig &nc : builtin_netconfig) {
    if (equal(netid, nc.nc_netid)) return &nc;
  }
  return nullptr;
}

// The protocol family must be tested before the protocol: the "udp6" row has protocol "udp" and
// would otherwise come out as AF_INET. The "loopback" row matches neither family and gets AF_INET
// through its protocol. Zero means no family was found.
int nc_family(const netconfig *nconf) {
  if (nconf == nullptr) return 0;
  if (equal(nconf->nc_protofmly, kInet)) return AF_INET;
  if (equal(nconf->nc_protofmly, kInet6)) return AF_INET6;
  if (equal(nconf->nc_proto, kTcp) || equal(nconf->nc_proto, kUdp)) return AF_INET;
  if (equal(nconf->nc_proto, kTcp6) || equal(nconf->nc_proto, kUdp6)) return AF_INET6;
  return 0;
}

}  // namespace zq::rpc

using namespace zq::rpc;

extern "C" {

int nc_is_numeric_host(const char *text) {
  if (text == nullptr) return false;
  bool digit = false, hexLetter = false, colon = false;
  for (const char *p = text; *p != '\0'; ++p) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
      hexLetter = true;
    } else if (c == ':') {
      colon = true;
    } else if (c == '.') {
      // A dot counts only after a digit, so ".5" and "abc.de" are taken for names.
      if (!digit) return false;
    } else {
      return false;
    }
  }
  // A colon settles it, since host names have none. Without one, hex letters point to a name:
  // "cafe1" is rejected although each character is a hex digit.
  return colon || (digit && !hexLetter);
}

// Answers -1 whatever the device and value.
int nc_option_stub(const char *, int) {
  return -1;
}

}  // extern "C"

namespace zq::rpc {

// Resolves a host to its rpcbind address; other services are refused with ND_NOSERV. *result is
// written only on success, and the caller returns the list through netdir_free with ND_ADDRLIST.
int netdir_getbyname(rpc_ctx *ctx, const netconfig *nconf, const nd_hostserv *service,
                     nd_addrlist **result) {
  if (service == nullptr || result == nullptr || !equal(service->h_serv, "rpcbind")) {
    return set_error(ctx, ND_NOSERV);
  }
  sockaddr_storage address{};
  socklen_t length = 0;
  if (equal(service->h_host, "\3")) {
    // The broadcast host, whatever the transport.
    auto *in = reinterpret_cast<sockaddr_in *>(&address);
    in->sin_family = AF_INET;
    in->sin_port = htons(kRpcbindPort);
    in->sin_addr.s_addr = htonl(INADDR_BROADCAST);
    length = sizeof(sockaddr_in);
  } else {
    // The broadcast comparison above tolerates a null host, but getaddrinfo with neither host nor
    // service would fail, so null is refused here.
    if (service->h_host == nullptr) return set_error(ctx, ND_NOSERV);
    addrinfo hints{};
    // Without a transport the family is 0, which is AF_UNSPEC, so getaddrinfo may return either
    // kind of address.
    hints.ai_family = nc_family(nconf);
    if (nconf != nullptr && equal(nconf->nc_proto, kUdp)) hints.ai_socktype = SOCK_DGRAM;
    if (nconf != nullptr && equal(nconf->nc_proto, kTcp)) hints.ai_socktype = SOCK_STREAM;
    // A literal address is only parsed and never sent to a name server.
    if (nc_is_numeric_host(service->h_host)) hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (getaddrinfo(service->h_host, nullptr, &hints, &found) != 0 || found == nullptr) {
      return set_error(ctx, ND_NOSERV);
    }
    // The first address found is used and the rest are ignored. It is copied out because
    // freeaddrinfo releases the original.
    length = std::min<socklen_t>(found->ai_addrlen, sizeof address);
    std::memcpy(&address, found->ai_addr, length);
    // No service was passed to getaddrinfo, so the port is filled in here, at the place the family
    // of the address found dictates.
    if (found->ai_family == AF_INET) {
      reinterpret_cast<sockaddr_in *>(&address)->sin_port = htons(kRpcbindPort);
    } else {
      reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port = htons(kRpcbindPort);
    }
    freeaddrinfo(found);
  }
  // The list, then its one 128-byte address buffer, in one block.
  auto *block = static_cast<unsigned char *>(zq_calloc(1, sizeof(nd_addrlist) + kAddressBuffer));
  if (block == nullptr) return ND_NOSERV;
  auto *list = reinterpret_cast<nd_addrlist *>(block);
  list->n_cnt = 1;
  list->n_addrs = &list->address;
  list->address.maxlen = list->address.len = length;
  list->address.buf = block + sizeof(nd_addrlist);
  std::memcpy(list->address.buf, &address, length);
  *result = list;
  return set_error(ctx, ND_OK);
}

char *taddr2uaddr(rpc_ctx *ctx, const netconfig *nconf, const netbuf *address) {
  if (address == nullptr || address->buf == nullptr) return nullptr;
  int family = nc_family(nconf);
  char host[INET6_ADDRSTRLEN];
  unsigned port;
  // The family comes from the transport, not from the address bytes, and the size test uses
  // maxlen, so a caller must set maxlen even when len is set.
  if (family == AF_INET && address->maxlen >= sizeof(sockaddr_in)) {
    sockaddr_in in;
    // Copied to a local structure because the buffer need not be aligned for one.
    std::memcpy(&in, address->buf, sizeof in);
    if (inet_ntop(AF_INET, &in.sin_addr, host, sizeof host) == nullptr) return nullptr;
    port = ntohs(in.sin_port);
  } else if (family == AF_INET6 && address->maxlen >= sizeof(sockaddr_in6)) {
    sockaddr_in6 in6;
    std::memcpy(&in6, address->buf, sizeof in6);
    if (inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host) == nullptr) return nullptr;
    port = ntohs(in6.sin6_port);
  } else {
    return nullptr;
  }
  // INET6_ADDRSTRLEN already counts the terminator, and the longest port part, ".255.255", takes
  // the other 8.
  char text[INET6_ADDRSTRLEN + 8];
  std::snprintf(text, sizeof text, "%s.%u.%u", host, port >> 8, port & 0xFF);
  return rpc_ctx_strdup(ctx, text);
}

netbuf *uaddr2taddr(rpc_ctx *, const netconfig *nconf, const char *uaddr) {
  if (uaddr == nullptr) return nullptr;
  // The bounded scan reads at most 264 characters; longer text is refused, so the host part fits
  // host with its terminator.
  std::string_view text(uaddr, strnlen(uaddr, 264));
  if (text.size() >= 264) return nullptr;
  int family = nc_family(nconf);
  if (family != AF_INET && family != AF_INET6) return nullptr;
  size_t last = text.rfind('.');
  // A dot at position 0 is refused before last - 1 is used, which would wrap round and search the
  // whole text again.
  if (last == std::string_view::npos || last == 0) return nullptr;
  size_t before = text.rfind('.', last - 1);
  if (before == std::string_view::npos) return nullptr;
  unsigned high, low;
  if (!parse_byte(text.substr(last + 1), &low) ||
      !parse_byte(text.substr(before + 1, last - before - 1), &high)) {
    return nullptr;
  }
  char host[264];
  // inet_pton needs a terminated string, and the view into the caller's text has no terminator
  // after the host.
  std::memcpy(host, text.data(), before);
  host[before] = '\0';
  const auto port = htons(static_cast<uint16_t>(high << 8 | low));
  if (family == AF_INET) {
    sockaddr_in in{};
    if (inet_pton(AF_INET, host, &in.sin_addr) != 1) return nullptr;
    in.sin_family = AF_INET;
    in.sin_port = port;
    netbuf *nb = new_address(sizeof in);
    if (nb != nullptr) std::memcpy(nb->buf, &in, sizeof in);
    return nb;
  }
  sockaddr_in6 in6{};
  if (inet_pton(AF_INET6, host, &in6.sin6_addr) != 1) return nullptr;
  in6.sin6_family = AF_INET6;
  in6.sin6_port = port;
  netbuf *nb = new_address(sizeof in6);
  if (nb != nullptr) std::memcpy(nb->buf, &in6, sizeof in6);
  return nb;
}

// Decides by the option number alone; the descriptor and the argument are not looked at. Options
// other than ND_SET_BROADCAST leave ND_NOCTRL behind, which netdir_sperror words as "Unknown
// option".
int netdir_options(rpc_ctx *ctx, const netconfig *, int option, int, char *) {
  if (option == ND_SET_BROADCAST) return set_error(ctx, ND_OK);
  return set_error(ctx, ND_NOCTRL);
}

}  // namespace zq::rpc

extern "C" {

void netdir_free(rpc_ctx *, void *structure, int kind) {
  if (structure == nullptr) return;
  if (kind == ND_ADDRLIST) {
    auto *list = static_cast<nd_addrlist *>(structure);
    // In a list from netdir_getbyname n_addrs points into the list itself, and freeing that inner
    // address would corrupt the heap; a separately allocated array is freed. The test must come
    // before the list is cleared.
    if (list->n_addrs != nullptr && list->n_addrs != &list->address) zq_free(list->n_addrs);
    std::memset(static_cast<void *>(list), 0, sizeof *list);
  }
  zq_free(structure);
}

const char *netdir_sperror(rpc_ctx *ctx) {
  if (ctx == nullptr) return "Unknown error";
  // Reads the code of the last netdir call that recorded one. ND_OK has no text of its own and
  // also gives "Unknown error".
  switch (ctx->netdirError) {
    case ND_NOHOST:
      return "No such hostname";
    case ND_NOSERV:
      return "No such service";
    case ND_NOCTRL:
      return "Unknown option";
    default:
      return "Unknown error";
  }
}

// The constants are local to this source file, so these functions are how C callers reach them.
// The pointers are static and must not be freed.
const char *nc_str_netpath() {
  return kNetpath;
}
const char *nc_str_inet() {
  return kInet;
}
const char *nc_str_inet6() {
  return kInet6;
}
const char *nc_str_tcp() {
  return kTcp;
}
const char *nc_str_udp() {
  return kUdp;
}
const char *nc_str_tcp6() {
  return kTcp6;
}
const char *nc_str_udp6() {
  return kUdp6;
}
const char *nc_str_loopback() {
  return kLoopback;
}
const char *nc_str_loopback6() {
  return kLoopback6;
}
// The device names are the last column of the table; the leading "@" sets "@tcp" apart from the
// netid "tcp".
const char *nc_str_tcp_dev() {
  return kTcpDev;
}
const char *nc_str_udp_dev() {
  return kUdpDev;
}
const char *nc_str_tcp6_dev() {
  return kTcp6Dev;
}
const char *nc_str_udp6_dev() {
  return kUdp6Dev;
}

}  // extern "C"
