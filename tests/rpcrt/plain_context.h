// A fixture holding one context made with the plain hooks, as the library makes them for threads.
#ifndef ZQ_TESTS_RPCRT_PLAIN_CONTEXT_H
#define ZQ_TESTS_RPCRT_PLAIN_CONTEXT_H

#include <gtest/gtest.h>

#include "rpcrt/rpcrt.h"

class PlainContextTest : public testing::Test {
 protected:
  void SetUp() override {
    ctx_ = rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr, nullptr, nullptr,
                          0, 0, 0, 0, 0);
    ASSERT_NE(ctx_, nullptr);
  }
  void TearDown() override { rpc_ctx_destroy(ctx_); }
  rpc_ctx *ctx_ = nullptr;
};

#endif
