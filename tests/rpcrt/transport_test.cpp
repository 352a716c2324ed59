// The transport-endpoint emulation over loopback sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plain_context.h"
#include "rpcrt/internal.h"
#include "rpcrt/rpcrt.h"
#include "support/alloc_fault.h"

namespace {

// Drives the transport calls over real loopback sockets. Opening a device reserves an entry in the
// context's endpoint table and returns its index, binding creates the socket behind it, and data
// then moves as datagrams or over connect, listen and accept. Where a result cannot be seen from
// outside, tests read the entry in ctx_->tliTable. Failed calls return -1 and leave a code that
// Error reads; code 8 sends the caller on to errno. Endpoints left open are closed when the
// fixture destroys the context.
class TransportTest : public PlainContextTest {
 protected:
  // The code is kept per context, so it must be read before another call on the same context can
  // overwrite it.
  uint32_t Error() const { return *tli_errno_ptr(ctx_); }

  // An endpoint bound to the IPv4 loopback address with a kernel-chosen port; its address in
  // *bound.
  int BoundLoopback(const char *device, sockaddr_in *bound, unsigned qlen = 0) {
    int fd = t_open(ctx_, device, 0, nullptr);
    EXPECT_GE(fd, 0);
    // Zeroed first, which leaves the port 0 and lets the kernel choose a free one; the real port
    // comes back in result.
    sockaddr_in want{};
    want.sin_family = AF_INET;
    want.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    unsigned char out[128] = {};
    struct t_bind request = {{sizeof want, sizeof want, &want}, qlen};
    struct t_bind result = {{sizeof out, 0, out}, 0};
    EXPECT_EQ(t_bind(ctx_, fd, &request, &result), 0);
    EXPECT_EQ(result.addr.len, 16u);
    std::memcpy(bound, out, sizeof *bound);
    return fd;
  }

