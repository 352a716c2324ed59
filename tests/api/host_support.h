// The test host installed for a test: codecs resolved from the registry, the table handed to the
// library, and small helpers for status lists and call contexts.
#ifndef ZQ_TESTS_API_HOST_SUPPORT_H
#define ZQ_TESTS_API_HOST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/zqi.h"
#include "model/xdrregistry.h"
#include "testhost/testhost.h"

namespace zq::test {

inline testhost::Codec RegistryCodec(const char *name) {
  for (auto codecs : {gen::ModelCodecs(), gen::RecordsCodecs()}) {
    for (const gen::CodecInfo &c : codecs) {
      if (std::strcmp(c.name, name) == 0) return c.codec;
    }
  }
  return nullptr;
}

// The host with its defaults, its table installed.
inline testhost::Host &InstallHost() {
  testhost::Host &host = testhost::Host::Instance();
  host.SetCodecResolver(RegistryCodec);
  host.Reset();
  ZQStatusList status{};
  EXPECT_EQ(ZQIInitialization(&host.Table(), &status), 0u);
  EXPECT_EQ(status.count, 0u);
  host.ClearCalls();
  return host;
}

// A status list released at the end of the test.
struct Status : ZQStatusList {
  Status() : ZQStatusList{} {}
  ~Status() { FreeStatusList(this, 0); }
  Status(const Status &) = delete;
  Status &operator=(const Status &) = delete;

  struct Entry {
    uint32_t severity;
    uint32_t number;
    std::string detail;
    bool operator==(const Entry &) const = default;
  };
  std::vector<Entry> Entries() const {
    std::vector<Entry> out;
    for (uint32_t i = 0; i < count; ++i) {
      out.push_back({entries[i].severity, entries[i].messageNumber,
                     entries[i].detailText != nullptr ? entries[i].detailText : ""});
    }
    return out;
  }
};

inline void PrintTo(const Status::Entry &e, std::ostream *os) {
  *os << "{" << e.severity << ", " << e.number << ", \"" << e.detail << "\"}";
}

// The slots of the calls the host saw, in order.
inline std::vector<uint16_t> Slots(const std::vector<testhost::Call> &calls) {
  std::vector<uint16_t> slots;
  for (const testhost::Call &c : calls) slots.push_back(c.slot);
  return slots;
}

// Binds a procedure: argument snapshots through the record's codec, the reply's status list and
// echo, and a handler that sees the live records.
template <class Args, class Result>
void Bind(testhost::Host &host, uint16_t slot, const char *argsCodec,
          std::function<uint32_t(const Args &, Result &)> handler = {}) {
  testhost::Binding b;
  b.argsCodec = host.CodecOf(argsCodec);
  ASSERT_NE(b.argsCodec, nullptr) << argsCodec;
  b.argsSize = sizeof(Args);
  b.statusOffset = offsetof(Result, status);
  b.echo = true;
  if (handler) {
    b.handler = [handler](const testhost::Call &, void *args, void *result) {
      return handler(*static_cast<const Args *>(args), *static_cast<Result *>(result));
    };
  }
  host.Bind(slot, std::move(b));
}

// The snapshot of the one procedure call of a slot.
template <class Args>
const Args &Sent(const std::vector<testhost::Call> &calls) {
  static const Args none{};
  if (calls.size() != 1 || !calls[0].snapshot || !calls[0].snapshot->decoded()) {
    ADD_FAILURE() << "no decoded argument record";
    return none;
  }
  return calls[0].snapshot->As<Args>();
}

}  // namespace zq::test

#endif
