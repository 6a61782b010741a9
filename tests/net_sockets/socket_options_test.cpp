// Receive filters, stream items and stream receiving, the debug log of a connection, and
// look-up replies.
#include "framework/streams.h"
#include "net/socket_data.h"
#include "socket_test_fixture.h"

// Drives a TIpClient against a scripted peer and checks what socket options, stream items and log
// settings do to the bytes passing through. Options are set through SockInits before Connect; the
// test then pumps messages until the events gathered by ClientEvents, or the target stream, show
// the expected result. The peer records what it received under a name, which gives the view from
// the other end. The look-up test needs no peer: it registers look-ups and posts their reply
// messages itself.
TEST_F(SocketTest, StripHighBitAndEchoReceived) {
  // Clearing bit 7 turns c1 e2 63 into 41 62 63, "Abc"; 0d 0a has no high bit and still ends the
  // line. Recording the five returned bytes shows that the echo carries the stripped bytes, not
  // the raw ones.
  ScriptPeer peer(Script(R"({"send_hex": "c1e2630d0a"}, {"recv": 5}, {"record": "echo"}, {"sleep_ms": 100})"));
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soStripHighBit, TIpSockOptions::soEchoReceived};
  ClientEvents events(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
  EXPECT_EQ(events.lines[0], "Abc\r\n");
  EXPECT_EQ(peer.WaitForFile("echo"), "Abc\r\n");
  EXPECT_EQ(events.last_stats.BytesSent, 0u) << "echoed bytes are not the user's";
  client.Disconnect();
}

TEST_F(SocketTest, DiscardReceivedDeliversNothing) {
  // No line is expected, so the peer's close supplies the event to wait for.
  ScriptPeer peer(Script(R"({"send": "gone\r\n"}, {"sleep_ms": 200}, {"close": true})"));
  TIpClient client(nullptr);
  client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soDiscardReceived};
  ClientEvents events(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); }));
  // Pumps a little longer so that a line delivered late would still be noticed.
  PumpFor(50);
  EXPECT_TRUE(events.lines.empty());
  // The raw total counts the six bytes of "gone\r\n" as they arrived; the other total counts what
  // was left after discarding.
  EXPECT_EQ(events.last_stats.TotalRawBytesRcvd, 6u);
  EXPECT_EQ(events.last_stats.TotalBytesRcvd, 0u);
}

TEST_F(SocketTest, StreamItemsGoOutInChunks) {
  // 5000 is not a multiple of 1460, 4380 is, and 0 is a stream with nothing to send, which must
  // not hold up the string queued behind it.
  for (size_t size : {size_t{5000}, size_t{1460 * 3}, size_t{0}}) {
    // The peer records only after end of file, so Disconnect has to come before WaitForFile.
    ScriptPeer peer(Script(R"({"wait_eof": true}, {"record": "got"})"));
    TIpClient client(nullptr);
    ClientEvents events(client);
    client.Connect(peer.Address());
    ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
    std::string bytes;
    // The low byte of i * 7 repeats every 256 bytes, and 1460 is no multiple of 256, so lost or
    // swapped stretches of 1460 bytes would show.
    for (size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(i * 7));
    TStringStream stream(bytes);
    client.Socket()->QueueBlock(nullptr, 0, &stream, false, false, false);
    client.PutString(client.GetHandle(), "end", false);
    // The queue was handed a pointer to the local stream, so it is drained before the stream
    // leaves scope.
    PumpUntil([&] { return client.Socket()->QueuedItems() == 0; });
    client.Disconnect();
    EXPECT_EQ(peer.WaitForFile("got"), bytes + "end") << size;
  }
}

TEST_F(SocketTest, StreamReceiveModeWritesToTheStream) {
  ScriptPeer peer(Script(R"({"send": "no lines here"}, {"sleep_ms": 300})"));
  TIpClient client(nullptr);
  client.SockInits()->ReceiveMode = TIpReceiveMode::rmStream;
  ClientEvents events(client);
  TStringStream target;
  client.Connect(peer.Address());
  // Set after Connect, which provides the socket object, and before this test pumps any message.
  client.Socket()->ReceiveStream = &target;
  ASSERT_TRUE(PumpUntil([&] { return target.DataString() == "no lines here"; }));
  EXPECT_TRUE(events.lines.empty());
  client.Disconnect();
}

