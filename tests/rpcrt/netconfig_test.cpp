// The built-in transport table and the name-to-address layer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plain_context.h"
#include "rpcrt/internal.h"
#include "rpcrt/netconfig.h"
#include "rpcrt/rpcrt.h"
#include "support/alloc_fault.h"

namespace {

using namespace zq::rpc;
using netconfig = zq::rpc::netconfig;

// Exercises the transport table and the address translation built on it, each test using the
// context that PlainContextTest creates before it and destroys after it. A transport is fetched by
// netid through Entry, then handed to the resolver, to the universal-address functions or to
// nc_family. Address results come back as blocks the test must release, while table entries are
// static and stay with the library. The last resolver error lives in ctx_->netdirError, so a test
// reads netdir_sperror right after the call it is checking.
class NetconfigTest : public PlainContextTest {
 protected:
  const netconfig *Entry(const char *netid) { return getnetconfigent(ctx_, netid); }
};

TEST_F(NetconfigTest, IterationYieldsTheSixTransportsInOrder) {
  netconfig_iterator *it = setnetconfig(ctx_);
  ASSERT_NE(it, nullptr);
  std::vector<std::string> ids;
  while (const netconfig *nc = getnetconfig(ctx_, it)) {
    ids.emplace_back(nc->nc_netid);
    EXPECT_EQ(nc->nc_flag, 1u);
  }
  // The whole sequence is compared, so an added, missing or reordered transport fails here. In
  // each pair the IPv6 entry comes before the IPv4 one.
  EXPECT_EQ(ids, (std::vector<std::string>{"tcp6", "tcp", "udp6", "udp", "loopback6", "loopback"}));
  // An exhausted iterator keeps giving null and does not start over; it stays valid until
  // endnetconfig.
  EXPECT_EQ(getnetconfig(ctx_, it), nullptr);
  EXPECT_EQ(endnetconfig(ctx_, it), 0);
  EXPECT_EQ(getnetconfig(ctx_, nullptr), nullptr);
}

TEST_F(NetconfigTest, EntriesByExactNetid) {
  const netconfig *tcp6 = Entry("tcp6");
  ASSERT_NE(tcp6, nullptr);
  EXPECT_EQ(tcp6->nc_semantics, 2u);
  EXPECT_STREQ(tcp6->nc_protofmly, "inet6");
  EXPECT_STREQ(tcp6->nc_proto, "tcp");
  EXPECT_STREQ(tcp6->nc_device, "@tcp6");
  EXPECT_EQ(Entry("udp")->nc_semantics, 1u);
  // The loopback transport has no device of its own and shares "@udp".
  EXPECT_STREQ(Entry("loopback")->nc_device, "@udp");
  // Lookup compares the whole netid: other case, a trailing blank and a null name all miss.
  EXPECT_EQ(Entry("TCP"), nullptr);
  EXPECT_EQ(Entry("tcp "), nullptr);
  EXPECT_EQ(Entry(nullptr), nullptr);
  freenetconfigent(ctx_, tcp6);
  EXPECT_EQ(Entry("tcp6"), tcp6) << "entries are static";
}

TEST_F(NetconfigTest, FamiliesFromProtocolFamilyThenProtocol) {
  EXPECT_EQ(nc_family(Entry("tcp")), AF_INET);
  EXPECT_EQ(nc_family(Entry("udp6")), AF_INET6);
  EXPECT_EQ(nc_family(Entry("loopback")), AF_INET);
  // Despite its netid, loopback6 gives the IPv4 family, so the family cannot be read off a
  // trailing 6.
  EXPECT_EQ(nc_family(Entry("loopback6")), AF_INET);
  // "loopback" names no address family by itself, so the protocol decides: "udp6" gives AF_INET6,
  // and the unknown "sctp" then gives 0.
  netconfig other{"x", 1, 1, "loopback", "udp6", "@udp6"};
  EXPECT_EQ(nc_family(&other), AF_INET6);
  other.nc_proto = "sctp";
  EXPECT_EQ(nc_family(&other), 0);
  EXPECT_EQ(nc_family(nullptr), 0);
}

TEST(NetconfigNames, ConstantsAndNumericHosts) {
  EXPECT_STREQ(nc_str_netpath(), "NETPATH");
  EXPECT_STREQ(nc_str_loopback6(), "loopback6");
  EXPECT_STREQ(nc_str_tcp6_dev(), "@tcp6");
  EXPECT_STREQ(nc_str_udp_dev(), "@udp");
  EXPECT_EQ(nc_option_stub("@tcp", 1), -1);
  struct Case {
    const char *text;
    bool numeric;
  };
  // A single number such as "10" counts as numeric, while "abc" and "a.1" do not, although their
  // letters are hexadecimal digits. "fe80::1" starts with a letter too but has the colons of an
  // IPv6 address.
  for (const Case &c : std::vector<Case>{{"127.0.0.1", true},
                                         {"::1", true},
                                         {"fe80::1", true},
                                         {"10", true},
                                         {"localhost", false},
                                         {".1.2.3", false},
                                         {"a.1", false},
                                         {"abc", false},
                                         {"1a", false},
                                         {"1.2.3.4x", false},
                                         {"", false}}) {
    EXPECT_EQ(nc_is_numeric_host(c.text) != 0, c.numeric) << c.text;
  }
}

// Copies the first address out instead of casting the untyped buffer, which avoids alignment and
// aliasing trouble. The list must hold at least one address of sizeof(sockaddr_in) bytes.
sockaddr_in In4(const nd_addrlist *list) {
  sockaddr_in in;
  std::memcpy(&in, list->n_addrs->buf, sizeof in);
  return in;
}

TEST_F(NetconfigTest, OnlyTheRpcbindServiceResolves) {
  nd_addrlist *list = nullptr;
  nd_hostserv nfs{"127.0.0.1", "nfs"};
  // The host is fine here, so it is the service name alone that makes the call fail with 2 and
  // leave the list null.
  EXPECT_EQ(netdir_getbyname(ctx_, Entry("udp"), &nfs, &list), 2);
  EXPECT_EQ(list, nullptr);
  EXPECT_STREQ(netdir_sperror(ctx_), "No such service");

  nd_hostserv bad{"no-such-host.invalid", "rpcbind"};
  EXPECT_EQ(netdir_getbyname(ctx_, Entry("udp"), &bad, &list), 2);

  nd_hostserv broadcast{"\3", "rpcbind"};
  ASSERT_EQ(netdir_getbyname(ctx_, Entry("tcp6"), &broadcast, &list), 0);
  // Success clears the error that the two failed calls above left behind.
  EXPECT_EQ(ctx_->netdirError, 0);
  EXPECT_EQ(list->n_cnt, 1u);
  EXPECT_EQ(list->n_addrs->len, 16u);
  EXPECT_EQ(In4(list).sin_family, AF_INET);
  EXPECT_EQ(In4(list).sin_addr.s_addr, htonl(0xFFFFFFFF));
  EXPECT_EQ(ntohs(In4(list).sin_port), 111);
  // The last argument tells netdir_free what the block is: 2 for an address list, 0 for a single
  // netbuf. It has to match the pointer passed.
  netdir_free(ctx_, list, 2);
  EXPECT_STREQ(netdir_sperror(ctx_), "Unknown error") << "0 has no text of its own";
}

TEST_F(NetconfigTest, HostsResolveWithTheRpcbindPort) {
  nd_addrlist *list = nullptr;
  nd_hostserv v4{"127.0.0.1", "rpcbind"};
  ASSERT_EQ(netdir_getbyname(ctx_, Entry("tcp"), &v4, &list), 0);
  EXPECT_EQ(list->n_addrs->len, 16u);
  EXPECT_EQ(In4(list).sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  EXPECT_EQ(ntohs(In4(list).sin_port), 111);
  netdir_free(ctx_, list, 2);

  nd_hostserv v6{"::1", "rpcbind"};
  ASSERT_EQ(netdir_getbyname(ctx_, Entry("udp6"), &v6, &list), 0);
  // 28 is the size of sockaddr_in6, against 16 for sockaddr_in above; the length follows the
  // transport's family.
  EXPECT_EQ(list->n_addrs->len, 28u);
  sockaddr_in6 in6;
  std::memcpy(&in6, list->n_addrs->buf, sizeof in6);
  EXPECT_EQ(in6.sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(in6.sin6_port), 111);
  EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr));
  netdir_free(ctx_, list, 2);

