// Transport-endpoint emulation: XTI descriptors over sockets, and the runtime's poll.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "common/alloc.h"
#include "rpcrt/internal.h"

namespace zq::rpc {

namespace {

constexpr size_t kAddressBuffer = 128;
constexpr size_t kSelectSetBytes = kDescriptorLimit / 8;

enum TransportError : uint32_t {
  TBADF = 4,
  TOUTSTATE = 6,
  TSYSERR = 8,
  TLOOK = 9,
  TBUFOVFLW = 11,
};

constexpr const char *kErrorTexts[12] = {
    "Operation succeeded",
    "Unknown error 1",
    "Unknown error 2",
    "Unknown error 3",
    "Bad file descriptor",
    "Unknown error 5",
    "Invalid state for requested operation",
    "Unknown error 7",
    "System error",
    "Asynchronous event occurred",
    "Unknown error 10",
    "Buffer overflow",
};

int fail(rpc_ctx *ctx, uint32_t error) {
  if (ctx->tliTable != nullptr) ctx->tliTable->t_errno = error;
  return -1;
}

// The record of a descriptor in use; null (t_errno 4) otherwise.
tli_entry *entry_of(rpc_ctx *ctx, int fd) {
  tli_table *table = ctx != nullptr ? ctx->tliTable : nullptr;
  if (table == nullptr) return nullptr;
  if (fd < 0 || static_cast<uint32_t>(fd) >= table->count || !table->entries[fd].inUse) {
    table->t_errno = TBADF;
    return nullptr;
  }
  return &table->entries[fd];
}

void close_socket(tli_entry &e) {
  if (e.socket >= 0) close(e.socket);
  e.socket = -1;
}

void free_pending(tli_entry &e) {
  while (e.pending != nullptr) {
    tli_pending *p = e.pending;
    e.pending = p->next;
    if (p->socket >= 0) close(p->socket);
    zq_free(p);
  }
}

void release(tli_entry &e) {
  close_socket(e);
  free_pending(e);
  std::memset(static_cast<void *>(&e), 0, sizeof e);
  e.socket = -1;
}

// Copies an address of `length` meaningful bytes, out of a 128-byte address buffer, into a
// caller's netbuf, never past its maximum length.
bool copy_address(rpc_ctx *ctx, netbuf *to, const void *address, size_t length) {
  if (to == nullptr) return true;
  if (to->buf == nullptr || to->maxlen < length) {
    fail(ctx, TBUFOVFLW);
    return false;
  }
  std::memcpy(to->buf, address, std::min<size_t>(to->maxlen, kAddressBuffer));
  to->len = static_cast<unsigned int>(length);
  return true;
}

bool has_room(const netbuf *to, size_t length) {
  return to == nullptr || (to->buf != nullptr && to->maxlen >= length);
}

void set_flag(int socket, int level, int option) {
  int on = 1;
  setsockopt(socket, level, option, &on, sizeof on);
}

int bind_endpoint(rpc_ctx *ctx, int fd, const struct t_bind *request, struct t_bind *result,
                  bool withPort, int port) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  const int family = tli_family(static_cast<int>(e->info.addr));
  const auto addrSize = static_cast<size_t>(e->info.addr);
  if (family == 0) return fail(ctx, TOUTSTATE);
  if (result != nullptr && !has_room(&result->addr, addrSize)) return fail(ctx, TBUFOVFLW);
  close_socket(*e);
  const int type = e->info.servtype == 1 ? SOCK_STREAM : SOCK_DGRAM;
  int s = socket(family, type | SOCK_CLOEXEC, 0);
  if (s < 0) return fail(ctx, TSYSERR);
  e->socket = s;

