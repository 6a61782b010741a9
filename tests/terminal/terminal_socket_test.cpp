// The terminal coupled to a socket client: Telnet negotiation seen by a scripted server
// (terminal type, window size and its change to 132 columns), replies as the master
// terminal only, keys the emulator does not translate going to the host, and a host's
// banner written before the terminal took the connection.
#include <gtest/gtest.h>

#include "net/client.h"
#include "tests/engine_support/script_peer.h"
#include "tests/engine_support/socket_notices.h"
#include "tests/guidriver/input.h"
#include "tests/terminal/received_blocks.h"
#include "tests/terminal/terminal_window.h"

namespace {

// Each byte takes three characters, two hex digits and a separator, so "ff fd 18" is read at
// offsets 0, 3 and 6 and gives three bytes. The bound i + 1 < size lets the last pair stand
// without a blank after it. Zero bytes are kept, since the string carries its own length, and
// std::stoi throws on text that is not hex.
std::string Hex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 3) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A terminal window whose client is already connecting to the peer. The base is built first, so
// the form and the terminal exist when the client is made. The socket control is set before
// Connect, and the wait pumps messages until the terminal has its socket. A constructor cannot use
// ASSERT macros, so a timeout only leaves `connected` false and each test asserts it first.
struct ConnectedTerminal : TerminalWindow {
  explicit ConnectedTerminal(const ScriptPeer& peer) {
    client = new TIpClient(form.get());
    client->SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
    terminal->SetSockControl(client);
    client->Connect(peer.Address());
    connected = PumpUntil([&] { return terminal->Socket() != INVALID_SOCKET; }, 5000);
  }
  TIpClient* client = nullptr;
  bool connected = false;
};

// A client that shows which terminal windows it knows.
class TWatchedClient : public TIpClient {
 public:
  using TIpClient::TIpClient;
  using TIpClient::TerminalWindows;
};

}  // namespace

TEST(TerminalSocket, TelnetTerminalTypeAndWindowSizeThenWiderAfterDECCOLM) {
  // The size is two 16-bit numbers, high byte first: 00 84 is 132 columns and 00 18 is 24 rows.
  const std::string naws_132 = Hex("ff fa 1f 00 84 00 18 ff f0");
  // The pauses give each reply time to go out before the next request. The column switch comes
  // last, and the recording waits for the size it causes, so "got" holds both window sizes.
  ScriptPeer peer(R"({"steps": [{"send_hex": "ff fd 18 ff fd 1f"}, {"sleep_ms": 300},
                                {"send_hex": "ff fa 18 01 ff f0"}, {"sleep_ms": 300},
                                {"send": "\u001b[?3h"},
                                {"recv_until": )" + JsonString(naws_132) + R"(}, {"record": "got"}]})");
  ConnectedTerminal w(peer);
  ASSERT_TRUE(w.connected);
  EXPECT_TRUE(w.terminal->IsMasterTerminal());
  const std::string got = peer.WaitForFile("got");
  // Each reply is searched for on its own, so the test does not depend on the order in which they
  // arrive.
  EXPECT_NE(got.find(Hex("ff fb 18")), std::string::npos);
  EXPECT_NE(got.find(Hex("ff fa 1f 00 50 00 18 ff f0")), std::string::npos) << "80x24";
  EXPECT_NE(got.find(Hex("ff fa 18 00") + "vt100" + Hex("ff f0")), std::string::npos);
  EXPECT_NE(got.find(naws_132), std::string::npos) << "132x24";
  EXPECT_EQ(w.terminal->Columns(), 132);
}

TEST(TerminalSocket, OnlyTheMasterTerminalAnswersTheHost) {
  // The cursor goes to row 3, column 7, then its position and the answerback are asked for. The
  // first pause leaves time to attach the second terminal before the data comes; the last lets a
  // duplicate answer arrive before the recording.
  ScriptPeer peer(R"({"steps": [{"sleep_ms": 300}, {"send": "\u001b[3;7H\u001b[6n\u0005"},
                                {"recv_until": "Riduvavu"}, {"sleep_ms": 300}, {"record": "got"}]})");
  ConnectedTerminal w(peer);
  ASSERT_TRUE(w.connected);
  // A second terminal on the same socket shows the data but does not answer.
  TIpTerminal* second = new TIpTerminal(w.form.get());
  second->SetParent(w.form.get());
  second->SetBounds(0, 300, 200, 100);
  TIpVT100Emulator* emulator = new TIpVT100Emulator(w.form.get());
  second->SetEmulator(emulator);
  second->SetSockControl(w.client);
  second->HandleNeeded();
  ASSERT_TRUE(PumpUntil([&] { return second->Socket() != INVALID_SOCKET; }, 5000));
  EXPECT_FALSE(second->IsMasterTerminal());
  // An exact comparison, not a search: a second answer from the other terminal would make the text
  // longer and fail here.
  EXPECT_EQ(peer.WaitForFile("got"), "\x1b[3;7RRiduvavu");
  // The second terminal's cursor moved to row 3, which shows that it got the data and merely kept
  // silent.
  EXPECT_EQ(emulator->Buffer()->GetCursorRow(), 3);
}