  nd_hostserv name{"localhost", "rpcbind"};
  ASSERT_EQ(netdir_getbyname(ctx_, Entry("udp"), &name, &list), 0);
  // Only family and port are checked, because the address behind the name depends on the host's
  // configuration.
  EXPECT_EQ(In4(list).sin_family, AF_INET);
  EXPECT_EQ(ntohs(In4(list).sin_port), 111);
  netdir_free(ctx_, list, 2);

  // A numeric address of the other family does not resolve on this transport.
  EXPECT_EQ(netdir_getbyname(ctx_, Entry("udp"), &v6, &list), 2);

  {
    zq::test::FailNthAllocation fail(1);
    EXPECT_NE(netdir_getbyname(ctx_, Entry("tcp"), &v4, &list), 0);
  }
}

TEST_F(NetconfigTest, UniversalAddressesBothWays) {
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(2049);
  inet_pton(AF_INET, "10.1.2.3", &in.sin_addr);
  netbuf nb{sizeof in, sizeof in, &in};
  char *text = taddr2uaddr(ctx_, Entry("udp"), &nb);
  ASSERT_NE(text, nullptr);
  // The port is written as two decimal bytes, high one first: 2049 = 8 * 256 + 1, hence ".8.1"
  // after the address.
  EXPECT_STREQ(text, "10.1.2.3.8.1");
  // Text made for udp is read back for tcp, since the form depends on the address family and not
  // on the protocol.
  netbuf *back = uaddr2taddr(ctx_, Entry("tcp"), text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->len, 16u);
  EXPECT_EQ(back->maxlen, 16u);
  sockaddr_in got;
  std::memcpy(&got, back->buf, sizeof got);
  EXPECT_EQ(got.sin_family, AF_INET);
  EXPECT_EQ(ntohs(got.sin_port), 2049);
  EXPECT_EQ(got.sin_addr.s_addr, in.sin_addr.s_addr);
  // The netbuf goes back through netdir_free with kind 0, while the text is a plain block for
  // std::free.
  netdir_free(ctx_, back, 0);
  std::free(text);

  // The port bytes 0 and 111 follow the IPv6 address, giving 0 * 256 + 111 = 111.
  netbuf *v6 = uaddr2taddr(ctx_, Entry("tcp6"), "::1.0.111");
  ASSERT_NE(v6, nullptr);
  EXPECT_EQ(v6->len, 28u);
  sockaddr_in6 in6;
  std::memcpy(&in6, v6->buf, sizeof in6);
  EXPECT_EQ(in6.sin6_family, AF_INET6);
  EXPECT_EQ(ntohs(in6.sin6_port), 111);
  EXPECT_TRUE(IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr));
  char *v6text = taddr2uaddr(ctx_, Entry("udp6"), v6);
  EXPECT_STREQ(v6text, "::1.0.111");
  std::free(v6text);
  // An IPv6 buffer is too short for... nothing; an IPv4 one is too short for IPv6.
  netbuf short4{16, 16, v6->buf};
  // The short netbuf borrows v6's buffer, so v6 alone is freed afterwards.
  EXPECT_EQ(taddr2uaddr(ctx_, Entry("udp6"), &short4), nullptr);
  netdir_free(ctx_, v6, 0);
}