  sockaddr_storage address{};
  socklen_t length;
  if (request != nullptr && request->addr.len != 0 && request->addr.buf != nullptr) {
    length = static_cast<socklen_t>(std::min<size_t>(request->addr.len, sizeof address));
    std::memcpy(&address, request->addr.buf, length);
  } else if (family == AF_INET) {
    auto *in = reinterpret_cast<sockaddr_in *>(&address);
    in->sin_family = AF_INET;
    in->sin_addr.s_addr = htonl(INADDR_ANY);
    if (withPort) in->sin_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in);
  } else {
    auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
    in6->sin6_family = AF_INET6;
    in6->sin6_addr = in6addr_any;
    if (withPort) in6->sin6_port = htons(static_cast<uint16_t>(port));
    length = sizeof(sockaddr_in6);
  }
  if (request != nullptr && request->qlen != 0) {
    int unset = 0;
    rpc_listen_backlog.compare_exchange_strong(
        unset, static_cast<int>(std::min<unsigned>(request->qlen, INT_MAX)));
  }
  if (!withPort) {
    set_flag(s, SOL_SOCKET, SO_REUSEADDR);
    if (family == AF_INET6) set_flag(s, IPPROTO_IPV6, IPV6_V6ONLY);
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  if (bind(s, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr *>(&bound), &boundLength) != 0) {
    close_socket(*e);
    return fail(ctx, TSYSERR);
  }
  if (family == AF_INET) {
    std::memset(reinterpret_cast<sockaddr_in *>(&bound)->sin_zero, 0, 8);
  }
  if (type == SOCK_DGRAM) fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  if (result != nullptr) copy_address(ctx, &result->addr, &bound, addrSize);
  return 0;
}

// Takes the newest pending connection, or accepts one; the socket or -1 (t_errno set).
int take_connection(rpc_ctx *ctx, tli_entry &e, sockaddr_storage *peer) {
  if (tli_pending *p = e.pending; p != nullptr) {
    e.pending = p->next;
    std::memcpy(peer, p->peer, sizeof p->peer);
    int s = p->socket;
    zq_free(p);
    return s;
  }
  socklen_t length = sizeof *peer;
  *peer = {};
  int s;
  do {
    s = accept4(e.socket, reinterpret_cast<sockaddr *>(peer), &length, SOCK_CLOEXEC);
  } while (s < 0 && errno == EINTR);
  if (s < 0) return fail(ctx, TSYSERR);
  set_flag(s, SOL_SOCKET, SO_KEEPALIVE);
  return s;
}

void refresh_unit_size(tli_entry &e) {
  int size = 0;
  socklen_t length = sizeof size;
  if (e.socket >= 0 && getsockopt(e.socket, SOL_SOCKET, SO_SNDBUF, &size, &length) == 0) {
    e.info.tsdu = tli_unit_size(size);
  }
}

// Readability of one socket without waiting: 1, 0, or -1 when the test itself fails.
int readable_now(int socket, unsigned char *set) {
  if (socket >= static_cast<int>(kDescriptorLimit)) {
    pollfd p{socket, POLLIN | POLLPRI, 0};
    int rc = poll(&p, 1, 0);
    if (rc < 0 || (p.revents & POLLNVAL)) return -1;
    return rc > 0 ? 1 : 0;
  }
  std::memset(set, 0, static_cast<size_t>(socket) / 8 + 1);
  set[socket / 8] |= static_cast<unsigned char>(1u << (socket % 8));
  timeval zero{0, 0};
  int rc = select(socket + 1, reinterpret_cast<fd_set *>(set), nullptr, nullptr, &zero);
  if (rc < 0) return -1;
  return rc > 0 ? 1 : 0;
}

}  // namespace

void tli_close_all(rpc_ctx *ctx) {
  tli_table *table = ctx->tliTable;
  for (uint32_t i = 0; i < table->count; ++i) {
    if (table->entries[i].inUse) release(table->entries[i]);
  }
}

}  // namespace zq::rpc

using namespace zq::rpc;

