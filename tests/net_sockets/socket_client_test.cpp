// The client component against scripted peers: event order, lines, errors, addresses.
#include <algorithm>
#include <regex>
#include <thread>

#include "net/socket_data.h"
#include "net/telnet_filter.h"
#include "net/winsock_access.h"
#include "socket_test_fixture.h"

namespace {

// A port on 127.0.0.1 where nothing listens.
uint16_t ClosedPort() {
  // The port in the zeroed address is 0, so bind lets the system pick a free one. getsockname
  // reads back which it was, and the socket is closed without ever listening, so a connect to that
  // port is refused.
  TIpWinSockAccess& ws = IpWinSockAccess();
  SOCKET s = ws.socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = ws.inet_addr("127.0.0.1");
  ws.bind(s, reinterpret_cast<sockaddr*>(&a), int{sizeof(a)});
  int length = sizeof(a);
  ws.getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  ws.closesocket(s);
  return ws.ntohs(a.sin_port);
}

}  // namespace

TEST_F(SocketTest, LinesArriveInOrderAndTheLastPartialLineAfterDisconnect) {
  // The pauses keep "three" apart from the full lines before it and from the close after it.
  // Having no line end, it can only be delivered once the connection is over.
  ScriptPeer peer(Script(R"({"send": "one\r\ntwo\r\n"}, {"sleep_ms": 300}, {"send": "three"},
                           {"sleep_ms": 300}, {"close": true})"));
  TScratch dir;
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.EventLog()->SetFileName(dir / "event.log");
  client.EventLog()->SetEnabled(true);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 3; }));
  // The order matters here: the unfinished line follows the disconnect, so a handler must be ready
  // for a line from a socket that is already closed.
  EXPECT_EQ(events.events, (std::vector<std::string>{"connect", "line one\r\n", "line two\r\n", "disconnect",
                                                     "line three"}));
  EXPECT_EQ(client.GetHandle(), INVALID_SOCKET) << "freed after FD_CLOSE";
  // "one\r\n", "two\r\n" and "three" are five bytes each; the line ends count as received bytes.
  EXPECT_EQ(events.last_stats.TotalBytesRcvd, 15u);

  const std::string log = ReadBytes(dir / "event.log");
  const std::string port = std::to_string(peer.Port());
  // regex_match has to cover the whole log, so this also proves that there is one connect entry,
  // one close entry and nothing else. The local port is chosen by the system and matches as any
  // number.
  const std::regex lines(R"(\S+ \S+ Connect: Loc: 127\.0\.0\.1:\d+ Rem: 127\.0\.0\.1:)" + port +
                         R"(\r\n\S+ \S+ Close:   Loc: 127\.0\.0\.1:\d+ Rem: 127\.0\.0\.1:)" + port + "\r\n");
  EXPECT_TRUE(std::regex_match(log, lines)) << log;
}

TEST_F(SocketTest, CloseNoticeWithAnErrorGivesTheErrorFirstThenTheClose) {
  ScriptPeer peer(Script(R"({"send": "hello\r\n"}, {"sleep_ms": 1000})"));
  TScratch dir;
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.EventLog()->SetFileName(dir / "event.log");
  client.EventLog()->SetEnabled(true);
  // The handle is kept because a socket notice carries it as wParam; the event goes in the low
  // word of lParam and the error in the high word.
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  // What WinSock posts when the connection is aborted.
  ::PostMessageW(client.WindowHandle(), kIpMsgSocketNotice, socket, MAKELPARAM(FD_CLOSE, 10053));
  // The peer is still in its one-second sleep, so it is the posted notice that brings the
  // disconnect, not a real close.
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); }));
  // A marker entry: the log must hold exactly connect, close and this, so a second close entry or
  // a log that stopped writing would both show.
  client.EventLog()->WriteEntry("after");
  EXPECT_EQ(events.events,
            (std::vector<std::string>{"connect", "line hello\r\n",
                                      "error 10053 WinSock Error (10053): Software caused connection abort, on API 'Fd_Close'",
                                      "disconnect"}));
  EXPECT_EQ(client.GetHandle(), INVALID_SOCKET) << "freed";
  const std::string log = ReadBytes(dir / "event.log");
  EXPECT_TRUE(std::regex_match(log, std::regex(R"(\S+ \S+ Connect: [^\r]+\r\n\S+ \S+ Close:   [^\r]+\r\n\S+ \S+ after\r\n)")))
      << log;
}