TEST_F(NetconfigTest, MalformedUniversalAddressesAreRefused) {
  std::string longText(263, '1');
  for (const char *text : {"10.1.2.3", "10.1.2.3.8", "10.1.2.3.8.256", "10.1.2.3.x.1",
                           "10.1.2.3..1", "10.1.2.3.8.", "host.8.1", ".8.1", "", "::1.0.111"}) {
    EXPECT_EQ(uaddr2taddr(ctx_, Entry("udp"), text), nullptr) << text;
  }
  EXPECT_EQ(uaddr2taddr(ctx_, Entry("udp"), (longText + ".1.1").c_str()), nullptr);
  // The text is valid this time; the entry is what fails, as neither its family nor its protocol
  // is known.
  netconfig none{"x", 1, 1, "-", "-", "-"};
  EXPECT_EQ(uaddr2taddr(ctx_, &none, "10.1.2.3.8.1"), nullptr);
}

TEST_F(NetconfigTest, OptionsAndErrorTexts) {
  EXPECT_EQ(netdir_options(ctx_, Entry("udp"), 1, 3, nullptr), 0);
  EXPECT_EQ(netdir_options(ctx_, Entry("udp"), 2, 3, nullptr), 6);
  EXPECT_STREQ(netdir_sperror(ctx_), "Unknown option");
  // Setting the field by hand shows that the text is looked up from it at the time of the call.
  ctx_->netdirError = 1;
  EXPECT_STREQ(netdir_sperror(ctx_), "No such hostname");
}

TEST_F(NetconfigTest, AddressListWithAForeignPointerIsFreedWhole) {
  auto *list = static_cast<nd_addrlist *>(std::calloc(1, sizeof(nd_addrlist)));
  list->n_cnt = 1;
  // The address array is a block of its own and its buf stays null, so netdir_free has to release
  // both blocks and cope with an entry that has no buffer.
  list->n_addrs = static_cast<netbuf *>(std::calloc(1, sizeof(netbuf)));
  netdir_free(ctx_, list, 2);  // LeakSanitizer checks the foreign block went too
  netdir_free(ctx_, nullptr, 2);
}

}  // namespace