TEST(TerminalSocket, CtrlCWithoutASelectionGoesToTheHost) {
  ScriptPeer peer(R"({"steps": [{"recv": 1}, {"record": "got"}]})");
  ConnectedTerminal w(peer);
  ASSERT_TRUE(w.connected);
  // The script records after one byte, so the file's appearance is the sign that the key reached
  // the host.
  EXPECT_TRUE(w.PressUntil('C', {VK_CONTROL}, [&] { return peer.HasFile("got"); }));
  EXPECT_EQ(peer.WaitForFile("got"), "\x03");
}

TEST(TerminalSocket, ABannerWrittenOnAcceptShowsBeforeWhatFollowsTheNegotiation) {
  // The script sends "login: " only after the terminal type has come back, so that text on row 2
  // proves the negotiation went through with the banner already waiting.
  ScriptPeer peer(R"({"steps": [{"send": "Welcome to the test host\r\n"}, {"send_hex": "ff fd 18"},
                                {"recv": 3}, {"send_hex": "ff fa 18 01 ff f0"},
                                {"recv_until": "vt100\u00ff\u00f0"}, {"record": "got"},
                                {"send": "login: "}, {"wait_eof": true}]})");
  // ConnectedTerminal is not used here: its constructor pumps messages until the socket is taken,
  // and this test needs the connect still unhandled when the banner arrives.
  TerminalWindow w;
  TIpClient* client = new TIpClient(w.form.get());
  client->SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  w.terminal->SetSockControl(client);
  client->Connect(peer.Address());
  // The banner is there before the program has handled the connect.
  ASSERT_TRUE(WaitForQueuedNotice(*client, FD_READ));
  // Row() drops trailing blanks, so the "login: " that was sent reads as "login:".
  ASSERT_TRUE(PumpUntil([&] { return w.Row(2) == "login:"; }, 10000)) << w.Row(1) << " / " << w.Row(2);
  EXPECT_EQ(w.Row(1), "Welcome to the test host");
  EXPECT_EQ(peer.WaitForFile("got"), Hex("ff fb 18 ff fa 18 00") + "vt100" + Hex("ff f0")) << "answered as the master";
}

TEST(TerminalSocket, ATerminalFreedWithItsFormOrAloneLeavesTheSocketThatStays) {
  enum class Freed { kForm, kTerminal };
  for (Freed freed : {Freed::kForm, Freed::kTerminal}) {
    const char* what = freed == Freed::kForm ? "form freed" : "terminal freed";
    ScriptPeer peer(R"({"steps": [{"wait_eof": true}]})");
    const int before = LiveMarkedBlocks();
    // The socket control outlives the terminal's form.
    auto client = std::make_unique<TWatchedClient>(nullptr);
    auto w = std::make_unique<TerminalWindow>();
    w->terminal->SetSockControl(client.get());
    client->Connect(peer.Address());
    ASSERT_TRUE(PumpUntil([&] { return w->terminal->Socket() != INVALID_SOCKET; }, 5000)) << what;
    // The number is kept now because the terminal that reports it is gone when the client is asked
    // about it.
    const SOCKET socket = w->terminal->Socket();
    ASSERT_TRUE(w->terminal->IsMasterTerminal());
    ASSERT_EQ(client->TerminalWindows().size(), 1u);
    // Nothing pumps messages after this, so the five blocks are still queued when the window goes.
    // The count of live blocks returns to `before` only if the teardown frees them.
    for (int i = 0; i < 5; ++i) PostMarkedBlock(w->terminal->Handle(), 'q');
    // In the other round the terminal goes with its form. Here it goes first, and the form must
    // not free it again.
    if (freed == Freed::kTerminal) delete w->terminal;
    w.reset();
    EXPECT_EQ(client->GetMasterTerminal(socket), nullptr) << what;
    EXPECT_TRUE(client->TerminalWindows().empty()) << what;
    EXPECT_EQ(LiveMarkedBlocks(), before) << what;
    client.reset();
  }
}