TEST_F(SocketTest, PeerResetEndsTheConnection) {
  ScriptPeer peer(Script(R"({"send": "hello\r\n"}, {"sleep_ms": 200}, {"reset": true})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); }));
  // Gives late events time to arrive, so that "disconnect" being the last one means that nothing
  // follows it.
  PumpFor(100);
  ASSERT_GE(events.events.size(), 3u);
  EXPECT_EQ(events.events[0], "connect");
  EXPECT_EQ(events.events[1], "line hello\r\n");
  EXPECT_EQ(events.events.back(), "disconnect");
  // A reset may show up as an error before the close or just as the close, so three or four events
  // are accepted.
  EXPECT_LE(events.events.size(), 4u) << "at most an error before the close";
  EXPECT_EQ(client.GetHandle(), INVALID_SOCKET);
}

TEST_F(SocketTest, ConnectionRefusedIsReportedWithItsText) {
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.Connect("127.0.0.1:" + std::to_string(ClosedPort()));
  // The refusal comes later, with the connect notice, so Connect itself returns normally and the
  // error has to be pumped for.
  ASSERT_TRUE(PumpUntil([&] { return !events.errors.empty(); }));
  EXPECT_EQ(events.errors[0], "WinSock Error (10061): Connection refused, on API 'Fd_Connect'");
  EXPECT_FALSE(events.Has("connect"));
  EXPECT_FALSE(client.GetConnected());
}

TEST_F(SocketTest, UnknownHostRaisesHostNotFoundAndNeverConnects) {
  ScriptPeer local(Script(R"({"record": "touched"})"));  // would be reached through 0.0.0.0
  TIpClient client(nullptr);
  client.DefaultPort = local.Port();
  ClientEvents events(client);
  for (const std::string& address : {std::string("no-such-host.invalid"), "no-such-host.invalid:" + std::to_string(local.Port())}) {
    try {
      client.Connect(address);
      FAIL() << address;
    } catch (const EIpWinSockError& e) {
      EXPECT_EQ(e.ErrorCode(), 11001);
      EXPECT_EQ(e.Message(), "WinSock Error (11001): Host not found, on API 'GetHostByName'");
    }
    EXPECT_EQ(client.GetHandle(), INVALID_SOCKET);
  }
  // A connection started in spite of the exception would need pumped messages to report itself;
  // this gives it the chance.
  PumpFor(300);
  EXPECT_TRUE(events.events.empty());
  EXPECT_FALSE(local.HasFile("touched"));
}

TEST_F(SocketTest, UnknownSocksServerRaisesHostNotFound) {
  TIpClient client(nullptr);
  // The destination is a numeric address that needs no lookup, so the host that is not found can
  // only be the SOCKS server.
  client.SocksServer()->Address = "no-such-socks.invalid";
  try {
    client.Connect("127.0.0.1:119");
    FAIL();
  } catch (const EIpWinSockError& e) {
    EXPECT_EQ(e.ErrorCode(), 11001);
  }
}

TEST_F(SocketTest, ParseAddressSplitsHostAndPort) {
  TIpClient client(nullptr);
  struct Case {
    std::string address;
    uint16_t default_port;
    std::string host;
    uint16_t port;
  };
  const std::vector<Case> cases = {
      {"localhost:1110", 110, "127.0.0.1", 1110}, {"127.0.0.1", 119, "127.0.0.1", 119},
      {"127.0.0.1:8119", 119, "127.0.0.1", 8119}, {"localhost", 25, "127.0.0.1", 25},
      {"localhost:65535", 25, "127.0.0.1", 65535}, {"255.255.255.255:1", 0, "255.255.255.255", 1},
  };
  for (const Case& c : cases) {
    sockaddr_in a{};
    client.ParseAddress(c.address, a, c.default_port);
    EXPECT_EQ(client.AddressToText(a.sin_addr), c.host) << c.address;
    // The parsed port is in network byte order and has to be converted before it is compared.
    EXPECT_EQ(client.NetToHostShort(a.sin_port), c.port) << c.address;
    EXPECT_EQ(a.sin_family, AF_INET);
  }
}

TEST_F(SocketTest, ParseAddressRejectsBadPortsAndEmptyHosts) {
  TIpClient client(nullptr);
  // The range has to be checked before the number is narrowed to 16 bits: 65536 would turn into 0,
  // and 123456 into 57920, which looks like a valid port.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"localhost:0", "Invalid port in address 'localhost:0'"},
      {"localhost:65536", "Invalid port in address 'localhost:65536'"},
      {"127.0.0.1:123456", "Invalid port in address '127.0.0.1:123456'"},
      {":110", "Destination address required"},
      {"", "Destination address required"},
      {"localhost", "Invalid port in address 'localhost'"},  // no port and no default
  };
  for (const auto& [address, message] : cases) {
    sockaddr_in a{};
    try {
      // Only the plain "localhost" gets no default port. The others get 110, so that for them a
      // missing default cannot be the reason for the exception.
      client.ParseAddress(address, a, address == "localhost" ? 0 : 110);
      ADD_FAILURE() << address;
    } catch (const EIpWinSockError& e) {
      EXPECT_EQ(e.Message(), message) << address;
      // No WinSock call failed here, so the code is 0 and only the message tells the cases apart.
      EXPECT_EQ(e.ErrorCode(), 0);
    }
  }
}

TEST_F(SocketTest, ClientWithoutSocket) {
  TIpClient client(nullptr);
  EXPECT_EQ(client.GetHandle(), INVALID_SOCKET);
  EXPECT_FALSE(client.GetConnected());
  EXPECT_THROW(client.GetConnectAddress(), EIpNoSocketError);
  EXPECT_THROW(client.SetSocketIdleTimeout(10), EIpNoSocketError);
  // 42 stands for a handle the client does not know. Operations that need the socket throw for it,
  // while the terminal lookups below answer with false or null.
  EXPECT_THROW(client.PutString(42, "x", false), EIpNoSocketError);
  TIpSockStatRec stats;
  EXPECT_THROW(client.GetStatistics(42, stats), EIpNoSocketError);
  EXPECT_FALSE(client.RegisterTerminal(42, nullptr));
  EXPECT_EQ(client.GetMasterTerminal(42), nullptr);
  // Without a socket this must simply return, so callers may disconnect without asking first.
  client.Disconnect();
  // Allowed as long as there is no socket; the next test shows the same call refused once Connect
  // has been made.
  client.SetSockProtocol(TIpSockProtocol::spUdp);
  EXPECT_EQ(client.ProtocolName(), "udp");
  client.SetSockProtocol(TIpSockProtocol::spTcp);
}

TEST_F(SocketTest, ConnectWhileConnectedAndProtocolChangeAreRefused) {
  ScriptPeer peer(Script(R"({"sleep_ms": 1500})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.Connect(peer.Address());
  // No message has been pumped yet, so the connection is not reported; the socket that Connect
  // made is enough to refuse the change.
  EXPECT_THROW(client.SetSockProtocol(TIpSockProtocol::spUdp), EIpActiveError);
  ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
  EXPECT_EQ(client.GetConnectAddress(), peer.Address());
  try {
    client.Connect(peer.Address());
    FAIL();
  } catch (const EIpWinSockError& e) {
    EXPECT_EQ(e.Message(), "Socket is already connected");
  }
  client.Disconnect();
  // Nothing is pumped between Disconnect and this check: the disconnect status is reported from
  // inside the call.
  EXPECT_EQ(events.events, (std::vector<std::string>{"connect", "disconnect"}));
  client.Disconnect();
  EXPECT_EQ(events.events.size(), 2u) << "a second Disconnect does nothing";
}

TEST_F(SocketTest, StatusEventsSelectWhatOnStatusSees) {
  ScriptPeer peer(Script(R"({"send": "x\r\n"}, {"sleep_ms": 200}, {"close": true})"));
  TScratch dir;
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.StatusEvents = TIpStatusSet{TIpStatusType::stConnect};
  client.EventLog()->SetFileName(dir / "event.log");
  client.EventLog()->SetEnabled(true);
  client.Connect(peer.Address());
  // The disconnect is filtered out of the events here, so the end is seen by the handle and the
  // line instead.
  ASSERT_TRUE(PumpUntil([&] { return client.GetHandle() == INVALID_SOCKET && !events.lines.empty(); }));
  EXPECT_EQ(events.events, (std::vector<std::string>{"connect", "line x\r\n"}));
  const std::string log = ReadBytes(dir / "event.log");
  // StatusEvents narrows only what the handler sees; the event log still gets both entries.
  EXPECT_NE(log.find("Connect: Loc:"), std::string::npos);
  EXPECT_NE(log.find("Close:   Loc:"), std::string::npos);
}

TEST_F(SocketTest, LinesInSmallPiecesAndALongLine) {
  std::string long_line;
  for (int i = 0; i < 20000; ++i) long_line.push_back(static_cast<char>('a' + i % 26));
  // Chunks of 37 bytes cut the 80-byte lines at shifting places, so line ends also get split
  // between sends. The 20000 bytes carry no line end of their own; the "\r\n" at the start of the
  // next step closes them.
  ScriptPeer peer(Script(R"({"send_lines": {"count": 300, "length": 80, "chunk": 37}},
                           {"send_big": {"bytes": 20000, "chunk": 3000, "delay_ms": 20}},
                           {"send": "\r\nlast\r\n"}, {"sleep_ms": 200}, {"close": true})"));
  TIpClient client(nullptr);
  client.SockInits()->StripLineTerminator = true;
  ClientEvents events(client);
  client.Connect(peer.Address());
  // 300 numbered lines, the long one and "last".
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 302; }));
  for (int i = 0; i < 300; ++i) {
    // 80 bytes less the stripped CR and LF.
    ASSERT_EQ(events.lines[i].size(), 78u);
    ASSERT_EQ(events.lines[i].substr(0, 8), Format("%08d", i));
  }
  EXPECT_EQ(events.lines[300], std::string(20000, 'y'));
  EXPECT_EQ(events.lines[301], "last");
}

TEST_F(SocketTest, OverlongLineIsDroppedWithError8001AndLaterLinesArrive) {
  // The pause before the close keeps the disconnect out of the exact event list compared below.
  ScriptPeer peer(Script(R"({"send": "before\r\n"}, {"send_big": {"bytes": 1200000, "chunk": 65536}},
                           {"send": "\r\nafter\r\n"}, {"sleep_ms": 300}, {"close": true})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("line after\r\n"); }));
  // One error for the whole line, however many reads it took; its remainder is skipped up to the
  // line end and the connection stays up.
  EXPECT_EQ(events.events, (std::vector<std::string>{"connect", "line before\r\n",
                                                     "error 8001 Received line too long, exceeds MaxLineBuf",
                                                     "line after\r\n"}));
}

