// Per-thread current context and service state, the runtime's process-wide settings and its
// one-time set-up.
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "common/alloc.h"
#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"

namespace zq::rpc {

std::atomic<uint32_t> rpc_max_descriptors{64};
std::atomic<int> rpc_listen_backlog{0};

namespace {

std::atomic<bool> max_descriptors_frozen{false};
std::atomic<int> service_mode{0};

std::mutex rpc_global_lock;
std::bitset<kDescriptorLimit> rpc_busy_descriptors;  // guarded by rpc_global_lock

std::once_flag library_once;
std::atomic<bool> library_done{false};

// A thread key made exactly once, on first need; no release function for the thread's value.
class ThreadKey {
 public:
  void make() {
    std::call_once(once_, [this] {
      if (pthread_key_create(&key_, nullptr) == 0) ready_.store(true, std::memory_order_release);
    });
  }
  bool ready() const { return ready_.load(std::memory_order_acquire); }
  void *get() const { return ready() ? pthread_getspecific(key_) : nullptr; }
  bool set(void *value) {
    make();
    return ready() && pthread_setspecific(key_, value) == 0;
  }

 private:
  std::once_flag once_;
  std::atomic<bool> ready_{false};
  pthread_key_t key_{};
};

ThreadKey rpc_ctx_key;
ThreadKey rpc_svc_state_key;

// What the library itself made for the thread, released when the thread ends. Values that
// callers store under the two keys are theirs and are left alone.
struct ThreadOwned {
  rpc_ctx *contexts = nullptr;  // linked through ownedNext
  rpc_svc_state *svcState = nullptr;

  ~ThreadOwned() {
    if (svcState != nullptr) {
      if (rpc_svc_state_key.get() == svcState) rpc_svc_state_key.set(nullptr);
      zq_free(svcState->selectSet);
      zq_free(svcState);
      svcState = nullptr;
    }
    while (contexts != nullptr) {
      rpc_ctx *ctx = contexts;
      contexts = ctx->ownedNext;
      if (rpc_ctx_key.get() == ctx) rpc_ctx_key.set(nullptr);
      rpc_ctx_destroy(ctx);
    }
  }
};

thread_local ThreadOwned owned;

// Makes a fresh context current for the calling thread, unless it has one; 0 or 12.
int ensure_context(bool sized, uint32_t max_descriptors) {
  if (rpc_get_thread_ctx() != nullptr) return 0;
  rpc_ctx *ctx =
      sized ? rpc_ctx_create_sized(nullptr, max_descriptors, rpc_default_alloc, rpc_default_free,
                                   nullptr, nullptr, nullptr, 0, 0, 0, 0, 0)
            : rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr, nullptr,
                             nullptr, 0, 0, 0, 0, 0);
  if (ctx == nullptr) return 12;
  if (!rpc_ctx_key.set(ctx)) {
    rpc_ctx_destroy(ctx);
    return 12;
  }
  ctx->ownedNext = owned.contexts;
  owned.contexts = ctx;
  return 0;
}

}  // namespace

rpc_ctx *ensure_thread_ctx() {
  return ensure_context(false, 0) == 0 ? rpc_get_thread_ctx() : nullptr;
}

void freeze_max_descriptors() {
  max_descriptors_frozen.store(true);
}

bool busy_descriptor(int socket) {
  if (socket < 0 || socket >= static_cast<int>(kDescriptorLimit)) return false;
  std::lock_guard<std::mutex> hold(rpc_global_lock);
  return rpc_busy_descriptors.test(static_cast<size_t>(socket));
}

void mark_busy_descriptor(int socket, bool busy) {
  if (socket < 0 || socket >= static_cast<int>(kDescriptorLimit)) return;
  std::lock_guard<std::mutex> hold(rpc_global_lock);
  rpc_busy_descriptors.set(static_cast<size_t>(socket), busy);
}

bool rpc_control(int op, void *arg) {
  switch (op) {
    case RPC_SET_MAX_DESCRIPTORS: {
      if (arg == nullptr) return false;
      // One change, and none once a table was made with the current value.
      bool expected = false;
      if (!max_descriptors_frozen.compare_exchange_strong(expected, true)) return false;
      int wanted = std::clamp(*static_cast<int *>(arg), 8, static_cast<int>(kDescriptorLimit));
      rpc_max_descriptors.store(static_cast<uint32_t>(wanted));
      return true;
    }
    case RPC_SVC_MTMODE_SET: {
      if (arg == nullptr) return false;
      int mode = *static_cast<int *>(arg);
      service_mode.store(mode);
      if (mode != 0) {
        std::lock_guard<std::mutex> hold(rpc_global_lock);
        rpc_busy_descriptors.reset();
      }
      return true;
    }
    case RPC_SVC_MTMODE_GET:
      if (arg == nullptr) return false;
      *static_cast<int *>(arg) = service_mode.load();
      return true;
    default:
      return false;
  }
}

}  // namespace zq::rpc

using namespace zq::rpc;

extern "C" {

rpc_ctx *rpc_set_thread_ctx(rpc_ctx *ctx) {
  rpc_ctx_key.set(ctx);
  return ctx;
}

rpc_ctx *rpc_get_thread_ctx(void) {
  return static_cast<rpc_ctx *>(rpc_ctx_key.get());
}

int rpc_thread_client_init(void) {
  return ensure_context(false, 0);
}

int rpc_thread_server_init(uint32_t max_descriptors) {
  return ensure_context(true, max_descriptors);
}

rpc_svc_state *rpc_set_thread_svc_state(rpc_svc_state *state) {
  rpc_svc_state_key.set(state);
  return state;
}

rpc_svc_state *rpc_get_thread_svc_state(void) {
  auto *state = static_cast<rpc_svc_state *>(rpc_svc_state_key.get());
  if (state != nullptr) return state;
  // A block of ours that a caller has since replaced is stored again rather than made anew.
  state = owned.svcState;
  if (state == nullptr) state = static_cast<rpc_svc_state *>(zq_calloc(1, sizeof *state));
  if (state == nullptr) return nullptr;
  if (!rpc_svc_state_key.set(state)) {
    if (owned.svcState == nullptr) zq_free(state);
    return nullptr;
  }
  owned.svcState = state;
  return state;
}

void rpc_library_init(void) {
  std::call_once(library_once, [] {
    rpc_ctx_key.make();
    rpc_svc_state_key.make();
    int backlog = 0;
    if (const char *text = std::getenv("ZQV_LISTEN_QUEUE_LENGTH"); text != nullptr) {
      errno = 0;
      long value = std::strtol(text, nullptr, 10);
      backlog = static_cast<int>(std::clamp<long>(value, 0, INT_MAX));
    }
    rpc_listen_backlog.store(backlog);
    library_done.store(true);
  });
}

}  // extern "C"