extern "C" {

uint32_t *tli_errno_ptr(rpc_ctx *ctx) {
  return ctx != nullptr && ctx->tliTable != nullptr ? &ctx->tliTable->t_errno : nullptr;
}

const char *const *tli_get_errlist(void) {
  return kErrorTexts;
}

int tli_get_nerr(void) {
  return 12;
}

int tli_valid_fd(rpc_ctx *ctx, int fd) {
  tli_table *table = ctx != nullptr ? ctx->tliTable : nullptr;
  return table != nullptr && fd >= 0 && static_cast<uint32_t>(fd) < table->count &&
         table->entries[fd].inUse;
}

int tli_socket_fd(rpc_ctx *ctx, int fd) {
  tli_entry *e = entry_of(ctx, fd);
  return e != nullptr ? e->socket : -1;
}

int tli_free_slot(rpc_ctx *ctx) {
  tli_table *table = ctx != nullptr ? ctx->tliTable : nullptr;
  if (table == nullptr) return -1;
  for (uint32_t i = 0; i < table->count; ++i) {
    if (!table->entries[i].inUse) return static_cast<int>(i);
  }
  return -1;
}

uint32_t tli_max_dgram(void) {
  return kMaxDgram;
}

struct netbuf tli_netbuf_alloc(unsigned int size) {
  struct netbuf nb = {0, 0, nullptr};
  nb.buf = zq_calloc(1, size != 0 ? size : 1);
  if (nb.buf != nullptr) nb.maxlen = nb.len = size;
  return nb;
}

struct netbuf tli_netbuf_empty(void) {
  return {0, 0, nullptr};
}

int64_t tli_unit_size(int64_t send_buffer) {
  if (send_buffer < 100) send_buffer = 4000;
  return (send_buffer + 3) / 4 * 4;
}

int tli_family(int address_size) {
  return address_size == 16 ? AF_INET : address_size == 28 ? AF_INET6 : 0;
}

int tli_start_listening(rpc_ctx *ctx, int fd) {
  if (!tli_valid_fd(ctx, fd)) return -1;
  tli_entry &e = ctx->tliTable->entries[fd];
  if (e.info.servtype != 1 || e.listening || e.connected || e.socket < 0) return -1;
  int backlog = rpc_listen_backlog.load();
  if (listen(e.socket, backlog != 0 ? backlog : 128) != 0) return -1;
  e.listening = 1;
  return 0;
}

int t_open(rpc_ctx *ctx, const char *device, int, t_info *info) {
  if (ctx == nullptr || ctx->tliTable == nullptr) return -1;
  int fd = tli_free_slot(ctx);
  if (fd < 0) {
    errno = EMFILE;
    return fail(ctx, TSYSERR);
  }
  t_info made{};
  made.options = made.connect = made.discon = -2;
  const char *name = nullptr;
  if (device != nullptr &&
      (std::strcmp(device, nc_str_udp_dev()) == 0 || std::strcmp(device, nc_str_udp6_dev()) == 0)) {
    name = std::strcmp(device, nc_str_udp_dev()) == 0 ? nc_str_udp_dev() : nc_str_udp6_dev();
    made.servtype = 3;
    made.tsdu = made.etsdu = ctx->tliTable->maxDgram;
  } else if (device != nullptr && (std::strcmp(device, nc_str_tcp_dev()) == 0 ||
                                   std::strcmp(device, nc_str_tcp6_dev()) == 0)) {
    name = std::strcmp(device, nc_str_tcp_dev()) == 0 ? nc_str_tcp_dev() : nc_str_tcp6_dev();
    made.servtype = 1;
    made.tsdu = made.etsdu = -1;
  } else {
    errno = ENOENT;
    return fail(ctx, TSYSERR);
  }
  made.addr = name[std::strlen(name) - 1] == '6' ? 28 : 16;
  tli_entry &e = ctx->tliTable->entries[fd];
  release(e);
  e.inUse = 1;
  e.info = made;
  e.device = name;
  if (info != nullptr) *info = made;
  return fd;
}

int t_bind(rpc_ctx *ctx, int fd, const struct t_bind *request, struct t_bind *result) {
  return bind_endpoint(ctx, fd, request, result, false, 0);
}

int tli_bind_port(rpc_ctx *ctx, int fd, const struct t_bind *request, struct t_bind *result,
                  int port) {
  return bind_endpoint(ctx, fd, request, result, true, port);
}

int t_unbind(rpc_ctx *ctx, int fd) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  release(*e);
  return 0;
}

int t_close(rpc_ctx *ctx, int fd) {
  return t_unbind(ctx, fd);
}

int t_connect(rpc_ctx *ctx, int fd, const struct t_call *send, struct t_call *receive) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (e->connected) return 0;
  if (send == nullptr || send->addr.buf == nullptr) return fail(ctx, TOUTSTATE);
  if (receive != nullptr && !has_room(&receive->addr, send->addr.len)) return fail(ctx, TBUFOVFLW);
  int rc;
  do {
    rc = connect(e->socket, static_cast<const sockaddr *>(send->addr.buf), send->addr.len);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return fail(ctx, TSYSERR);
  e->connected = 1;
  if (receive != nullptr) {
    std::memcpy(receive->addr.buf, send->addr.buf, send->addr.len);
    receive->addr.len = send->addr.len;
  }
  return 0;
}

int t_listen(rpc_ctx *ctx, int fd, struct t_call *call) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (e->info.servtype != 1) return fail(ctx, TOUTSTATE);
  const auto addrSize = static_cast<size_t>(e->info.addr);
  if (call != nullptr && !has_room(&call->addr, addrSize)) return fail(ctx, TBUFOVFLW);
  if (e->pending == nullptr) {
    // accept() needs a listening socket; the runtime's poll would have made it one.
    tli_start_listening(ctx, fd);
    auto *p = static_cast<tli_pending *>(zq_calloc(1, sizeof(tli_pending)));
    if (p == nullptr) {
      errno = ENOMEM;
      return fail(ctx, TSYSERR);
    }
    sockaddr_storage peer;
    int s = take_connection(ctx, *e, &peer);
    if (s < 0) {
      zq_free(p);
      return -1;
    }
    p->socket = s;
    std::memcpy(p->peer, &peer, sizeof p->peer);
    p->next = e->pending;
    e->pending = p;
  }
  if (call != nullptr) {
    copy_address(ctx, &call->addr, e->pending->peer, addrSize);
    call->udata.len = 0;
  }
  return 0;
}

