/* RPC runtime extensions: per-thread context, hooks, XDR free, transports. */
#ifndef ZQ_RPCRT_RPCRT_H
#define ZQ_RPCRT_RPCRT_H

#include <poll.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "common/zqexport.h"

ZQ_BEGIN_DECLS

typedef struct rpc_ctx rpc_ctx;

/* Hooks through which the runtime reaches its host. The allocation hook is called with a null
 * context while the context record itself is allocated. */
typedef void *(*rpc_alloc_hook)(size_t size, void *hook_arg, rpc_ctx *ctx);
typedef void (*rpc_free_hook)(void *block, void *hook_arg, rpc_ctx *ctx);
typedef void (*rpc_print_hook)(const char *text, void *print_arg, rpc_ctx *ctx);
typedef void (*rpc_log_hook)(int level, const char *message, void *print_arg);

/* Transport information of an endpoint, in the XTI order (struct netbuf and struct t_bind are
 * libtirpc's). */
typedef struct t_info {
  int64_t addr;     /* address size: 16 IPv4, 28 IPv6 */
  int64_t options;  /* -2 */
  int64_t tsdu;     /* data unit size */
  int64_t etsdu;    /* expedited data unit size */
  int64_t connect;  /* -2 */
  int64_t discon;   /* -2 */
  int64_t servtype; /* 1 connection mode, 3 datagrams */
} t_info;

struct t_call {
  struct netbuf addr;
  struct netbuf opt;
  struct netbuf udata;
  int32_t sequence;
};

struct t_unitdata {
  struct netbuf addr;
  struct netbuf opt;
  struct netbuf udata;
};

/* A thread's service state. */
typedef struct rpc_svc_state {
  uint32_t svcRunning;      /* 1 while the thread runs the service loop */
  unsigned char *selectSet; /* 2048-byte descriptor set of the thread's polls, or null */
} rpc_svc_state;

/* Creation and destruction. */
ZQ_EXPORT rpc_ctx *rpc_ctx_create(rpc_ctx *existing, rpc_alloc_hook alloc_hook,
                                  rpc_free_hook free_hook, void *hook_arg,
                                  rpc_print_hook print_hook, void *print_arg, uint64_t reserved1,
                                  uint64_t reserved2, uint64_t reserved3, uint64_t reserved4,
                                  uint64_t reserved5);
ZQ_EXPORT rpc_ctx *rpc_ctx_create_sized(rpc_ctx *existing, uint32_t max_descriptors,
                                        rpc_alloc_hook alloc_hook, rpc_free_hook free_hook,
                                        void *hook_arg, rpc_print_hook print_hook, void *print_arg,
                                        uint64_t reserved1, uint64_t reserved2, uint64_t reserved3,
                                        uint64_t reserved4, uint64_t reserved5);
ZQ_EXPORT int rpc_ctx_destroy(rpc_ctx *ctx);
ZQ_EXPORT void rpcb_ctx_release(rpc_ctx *ctx);
ZQ_EXPORT int tli_table_create(rpc_ctx *ctx);
ZQ_EXPORT int tli_table_create_sized(rpc_ctx *ctx, uint32_t max_descriptors);
ZQ_EXPORT void tli_table_free(rpc_ctx *ctx);

/* Hooks and memory. The default hooks have the hook signature; the context is not used. */
ZQ_EXPORT void *rpc_default_alloc(size_t size, void *arg, rpc_ctx *ctx);
ZQ_EXPORT void rpc_default_free(void *block, void *arg, rpc_ctx *ctx);
ZQ_EXPORT void *rpc_ctx_alloc(rpc_ctx *ctx, size_t size);
ZQ_EXPORT void rpc_ctx_release_mem(rpc_ctx *ctx, void *block, size_t size);
ZQ_EXPORT char *rpc_ctx_strdup(rpc_ctx *ctx, const char *text);
ZQ_EXPORT void *rpc_ctx_calloc(rpc_ctx *ctx, size_t count, size_t size);

/* Identity. */
ZQ_EXPORT uint32_t rpc_ctx_pid(const rpc_ctx *ctx);
ZQ_EXPORT uint32_t rpc_ctx_uid(const rpc_ctx *ctx);
ZQ_EXPORT uint32_t rpc_ctx_gid(const rpc_ctx *ctx);
ZQ_EXPORT int rpc_ctx_groups(const rpc_ctx *ctx, int max, int64_t *out);
ZQ_EXPORT void rpc_ctx_set_identity(rpc_ctx *ctx, uint32_t pid, uint32_t uid, uint32_t gid,
                                    int count, const uint32_t *groups);