  // Sends one byte from endpoint `from` to `to`, then waits until endpoint `at` has it.
  void SendByteAndWait(int from, sockaddr_in to, int at, char byte) {
    // The netbufs point at the by-value parameters, which live long enough because the send is
    // finished when t_sndudata returns.
    struct t_unitdata out = {{sizeof to, sizeof to, &to}, {0, 0, nullptr}, {1, 1, &byte}};
    ASSERT_EQ(t_sndudata(ctx_, from, &out), 1);
    pollfd p{at, POLLIN, 0};
    // Waiting here keeps a following non-blocking receive from running before the datagram has
    // arrived.
    ASSERT_EQ(tli_poll(ctx_, &p, 1, 2000), 1);
  }
};

TEST_F(TransportTest, OpenGivesTheTransportInformationOfEachDevice) {
  struct Case {
    const char *device;
    int64_t addr, servtype, unit;
  };
  // The address size follows the family: 16 bytes for IPv4, 28 for IPv6. Datagram devices limit a
  // unit to 10240 bytes, the value tli_max_dgram gives, while stream devices report -1.
  for (const Case &c : std::vector<Case>{{"@udp", 16, 3, 10240},
                                         {"@udp6", 28, 3, 10240},
                                         {"@tcp", 16, 1, -1},
                                         {"@tcp6", 28, 1, -1}}) {
    t_info info{};
    int fd = t_open(ctx_, c.device, 0, &info);
    ASSERT_GE(fd, 0) << c.device;
    EXPECT_EQ(info.addr, c.addr) << c.device;
    EXPECT_EQ(info.servtype, c.servtype);
    EXPECT_EQ(info.tsdu, c.unit);
    EXPECT_EQ(info.etsdu, c.unit);
    EXPECT_EQ(info.options, -2);
    EXPECT_EQ(info.connect, -2);
    EXPECT_EQ(info.discon, -2);
    EXPECT_EQ(t_close(ctx_, fd), 0);
  }
  errno = 0;
  EXPECT_EQ(t_open(ctx_, "@sctp", 0, nullptr), -1);
  EXPECT_EQ(errno, ENOENT);
  // 8 is "System error", so the reason is in errno, here ENOENT for a device name that is not
  // known.
  EXPECT_EQ(Error(), 8u);
  EXPECT_EQ(t_open(ctx_, nullptr, 0, nullptr), -1);
}

TEST(TransportTable, FullTableGivesEmfile) {
  // Only two entries, so the descriptors 0 and 1 use up the table and the third open has nowhere
  // to go.
  rpc_ctx *ctx = rpc_ctx_create_sized(nullptr, 2, rpc_default_alloc, rpc_default_free, nullptr,
                                      nullptr, nullptr, 0, 0, 0, 0, 0);
  EXPECT_EQ(t_open(ctx, "@tcp", 0, nullptr), 0);
  EXPECT_EQ(t_open(ctx, "@udp", 0, nullptr), 1);
  errno = 0;
  EXPECT_EQ(t_open(ctx, "@udp", 0, nullptr), -1);
  EXPECT_EQ(errno, EMFILE);
  EXPECT_EQ(*tli_errno_ptr(ctx), 8u);
  EXPECT_EQ(tli_free_slot(ctx), -1);
  rpc_ctx_destroy(ctx);
}

TEST_F(TransportTest, StatesAndDescriptorReuse) {
  int fd = t_open(ctx_, "@udp", 0, nullptr);
  EXPECT_EQ(t_getstate(ctx_, fd), 1);
  EXPECT_EQ(t_sync(ctx_, fd), 1);
  // Opening only reserves the entry; there is no socket until the endpoint is bound.
  EXPECT_EQ(tli_socket_fd(ctx_, fd), -1);
  ASSERT_EQ(t_bind(ctx_, fd, nullptr, nullptr), 0);
  EXPECT_EQ(t_getstate(ctx_, fd), 2);
  // Kept so that the number can still be probed after t_unbind has dropped it from the endpoint.
  int socket = tli_socket_fd(ctx_, fd);
  EXPECT_GE(socket, 0);
  EXPECT_NE(fcntl(socket, F_GETFL) & O_NONBLOCK, 0) << "datagram sockets do not block";
  EXPECT_EQ(t_unbind(ctx_, fd), 0);
  EXPECT_EQ(fcntl(socket, F_GETFD), -1) << "the socket is closed";
  // Unbinding also gave the entry back, since the next open receives the same descriptor. An
  // endpoint cannot be bound again after t_unbind.
  EXPECT_EQ(t_open(ctx_, "@tcp", 0, nullptr), fd);
}

TEST_F(TransportTest, InvalidDescriptorsGiveBadFileDescriptor) {
  unsigned char buf[8];
  int flags;
  t_info info;
  // Null and dummy arguments are enough, because each call has to reject the descriptor before it
  // looks at anything else.
  const std::vector<std::pair<const char *, std::function<int(int)>>> ops = {
      {"t_bind", [&](int fd) { return t_bind(ctx_, fd, nullptr, nullptr); }},
      {"t_unbind", [&](int fd) { return t_unbind(ctx_, fd); }},
      {"t_close", [&](int fd) { return t_close(ctx_, fd); }},
      {"t_connect", [&](int fd) { return t_connect(ctx_, fd, nullptr, nullptr); }},
      {"t_listen", [&](int fd) { return t_listen(ctx_, fd, nullptr); }},
      {"t_accept", [&](int fd) { return t_accept(ctx_, fd, fd, nullptr); }},
      {"t_look", [&](int fd) { return t_look(ctx_, fd); }},
      {"t_rcv", [&](int fd) { return t_rcv(ctx_, fd, buf, sizeof buf, &flags); }},
      {"t_snd", [&](int fd) { return t_snd(ctx_, fd, buf, sizeof buf, 0); }},
      {"t_rcvudata", [&](int fd) { return t_rcvudata(ctx_, fd, nullptr, &flags); }},
      {"t_sndudata", [&](int fd) { return t_sndudata(ctx_, fd, nullptr); }},
      {"t_getinfo", [&](int fd) { return t_getinfo(ctx_, fd, &info); }},
      {"t_getname", [&](int fd) { return t_getname(ctx_, fd, nullptr, 0); }},
      {"t_getstate", [&](int fd) { return t_getstate(ctx_, fd); }},
      {"tli_socket_fd", [&](int fd) { return tli_socket_fd(ctx_, fd); }},
      {"tli_option_stub", [&](int fd) { return tli_option_stub(ctx_, fd, 0); }},
      {"t_alloc", [&](int fd) { return t_alloc(ctx_, fd, 1, 1) == nullptr ? -1 : 0; }},
  };
  // -1 is negative, 3 is an entry nobody opened, and 1 << 30 would index far outside the table if
  // the range were not checked first.
  for (int fd : {-1, 3, 64, 1 << 30}) {
    for (const auto &[name, op] : ops) {
      *tli_errno_ptr(ctx_) = 0;
      // The code was set to 0 just before, so a 4 left by the previous operation cannot pass for
      // this one's.
      EXPECT_EQ(op(fd), -1) << name << " " << fd;
      EXPECT_EQ(Error(), 4u) << name << " " << fd;
    }
  }
  // The connection descriptor of t_accept is checked too.
  int listener = t_open(ctx_, "@tcp", 0, nullptr);
  // The listener is valid here, so the failure can only come from descriptor 9, which was never
  // opened.
  EXPECT_EQ(t_accept(ctx_, listener, 9, nullptr), -1);
  EXPECT_EQ(Error(), 4u);
  EXPECT_FALSE(tli_valid_fd(ctx_, 9));
  EXPECT_TRUE(tli_valid_fd(ctx_, listener));
}

TEST(TransportHelpers, UnitSizesFamiliesAndErrorTexts) {
  // Sizes below 100, negative ones included, become 4000. From 100 on they are rounded up to a
  // multiple of four, so 100 stays and 101 becomes 104.
  EXPECT_EQ(tli_unit_size(99), 4000);
  EXPECT_EQ(tli_unit_size(100), 100);
  EXPECT_EQ(tli_unit_size(101), 104);
  EXPECT_EQ(tli_unit_size(-1), 4000);
  // The family is told from the address length alone; a length matching neither structure gives 0.
  EXPECT_EQ(tli_family(16), AF_INET);
  EXPECT_EQ(tli_family(28), AF_INET6);
  EXPECT_EQ(tli_family(12), 0);
  EXPECT_EQ(tli_max_dgram(), 10240u);
  // Valid codes run from 0 to 11, and 10, which has no meaning of its own, still has a text, so
  // indexing with a code in that range does not meet a gap.
  ASSERT_EQ(tli_get_nerr(), 12);
  const char *const *texts = tli_get_errlist();
  EXPECT_STREQ(texts[0], "Operation succeeded");
  EXPECT_STREQ(texts[4], "Bad file descriptor");
  EXPECT_STREQ(texts[6], "Invalid state for requested operation");
  EXPECT_STREQ(texts[8], "System error");
  EXPECT_STREQ(texts[9], "Asynchronous event occurred");
  EXPECT_STREQ(texts[10], "Unknown error 10");
  EXPECT_STREQ(texts[11], "Buffer overflow");
  struct netbuf nb = tli_netbuf_alloc(40);
  EXPECT_EQ(nb.maxlen, 40u);
  // len starts out equal to maxlen, so a caller that fills less has to lower it.
  EXPECT_EQ(nb.len, 40u);
  EXPECT_NE(nb.buf, nullptr);
  std::free(nb.buf);
  struct netbuf none = tli_netbuf_empty();
  EXPECT_EQ(none.buf, nullptr);
  EXPECT_EQ(none.maxlen, 0u);
}

TEST_F(TransportTest, AllocAndFreeOfXtiStructures) {
  int fd = t_open(ctx_, "@udp", 0, nullptr);
  // The three kinds can all be read as a netbuf because their structures begin with the address.
  // Other tests here cast kind 2 to t_call and kind 5 to t_unitdata.
  for (int kind : {1, 2, 5}) {
    auto *withAddress = static_cast<struct netbuf *>(t_alloc(ctx_, fd, kind, 1));
    ASSERT_NE(withAddress, nullptr);
    EXPECT_EQ(withAddress->maxlen, 128u);
    EXPECT_EQ(withAddress->len, 128u);
    EXPECT_NE(withAddress->buf, nullptr);
    EXPECT_EQ(t_free(ctx_, withAddress, kind), 0);
    // With 0 as the last argument the structure comes without an address buffer, and t_free must
    // accept that null.
    auto *bare = static_cast<struct netbuf *>(t_alloc(ctx_, fd, kind, 0));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->buf, nullptr);
    EXPECT_EQ(t_free(ctx_, bare, kind), 0);
  }
  EXPECT_EQ(t_alloc(ctx_, fd, 3, 1), nullptr);
  // An address buffer makes two allocations. If either fails the result is null, never a structure
  // with half its parts.
  for (long k = 1; k <= 2; ++k) {
    zq::test::FailNthAllocation fail(k);
    EXPECT_EQ(t_alloc(ctx_, fd, 2, 1), nullptr);
  }
}