TEST_F(SocketTest, HalfClosedPeerGetsOurCloseAfterTheDrain) {
  // The peer ends only its sending side and then waits for the end of ours, so its script gets on
  // only if the client closes in answer.
  ScriptPeer peer(Script(R"({"send": "bye\r\n"}, {"shutdown": true}, {"wait_eof": true}, {"record": "got"})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); }));
  // WaitForFile also returns "" when it gives up, so the HasFile check after it is what proves
  // that the file came.
  EXPECT_EQ(peer.WaitForFile("done.1"), "") << "the peer saw our close";
  EXPECT_TRUE(peer.HasFile("done.1"));
  EXPECT_EQ(peer.WaitForFile("got"), "");
}

TEST_F(SocketTest, QueuedSendsAreNumberedWhileThePeerDoesNotRead) {
  ScriptPeer peer(Script(R"({"no_read_ms": 1500}, {"wait_eof": true}, {"record_count": "count"})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
  PumpFor(100);  // FD_WRITE
  // 24 blocks of 1 MiB are meant to be more than the system takes while the peer does not read, so
  // that some must wait in the client's queue.
  const std::string block(1 << 20, 'q');
  std::vector<uint32_t> numbers;
  // PutString gives 0 for a block that went out at once and the queue number for one that has to
  // wait.
  for (int i = 0; i < 24; ++i) numbers.push_back(client.PutString(socket, block, false));
  // Some blocks went out at once (0), then every further one waits with the next number.
  size_t first_numbered = 0;
  while (first_numbered < numbers.size() && numbers[first_numbered] == 0) ++first_numbered;
  ASSERT_LT(first_numbered, numbers.size()) << "the peer's window never filled";
  // If the first two blocks went out at once, numbers[2] is 1, numbers[3] is 2, and so on to 22
  // for the last.
  for (size_t i = first_numbered; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i - first_numbered + 1);
  const uint32_t waiting = static_cast<uint32_t>(numbers.size() - first_numbered);
  ASSERT_TRUE(PumpUntil([&] { return events.Has(Format("sent %u 0", waiting)); }, 20000));
  std::vector<std::string> expected = {"connect"};
  // The second figure is how many blocks still wait: with 22 queued, "sent 1 21" comes first and
  // "sent 22 0" last. Blocks that went out at once give no event.
  for (uint32_t n = 1; n <= waiting; ++n) expected.push_back(Format("sent %u %u", n, waiting - n));
  EXPECT_EQ(events.events, expected);
  client.Disconnect();
  // The peer counts until the end of the stream, so the client has to disconnect first. The total
  // shows that queued blocks were neither lost nor sent twice.
  EXPECT_EQ(peer.WaitForFile("count"), std::to_string(24u << 20));
}

// Telnet negotiation bytes are internal (not counted as user data) but wait in the queue
// like the user's blocks: they get the next number and their own OnItemSent.
TEST_F(SocketTest, InternalSendsThatWaitAreNumberedAndReportedLikeTheOthers) {
  ScriptPeer peer(Script(R"({"no_read_ms": 1500}, {"wait_eof": true})"));
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
  ClientEvents events(client);
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
  PumpFor(100);  // FD_WRITE
  const std::string block(1 << 20, 'q');
  uint32_t first = 0;
  // Stops at the first block that has to wait, so that the telnet command is queued right behind
  // it.
  for (int i = 0; i < 24 && first == 0; ++i) first = client.PutString(socket, block, false);
  ASSERT_NE(first, 0u) << "the peer's window never filled";
  client.Socket()->SendTelnetCommand(kTelnetDO, 1);
  // The command's own number is not seen here; the gap it leaves, first + 2 instead of first + 1,
  // shows that it took one.
  EXPECT_EQ(client.PutString(socket, "after", false), first + 2);
  ASSERT_TRUE(PumpUntil([&] { return events.Has(Format("sent %u 0", first + 2)); }, 20000));
  const std::vector<std::string> tail(events.events.end() - 3, events.events.end());
  // With first at 1 these are "sent 1 2", "sent 2 1" and "sent 3 0"; the middle one belongs to the
  // telnet command.
  EXPECT_EQ(tail, (std::vector<std::string>{Format("sent %u 2", first), Format("sent %u 1", first + 1),
                                             Format("sent %u 0", first + 2)}));
  client.Disconnect();
}

// The socket's operations hold its lock while they run (here, while they call out to
// the owner): another thread of the process cannot take it meanwhile.
TEST_F(SocketTest, OperationsHoldTheSocketsLockAgainstOtherThreads) {
  ScriptPeer peer(Script(R"({"send": "line\r\n"}, {"sleep_ms": 300})"));
  TSyncLineClient client(nullptr);
  ClientEvents events(client);
  auto taken_elsewhere = [&] {
    bool taken = false;
    // The handler runs on the thread that is inside the operation, so only a second thread can
    // show that others are kept out. TryLock does not wait, so the join cannot hang on the held
    // lock.
    std::thread other([&] {
      taken = client.Socket()->TryLock();
      if (taken) client.Socket()->Unlock();
    });
    other.join();
    return taken;
  };
  std::vector<bool> inside;
  events.on_status = [&](TIpStatusType event) {
    if (event == TIpStatusType::stConnect) inside.push_back(taken_elsewhere());
  };
  events.on_line = [&](const std::string&) { inside.push_back(taken_elsewhere()); };
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  EXPECT_EQ(inside, (std::vector<bool>{false, false})) << "connect notice, receipt";
  // Shows that the lock was given back and not just held: the other thread takes it and releases
  // it again.
  EXPECT_TRUE(taken_elsewhere()) << "free between operations";
  client.Disconnect();
}

TEST_F(SocketTest, IdleTimeoutRepeatsUntilReset) {
  ScriptPeer peer(Script(R"({"sleep_ms": 2500})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  // A tick every 50 ms against a limit of 300 ms: the limit is noticed at the first tick after it
  // has passed.
  client.SetTimerInterval(50);
  client.SockInits()->IdleTimeout = 300;
  // The idle count starts at the connect, so the clock is read before it.
  const DWORD start = ::GetTickCount();
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.idle > 0; }));
  EXPECT_GE(::GetTickCount() - start, 300u);
  // Room for about four more ticks, of which one has to report again.
  PumpFor(200);
  EXPECT_GE(events.idle, 2) << "without Reset it fires on every tick";
  events.reset_idle = true;
  const int before = events.idle;
  // The reset is made by the handler of an idle event, so one more event has to come before the
  // count starts over.
  PumpUntil([&] { return events.idle > before; });
  const int after_reset = events.idle;
  // Half the idle limit: after a reset no event may fall into this time.
  PumpFor(150);
  EXPECT_EQ(events.idle, after_reset) << "Reset starts the count again";
  client.Disconnect();
}

TEST_F(SocketTest, AnExceptionInATickStopsTheTimerAndReachesOnError) {
  class TThrowingTick : public TIpClient {
   public:
    using TIpClient::TIpClient;

   protected:
    // Thrown from within the timer tick, where no caller in the test could catch it.
    void CheckIdle(uint32_t) override { throw EIpWinSockError("tick failed", 77); }
  };
  TThrowingTick client(nullptr);
  ClientEvents events(client);
  client.SetTimerInterval(20);
  ASSERT_TRUE(PumpUntil([&] { return !events.errors.empty(); }));
  // Time for several more ticks of 20 ms; a timer still running would add further errors to the
  // single one expected.
  PumpFor(150);
  EXPECT_EQ(events.events, (std::vector<std::string>{"error 77 tick failed"}));
  EXPECT_EQ(client.TimerInterval(), 0u);
  // The exception goes two ways: to the client's error event and to the application's exception
  // list.
  EXPECT_EQ(app_exceptions, (std::vector<std::string>{"tick failed"}));
  app_exceptions.clear();
}

TEST(SockControl, TickElapsedAcrossTheWrap) {
  EXPECT_EQ(IpTickElapsed(0xFFFFFFF0u, 0x10u), 0x1Fu);
  EXPECT_EQ(IpTickElapsed(100, 150), 50u);
  EXPECT_EQ(IpTickElapsed(7, 7), 0u);
}

TEST_F(SocketTest, LinesDrainedByDisconnectArriveLaterOrDieWithTheComponent) {
  for (bool keep_component : {true, false}) {
    ScriptPeer peer(Script(R"({"sleep_ms": 200}, {"send": "a\r\nb\r\nc"}, {"sleep_ms": 500})"));
    // Declared outside the client's scope, because it is read again after the client is gone.
    int lines = 0;
    {
      TIpClient client(nullptr);
      ClientEvents events(client);
      client.OnReadLine = TIpReadLineEvent::FromCallable([&](TObject*, SOCKET, const std::string&) { ++lines; });
      client.Connect(peer.Address());
      ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
      ::Sleep(400);  // the lines wait in the socket, unread
      // Disconnect reads what still waits in the socket, "a", "b" and the unfinished "c", and
      // leaves three lines to be delivered by message.
      client.Disconnect();
      EXPECT_TRUE(events.Has("disconnect"));
      EXPECT_EQ(lines, 0) << "drained lines come after the disconnect, by message";
      // In the second round nothing is pumped before the scope ends, so the client is destroyed
      // with its lines still undelivered.
      if (keep_component) {
        PumpUntil([&] { return lines == 3; });
        EXPECT_EQ(lines, 3);
      }
    }
    // Lines left over from the destroyed client would be delivered here; the count must stay at 0.
    PumpFor(100);
    EXPECT_EQ(lines, keep_component ? 3 : 0);
  }
}

// Connect, write and read notices that come together are posted in the order of their
// bits: the read notice first. The bytes it told of are read once the connection is
// reported (no further read notice comes before a recv).
TEST_F(SocketTest, ReadNoticeBeforeTheConnectNoticeIsReadAfterIt) {
  ScriptPeer peer(Script(R"({"send": "hello\r\n"}, {"sleep_ms": 1000})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  const SOCKET socket = client.Connect(peer.Address());
  // WinSock's notices of the connection and the greeting, taken out of the queue.
  std::vector<LPARAM> notices;
  auto told = [&](int event) {
    return std::any_of(notices.begin(), notices.end(), [event](LPARAM n) { return WSAGETSELECTEVENT(n) == event; });
  };
  const DWORD start = ::GetTickCount();
  // Runs until both notices are there and 200 ms more have passed, five seconds at most. The
  // `continue` still goes through the Sleep, which is the loop's step.
  for (DWORD quiet_since = 0; ::GetTickCount() - start < 5000; ::Sleep(10)) {
    MSG msg;
    // Takes only this window's socket notices and removes them before the client sees them, so it
    // knows nothing of the connection yet.
    while (::PeekMessageW(&msg, client.WindowHandle(), kIpMsgSocketNotice, kIpMsgSocketNotice, PM_REMOVE)) {
      ASSERT_EQ(msg.wParam, static_cast<WPARAM>(socket));
      notices.push_back(msg.lParam);
    }
    if (!told(FD_CONNECT) || !told(FD_READ)) continue;
    if (quiet_since == 0) quiet_since = ::GetTickCount();
    if (::GetTickCount() - quiet_since > 200) break;  // a write notice may follow
  }
  ASSERT_TRUE(told(FD_CONNECT) && told(FD_READ));
  // Posted again in the order of their bits, as Wine posts notices that come together.
  std::sort(notices.begin(), notices.end(),
            [](LPARAM a, LPARAM b) { return WSAGETSELECTEVENT(a) < WSAGETSELECTEVENT(b); });
  // FD_READ is 1, FD_WRITE 2 and FD_CONNECT 16, so the read notice is handled while the connection
  // is still unreported. Each lParam goes back whole, with its error part.
  for (LPARAM notice : notices) ::PostMessageW(client.WindowHandle(), kIpMsgSocketNotice, socket, notice);
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  // The greeting must be neither lost with the early notice nor delivered ahead of the connect.
  EXPECT_EQ(events.events, (std::vector<std::string>{"connect", "line hello\r\n"}));
}