int t_accept(rpc_ctx *ctx, int fd, int connection_fd, struct t_call *call) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  tli_entry *c = entry_of(ctx, connection_fd);
  if (c == nullptr) return -1;
  const auto addrSize = static_cast<size_t>(e->info.addr);
  if (call != nullptr && !has_room(&call->addr, addrSize)) return fail(ctx, TBUFOVFLW);
  sockaddr_storage peer;
  int s = take_connection(ctx, *e, &peer);
  if (s < 0) return -1;
  if (call != nullptr) copy_address(ctx, &call->addr, &peer, addrSize);
  if (e->info.servtype == 1) refresh_unit_size(*e);
  const t_info info = e->info;
  const char *device = e->device;
  if (c != e) {
    release(*c);
  } else {
    close_socket(*c);
    free_pending(*c);
  }
  c->inUse = 1;
  c->socket = s;
  c->info = info;
  c->device = device;
  c->pending = nullptr;
  c->listening = 1;
  c->connected = 1;
  return 0;
}

int t_look(rpc_ctx *ctx, int fd) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (e->listening) {
    pollfd p{fd, POLLIN, 0};
    return tli_poll(ctx, &p, 1, 0) > 0 && (p.revents & POLLIN) ? 1 : 0;
  }
  return e->connected ? 0 : 16;
}

int t_rcv(rpc_ctx *ctx, int fd, void *buffer, unsigned int length, int *flags) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (flags != nullptr) *flags = 0;
  ssize_t n;
  do {
    n = recv(e->socket, buffer, length, 0);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return static_cast<int>(n);
  if (errno == ECONNRESET) {
    e->connected = 0;
    return fail(ctx, TLOOK);
  }
  return fail(ctx, TSYSERR);
}

int t_snd(rpc_ctx *ctx, int fd, const void *buffer, unsigned int length, int flags) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (flags != 0) {
    errno = EINVAL;
    return fail(ctx, TSYSERR);
  }
  const auto *p = static_cast<const char *>(buffer);
  for (unsigned int sent = 0; sent < length;) {
    ssize_t n = send(e->socket, p + sent, length - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(ctx, TSYSERR);
    }
    sent += static_cast<unsigned int>(n);
  }
  return static_cast<int>(length);
}

int t_rcvudata(rpc_ctx *ctx, int fd, struct t_unitdata *data, int *flags) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (flags != nullptr) *flags = 0;
  if (data == nullptr) return fail(ctx, TOUTSTATE);
  // Refused before receiving: a cut sender address would name another peer, and the datagram stays
  // queued for a call with room.
  if (data->addr.buf != nullptr && !has_room(&data->addr, static_cast<size_t>(e->info.addr))) {
    return fail(ctx, TBUFOVFLW);
  }
  socklen_t addressLength = data->addr.buf != nullptr ? data->addr.maxlen : 0;
  ssize_t n;
  do {
    n = recvfrom(e->socket, data->udata.buf, data->udata.buf != nullptr ? data->udata.maxlen : 0, 0,
                 static_cast<sockaddr *>(data->addr.buf), &addressLength);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(ctx, TSYSERR);
  data->udata.len = static_cast<unsigned int>(n);
  if (data->addr.buf != nullptr) data->addr.len = std::min(addressLength, data->addr.maxlen);
  e->connected = 1;
  return 0;
}

int t_sndudata(rpc_ctx *ctx, int fd, const struct t_unitdata *data) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  if (data == nullptr) return fail(ctx, TOUTSTATE);
  ssize_t n;
  do {
    n = sendto(e->socket, data->udata.buf, data->udata.len, MSG_NOSIGNAL,
               static_cast<const sockaddr *>(data->addr.buf), data->addr.len);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return fail(ctx, TSYSERR);
  e->connected = 1;
  return static_cast<int>(n);
}

int t_getinfo(rpc_ctx *ctx, int fd, t_info *info) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  refresh_unit_size(*e);
  if (info != nullptr) *info = e->info;
  return 0;
}

int t_getname(rpc_ctx *ctx, int fd, struct netbuf *name, int) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(e->socket, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    return fail(ctx, TSYSERR);
  }
  return copy_address(ctx, name, &address, length) ? 0 : -1;
}

int t_getstate(rpc_ctx *ctx, int fd) {
  tli_entry *e = entry_of(ctx, fd);
  if (e == nullptr) return -1;
  return e->socket < 0 ? 1 : 2;
}

