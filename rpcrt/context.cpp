// The runtime's context record: creation, hooks, identity, logging, XDR free and the banner.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "common/alloc.h"
#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"
#include "rpcrt/zqxdr.h"

namespace {

// The system's text for an error number; "Unknown error" where it has none.
const char *error_text(int error) {
  // strerrorname_np (glibc) has no name for an unknown number, where strerror would build "Unknown
  // error 9999"; testing the name first gives a fixed text without the number.
  if (strerrorname_np(error) == nullptr) return "Unknown error";
  return strerror(error);
}

// The live contexts. Streams made by libtirpc itself (or by a host) never set x_public, so what a
// stream holds there is taken for a context only when it is one of these.
std::mutex live_mutex;
// Head of a doubly linked list threaded through liveNext and livePrev. The head and those links
// are read and changed under live_mutex.
rpc_ctx *live_head = nullptr;

// Pushes at the head in constant time. create_context calls this last, so a context whose table
// could not be made never enters the list.
void register_live(rpc_ctx *ctx) {
  std::lock_guard<std::mutex> lock(live_mutex);
  ctx->livePrev = nullptr;
  ctx->liveNext = live_head;
  if (live_head != nullptr) live_head->livePrev = ctx;
  live_head = ctx;
}

// Unlinks in constant time. A context that is not on the list has null links and is not the head,
// so a second call changes nothing.
void unregister_live(rpc_ctx *ctx) {
  std::lock_guard<std::mutex> lock(live_mutex);
  if (ctx->livePrev != nullptr) {
    ctx->livePrev->liveNext = ctx->liveNext;
  } else if (live_head == ctx) {
    live_head = ctx->liveNext;
  }
  if (ctx->liveNext != nullptr) ctx->liveNext->livePrev = ctx->livePrev;
  ctx->liveNext = ctx->livePrev = nullptr;
}

// Takes the pointer by reference so that the owner's field is nulled too; releasing the same
// context state again then frees nothing twice.
void free_and_null(char *&text) {
  zq_free(text);
  text = nullptr;
}

// Shared body of both creators. An existing context comes back unchanged and the remaining
// arguments are ignored. Otherwise both memory hooks are required, and null means a missing hook
// or no memory.
rpc_ctx *create_context(rpc_ctx *existing, uint32_t max_descriptors, bool sized,
                        rpc_alloc_hook alloc_hook, rpc_free_hook free_hook, void *hook_arg,
                        rpc_print_hook print_hook, void *print_arg, const uint64_t (&reserved)[5]) {
  if (existing != nullptr) return existing;
  if (alloc_hook == nullptr || free_hook == nullptr) return nullptr;
  // The third hook argument is null here because there is no context yet; an allocation hook must
  // cope with that.
  auto *ctx = static_cast<rpc_ctx *>(alloc_hook(sizeof(rpc_ctx), hook_arg, nullptr));
  if (ctx == nullptr) return nullptr;
  // The zeroes matter: a null tliTable makes the table functions build one, a null logHook keeps
  // rpc_vlog silent, and null pointers tell rpcb_ctx_release there is nothing to free.
  std::memset(static_cast<void *>(ctx), 0, sizeof *ctx);
  ctx->allocHook = alloc_hook;
  ctx->freeHook = free_hook;
  ctx->hookArg = hook_arg;
  ctx->printHook = print_hook;
  ctx->printArg = print_arg;
  std::copy(std::begin(reserved), std::end(reserved), ctx->reserved);
  int rc = sized ? tli_table_create_sized(ctx, max_descriptors) : tli_table_create(ctx);
  if (rc != 0) {
    // The context is not on the live list and owns no table yet, so handing back its block undoes
    // everything.
    free_hook(ctx, hook_arg, ctx);
    return nullptr;
  }
  register_live(ctx);
  return ctx;
}

}  // namespace