TEST_F(SocketTest, StreamReceiveModeWithoutAStreamIsAProgrammingError) {
  ScriptPeer peer(Script(R"({"send": "x"}, {"sleep_ms": 300})"));
  TIpClient client(nullptr);
  client.SockInits()->ReceiveMode = TIpReceiveMode::rmStream;
  ClientEvents events(client);
  client.Connect(peer.Address());
  // The exception is raised while messages are pumped and ends in the fixture's Caught, which
  // keeps its text.
  ASSERT_TRUE(PumpUntil([&] { return !app_exceptions.empty(); }));
  EXPECT_EQ(app_exceptions, (std::vector<std::string>{"Stream not assigned"}));
  // TearDown fails on any recorded exception, so the expected one is removed here.
  app_exceptions.clear();
  client.Disconnect();
}

TEST_F(SocketTest, TheDebugLogIsWrittenWhenTheComponentGoes) {
  ScriptPeer peer(Script(R"({"send": "greeting\r\n"}, {"recv": 5}, {"sleep_ms": 100})"));
  TScratch dir;
  // Kept outside the block because the log is read after the client is gone, and its lines carry
  // this number.
  SOCKET socket = INVALID_SOCKET;
  {
    // The end of this block destroys the client, which writes the file; dir is declared earlier
    // and outlives it.
    TIpClient client(nullptr);
    client.DebugLog()->SetFileName(dir / "debug.log");
    client.DebugLog()->SetEnabled(true);
    client.SockInits()->LogOptions = TIpLogOptionSet{TIpLogOptions::loHighData, TIpLogOptions::loLowData};
    ClientEvents events(client);
    socket = client.Connect(peer.Address());
    ASSERT_TRUE(PumpUntil([&] { return events.lines.size() == 1; }));
    client.PutString(socket, "reply", false);
    PumpFor(50);
  }
  const std::string log = ReadBytes(dir / "debug.log");
  const std::string s = std::to_string(socket);
  // "greeting\r\n" is 10 bytes and "reply" 5. In the dump, five bytes take 14 characters and 34
  // blanks pad them to 48, the width of sixteen bytes at three characters each.
  for (const std::string& expected :
       {std::string("**** Logging Enabled\r\n"), "[" + s + "] Recv API: 10 bytes read\r\n",
        "Read - 10 bytes read from socket " + s + "\r\n", "[" + s + "] Send API: 5 bytes written\r\n",
        "Write - 5 bytes written to socket " + s + "\r\n", std::string("72 65 70 6C 79") + std::string(34, ' ') + " : reply"}) {
    EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
  }
}

namespace {

// Makes AddLookup public, so a test can register a look-up under a handle it chose.
class TLookupClient : public TIpClient {
 public:
  using TIpClient::TIpClient;
  using TIpClient::AddLookup;
};

}  // namespace

TEST_F(SocketTest, LookupRepliesReachTheirEvents) {
  TLookupClient client(nullptr);
  std::vector<std::string> replies;
  client.OnErrorReply = TIpErrorReplyEvent::FromCallable(
      [&](TObject*, HANDLE, int code, const std::string& text) { replies.push_back(Format("%d %s", code, text)); });
  client.OnPortReply = TIpPortReplyEvent::FromCallable(
      [&](TObject*, HANDLE, int port) { replies.push_back(Format("port %d", port)); });
  std::vector<char> service(sizeof(servent), 0);
  // The port is stored in network order, as WinSock fills a servent, and must come out as 119
  // again.
  reinterpret_cast<servent*>(service.data())->s_port = client.HostToNetShort(119);
  // Handle 1 gets an error: its message carries 11001 in the high word of lParam. Handle 2 has 0
  // there, so its reply is read from the service buffer.
  client.AddLookup(reinterpret_cast<HANDLE>(1), 0, {});
  client.AddLookup(reinterpret_cast<HANDLE>(2), 2, service);
  ::PostMessageW(client.WindowHandle(), kIpMsgLookupReply, 1, MAKELPARAM(0, 11001));
  ::PostMessageW(client.WindowHandle(), kIpMsgLookupReply, 2, 0);
  ::PostMessageW(client.WindowHandle(), kIpMsgLookupReply, 3, 0);  // unknown: nothing
  ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }));
  PumpFor(50);
  EXPECT_EQ(replies, (std::vector<std::string>{"11001 WinSock Error (11001): Host not found, on API 'WsaAsyncGetHostByName'",
                                               "port 119"}));
}
