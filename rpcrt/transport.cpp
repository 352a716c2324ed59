// Transport-endpoint emulation: XTI descriptors over sockets.
#include <unistd.h>

#include "common/alloc.h"
#include "rpcrt/internal.h"

namespace zq::rpc {

namespace {

void free_pending(tli_entry &e) {
  while (e.pending != nullptr) {
    tli_pending *p = e.pending;
    e.pending = p->next;
    if (p->socket >= 0) close(p->socket);
    zq_free(p);
  }
}

}  // namespace

void tli_close_all(rpc_ctx *ctx) {
  tli_table *table = ctx->tliTable;
  for (uint32_t i = 0; i < table->count; ++i) {
    tli_entry &e = table->entries[i];
    if (!e.inUse) continue;
    if (e.socket >= 0) close(e.socket);
    e.socket = -1;
    free_pending(e);
    e.inUse = 0;
  }
}

}  // namespace zq::rpc
