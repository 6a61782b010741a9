// The SOCKS handshakes, byte for byte, without a socket.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/socks_negotiation.h"

namespace {

// Runs the SOCKS state machine with no network by playing both of its neighbours. A Server
// describes the proxy, Start is given a Link and writes the first request to it, and Feed hands in
// the proxy's replies cut into reads of any size. The Link records requests, grants and refusals,
// while the value returned by Receive tells which bytes are user data. Start has to come before
// Feed, as the replies answer what it sent.
std::string B(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Keeps calls in order and counts grants, so a second grant or refusal would show up in the
// checks.
class Link : public IIpSocksLink {
 public:
  void SendSocksBytes(const std::string& bytes) override { sent.push_back(bytes); }
  void SocksGranted(const sockaddr_in* bound) override {
    ++granted;
    // The address is optional, so bound stays zeroed when a grant comes without one. The parameter
    // hides the member, hence this->.
    if (bound) this->bound = *bound;
  }
  void SocksRefused(int code, const std::string& text) override { refusals.push_back({code, text}); }

  std::vector<std::string> sent;
  int granted = 0;
  sockaddr_in bound{};
  std::vector<std::pair<int, std::string>> refusals;
};

sockaddr_in Destination() {  // 10.1.2.3:8119 in network order
  sockaddr_in d{};
  d.sin_family = AF_INET;
  // Swaps the bytes by hand: 8119 is 0x1FB7 and becomes 0xB71F, which a little-endian machine
  // stores as 1F B7.
  d.sin_port = static_cast<u_short>((8119 >> 8) | ((8119 & 0xFF) << 8));
  const uint8_t address[4] = {10, 1, 2, 3};
  std::memcpy(&d.sin_addr, address, 4);
  return d;
}

// Supplies an address in every case, since a default-made TIpSocksServerInfo leads to ssNone.
struct Server : TIpSocksServerInfo {
  explicit Server(TIpSocksVersion version, const std::string& user = "", const std::string& password = "") {
    Address = "127.0.0.1";
    SocksVersion = version;
    UserCode = user;
    Password = password;
  }
};

// Feeds the reads; the data bytes that came out.
std::string Feed(TIpSocksNegotiation& n, Link& link, const std::vector<std::string>& reads) {
  std::string data;
  // Taken by value because Receive works in the buffer itself and moves user data to its front.
  for (std::string read : reads) {
    // The result is the number of user bytes now at the front; it is 0 while a read holds only
    // handshake bytes.
    const size_t left = n.Receive(reinterpret_cast<uint8_t*>(read.data()), read.size(), link);
    data.append(read, 0, left);
  }
  return data;
}

}  // namespace

TEST(SocksNegotiation, NoServerMeansNoNegotiation) {
  // A null pointer and an unfilled record mean the same thing: connect without a proxy.
  TIpSocksServerInfo none;
  EXPECT_EQ(TIpSocksNegotiation(&none).State(), TIpSocksNegotiation::ssNone);
  EXPECT_EQ(TIpSocksNegotiation(nullptr).State(), TIpSocksNegotiation::ssNone);
  const Server some(TIpSocksVersion::svSocks5);
  EXPECT_EQ(TIpSocksNegotiation(&some).State(), TIpSocksNegotiation::ssToUse);
}

TEST(SocksNegotiation, Socks4RequestAndGrantSplitAcrossReads) {
  for (TIpSocksVersion version : {TIpSocksVersion::svSocks4, TIpSocksVersion::svSocks4a}) {
    const Server info(version, "fred");
    TIpSocksNegotiation n(&info);
    Link link;
    n.Start(Destination(), link);
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0], B({4, 1, 0x1F, 0xB7, 10, 1, 2, 3, 'f', 'r', 'e', 'd', 0}));
    // The eight reply bytes come as 3, 4 and 1, cut inside the port and the address. 90 is the
    // grant, and "hi" shares a read with the last reply byte.
    const std::string data = Feed(n, link, {B({0, 90, 0x12}), B({0x34, 127, 0, 0}), B({1, 'h', 'i'})});
    EXPECT_EQ(link.granted, 1);
    EXPECT_EQ(n.State(), TIpSocksNegotiation::ssDone);
    EXPECT_EQ(data, "hi") << "bytes after the reply are data";
    // The port stays in network order: the bytes 12 34 read as 0x3412 on a little-endian machine.
    EXPECT_EQ(link.bound.sin_port, 0x3412);
  }
}

TEST(SocksNegotiation, Socks4RefusalEndsTheNegotiation) {
  const Server info(TIpSocksVersion::svSocks4);
  TIpSocksNegotiation n(&info);
  Link link;
  n.Start(Destination(), link);
  // The reply is complete only with its eighth byte, so the refusal falls in the second read; the
  // "x" behind it and the next read are both swallowed.
  const std::string data = Feed(n, link, {B({0, 91}), B({0, 0, 0, 0, 0, 0, 'x'}), "more"});
  ASSERT_EQ(link.refusals.size(), 1u);
  EXPECT_EQ(link.refusals[0], (std::pair<int, std::string>{91, "SOCKS request refused - 91"}));
  EXPECT_EQ(n.State(), TIpSocksNegotiation::ssRefused);
  EXPECT_EQ(data, "") << "nothing after a refusal is data";
  EXPECT_EQ(link.granted, 0);
}

