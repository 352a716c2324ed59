// The host's server services, transactions, account and application-state procedures, and the
// workflow-internal entry calls served from its entry store.
#ifndef ZQ_TESTHOST_SERVICEHOST_H
#define ZQ_TESTHOST_SERVICEHOST_H

#include <cstddef>
#include <functional>

#include "testhost/testhost.h"

namespace zq::testhost {

// A binding for a slot whose records are Args and Result: argument snapshots through the named
// codec (none when it is null or the host resolves none), the reply's status list and, when
// both records head with a call context, the echo. The handler sees the live records.
template <class Args, class Result>
Binding RecordBinding(const Host &host, const char *argsCodec, bool echo,
                      std::function<uint32_t(const Args &, Result &)> handler = {}) {
  Binding b;
  b.argsCodec = argsCodec != nullptr ? host.CodecOf(argsCodec) : nullptr;
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = echo;
  if (handler) {
    b.handler = [handler](const Call &, void *args, void *result) {
      return handler(*static_cast<const Args *>(args), *static_cast<Result *>(result));
    };
  }
  return b;
}

// Binds the slots of the server services, transactions, deferred calls, accounts and application
// states to their records, answering with empty replies; the workflow-internal entry calls
// (create, set, get, delete) are served from host.entries().
void ServeServices(Host &host);

}  // namespace zq::testhost

#endif