int t_sync(rpc_ctx *ctx, int fd) {
  return t_getstate(ctx, fd);
}

void *t_alloc(rpc_ctx *ctx, int fd, int kind, int fields) {
  if (entry_of(ctx, fd) == nullptr) return nullptr;
  size_t size = kind == 1   ? sizeof(struct t_bind)
                : kind == 2 ? sizeof(struct t_call)
                : kind == 5 ? sizeof(struct t_unitdata)
                            : 0;
  if (size == 0) return nullptr;
  void *block = zq_calloc(1, size);
  if (block == nullptr || !(fields & 1)) return block;
  // Every kind begins with its address netbuf.
  auto *address = static_cast<struct netbuf *>(block);
  *address = tli_netbuf_alloc(kAddressBuffer);
  if (address->buf == nullptr) {
    zq_free(block);
    return nullptr;
  }
  return block;
}

int t_free(rpc_ctx *, void *structure, int kind) {
  if (structure == nullptr) return 0;
  if (kind == 1 || kind == 2) {
    zq_free(static_cast<struct netbuf *>(structure)->buf);
    zq_free(structure);
  } else if (kind == 5) {
    auto *data = static_cast<struct t_unitdata *>(structure);
    zq_free(data->addr.buf);
    zq_free(data->udata.buf);
    zq_free(structure);
  }
  return 0;
}

int t_rcvdis(rpc_ctx *, int, void *) {
  return 0;
}
int t_rcvrel(rpc_ctx *, int) {
  return 0;
}
int t_rcvuderr(rpc_ctx *, int, void *) {
  return 0;
}
int t_snddis(rpc_ctx *, int, const struct t_call *) {
  return 0;
}
int t_sndrel(rpc_ctx *, int) {
  return 0;
}
int t_optmgmt_stub(rpc_ctx *, int, const void *, void *) {
  return 0;
}

int tli_option_stub(rpc_ctx *ctx, int fd, int) {
  entry_of(ctx, fd);
  return -1;
}

int tli_poll(rpc_ctx *ctx, struct pollfd *entries, unsigned long count, int timeout) {
  rpc_svc_state *state = rpc_get_thread_svc_state();
  if (state == nullptr) return -1;
  if (state->selectSet == nullptr) {
    state->selectSet = static_cast<unsigned char *>(zq_calloc(1, kSelectSetBytes));
    if (state->selectSet == nullptr) return -1;
  }
  unsigned char *set = state->selectSet;
  std::memset(set, 0, kSelectSetBytes);
  const bool serving = state->svcRunning != 0;
  // Sockets that cannot be in the set are tested one by one after a short wait, as busy ones are.
  bool shortWait = false, oversize = false;
  int highest = -1;
  for (unsigned long i = 0; i < count; ++i) {
    tli_start_listening(ctx, entries[i].fd);
    if (!tli_valid_fd(ctx, entries[i].fd)) continue;
    int s = ctx->tliTable->entries[entries[i].fd].socket;
    if (s < 0) continue;
    const bool outside = s >= static_cast<int>(kDescriptorLimit);
    oversize = oversize || outside;
    if (outside || (serving && busy_descriptor(s))) {
      shortWait = true;
      continue;
    }
    set[s / 8] |= static_cast<unsigned char>(1u << (s % 8));
    highest = std::max(highest, s);
  }
  timeval wait{};
  timeval *waitFor = &wait;
  if (shortWait) {
    wait.tv_usec = 1000;
  } else if (timeout < 0) {
    waitFor = nullptr;
  } else {
    wait.tv_sec = timeout / 1000;
    wait.tv_usec = (timeout % 1000) * 1000;
  }
  int rc = select(highest + 1, reinterpret_cast<fd_set *>(set), nullptr, nullptr, waitFor);
  if (rc < 0 && errno != EBADF) return -1;
  if (rc == 0 && !oversize) return 0;
  int ready = 0;
  for (unsigned long i = 0; i < count; ++i) {
    if (!tli_valid_fd(ctx, entries[i].fd)) continue;
    int s = ctx->tliTable->entries[entries[i].fd].socket;
    if (s < 0) continue;
    if (serving && busy_descriptor(s)) {
      entries[i].revents = 0;
      continue;
    }
    switch (readable_now(s, set)) {
      case 1:
        entries[i].revents = POLLIN | POLLPRI | POLLRDNORM;
        ++ready;
        break;
      case -1:
        entries[i].revents = POLLERR;
        ++ready;
        break;
      default:
        entries[i].revents = 0;
    }
  }
  return ready;
}

}  // extern "C"