TEST(SocksNegotiation, Socks5WithUserNameAndPassword) {
  const Server info(TIpSocksVersion::svSocks5, "user", "pw");
  TIpSocksNegotiation n(&info);
  Link link;
  n.Start(Destination(), link);
  // Version 5 and two offered methods: 0 for no authentication and 2 for user name and password.
  EXPECT_EQ(link.sent.back(), B({5, 2, 0, 2}));
  Feed(n, link, {B({5}), B({2})});
  // Each credential is preceded by its length in one byte: 4 for "user", 2 for "pw".
  EXPECT_EQ(link.sent.back(), B({1, 4, 'u', 's', 'e', 'r', 2, 'p', 'w'}));
  EXPECT_EQ(n.State(), TIpSocksNegotiation::ssAuthSent);
  Feed(n, link, {B({1, 0})});
  EXPECT_EQ(link.sent.back(), B({5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0xB7}));
  EXPECT_EQ(n.State(), TIpSocksNegotiation::ssConnectSent);
  // Ten bytes for an IPv4 reply, cut after the sixth, inside the address; "ok" follows directly
  // and must come out as data.
  const std::string data = Feed(n, link, {B({5, 0, 0, 1, 127, 0}), B({0, 1, 0x2B, 0x67, 'o', 'k'})});
  EXPECT_EQ(link.granted, 1);
  EXPECT_EQ(data, "ok");
  EXPECT_EQ(link.bound.sin_port, 0x672B);
}

TEST(SocksNegotiation, Socks5WithoutAuthenticationAndADomainReply) {
  const Server info(TIpSocksVersion::svSocks5);
  TIpSocksNegotiation n(&info);
  Link link;
  n.Start(Destination(), link);
  // Method 0 skips the credentials, so the connect request is the next thing sent.
  Feed(n, link, {B({5, 0})});
  EXPECT_EQ(link.sent.back(), B({5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0xB7}));
  // A domain reply has no fixed size: 4 header bytes, a length byte of 4, "host" and a 2-byte port
  // make 11. The length has to be read first to know that "d" is already data.
  const std::string data = Feed(n, link, {B({5, 0, 0, 3, 4, 'h', 'o'}), B({'s', 't', 0, 80, 'd'})});
  EXPECT_EQ(link.granted, 1);
  EXPECT_EQ(data, "d");
}

TEST(SocksNegotiation, Socks5LongCredentialsAreCutAt255) {
  // One byte holds each length, and 256 would wrap to 0 in it, so both values have to be cut
  // rather than just cast.
  const Server info(TIpSocksVersion::svSocks5, std::string(300, 'u'), std::string(256, 'p'));
  TIpSocksNegotiation n(&info);
  Link link;
  n.Start(Destination(), link);
  Feed(n, link, {B({5, 2})});
  const std::string auth = link.sent.back();
  ASSERT_EQ(auth.size(), 1u + 1 + 255 + 1 + 255);
  EXPECT_EQ(static_cast<uint8_t>(auth[1]), 255);
  // Index 257 is the password's length byte: version and first length take 2 bytes and the user
  // name 255.
  EXPECT_EQ(static_cast<uint8_t>(auth[257]), 255);
}

TEST(SocksNegotiation, Socks5Refusals) {
  struct Case {
    std::vector<std::string> reads;
    int code;
  };
  const std::vector<Case> cases = {
      {{B({5, 255})}, 255},                           // no acceptable method
      {{B({5, 9})}, 9},                               // a method never offered
      {{B({5, 2}), B({1, 1})}, 1},                    // bad password
      {{B({5, 0}), B({5, 2, 0, 1, 0, 0, 0, 0, 0, 0})}, 2},  // connect not allowed
  };
  for (const Case& c : cases) {
    const Server info(TIpSocksVersion::svSocks5, "u", "p");
    TIpSocksNegotiation n(&info);
    Link link;
    n.Start(Destination(), link);
    // Counted after Start, so the greeting is included.
    const size_t sent_before = link.sent.size();
    std::vector<std::string> reads = c.reads;
    reads.push_back(B({5, 0, 0, 1, 1, 2, 3, 4, 0, 1}));  // never parsed after the refusal
    Feed(n, link, reads);
    ASSERT_EQ(link.refusals.size(), 1u) << c.code;
    EXPECT_EQ(link.refusals[0].first, c.code);
    EXPECT_EQ(link.refusals[0].second, "SOCKS request refused - " + std::to_string(c.code));
    EXPECT_EQ(link.granted, 0);
    // The method replies 2 and 0 bring one more request, credentials or connect; the two refused
    // methods bring none. A refusal itself sends nothing.
    EXPECT_LE(link.sent.size(), sent_before + 1);
  }
}

TEST(SocksNegotiation, TheLongestDomainReplyIsCollectedAcrossReads) {
  const Server info(TIpSocksVersion::svSocks5);
  TIpSocksNegotiation n(&info);
  Link link;
  n.Start(Destination(), link);
  Feed(n, link, {B({5, 0})});
  // A connect reply claiming a domain that never ends within the longest reply.
  Feed(n, link, {B({5, 0, 0, 3, 255}), std::string(100, 'x')});
  // Only 105 bytes have come, while the longest reply is 4 + 1 + 255 + 2 = 262.
  EXPECT_EQ(n.State(), TIpSocksNegotiation::ssConnectSent) << "still waiting: 262 bytes are allowed";
  // Brings the total to 305, so the reply ends inside this read and the 43 bytes behind it no
  // longer belong to the handshake.
  Feed(n, link, {std::string(200, 'x')});
  EXPECT_EQ(n.State(), TIpSocksNegotiation::ssDone) << "a 262-byte domain reply completes";
}