/* Logging. */
ZQ_EXPORT rpc_log_hook rpc_ctx_set_log_hook(rpc_ctx *ctx, rpc_log_hook hook);
ZQ_EXPORT void rpc_log(rpc_ctx *ctx, int level, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
ZQ_EXPORT void rpc_vlog(rpc_ctx *ctx, int level, const char *format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
ZQ_EXPORT char *rpc_log_expand_errno(rpc_ctx *ctx, const char *format);

/* Current context and service state of the calling thread. */
ZQ_EXPORT rpc_ctx *rpc_set_thread_ctx(rpc_ctx *ctx);
ZQ_EXPORT rpc_ctx *rpc_get_thread_ctx(void);
ZQ_EXPORT int rpc_thread_client_init(void);
ZQ_EXPORT int rpc_thread_server_init(uint32_t max_descriptors);
ZQ_EXPORT rpc_svc_state *rpc_set_thread_svc_state(rpc_svc_state *state);
ZQ_EXPORT rpc_svc_state *rpc_get_thread_svc_state(void);
ZQ_EXPORT void rpc_library_init(void);

/* Runs routine in free mode on object for ctx (which may be null). */
ZQ_EXPORT void rpc_xdr_free(rpc_ctx *ctx, xdrproc_t routine, void *object);

ZQ_EXPORT char *rpc_version_banner(char *buffer, size_t size);

/* Built-in transport table and name-to-address layer (the operations on netconfig entries are
 * internal). */
ZQ_EXPORT int nc_is_numeric_host(const char *text);
ZQ_EXPORT int nc_option_stub(const char *device, int value);
/* Releases an address list (kind 2) or another netdir structure. */
ZQ_EXPORT void netdir_free(rpc_ctx *ctx, void *structure, int kind);
ZQ_EXPORT const char *netdir_sperror(rpc_ctx *ctx);
ZQ_EXPORT const char *nc_str_netpath(void);
ZQ_EXPORT const char *nc_str_inet(void);
ZQ_EXPORT const char *nc_str_inet6(void);
ZQ_EXPORT const char *nc_str_tcp(void);
ZQ_EXPORT const char *nc_str_udp(void);
ZQ_EXPORT const char *nc_str_tcp6(void);
ZQ_EXPORT const char *nc_str_udp6(void);
ZQ_EXPORT const char *nc_str_loopback(void);
ZQ_EXPORT const char *nc_str_loopback6(void);
ZQ_EXPORT const char *nc_str_tcp_dev(void);
ZQ_EXPORT const char *nc_str_udp_dev(void);
ZQ_EXPORT const char *nc_str_tcp6_dev(void);
ZQ_EXPORT const char *nc_str_udp6_dev(void);

/* Transport-endpoint emulation over sockets. Descriptors index the context's transport table;
 * failures give -1 (null for t_alloc) with the context's t_errno set. */
ZQ_EXPORT int t_open(rpc_ctx *ctx, const char *device, int flags, t_info *info);
ZQ_EXPORT int t_bind(rpc_ctx *ctx, int fd, const struct t_bind *request, struct t_bind *result);
ZQ_EXPORT int tli_bind_port(rpc_ctx *ctx, int fd, const struct t_bind *request,
                            struct t_bind *result, int port);
ZQ_EXPORT int t_unbind(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_close(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_connect(rpc_ctx *ctx, int fd, const struct t_call *send, struct t_call *receive);
ZQ_EXPORT int t_listen(rpc_ctx *ctx, int fd, struct t_call *call);
ZQ_EXPORT int t_accept(rpc_ctx *ctx, int fd, int connection_fd, struct t_call *call);
ZQ_EXPORT int t_look(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_rcv(rpc_ctx *ctx, int fd, void *buffer, unsigned int length, int *flags);
ZQ_EXPORT int t_snd(rpc_ctx *ctx, int fd, const void *buffer, unsigned int length, int flags);
ZQ_EXPORT int t_rcvudata(rpc_ctx *ctx, int fd, struct t_unitdata *data, int *flags);
ZQ_EXPORT int t_sndudata(rpc_ctx *ctx, int fd, const struct t_unitdata *data);
ZQ_EXPORT int t_getinfo(rpc_ctx *ctx, int fd, t_info *info);
ZQ_EXPORT int t_getname(rpc_ctx *ctx, int fd, struct netbuf *name, int kind);
ZQ_EXPORT int t_getstate(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_sync(rpc_ctx *ctx, int fd);
/* kind 1 bind, 2 call, 5 unit data; bit 0 of fields asks for a 128-byte address buffer. */
ZQ_EXPORT void *t_alloc(rpc_ctx *ctx, int fd, int kind, int fields);
ZQ_EXPORT int t_free(rpc_ctx *ctx, void *structure, int kind);
ZQ_EXPORT int t_rcvdis(rpc_ctx *ctx, int fd, void *discon);
ZQ_EXPORT int t_rcvrel(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_rcvuderr(rpc_ctx *ctx, int fd, void *uderr);
ZQ_EXPORT int t_snddis(rpc_ctx *ctx, int fd, const struct t_call *call);
ZQ_EXPORT int t_sndrel(rpc_ctx *ctx, int fd);
ZQ_EXPORT int t_optmgmt_stub(rpc_ctx *ctx, int fd, const void *request, void *result);
ZQ_EXPORT int tli_option_stub(rpc_ctx *ctx, int fd, int value);
/* The runtime's poll over descriptors: returns the number of entries with returned events. */
ZQ_EXPORT int tli_poll(rpc_ctx *ctx, struct pollfd *entries, unsigned long count, int timeout);

ZQ_EXPORT uint32_t *tli_errno_ptr(rpc_ctx *ctx);
ZQ_EXPORT const char *const *tli_get_errlist(void);
ZQ_EXPORT int tli_get_nerr(void);
ZQ_EXPORT int tli_socket_fd(rpc_ctx *ctx, int fd);
ZQ_EXPORT int tli_valid_fd(rpc_ctx *ctx, int fd);
ZQ_EXPORT int tli_free_slot(rpc_ctx *ctx);
ZQ_EXPORT uint32_t tli_max_dgram(void);
ZQ_EXPORT struct netbuf tli_netbuf_alloc(unsigned int size);
ZQ_EXPORT struct netbuf tli_netbuf_empty(void);
ZQ_EXPORT int64_t tli_unit_size(int64_t send_buffer);
ZQ_EXPORT int tli_family(int address_size);
ZQ_EXPORT int tli_start_listening(rpc_ctx *ctx, int fd);

ZQ_END_DECLS

#endif
