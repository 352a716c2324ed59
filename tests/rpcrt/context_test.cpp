// The runtime's context: creation and destruction through the hooks, identity, logging, the
// process-wide settings and the banner.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"
#include "support/alloc_fault.h"

namespace {

// Hooks that count their calls and check the argument they are handed.
struct CountingHooks {
  int allocs = 0;
  int frees = 0;
  // The context passed with each allocation, in call order; null marks the allocation of the
  // context record itself.
  std::vector<rpc_ctx *> allocCtx;
  // Stays in force until the test clears it, so several allocations in a row can fail.
  bool failNext = false;

  static void *Alloc(size_t size, void *arg, rpc_ctx *ctx) {
    auto *self = static_cast<CountingHooks *>(arg);
    // Counted before the failure is decided, so a refused allocation raises allocs with no
    // matching free. The totals in the tests rely on this.
    ++self->allocs;
    self->allocCtx.push_back(ctx);
    if (self->failNext) return nullptr;
    return std::malloc(size);
  }
  static void Free(void *block, void *arg, rpc_ctx *) {
    ++static_cast<CountingHooks *>(arg)->frees;
    std::free(block);
  }
  // The object itself is the hook argument, so it must outlive the context and stay at its
  // address. The numbers 1 to 5 land in the reserved words, where the creation test reads the last
  // one back.
  rpc_ctx *Create() {
    return rpc_ctx_create(nullptr, Alloc, Free, this, nullptr, nullptr, 1, 2, 3, 4, 5);
  }
};

struct LogCapture {
  std::vector<std::pair<int, std::string>> lines;
  static void Hook(int level, const char *message, void *arg) {
    // The message is copied into a string, so a line stays intact when later messages are logged.
    static_cast<LogCapture *>(arg)->lines.emplace_back(level, message);
  }
};

TEST(RpcContext, CreationThroughTheHooks) {
  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  ASSERT_NE(ctx, nullptr);
  // One call only: the record comes from the hook, while the transport table, present below, comes
  // from another allocator.
  EXPECT_EQ(hooks.allocs, 1);
  EXPECT_EQ(hooks.allocCtx[0], nullptr) << "no context exists while the record is allocated";
  EXPECT_EQ(ctx->hookArg, &hooks);
  EXPECT_EQ(ctx->logHook, nullptr);
  EXPECT_EQ(ctx->reserved[4], 5u);
  ASSERT_NE(ctx->tliTable, nullptr);
  EXPECT_EQ(ctx->tliTable->maxDgram, 10240u);
  // The default maximum. The maximum belongs to the process, so this number holds only where
  // nothing has changed it before.
  EXPECT_EQ(ctx->tliTable->count, 64u);
  EXPECT_EQ(rpc_ctx_pid(ctx), 0u);

  // The context's own allocations go through its hooks with the context.
  void *block = rpc_ctx_alloc(ctx, 10);
  EXPECT_EQ(hooks.allocCtx.back(), ctx);
  rpc_ctx_release_mem(ctx, block, 10);
  EXPECT_EQ(hooks.frees, 1);

  // An existing context is returned as it is, hooks or not.
  EXPECT_EQ(rpc_ctx_create(ctx, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0, 0), ctx);
  EXPECT_EQ(rpc_ctx_destroy(ctx), 1);
  // The block released above and the record; the table does not pass through the free hook. A null
  // context is accepted, with the same result of 1.
  EXPECT_EQ(hooks.frees, 2);
  EXPECT_EQ(rpc_ctx_destroy(nullptr), 1);
}

TEST(RpcContext, MissingHooksOrMemoryGiveNull) {
  CountingHooks hooks;
  EXPECT_EQ(rpc_ctx_create(nullptr, CountingHooks::Alloc, nullptr, &hooks, nullptr, nullptr, 0, 0,
                           0, 0, 0),
            nullptr);
  EXPECT_EQ(rpc_ctx_create(nullptr, nullptr, CountingHooks::Free, &hooks, nullptr, nullptr, 0, 0, 0,
                           0, 0),
            nullptr);
  // With either hook missing, creation gives up before it allocates, so there is nothing to hand
  // back.
  EXPECT_EQ(hooks.allocs, 0);

  hooks.failNext = true;
  EXPECT_EQ(hooks.Create(), nullptr);
  hooks.failNext = false;

  // The transport table comes from the allocation seam: without it the record goes back.
  {
    // Reaches the table and not the record, since the hook calls malloc directly. The record is
    // therefore allocated first and has to be returned through the free hook when the table fails.
    zq::test::FailNthAllocation fail(1);
    EXPECT_EQ(hooks.Create(), nullptr);
  }
  // Two calls in all: the refused one, and the record that was allocated and then freed, so allocs
  // is 2 and frees is 1.
  EXPECT_EQ(hooks.allocs, hooks.frees + 1);  // the one that failed was never freed
}

TEST(RpcContext, SizedTablesAreCutToTheMaximum) {
  CountingHooks hooks;
  // A size below the maximum is taken as it is, 10, and one above it is cut, 1000 to 64.
  rpc_ctx *small = rpc_ctx_create_sized(nullptr, 10, CountingHooks::Alloc, CountingHooks::Free,
                                        &hooks, nullptr, nullptr, 0, 0, 0, 0, 0);
  rpc_ctx *big = rpc_ctx_create_sized(nullptr, 1000, CountingHooks::Alloc, CountingHooks::Free,
                                      &hooks, nullptr, nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(small->tliTable->count, 10u);
  EXPECT_EQ(big->tliTable->count, 64u);
  EXPECT_EQ(tli_table_create(small), 0);
  EXPECT_EQ(small->tliTable->count, 10u) << "a table stays";
  // A sized table leaves the maximum open to one change.
  int wanted = 100000;
  EXPECT_TRUE(zq::rpc::rpc_control(zq::rpc::RPC_SET_MAX_DESCRIPTORS, &wanted));
  // The request for 100000 is accepted but cut to 16384. That uses up the one change, so the next
  // request fails even though 20 lies within the range.
  EXPECT_EQ(zq::rpc::rpc_max_descriptors.load(), 16384u);
  wanted = 20;
  EXPECT_FALSE(zq::rpc::rpc_control(zq::rpc::RPC_SET_MAX_DESCRIPTORS, &wanted));
  rpc_ctx_destroy(small);
  rpc_ctx_destroy(big);
}

TEST(RpcContext, FirstTableFreezesTheMaximum) {
  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  int wanted = 5;
  // A context made without a size builds its table from the maximum and fixes it for the process.
  // The tests that expect a change to succeed therefore need a process in which no such context
  // exists yet.
  EXPECT_FALSE(zq::rpc::rpc_control(zq::rpc::RPC_SET_MAX_DESCRIPTORS, &wanted));
  EXPECT_EQ(zq::rpc::rpc_max_descriptors.load(), 64u);
  rpc_ctx_destroy(ctx);
}

TEST(RpcContext, ControlClampsTheMaximumAndServiceModeClearsBusyMarks) {
  int wanted = 5;
  // The change comes before the first context, as it must to be accepted. The 5 is raised to the
  // lower limit, 8, and the table created next has that size.
  EXPECT_TRUE(zq::rpc::rpc_control(zq::rpc::RPC_SET_MAX_DESCRIPTORS, &wanted));
  EXPECT_EQ(zq::rpc::rpc_max_descriptors.load(), 8u);
  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  EXPECT_EQ(ctx->tliTable->count, 8u);
  rpc_ctx_destroy(ctx);

  zq::rpc::mark_busy_descriptor(7, true);
  zq::rpc::mark_busy_descriptor(20000, true);  // outside the map: ignored
  EXPECT_TRUE(zq::rpc::busy_descriptor(7));
  EXPECT_FALSE(zq::rpc::busy_descriptor(20000));
  int mode = 1;
  // Setting the mode is what clears the mark on descriptor 7; nothing else touches it between the
  // two checks.
  EXPECT_TRUE(zq::rpc::rpc_control(zq::rpc::RPC_SVC_MTMODE_SET, &mode));
  EXPECT_FALSE(zq::rpc::busy_descriptor(7));
  // Reset so that the 1 read back must come from the runtime and not from the earlier assignment.
  mode = 0;
  EXPECT_TRUE(zq::rpc::rpc_control(zq::rpc::RPC_SVC_MTMODE_GET, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_FALSE(zq::rpc::rpc_control(999, &mode));
}

TEST(RpcContext, RuntimeStateIsReleasedAndCleared) {
  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  // The fields are filled with heap memory because the release frees them; a literal or a stack
  // buffer here would break it.
  ctx->errorText = static_cast<char *>(std::malloc(512));
  ctx->udpNetid = strdup("udp");
  ctx->tcpNetid = strdup("tcp");
  ctx->localHostName = strdup("localhost");
  ctx->dgClientState = std::malloc(8);
  ctx->loopbackNetconfig = zq::rpc::getnetconfigent(ctx, "loopback");
  // Each entry goes in at the head of the list and the count rises with it. The entry has its own
  // host, netid and address, and the address its own buffer, so releasing the cache means four
  // inner blocks per entry besides the entry itself.
  for (int i = 0; i < 3; ++i) {
    auto *e = static_cast<rpc_addr_cache_entry *>(std::calloc(1, sizeof(rpc_addr_cache_entry)));
    e->host = strdup("localhost");
    e->netid = strdup("tcp");
    e->address = static_cast<netbuf *>(std::calloc(1, sizeof(netbuf)));
    e->address->buf = std::malloc(16);
    e->next = ctx->addrCache;
    ctx->addrCache = e;
    ++ctx->addrCacheCount;
  }
  ctx->nullAuth = authnone_create();
  rpcb_ctx_release(ctx);
  EXPECT_EQ(ctx->errorText, nullptr);
  EXPECT_EQ(ctx->udpNetid, nullptr);
  EXPECT_EQ(ctx->loopbackNetconfig, nullptr);
  EXPECT_EQ(ctx->addrCache, nullptr);
  EXPECT_EQ(ctx->addrCacheCount, 0u);
  EXPECT_EQ(ctx->nullAuth, nullptr);
  rpcb_ctx_release(ctx);  // a second release does nothing
  rpc_ctx_destroy(ctx);   // LeakSanitizer checks the rest
}

TEST(RpcContext, DefaultHooksAndPlainCopies) {
  // A request for zero bytes gives null, so null from this function does not always mean that
  // memory ran out. Freeing null is allowed.
  EXPECT_EQ(rpc_default_alloc(0, nullptr, nullptr), nullptr);
  void *block = rpc_default_alloc(3, nullptr, nullptr);
  EXPECT_NE(block, nullptr);
  rpc_default_free(block, nullptr, nullptr);
  rpc_default_free(nullptr, nullptr, nullptr);

  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  int before = hooks.allocs;
  char *copy = rpc_ctx_strdup(ctx, "text");
  // Four elements of two bytes make eight, so index 7 is the last byte that has to be zero.
  auto *zeros = static_cast<unsigned char *>(rpc_ctx_calloc(ctx, 4, 2));
  EXPECT_EQ(hooks.allocs, before) << "the plain allocator, not the hooks";
  EXPECT_STREQ(copy, "text");
  EXPECT_EQ(zeros[7], 0);
  std::free(copy);
  std::free(zeros);
  {
    zq::test::FailNthAllocation fail(1);
    EXPECT_EQ(rpc_ctx_strdup(ctx, "text"), nullptr);
  }
  rpc_ctx_destroy(ctx);
}

TEST(RpcContext, IdentityAndGroups) {
  CountingHooks hooks;
  rpc_ctx *ctx = hooks.Create();
  // More groups than the context stores, with values that tell their index: 100 + i, so the last
  // one kept, index 15, is 115.
  std::vector<uint32_t> groups(20);
  for (uint32_t i = 0; i < 20; ++i) groups[i] = 100 + i;
  // As a signed 32-bit number this is -2. Widened to 64 bits it must stay -2 and not turn into
  // 4294967294.
  groups[1] = 0xFFFFFFFEu;
  rpc_ctx_set_identity(ctx, 4321, 0, 7, 20, groups.data());
  EXPECT_EQ(rpc_ctx_pid(ctx), 4321u);
  EXPECT_EQ(rpc_ctx_uid(ctx), 0u);
  EXPECT_EQ(rpc_ctx_gid(ctx), 7u);
  int64_t out[20] = {};
  EXPECT_EQ(rpc_ctx_groups(ctx, 20, out), 16);
  EXPECT_EQ(out[15], 115);
  EXPECT_EQ(out[16], 0) << "nothing beyond the stored 16";
  // The smaller of the room given and the number stored is returned: 4 of 16 here, and none for a
  // negative room.
  EXPECT_EQ(rpc_ctx_groups(ctx, 4, out), 4);
  EXPECT_EQ(out[1], -2) << "ids are sign-extended";
  EXPECT_EQ(rpc_ctx_groups(ctx, -1, out), 0);
  rpc_ctx_destroy(ctx);
}

TEST(RpcLog, HookReceivesTheCutMessage) {
  CountingHooks hooks;
  LogCapture capture;
  // The log argument is set without a hook, so the first message has nowhere to go; the hook
  // installed later receives this same argument.
  rpc_ctx *ctx = rpc_ctx_create(nullptr, CountingHooks::Alloc, CountingHooks::Free, &hooks, nullptr,
                                &capture, 0, 0, 0, 0, 0);
  rpc_log(ctx, 3, "nothing %d", 1);
  EXPECT_EQ(ctx->logBuf[0], '\0') << "no hook: nothing is formatted";
  rpc_log(nullptr, 3, "no context");

  // The call returns the hook now in place, not the one before it.
  EXPECT_EQ(rpc_ctx_set_log_hook(ctx, LogCapture::Hook), LogCapture::Hook);
  std::string long300(300, 'x');
  rpc_log(ctx, 3, "%s", long300.c_str());
  rpc_log(ctx, 5, "value %d of %s", 42, "forty-two");
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0].first, 3);
  // 300 characters arrive as 255, which with the terminator makes 256 bytes. The message after it
  // arrives whole, so the cut leaves nothing behind.
  EXPECT_EQ(capture.lines[0].second, std::string(255, 'x'));
  EXPECT_EQ(capture.lines[1].second, "value 42 of forty-two");
  EXPECT_EQ(capture.lines[1].first, 5);

  errno = ENOENT;
  // "%m" takes no argument, so it has to be replaced before the message is formatted; the 7 then
  // still belongs to "%d". Logging leaves errno as it was, so callers can go on to examine it.
  rpc_log(ctx, 3, "open: %m (%d)", 7);
  EXPECT_EQ(capture.lines.back().second, std::string("open: ") + strerror(ENOENT) + " (7)");
  EXPECT_EQ(errno, ENOENT);

  // Without memory for the expanded copy the message still arrives, "%m" expanded.
  errno = EACCES;
  {
    zq::test::FailNthAllocation fail(1);
    rpc_log(ctx, 3, "x %m");
  }
  EXPECT_EQ(capture.lines.back().second, std::string("x ") + strerror(EACCES));
  rpc_ctx_destroy(ctx);
}

TEST(RpcLog, ErrnoExpansion) {
  struct Case {
    int error;
    const char *format;
    std::string expected;
  };
  const std::string enoent = strerror(ENOENT);
  // The result is itself a format, so "%%" has to stay doubled. Read from the left, "%%m" is an
  // escaped percent sign and a plain m, while "%%%m" is an escaped sign and then a real "%m". A
  // single percent sign at the end is kept, and a number with no message gives a fixed text
  // without the number.
  const std::vector<Case> cases = {
      {ENOENT, "%m", enoent},
      {ENOENT, "a%m%mb", "a" + enoent + enoent + "b"},
      {ENOENT, "%%m stays", "%%m stays"},
      {ENOENT, "%%%m", "%%" + enoent},
      {ENOENT, "100%", "100%"},
      {ENOENT, "%d %s", "%d %s"},
      {0x7FFF, "e=%m", "e=Unknown error"},
      {ENOENT, "", ""},
  };
  for (const Case &c : cases) {
    // Set anew for each case, because the checks and the free of the round before may have changed
    // it.
    errno = c.error;
    char *out = rpc_log_expand_errno(nullptr, c.format);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out, c.expected) << c.format;
    EXPECT_EQ(errno, c.error);
    std::free(out);
  }
  EXPECT_EQ(rpc_log_expand_errno(nullptr, nullptr), nullptr);
}

TEST(RpcBanner, FitsOrIsEmpty) {
  char buf[64];
  // The fill makes every byte the function writes visible.
  std::memset(buf, 'Q', sizeof buf);
  // The text has 35 characters, so 36 bytes are the least that hold it with its terminator. With
  // 35 the result is the empty string and not a cut banner.
  EXPECT_EQ(rpc_version_banner(buf, 36), buf);
  EXPECT_STREQ(buf, "TIRPC\t2.01    Jan 28 2014  21:52:04");
  EXPECT_EQ(std::strlen(buf), 35u);
  std::memset(buf, 'Q', sizeof buf);
  rpc_version_banner(buf, 35);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(buf[1], 'Q') << "nothing written past the terminator";
}

TEST(RpcLibraryInit, ReadsTheListenQueueLengthOnce) {
  setenv("ZQV_LISTEN_QUEUE_LENGTH", "37", 1);
  rpc_library_init();
  // The second call keeps the 37 although the variable has changed. The length is read once per
  // process, so this test and the two below each need a process where the library has not been
  // initialized yet.
  EXPECT_EQ(zq::rpc::rpc_listen_backlog.load(), 37);
  setenv("ZQV_LISTEN_QUEUE_LENGTH", "99", 1);
  rpc_library_init();
  EXPECT_EQ(zq::rpc::rpc_listen_backlog.load(), 37);
  // The keys exist, with null values for this thread.
  EXPECT_EQ(rpc_get_thread_ctx(), nullptr);
}

TEST(RpcLibraryInit, NegativeOrMissingLengthIsZero) {
  setenv("ZQV_LISTEN_QUEUE_LENGTH", "-5", 1);
  rpc_library_init();
  // A negative length is not passed on but becomes 0, the same value as for a variable that is not
  // set.
  EXPECT_EQ(zq::rpc::rpc_listen_backlog.load(), 0);
}

TEST(RpcLibraryInit, UnsetLengthIsZero) {
  unsetenv("ZQV_LISTEN_QUEUE_LENGTH");
  rpc_library_init();
  EXPECT_EQ(zq::rpc::rpc_listen_backlog.load(), 0);
}

}  // namespace
