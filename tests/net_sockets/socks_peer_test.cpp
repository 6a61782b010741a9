// Connecting through SOCKS: dante for SOCKS 4 and SOCKS 5 with a user name, scripted
// stubs for SOCKS 4a, replies in pieces and refusals.
#include "socket_test_fixture.h"
#include "tests/engine_support/peers.h"

namespace {

// Connects a TIpClient to a destination through a SOCKS server and checks the bytes, the order of
// events and the reported address. The first tests use a real proxy found through environment
// settings, with a scripted destination behind it; the others let a script play the proxy, so
// requests can be compared byte for byte and replies cut at chosen places. In both, the
// SocksServer fields are filled in before Connect, and the handshake runs while messages are
// pumped. User data may flow only after the "connect" event.
std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += Format("%02x", static_cast<unsigned>(c));
  return out;
}

// Four hex digits, high byte first, which is the order on the wire: 8119 gives the bytes 1f and
// b7.
std::string PortHex(uint16_t port) { return Format("%04x", static_cast<unsigned>(port)); }

// The handshake's first request goes out with the first write notice, after the connect
// notice: it waited in the queue, and is numbered and reported like every waiting item.
const char kRequestSent[] = "sent 1 0";

// The destination behind the proxy: greets, and records what arrives.
std::string DestinationScript() {
  // The greeting comes first, so the client's line event proves that the proxy's path is open
  // before anything is sent back.
  return R"({"send": "through socks\r\n"}, {"recv_until": "hello\r\n"}, {"record": "got"})";
}

}  // namespace

class SocksTest : public SocketTest {
 protected:
  // Connects through the SOCKS server to the destination and exchanges a line each way.
  void Exchange(TIpClient& client, ClientEvents& events, const ScriptPeer& destination) {
    const SOCKET socket = client.Connect(destination.Address());
    // An error also ends the wait, so a refused handshake fails at once with its own text instead
    // of running into the time limit.
    ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1 || !events.errors.empty(); }));
    ASSERT_TRUE(events.errors.empty()) << events.errors.front();
    // The exact list shows that no handshake reply was delivered as a line and that "connect"
    // waited for the proxy's grant.
    EXPECT_EQ(events.events, (std::vector<std::string>{kRequestSent, "connect", "line through socks\r\n"}));
    client.PutString(socket, "hello\r\n", false);
    // The record is awaited before Disconnect, so the line has reached the destination before the
    // connection goes.
    EXPECT_EQ(destination.WaitForFile("got"), "hello\r\n");
    client.Disconnect();
  }
};

TEST_F(SocksTest, DanteSocks4) {
  ScriptPeer destination(Script(DestinationScript()));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "127.0.0.1";
  client.SocksServer()->Port = PeerPort("PARLOX_SOCKS_PORT");
  client.SocksServer()->SocksVersion = TIpSocksVersion::svSocks4;
  ClientEvents events(client);
  Exchange(client, events, destination);
}

TEST_F(SocksTest, DanteSocks5WithUserNameAndPassword) {
  ScriptPeer destination(Script(DestinationScript()));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "localhost";  // a name, resolved for the proxy
  client.SocksServer()->Port = PeerPort("PARLOX_SOCKS_PORT");
  client.SocksServer()->SocksVersion = TIpSocksVersion::svSocks5;
  client.SocksServer()->UserCode = PeerEnv("PARLOX_SOCKS_USER");
  client.SocksServer()->Password = PeerEnv("PARLOX_SOCKS_PASS");
  ClientEvents events(client);
  Exchange(client, events, destination);
  // Only "hello\r\n" counts, which is 7 bytes; the greeting, the credentials and the connect
  // request are left out.
  EXPECT_EQ(events.last_stats.BytesSent, 7u) << "the handshake is not user data";
}

TEST_F(SocksTest, DanteRefusesAWrongPassword) {
  ScriptPeer destination(Script(DestinationScript()));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "127.0.0.1";
  client.SocksServer()->Port = PeerPort("PARLOX_SOCKS_PORT");
  client.SocksServer()->SocksVersion = TIpSocksVersion::svSocks5;
  client.SocksServer()->UserCode = PeerEnv("PARLOX_SOCKS_USER");
  client.SocksServer()->Password = "wrong";
  ClientEvents events(client);
  client.Connect(destination.Address());
  ASSERT_TRUE(PumpUntil([&] { return !events.errors.empty(); }));
  // Leaves time for a wrong "connect" or a line to turn up after the error.
  PumpFor(200);
  // Only the first two events are fixed; whether a "disconnect" has followed by now is left open.
  ASSERT_GE(events.events.size(), 2u);
  EXPECT_EQ(events.events[0], kRequestSent);
  EXPECT_EQ(events.events[1], "error 1 SOCKS request refused - 1");
  EXPECT_FALSE(events.Has("connect"));
  EXPECT_TRUE(events.lines.empty());
  client.Disconnect();
}

