// Inner layout of the runtime's records and the runtime's shared state. Internal (hidden).
#ifndef ZQ_RPCRT_INTERNAL_H
#define ZQ_RPCRT_INTERNAL_H

#include <rpc/auth.h>
#include <rpc/clnt.h>

#include <atomic>
#include <cstdint>

#include "rpcrt/rpcrt.h"

// Connections accepted by t_listen and not yet taken by t_accept, newest first.
struct tli_pending {
  int socket;
  unsigned char peer[128];
  tli_pending *next;
};

// One transport descriptor.
struct tli_entry {
  uint32_t inUse;
  uint32_t reserved;
  uint32_t listening;
  uint32_t connected;
  int32_t socket;
  t_info info;
  tli_pending *pending;
  const char *device;
};

struct tli_table {
  uint32_t t_errno;
  uint32_t maxDgram;
  uint32_t count;
  tli_entry *entries;  // directly behind the header, in the same block
};

// One cached rpcbind answer.
struct rpc_addr_cache_entry {
  char *host;
  char *netid;
  netbuf *address;
  rpc_addr_cache_entry *next;
};

#include "rpcrt/netconfig.h"

struct rpc_ctx {
  tli_table *tliTable;
  uint32_t pid;
  uint32_t uid;
  uint32_t gid;
  int32_t groupCount;
  uint32_t groups[16];
  rpc_alloc_hook allocHook;
  rpc_free_hook freeHook;
  void *hookArg;
  rpc_print_hook printHook;
  void *printArg;
  char logBuf[256];
  rpc_log_hook logHook;
  // The runtime's own state; nothing outside the runtime reads it.
  AUTH *nullAuth;
  CLIENT *callClient;
  void *dgClientState;
  void *vcClientState;
  char *errorText;
  int32_t netdirError;
  rpc_addr_cache_entry *addrCache;
  uint32_t addrCacheCount;
  void *transportHandles;
  char *udpNetid;
  char *tcpNetid;
  void *serviceRegistrations;
  const zq::rpc::netconfig *loopbackNetconfig;
  char *localHostName;
  unsigned char svcDescriptors[16384 / 8];
  struct {
    clnt_stat status;
    rpc_err error;
  } createError;
  uint64_t reserved[5];
  // Contexts the library made for a thread, released at its end.
  bool threadOwned;
  rpc_ctx *ownedNext;
  // Every live context, so a stream's x_public can be checked before it is used as one.
  rpc_ctx *liveNext;
  rpc_ctx *livePrev;
};

namespace zq::rpc {

inline constexpr uint32_t kMaxDgram = 10240;
inline constexpr uint32_t kDescriptorLimit = 16384;

// Process-wide settings: plain words in the runtime's lineage, atomics here.
extern std::atomic<uint32_t> rpc_max_descriptors;
extern std::atomic<int> rpc_listen_backlog;

// Stops control changes of rpc_max_descriptors.
void freeze_max_descriptors();

// Gives ctx a table of count zeroed descriptors; 0 or 12.
int make_table(rpc_ctx *ctx, uint32_t count);

// The calling thread's current context; when it has none, a context made with the plain hooks and
// no print or log hook becomes current, and is released when the thread ends. Null when memory
// runs out. This is how the in-process interface gives each thread its context.
rpc_ctx *ensure_thread_ctx();

// A context the library made for the calling thread that is destroyed early is no longer released
// at the thread's end.
void forget_thread_owned(rpc_ctx *ctx);
bool is_live_context(const void *candidate);

// Busy marks of sockets served by a service thread, under the runtime's one lock.
bool busy_descriptor(int socket);
void mark_busy_descriptor(int socket, bool busy);

// The runtime's control operation (it collides with libtirpc's, so it stays here).
inline constexpr int RPC_SVC_MTMODE_SET = 1;
inline constexpr int RPC_SVC_MTMODE_GET = 2;
inline constexpr int RPC_SET_MAX_DESCRIPTORS = 64;
bool rpc_control(int op, void *arg);

// Closes every open endpoint of the context's table (used before the table goes).
void tli_close_all(rpc_ctx *ctx);

}  // namespace zq::rpc

#endif