TEST_F(TransportTest, SendWithFlagsIsRefused) {
  int fd = t_open(ctx_, "@tcp", 0, nullptr);
  errno = 0;
  // The last argument is the flags; a nonzero value is refused with EINVAL, although this endpoint
  // has no connection to send on either.
  EXPECT_EQ(t_snd(ctx_, fd, "x", 1, 1), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(Error(), 8u);
  EXPECT_EQ(t_look(ctx_, fd), 16) << "never connected";
  for (auto stub : {t_rcvrel, t_sndrel}) EXPECT_EQ(stub(ctx_, fd), 0);
  EXPECT_EQ(t_rcvdis(ctx_, fd, nullptr), 0);
  EXPECT_EQ(t_snddis(ctx_, fd, nullptr), 0);
  EXPECT_EQ(t_rcvuderr(ctx_, fd, nullptr), 0);
  EXPECT_EQ(t_optmgmt_stub(ctx_, fd, nullptr, nullptr), 0);
  // Unlike the stubs above, this one reports failure even on a valid endpoint.
  EXPECT_EQ(tli_option_stub(ctx_, fd, 1), -1);
}

TEST_F(TransportTest, PollWithNothingReadableReturnsAtOnce) {
  sockaddr_in a;
  int fd = BoundLoopback("@udp", &a);
  pollfd p{fd, POLLIN, 0};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tli_poll(ctx_, &p, 1, 0), 0);
  // The bound is generous for a slow machine but still shows that a timeout of 0 does not wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // 40 was never opened. Poll skips such an entry instead of failing, and the preset 0x7 shows
  // that its revents are not even cleared.
  pollfd unopened{40, POLLIN, 0x7};
  EXPECT_EQ(tli_poll(ctx_, &unopened, 1, 0), 0);
  EXPECT_EQ(unopened.revents, 0x7) << "an entry without socket keeps its events";
}

