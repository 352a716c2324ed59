// Helpers of the definition operation tests: the live argument record, a reply of one's own, the
// decoded snapshot of what the host received.
#ifndef ZQ_TESTS_API_DEFINITION_SUPPORT_H
#define ZQ_TESTS_API_DEFINITION_SUPPORT_H

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "api/zqi.h"
#include "testhost/testhost.h"

namespace zq::test {

// Runs inspect on the live argument record before the bound handler answers.
template <class Args>
void Inspect(testhost::Host &host, uint16_t slot, std::function<void(const Args &)> inspect) {
  testhost::Binding b = host.BindingOf(slot);
  auto inner = b.handler;
  b.handler = [inspect, inner](const testhost::Call &call, void *args, void *result) {
    inspect(*static_cast<const Args *>(args));
    return inner ? inner(call, args, result) : 1u;
  };
  host.Bind(slot, std::move(b));
}

// Replaces the answer of a slot: the handler fills the reply.
template <class Result>
void Answer(testhost::Host &host, uint16_t slot, std::function<void(Result &)> fill) {
  testhost::Binding b = host.BindingOf(slot);
  b.handler = [fill](const testhost::Call &, void *, void *result) {
    fill(*static_cast<Result *>(result));
    return 1u;
  };
  host.Bind(slot, std::move(b));
}

template <class Args>
const Args &Sent(testhost::Host &host, uint16_t slot) {
  static const Args none{};
  const auto calls = host.CallsOf(slot);
  if (calls.empty() || !calls.back().snapshot || !calls.back().snapshot->decoded()) {
    ADD_FAILURE() << "no decoded argument record at " << slot;
    return none;
  }
  return calls.back().snapshot->As<Args>();
}

inline std::string Slot(const char *slot, size_t size = sizeof(ZQName)) {
  return std::string(slot, strnlen(slot, size));
}

}  // namespace zq::test

#endif
