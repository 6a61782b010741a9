// The Telnet layer on a connection: exact bytes against a scripted peer, and a real
// telnetd reached through the negotiation.
#include "net/debug_log_text.h"
#include "net/socket_data.h"
#include "socket_test_fixture.h"
#include "tests/engine_support/peers.h"

namespace {

// Checks Telnet negotiation as it looks on a live connection, first against scripts with exact
// bytes and then against a real telnetd. With soTelnet set, received bytes are split into user
// data, which arrives as events, and commands, which the client answers while messages are pumped.
// Statistics, the debug log and an attached terminal are examined on the way. The telnetd tests
// check the outcome only: text gets through in both directions and no 255 byte reaches the lines.
std::string B(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) out += Format("%02x ", static_cast<unsigned>(c));
  return out;
}

// Supplies the answers a terminal window would give, with values that can be recognised in the
// recorded bytes.
class FakeTerminal : public IIpTelnetTerminal {
 public:
  std::string TelnetTermType() const override { return type; }
  // Appends to what the caller has already put in text. The four bytes are width and height, high
  // byte first: 132 columns and 43 rows.
  void GetTelnetWindowSize(std::string& text) const override { text += B({0, 132, 0, 43}); }
  std::string type = "vt100";
};

}  // namespace

TEST_F(SocketTest, TelnetNegotiationBytes) {
  // WILL ECHO twice, DO TERMINAL-TYPE, its SEND, DO ECHO, and data with an escaped 255
  // whose command arrives split.
  ScriptPeer peer(Script(R"({"send_hex": "fffb01 fffb01 fffd18 fffa1801fff0 fffd01 61ff"}, {"sleep_ms": 100},
                           {"send_hex": "ff620d0a"},
                           {"recv": 23}, {"record": "got"}, {"sleep_ms": 200})"));
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  // Switched on before Connect so that the first commands of the negotiation are logged too.
  client.DebugLog()->SetEnabled(true);
  ClientEvents events(client);
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  // The doubled 255 was cut between two sends, yet it comes out as one data byte.
  EXPECT_EQ(events.lines[0], B({'a', 255, 'b', '\r', '\n'}));
  client.PutString(socket, B({'x', 255, 'y'}), false);
  const std::string got = peer.WaitForFile("got");
  // One DO echo answers two WILLs, since the second changes nothing. With no terminal attached,
  // the type sent is "dumb". The replies take 3 + 3 + 10 + 3 bytes and the escaped "x 255 y"
  // another 4, which is the 23 the peer reads.
  EXPECT_EQ(Hex(got), Hex(B({255, 253, 1, 255, 251, 24, 255, 250, 24, 0, 'd', 'u', 'm', 'b', 255, 240, 255, 252, 1,
                             'x', 255, 255, 'y'})));
  TIpSockStatRec stats;
  client.GetStatistics(socket, stats);
  EXPECT_EQ(stats.BytesRcvd, 5u) << "user data after the Telnet filter";
  // The script sends 20 bytes and then 4; after commands and escaping are removed, 5 are left for
  // the user.
  EXPECT_EQ(stats.RawBytesRcvd, 24u);
  EXPECT_EQ(stats.BytesSent, 3u) << "before escaping; negotiation not counted";

  std::vector<std::string> telnet_lines;
  client.DebugLog()->ForEachEntry([&](const TIpDebugEntry& e) {
    // The log also holds entries of other kinds, so only the Telnet ones are compared.
    if (e.Kind == kIpDebugTelnet) telnet_lines.push_back(IpDebugEntryText(e));
  });
  const std::string s = std::to_string(socket);
  // The repeated WILL is logged as received, but no second DO follows it. The terminal type
  // sub-negotiation adds no line of this kind.
  EXPECT_EQ(telnet_lines, (std::vector<std::string>{
                              "[" + s + "] Telnet WILL echo received.", "[" + s + "] Telnet DO echo sent.",
                              "[" + s + "] Telnet WILL echo received.", "[" + s + "] Telnet DO terminal type received.",
                              "[" + s + "] Telnet WILL terminal type sent.", "[" + s + "] Telnet DO echo received.",
                              "[" + s + "] Telnet WON'T echo sent."}));
  // The log is written when the client goes, so it is switched off and emptied first; this test
  // names no file.
  client.DebugLog()->SetEnabled(false);
  client.DebugLog()->Clear();
}

TEST_F(SocketTest, TelnetWindowSizeStatusAndTerminalTypeFromTheMasterTerminal) {
  // The opening sleep leaves time to attach the terminal before the first request, because the
  // answers depend on it.
  ScriptPeer peer(Script(R"({"sleep_ms": 300}, {"send_hex": "fffd1f fffd18 fffa1801fff0 fffd05 fffa0501fff0"},
                           {"recv": 41}, {"record": "got"}, {"sleep_ms": 200})"));
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  ClientEvents events(client);
  FakeTerminal terminal;
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
  client.SetMasterTerminal(socket, &terminal);
  EXPECT_EQ(client.GetMasterTerminal(socket), &terminal);
  const std::string got = peer.WaitForFile("got");
  // The window size goes out even before the WILL that agrees to it. The status answer lists the
  // options this side has enabled by then: 5, 24 and 31. The parts add up to 9 + 3 + 3 + 11 + 3 +
  // 12 = 41 bytes.
  EXPECT_EQ(Hex(got), Hex(B({255, 250, 31, 0, 132, 0, 43, 255, 240,  // window size first
                             255, 251, 31,                          // then WILL NAWS
                             255, 251, 24,                          // WILL TERMINAL-TYPE
                             255, 250, 24, 0, 'v', 't', '1', '0', '0', 255, 240,
                             255, 251, 5,                           // WILL STATUS
                             255, 250, 5, 0, 251, 5, 251, 24, 251, 31, 255, 240})));
  // A resized terminal asks for the window size again through message 4758.
  ::PostMessageW(client.WindowHandle(), kIpMsgTerminalResized, socket, 0);
  PumpFor(100);
  client.Disconnect();
}

TEST_F(SocketTest, TelnetdRunsItsProgramAfterTheNegotiation) {
  const uint16_t port = PeerPort("PARLOX_TELNET_PORT");
  // Stops here when no port is configured, before any connection is tried.
  ASSERT_NE(port, 0);
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  ClientEvents events(client);
  const SOCKET socket = client.Connect("127.0.0.1:" + std::to_string(port));
  ASSERT_TRUE(PumpUntil([&] { return events.Has("line HELLO from test program\r\n"); })) << ::testing::PrintToString(events.events);
  client.PutString(socket, "abc\r\n", false);
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& l : events.lines) {
      // Looks for the text inside a line, so anything else printed on that line does no harm.
      if (l.find("you said: abc") != std::string::npos) return true;
    }
    return false;
  })) << ::testing::PrintToString(events.events);
  // The program ends once told so, and telnetd then closes the connection.
  client.PutString(socket, "bye\r\n", false);
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); })) << ::testing::PrintToString(events.events);
  // 255 introduces a Telnet command; one left in a line would mean that the filter had let part of
  // the negotiation through.
  for (const std::string& l : events.lines) EXPECT_EQ(l.find('\xff'), std::string::npos) << "no Telnet command as data";
}

TEST_F(SocketTest, TelnetdShowsItsLoginPrompt) {
  const uint16_t port = PeerPort("PARLOX_TELNET_LOGIN_PORT");
  ASSERT_NE(port, 0);
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  // A login prompt does not end with a line break, so waiting for whole lines could miss it.
  client.SockInits()->ReceiveMode = TIpReceiveMode::rmAny;
  ClientEvents events(client);
  client.Connect("127.0.0.1:" + std::to_string(port));
  std::string screen;
  ASSERT_TRUE(PumpUntil([&] {
    // Rebuilt on each check from all pieces so far, as the prompt may be spread over several of
    // them.
    screen.clear();
    for (const std::string& l : events.lines) screen += l;
    return screen.find("login: ") != std::string::npos;
  })) << screen;
  EXPECT_EQ(screen.find('\xff'), std::string::npos);
  client.Disconnect();
}