TEST_F(TransportTest, DatagramsOverLoopback) {
  sockaddr_in a, b;
  int fa = BoundLoopback("@udp", &a);
  int fb = BoundLoopback("@udp", &b);
  char payload[] = "datagram";
  struct t_unitdata out = {{sizeof b, sizeof b, &b}, {0, 0, nullptr}, {8, 8, payload}};
  EXPECT_EQ(t_sndudata(ctx_, fa, &out), 8);
  pollfd p[2] = {{fa, POLLIN, 0}, {fb, POLLIN, 0}};
  // The result counts ready entries, not events: only fb has something to read.
  EXPECT_EQ(tli_poll(ctx_, p, 2, 2000), 1);
  EXPECT_EQ(p[0].revents, 0);
  // A readable entry reports the full value 0x43, not just the POLLIN asked for, so callers should
  // test bits and not compare with POLLIN.
  EXPECT_EQ(p[1].revents, 0x43);

  auto *in = static_cast<struct t_unitdata *>(t_alloc(ctx_, fb, 5, 1));
  char data[64];
  // Points the data part at a stack array; the structure from t_alloc supplies only the address
  // buffer.
  in->udata = {sizeof data, 0, data};
  // Nonzero beforehand, so that the 0 checked below must have been stored by the call.
  int flags = 5;
  ASSERT_EQ(t_rcvudata(ctx_, fb, in, &flags), 0);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(std::string(data, in->udata.len), "datagram");
  sockaddr_in from;
  std::memcpy(&from, in->addr.buf, sizeof from);
  EXPECT_EQ(in->addr.len, 16u);
  EXPECT_EQ(from.sin_port, a.sin_port);
  // Detaches the stack array first, since t_free would otherwise try to release it together with
  // the structure.
  in->udata = {0, 0, nullptr};
  t_free(ctx_, in, 5);
  // Receiving a datagram marks the endpoint as connected, although no t_connect was made.
  EXPECT_EQ(ctx_->tliTable->entries[fb].connected, 1u);

  // Nothing more waits: the non-blocking receive fails as a system error.
  struct t_unitdata again = {{0, 0, nullptr}, {0, 0, nullptr}, {sizeof data, 0, data}};
  EXPECT_EQ(t_rcvudata(ctx_, fb, &again, &flags), -1);
  EXPECT_EQ(Error(), 8u);
}