TEST_F(SocksTest, Socks4aStubGetsTheSocks4Request) {
  // The 12 bytes are version and command (2), port (2), address (4), "usr" (3) and the closing
  // zero (1). The reply grants with 5a and names port 1f90, 8080, and address 1.2.3.4.
  ScriptPeer stub(Script(R"({"recv": 12}, {"record": "request"}, {"send_hex": "005a1f9001020304"},
                           {"send": "behind the proxy\r\n"}, {"sleep_ms": 300})"));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "127.0.0.1";
  client.SocksServer()->Port = stub.Port();
  client.SocksServer()->SocksVersion = TIpSocksVersion::svSocks4a;
  client.SocksServer()->UserCode = "usr";
  ClientEvents events(client);
  client.Connect("10.9.8.7:8119");
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  EXPECT_EQ(Hex(stub.WaitForFile("request")), "0401" + PortHex(8119) + "0A090807" + Hex("usr") + "00");
  EXPECT_EQ(events.events, (std::vector<std::string>{kRequestSent, "connect", "line behind the proxy\r\n"}));
  EXPECT_EQ(client.AddressToText(events.last_connection.RemoteAddr), "1.2.3.4");
  EXPECT_EQ(events.last_connection.RemotePort, 8080);
  client.Disconnect();
}

TEST_F(SocksTest, Socks5StubRepliesInPieces) {
  // The reads of 4, 7 and 10 bytes are the greeting, the credentials and the connect request. Each
  // reply is cut, with 100 ms between the pieces, so that they tend to arrive in separate reads;
  // the last is cut inside its header and again inside the address.
  ScriptPeer stub(Script(R"({"recv": 4}, {"send_hex": "05"}, {"sleep_ms": 100}, {"send_hex": "02"},
                           {"recv": 7}, {"send_hex": "01"}, {"sleep_ms": 100}, {"send_hex": "00"},
                           {"recv": 10}, {"record": "handshake"},
                           {"send_hex": "0500"}, {"sleep_ms": 100}, {"send_hex": "00017f0000"},
                           {"sleep_ms": 100}, {"send_hex": "01abcd"}, {"send": "data\r\n"}, {"sleep_ms": 300})"));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "127.0.0.1";
  client.SocksServer()->Port = stub.Port();
  client.SocksServer()->SocksVersion = TIpSocksVersion::svSocks5;
  client.SocksServer()->UserCode = "us";
  client.SocksServer()->Password = "pw";
  ClientEvents events(client);
  client.Connect("10.9.8.7:8119");
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  EXPECT_EQ(Hex(stub.WaitForFile("handshake")),
            "05020002" "01027573027077" "050100010A090807" + PortHex(8119));
  EXPECT_EQ(events.events, (std::vector<std::string>{kRequestSent, "connect", "line data\r\n"}));
  // The reply's last two bytes, ab cd, are the port in network order; it is reported in host
  // order.
  EXPECT_EQ(events.last_connection.RemotePort, 0xabcd);
  client.Disconnect();
}

TEST_F(SocksTest, RefusalEndsTheNegotiation) {
  // Nine bytes are a SOCKS 4 request with an empty user name: 2 + 2 + 4 and the closing zero. 5b
  // is 91, the refusal code; the 5a sent afterwards would be a grant if it were still parsed.
  ScriptPeer stub(Script(R"({"recv": 9}, {"send_hex": "005b000000000000"}, {"sleep_ms": 50},
                           {"send_hex": "005a000000000000"}, {"send": "not data\r\n"}, {"sleep_ms": 100})"));
  TIpClient client(nullptr);
  client.SocksServer()->Address = "127.0.0.1";
  client.SocksServer()->Port = stub.Port();
  ClientEvents events(client);
  client.Connect("10.9.8.7:8119");
  ASSERT_TRUE(PumpUntil([&] { return !events.errors.empty(); }));
  // Longer than the stub's two sleeps together, 150 ms, so that its later bytes and its close are
  // seen.
  PumpFor(500);
  // The stub's later bytes are neither a grant nor data; its close ends the connection.
  EXPECT_EQ(events.events,
            (std::vector<std::string>{kRequestSent, "error 91 SOCKS request refused - 91", "disconnect"}));
}