namespace zq::rpc {

// Compares addresses and never reads through candidate, so any pointer value may be asked about.
// The answer holds for the moment of the check; keeping the context alive afterwards is up to the
// caller.
bool is_live_context(const void *candidate) {
  if (candidate == nullptr) return false;
  std::lock_guard<std::mutex> lock(live_mutex);
  for (const rpc_ctx *c = live_head; c != nullptr; c = c->liveNext) {
    if (c == candidate) return true;
  }
  return false;
}

// Stores the new table in the context without looking for an old one; the two tli_table_create
// functions make that check first. When memory runs out the context is left unchanged.
int make_table(rpc_ctx *ctx, uint32_t count) {
  // One zeroed block: the header, then the entries.
  void *block = zq_calloc(1, sizeof(tli_table) + sizeof(tli_entry) * count);
  if (block == nullptr) return 12;
  auto *table = static_cast<tli_table *>(block);
  table->maxDgram = kMaxDgram;
  table->count = count;
  table->entries = reinterpret_cast<tli_entry *>(table + 1);
  // Zero is a valid descriptor number, so an unused entry is marked with -1 instead of the zero
  // left by calloc.
  for (uint32_t i = 0; i < count; ++i) table->entries[i].socket = -1;
  ctx->tliTable = table;
  return 0;
}

}  // namespace zq::rpc