TEST_F(TransportTest, BusySocketsAreLeftToTheirServiceThread) {
  sockaddr_in a, b;
  int fa = BoundLoopback("@udp", &a);
  int fb = BoundLoopback("@udp", &b);
  char byte = 'x';
  // The byte is never read in this test, so fb stays readable and only the busy mark can hide it.
  SendByteAndWait(fa, b, fb, byte);
  pollfd p{fb, POLLIN, 0};

  // The mark goes by socket number, not by endpoint descriptor, hence the translation through
  // tli_socket_fd.
  zq::rpc::mark_busy_descriptor(tli_socket_fd(ctx_, fb), true);
  EXPECT_EQ(tli_poll(ctx_, &p, 1, 0), 1) << "busy marks count only in the service loop";
  // This flag of the thread's own service state is what makes poll honour busy marks.
  rpc_get_thread_svc_state()->svcRunning = 1;
  auto start = std::chrono::steady_clock::now();
  // Preset to a wrong value before the call. The timeout of -1 would block for ever if the busy
  // socket were simply left out of the wait.
  p.revents = 0x7;
  EXPECT_EQ(tli_poll(ctx_, &p, 1, -1), 0) << "a busy socket shortens even an endless wait";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  // With another socket ready, the busy one reports nothing.
  struct t_unitdata back = {{sizeof a, sizeof a, &a}, {0, 0, nullptr}, {1, 1, &byte}};
  ASSERT_EQ(t_sndudata(ctx_, fb, &back), 1);
  // The preset 0x7 shows that a busy entry is reset to 0, unlike an entry without a socket, which
  // keeps its value.
  pollfd both[2] = {{fa, POLLIN, 0}, {fb, POLLIN, 0x7}};
  int ready = 0;
  // A busy socket cuts each wait short, so one poll may return before the datagram arrives; up to
  // 200 tries make up for that.
  for (int i = 0; i < 200 && ready == 0; ++i) ready = tli_poll(ctx_, both, 2, 10);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(both[0].revents, 0x43);
  EXPECT_EQ(both[1].revents, 0);
  // The mark is set without naming a context, so it is taken off before the socket number can be
  // used again.
  zq::rpc::mark_busy_descriptor(tli_socket_fd(ctx_, fb), false);
}

TEST_F(TransportTest, SocketsBeyondTheSelectSetAreStillPolled) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  constexpr int kHigh = 16500;
  // The highest usable number is one below the limit, so a limit equal to kHigh is still too low.
  if (limit.rlim_max <= kHigh) GTEST_SKIP() << "descriptor limit too low";
  // Raising the soft limit up to the hard one needs no privilege; it stays raised for the rest of
  // the process.
  limit.rlim_cur = limit.rlim_max;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  sockaddr_in a, b;
  int fa = BoundLoopback("@udp", &a);
  int fb = BoundLoopback("@udp", &b);
  tli_entry &e = ctx_->tliTable->entries[fb];
  // Moves fb's socket to a high number: duplicate it, close the low one, then store the new number
  // in the entry. From then on the endpoint owns 16500 and closes that one.
  ASSERT_EQ(dup2(e.socket, kHigh), kHigh);
  close(e.socket);
  e.socket = kHigh;
  pollfd p[2] = {{fa, POLLIN, 0}, {fb, POLLIN, 0}};
  // Polled while nothing has been sent, to show that the high socket is not reported ready by
  // mistake.
  EXPECT_EQ(tli_poll(ctx_, p, 2, 0), 0);
  char byte = 'y';
  struct t_unitdata out = {{sizeof b, sizeof b, &b}, {0, 0, nullptr}, {1, 1, &byte}};
  ASSERT_EQ(t_sndudata(ctx_, fa, &out), 1);
  int ready = 0;
  for (int i = 0; i < 200 && ready == 0; ++i) ready = tli_poll(ctx_, p, 2, 10);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(p[1].revents, 0x43);
}

