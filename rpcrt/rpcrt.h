/* RPC runtime extensions: per-thread context, hooks, XDR free, transports. */
#ifndef ZQ_RPCRT_RPCRT_H
#define ZQ_RPCRT_RPCRT_H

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

ZQ_END_DECLS

#endif