extern "C" {

// Does nothing when a table exists. The maximum is frozen before it is read, so no later control
// change can disagree with the size of this table.
int tli_table_create(rpc_ctx *ctx) {
  if (ctx->tliTable != nullptr) return 0;
  zq::rpc::freeze_max_descriptors();
  return zq::rpc::make_table(ctx, zq::rpc::rpc_max_descriptors.load());
}

// The request is capped by the process-wide maximum: with a maximum of 1024, asking for 4096 gives
// 1024 entries and asking for 10 gives 10. Unlike tli_table_create, this does not freeze the
// maximum.
int tli_table_create_sized(rpc_ctx *ctx, uint32_t max_descriptors) {
  if (ctx->tliTable != nullptr) return 0;
  return zq::rpc::make_table(ctx, std::min(max_descriptors, zq::rpc::rpc_max_descriptors.load()));
}

// Endpoints are closed first because their sockets are recorded in the entries, which share the
// table's block. The nulled pointer makes a repeat call harmless.
void tli_table_free(rpc_ctx *ctx) {
  if (ctx == nullptr || ctx->tliTable == nullptr) return;
  zq::rpc::tli_close_all(ctx);
  zq_free(ctx->tliTable);
  ctx->tliTable = nullptr;
}

rpc_ctx *rpc_ctx_create(rpc_ctx *existing, rpc_alloc_hook alloc_hook, rpc_free_hook free_hook,
                        void *hook_arg, rpc_print_hook print_hook, void *print_arg,
                        uint64_t reserved1, uint64_t reserved2, uint64_t reserved3,
                        uint64_t reserved4, uint64_t reserved5) {
  // The 0 is not a size: with sized false it is ignored and the process-wide maximum applies.
  return create_context(existing, 0, false, alloc_hook, free_hook, hook_arg, print_hook, print_arg,
                        {reserved1, reserved2, reserved3, reserved4, reserved5});
}

rpc_ctx *rpc_ctx_create_sized(rpc_ctx *existing, uint32_t max_descriptors,
                              rpc_alloc_hook alloc_hook, rpc_free_hook free_hook, void *hook_arg,
                              rpc_print_hook print_hook, void *print_arg, uint64_t reserved1,
                              uint64_t reserved2, uint64_t reserved3, uint64_t reserved4,
                              uint64_t reserved5) {
  return create_context(existing, max_descriptors, true, alloc_hook, free_hook, hook_arg,
                        print_hook, print_arg,
                        {reserved1, reserved2, reserved3, reserved4, reserved5});
}

// Order matters: the context leaves the thread's ownership and the live list before its contents
// go, so neither can lead to a half-released one. The block itself goes last, through the
// context's own free hook. Returns 1 even for null.
int rpc_ctx_destroy(rpc_ctx *ctx) {
  if (ctx == nullptr) return 1;
  if (ctx->threadOwned) zq::rpc::forget_thread_owned(ctx);
  unregister_live(ctx);
  tli_table_free(ctx);
  rpcb_ctx_release(ctx);
  ctx->freeHook(ctx, ctx->hookArg, ctx);
  return 1;
}

// Releases what the runtime hung on the context but not the context, its table or its hooks. Each
// field is reset after its release, so the function can be called again.
void rpcb_ctx_release(rpc_ctx *ctx) {
  if (ctx == nullptr) return;
  if (ctx->nullAuth != nullptr) {
    auth_destroy(ctx->nullAuth);
    ctx->nullAuth = nullptr;
  }
  if (ctx->callClient != nullptr) {
    clnt_destroy(ctx->callClient);
    ctx->callClient = nullptr;
  }
  zq_free(ctx->dgClientState);
  ctx->dgClientState = nullptr;
  zq_free(ctx->vcClientState);
  ctx->vcClientState = nullptr;
  free_and_null(ctx->errorText);
  free_and_null(ctx->udpNetid);
  free_and_null(ctx->tcpNetid);
  if (ctx->loopbackNetconfig != nullptr) {
    zq::rpc::freenetconfigent(ctx, ctx->loopbackNetconfig);
    ctx->loopbackNetconfig = nullptr;
  }
  free_and_null(ctx->localHostName);
  for (rpc_addr_cache_entry *e = ctx->addrCache; e != nullptr;) {
    // The link is read before the entry holding it is freed.
    rpc_addr_cache_entry *next = e->next;
    zq_free(e->host);
    zq_free(e->netid);
    // Here the address buffer is a block of its own. A netbuf from uaddr2taddr keeps its buffer
    // inside its own block, so it must be copied before it goes into this cache.
    if (e->address != nullptr) zq_free(e->address->buf);
    zq_free(e->address);
    zq_free(e);
    e = next;
  }
  ctx->addrCache = nullptr;
  ctx->addrCacheCount = 0;
}

void *rpc_default_alloc(size_t size, void *, rpc_ctx *) {
  return size == 0 ? nullptr : zq_malloc(size);
}

void rpc_default_free(void *block, void *, rpc_ctx *) {
  zq_free(block);
}

void *rpc_ctx_alloc(rpc_ctx *ctx, size_t size) {
  return ctx->allocHook(size, ctx->hookArg, ctx);
}

void rpc_ctx_release_mem(rpc_ctx *ctx, void *block, size_t) {
  ctx->freeHook(block, ctx->hookArg, ctx);
}

// Uses the common allocator, not the context's hooks, as does rpc_ctx_calloc. Such blocks go back
// through zq_free; rpc_ctx_release_mem would pass them to a hook that may belong to another
// allocator.
char *rpc_ctx_strdup(rpc_ctx *, const char *text) {
  return zq_strdup(text);
}

void *rpc_ctx_calloc(rpc_ctx *, size_t count, size_t size) {
  return zq_calloc(count, size);
}

uint32_t rpc_ctx_pid(const rpc_ctx *ctx) {
  return ctx->pid;
}
uint32_t rpc_ctx_uid(const rpc_ctx *ctx) {
  return ctx->uid;
}
uint32_t rpc_ctx_gid(const rpc_ctx *ctx) {
  return ctx->gid;
}

int rpc_ctx_groups(const rpc_ctx *ctx, int max, int64_t *out) {
  // The count is bounded by the stored groups, the caller's room and the array of 16: 5 stored
  // with max 3 copies 3, and a negative max copies none.
  int n = std::clamp(std::min(ctx->groupCount, max), 0, 16);
  // The cast to a signed 32-bit value comes before widening, so a stored 4294967294 comes out as
  // -2.
  for (int i = 0; i < n; ++i) out[i] = static_cast<int32_t>(ctx->groups[i]);
  return n;
}

void rpc_ctx_set_identity(rpc_ctx *ctx, uint32_t pid, uint32_t uid, uint32_t gid, int count,
                          const uint32_t *groups) {
  ctx->pid = pid;
  ctx->uid = uid;
  ctx->gid = gid;
  // A null list counts as empty whatever count says, and a count of 20 is cut to the 16 the
  // context holds.
  int n = groups != nullptr ? std::clamp(count, 0, 16) : 0;
  ctx->groupCount = n;
  std::copy(groups, groups + n, ctx->groups);
}

// Returns the hook just installed, not the one it replaced. A null hook turns logging off.
rpc_log_hook rpc_ctx_set_log_hook(rpc_ctx *ctx, rpc_log_hook hook) {
  ctx->logHook = hook;
  return hook;
}

// Replaces "%m" with the text for the current errno and leaves other conversions for the later
// vsnprintf: "open %s: %m" may become "open %s: No such file or directory". The caller frees the
// copy with zq_free; null means a null format or no memory.
char *rpc_log_expand_errno(rpc_ctx *, const char *format) {
  if (format == nullptr) return nullptr;
  const int error = errno;
  const char *inserted = error_text(error);
  // Two passes, measuring then writing; the inserted text stays text: its "%" are doubled.
  auto expand = [&](char *out) {
    size_t n = 0;
    auto put = [&](char c) {
      if (out != nullptr) out[n] = c;
      ++n;
    };
    for (const char *p = format; *p != '\0'; ++p) {
      // "%%" is taken as a pair, so in "%%m" the second "%" does not start a "%m".
      if (p[0] == '%' && (p[1] == '%' || p[1] == 'm')) {
        if (p[1] == '%') {
          put('%');
          put('%');
        } else {
          for (const char *t = inserted; *t != '\0'; ++t) {
            if (*t == '%') put('%');
            put(*t);
          }
        }
        ++p;
      } else {
        put(*p);
      }
    }
    put('\0');
    return n;
  };
  auto *copy = static_cast<char *>(zq_malloc(expand(nullptr)));
  if (copy != nullptr) expand(copy);
  // The allocation may have changed errno, so the value read at the start is put back.
  errno = error;
  return copy;
}

void rpc_log(rpc_ctx *ctx, int level, const char *format, ...) {
  va_list arguments;
  va_start(arguments, format);
  rpc_vlog(ctx, level, format, arguments);
  va_end(arguments);
}

// The message is built in the context's logBuf, cut to 255 characters, and overwritten by the next
// one; a hook that wants to keep it must copy it. The hook gets printArg, the argument shared with
// the print hook. The caller's errno survives the call.
void rpc_vlog(rpc_ctx *ctx, int level, const char *format, va_list arguments) {
  if (ctx == nullptr || ctx->logHook == nullptr || format == nullptr) return;
  const int error = errno;
  char *expanded = rpc_log_expand_errno(ctx, format);
  // Without memory for the copy the C library expands "%m" itself, from the saved errno.
  errno = error;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(ctx->logBuf, sizeof ctx->logBuf, expanded != nullptr ? expanded : format,
                 arguments);
#pragma GCC diagnostic pop
  ctx->logHook(level, ctx->logBuf, ctx->printArg);
  zq_free(expanded);
  errno = error;
}

#if defined(__clang__)
__attribute__((no_sanitize("function")))  // routines are cast to xdrproc_t by their callers
#endif
void rpc_xdr_free(rpc_ctx *ctx, xdrproc_t routine, void *object) {
  if (routine == nullptr) return;
  XDR x;
  std::memset(&x, 0, sizeof x);
  x.x_op = XDR_FREE;
  // The stream has no buffer and no operations; the routine gets just the free operation and the
  // context, which must be attached before it runs.
  zq_xdr_set_ctx(&x, ctx);
  reinterpret_cast<zq_xdrproc_t>(routine)(&x, object);
}

char *rpc_version_banner(char *buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  char text[64];
  int n =
      std::snprintf(text, sizeof text, "TIRPC\t%d.%02d    %s  %s", 2, 1, "Jan 28 2014", "21:52:04");
  // A banner that does not fit is dropped, not cut: the text has 35 characters, so a size of 36
  // holds it and 35 gives an empty string.
  if (n < 0 || static_cast<size_t>(n) >= size) n = 0;
  std::memcpy(buffer, text, static_cast<size_t>(n));
  buffer[n] = '\0';
  return buffer;
}

}  // extern "C"