TEST_F(TransportTest, ConnectionsListenAcceptAndCarryData) {
  // The backlog is shared by the whole process and takes the first queue length asked for, so it
  // has to be 0 before the bind with 5.
  zq::rpc::rpc_listen_backlog.store(0);
  sockaddr_in server;
  int listener = BoundLoopback("@tcp", &server, 5);
  EXPECT_EQ(zq::rpc::rpc_listen_backlog.load(), 5) << "the first queue length asked for";
  // Bound but not yet listening gives 16, as for an endpoint that was never connected; once it
  // listens, 0 means that nothing has arrived.
  EXPECT_EQ(t_look(ctx_, listener), 16);
  ASSERT_EQ(tli_start_listening(ctx_, listener), 0);
  EXPECT_EQ(ctx_->tliTable->entries[listener].listening, 1u);
  EXPECT_EQ(t_look(ctx_, listener), 0);

  int client = t_open(ctx_, "@tcp", 0, nullptr);
  ASSERT_EQ(t_bind(ctx_, client, nullptr, nullptr), 0);
  unsigned char echoed[128] = {};
  struct t_call send = {{sizeof server, sizeof server, &server}, {}, {}, 0};
  struct t_call receive = {{sizeof echoed, 0, echoed}, {}, {}, 0};
  ASSERT_EQ(t_connect(ctx_, client, &send, &receive), 0);
  EXPECT_EQ(receive.addr.len, 16u);
  // The address copied back on connect is the server's own, byte for byte.
  EXPECT_EQ(std::memcmp(echoed, &server, sizeof server), 0);
  // A connected endpoint returns before the call structure is read, which is why null is accepted
  // here.
  EXPECT_EQ(t_connect(ctx_, client, nullptr, nullptr), 0) << "already connected";
  EXPECT_EQ(t_look(ctx_, client), 0);

  // The connection reaches the listener's queue with some delay, so look is repeated, up to 200
  // times 5 ms, about a second.
  for (int i = 0; i < 200 && t_look(ctx_, listener) != 1; ++i) usleep(5000);
  EXPECT_EQ(t_look(ctx_, listener), 1);
  auto *call = static_cast<struct t_call *>(t_alloc(ctx_, listener, 2, 1));
  // Takes the connection from the kernel and holds it in the listener's entry as pending until
  // t_accept hands it to an endpoint.
  ASSERT_EQ(t_listen(ctx_, listener, call), 0);
  EXPECT_EQ(call->addr.len, 16u);
  EXPECT_EQ(call->udata.len, 0u);
  sockaddr_in peer;
  std::memcpy(&peer, call->addr.buf, sizeof peer);
  EXPECT_EQ(peer.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // A repeated t_listen reports the held connection again and does not wait for another client, so
  // this call cannot block.
  ASSERT_EQ(t_listen(ctx_, listener, call), 0) << "the newest pending one is reported again";

  int conn = t_open(ctx_, "@tcp", 0, nullptr);
  // conn was opened but never bound: it has no socket yet and receives the one that was pending.
  ASSERT_EQ(t_accept(ctx_, listener, conn, call), 0);
  t_free(ctx_, call, 2);
  EXPECT_EQ(ctx_->tliTable->entries[listener].pending, nullptr);
  EXPECT_EQ(ctx_->tliTable->entries[conn].connected, 1u);
  EXPECT_EQ(ctx_->tliTable->entries[conn].listening, 1u);
  EXPECT_EQ(t_look(ctx_, conn), 0) << "made by accept it counts as listening: nothing waits";

  ASSERT_EQ(t_snd(ctx_, client, "hello", 5, 0), 5);
  char buf[16];
  int flags = 9;
  ASSERT_EQ(t_rcv(ctx_, conn, buf, sizeof buf, &flags), 5);
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(std::string(buf, 5), "hello");

  t_info info{};
  ASSERT_EQ(t_getinfo(ctx_, conn, &info), 0);
  EXPECT_EQ(info.servtype, 1);
  // For a connected stream the unit size is positive and a multiple of four, no longer the -1
  // given at open.
  EXPECT_GT(info.tsdu, 0);
  EXPECT_EQ(info.tsdu % 4, 0);
  unsigned char name[128];
  struct netbuf nb = {sizeof name, 0, name};
  ASSERT_EQ(t_getname(ctx_, listener, &nb, 0), 0);
  EXPECT_EQ(nb.len, 16u);
  // Compares family, port and address, 2 + 2 + 4 bytes, and leaves out the padding of sockaddr_in.
  EXPECT_EQ(std::memcmp(name, &server, 8), 0);

  // A reset by the peer is an asynchronous event and ends the connection.
  linger hard = {1, 0};
  // Lingering with a time of zero makes close send a reset, where an ordinary close would end the
  // stream in an orderly way.
  setsockopt(tli_socket_fd(ctx_, client), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  EXPECT_EQ(t_close(ctx_, client), 0);
  EXPECT_EQ(t_rcv(ctx_, conn, buf, sizeof buf, &flags), -1);
  EXPECT_EQ(Error(), 9u);
  EXPECT_EQ(ctx_->tliTable->entries[conn].connected, 0u);
}

TEST_F(TransportTest, AddressCopiesStayInsideTheCallersBuffer) {
  sockaddr_in server;
  int listener = BoundLoopback("@tcp", &server);
  unsigned char small[8];
  struct t_bind tooSmall = {{sizeof small, 0, small}, 0};
  // The listener is already bound and no address is requested, so this call only asks for the
  // current one. Its 16 bytes do not fit into 8.
  EXPECT_EQ(t_bind(ctx_, listener, nullptr, &tooSmall), -1);
  EXPECT_EQ(Error(), 11u);
  EXPECT_STREQ(tli_get_errlist()[Error()], "Buffer overflow");
  struct netbuf name = {sizeof small, 0, small};
  EXPECT_EQ(t_getname(ctx_, listener, &name, 0), -1);
  EXPECT_EQ(Error(), 11u);
  struct t_call call = {{sizeof small, 0, small}, {}, {}, 0};
  EXPECT_EQ(t_listen(ctx_, listener, &call), -1) << "refused before anything is accepted";
  EXPECT_EQ(Error(), 11u);
  EXPECT_EQ(t_accept(ctx_, listener, listener, &call), -1);
  EXPECT_EQ(Error(), 11u);
  // A sender's address that does not fit is refused, and its datagram is kept for a fitting call.
  sockaddr_in a, b;
  int fa = BoundLoopback("@udp", &a);
  int fb = BoundLoopback("@udp", &b);
  SendByteAndWait(fa, b, fb, 'd');
  char data[4];
  int flags;
  struct t_unitdata shortAddress = {
      {sizeof small, 0, small}, {0, 0, nullptr}, {sizeof data, 0, data}};
  EXPECT_EQ(t_rcvudata(ctx_, fb, &shortAddress, &flags), -1);
  EXPECT_EQ(Error(), 11u);
  // The length stays 0, so a caller cannot mistake the untouched buffer for an address.
  EXPECT_EQ(shortAddress.addr.len, 0u);
  unsigned char whole[128];
  struct t_unitdata fitting = {{sizeof whole, 0, whole}, {0, 0, nullptr}, {sizeof data, 0, data}};
  // The same datagram is delivered now, which shows that the refused call had not taken it off the
  // socket.
  ASSERT_EQ(t_rcvudata(ctx_, fb, &fitting, &flags), 0);
  EXPECT_EQ(fitting.addr.len, 16u);
  EXPECT_EQ(fitting.udata.len, 1u);
  sockaddr_in from;
  std::memcpy(&from, whole, sizeof from);
  EXPECT_EQ(from.sin_port, a.sin_port);
  // With a fitting buffer of exactly the address size nothing is written past it.
  alignas(8) unsigned char exact[17];
  // The seventeenth byte is a guard: 16 are offered, and exact[16] must still hold 0xAB after the
  // copy.
  std::memset(exact, 0xAB, sizeof exact);
  struct t_bind fits = {{16, 0, exact}, 0};
  ASSERT_EQ(t_bind(ctx_, listener, nullptr, &fits), 0);
  EXPECT_EQ(fits.addr.len, 16u);
  EXPECT_EQ(exact[16], 0xAB);
}

TEST_F(TransportTest, Ipv6LoopbackAndPortBinding) {
  int fd = t_open(ctx_, "@udp6", 0, nullptr);
  sockaddr_in6 want{};
  want.sin6_family = AF_INET6;
  want.sin6_addr = in6addr_loopback;
  unsigned char out[128];
  struct t_bind request = {{sizeof want, sizeof want, &want}, 0};
  struct t_bind result = {{sizeof out, 0, out}, 0};
  // A host without IPv6 cannot bind ::1, and the test is then skipped, not failed.
  if (t_bind(ctx_, fd, &request, &result) != 0) GTEST_SKIP() << "no IPv6 loopback";
  EXPECT_EQ(result.addr.len, 28u);
  int v6only = 0;
  socklen_t len = sizeof v6only;
  getsockopt(tli_socket_fd(ctx_, fd), IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &len);
  // An IPv6-only socket leaves the same port free for an IPv4 endpoint.
  EXPECT_EQ(v6only, 1);

  int tcp = t_open(ctx_, "@tcp", 0, nullptr);
  // Without a requested address the endpoint is bound to the wildcard address and a port the
  // kernel picks. result is used again: its capacity is still 128, and the 28 in len is
  // overwritten.
  ASSERT_EQ(tli_bind_port(ctx_, tcp, nullptr, &result, 0), 0);
  sockaddr_in in;
  std::memcpy(&in, out, sizeof in);
  EXPECT_EQ(in.sin_family, AF_INET);
  EXPECT_EQ(in.sin_addr.s_addr, htonl(INADDR_ANY));
  EXPECT_NE(in.sin_port, 0);
}

TEST_F(TransportTest, ClosingAListenerClosesTheConnectionsItHolds) {
  sockaddr_in server;
  int listener = BoundLoopback("@tcp", &server);
  ASSERT_EQ(tli_start_listening(ctx_, listener), 0);
  int client = t_open(ctx_, "@tcp", 0, nullptr);
  ASSERT_EQ(t_bind(ctx_, client, nullptr, nullptr), 0);
  struct t_call send = {{sizeof server, sizeof server, &server}, {}, {}, 0};
  ASSERT_EQ(t_connect(ctx_, client, &send, nullptr), 0);
  // A null call structure is allowed: the connection is accepted and held, but its address is not
  // reported.
  ASSERT_EQ(t_listen(ctx_, listener, nullptr), 0);
  ASSERT_NE(ctx_->tliTable->entries[listener].pending, nullptr);
  // Both socket numbers are saved before the close, because the entry no longer holds them
  // afterwards.
  int held = ctx_->tliTable->entries[listener].pending->socket;
  int own = tli_socket_fd(ctx_, listener);
  EXPECT_EQ(t_close(ctx_, listener), 0);
  for (int socket : {held, own}) {
    // Cleared in each round, so that EBADF must come from this fcntl and not from the one before.
    errno = 0;
    EXPECT_EQ(fcntl(socket, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
  }
  EXPECT_FALSE(tli_valid_fd(ctx_, listener));
}

TEST(TransportLifetime, DestroyingTheContextClosesItsEndpoints) {
  // Makes its own context instead of using the fixture, whose TearDown would destroy the same
  // context a second time.
  rpc_ctx *ctx = rpc_ctx_create(nullptr, rpc_default_alloc, rpc_default_free, nullptr, nullptr,
                                nullptr, 0, 0, 0, 0, 0);
  int fd = t_open(ctx, "@tcp", 0, nullptr);
  ASSERT_EQ(t_bind(ctx, fd, nullptr, nullptr), 0);
  int socket = tli_socket_fd(ctx, fd);
  ASSERT_GE(socket, 0);
  rpc_ctx_destroy(ctx);
  EXPECT_EQ(fcntl(socket, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
