// What terminal windows get from a client: connection status (4754) and copies of the
// received bytes (4757), also of bytes that came before the windows took the connection.
#include <cstdio>

#include "socket_test_fixture.h"
#include "net/socket_line_assembler.h"
#include "net/terminal_copies.h"
#include "tests/engine_support/socket_notices.h"

namespace {

struct TerminalWindow {
  struct Message {
    UINT msg;
    WPARAM wparam;
    LPARAM lparam;
    std::string bytes;
  };

  TerminalWindow() {
    static ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &TerminalWindow::Proc;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.lpszClassName = L"ParloxTestTerminal";
      return ::RegisterClassW(&wc);
    }();
    (void)atom;
    hwnd = ::CreateWindowW(L"ParloxTestTerminal", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~TerminalWindow() { ::DestroyWindow(hwnd); }

  // Takes the socket of a connected notice from `control`, as a terminal control does.
  void Couple(TIpSockControl& control) {
    coupled = &control;
    control.AddTerminalWindow(hwnd);
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TerminalWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && (msg == kIpMsgConnectionStatus || msg == kIpMsgReceivedBytes)) {
      Message m{msg, wparam, lparam, {}};
      if (msg == kIpMsgReceivedBytes) {
        m.bytes.assign(reinterpret_cast<const char*>(wparam), static_cast<size_t>(lparam));
        IpFreeReceivedCopy(wparam);
      }
      self->messages.push_back(m);
      if (self->coupled && msg == kIpMsgConnectionStatus && lparam == kIpStatusConnected) {
        self->registered = self->coupled->RegisterTerminal(static_cast<SOCKET>(wparam), hwnd);
        // The end of the keeping period is posted behind this notice: taken out, it waits.
        MSG told;
        while (self->holds_end_of_keeping &&
               ::PeekMessageW(&told, self->coupled->WindowHandle(), kIpMsgTerminalsTold, kIpMsgTerminalsTold,
                              PM_REMOVE)) {
          self->held.push_back(told);
        }
      }
      return 0;
    }
    return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  }

  std::string Received() const {
    std::string all;
    for (const Message& m : messages) all += m.bytes;
    return all;
  }
  std::vector<LPARAM> Statuses() const {
    std::vector<LPARAM> s;
    for (const Message& m : messages) {
      if (m.msg == kIpMsgConnectionStatus) s.push_back(m.lparam);
    }
    return s;
  }

  HWND hwnd;
  std::vector<Message> messages;
  TIpSockControl* coupled = nullptr;
  bool registered = false;
  bool holds_end_of_keeping = false;
  std::vector<MSG> held;
};

}  // namespace

TEST_F(SocketTest, TerminalWindowsGetStatusAndCopiesOfReceivedBytes) {
  ScriptPeer peer(Script(R"({"sleep_ms": 300}, {"send": "screen\r\nbytes"}, {"recv_until": "bye"}, {"close": true})"));
  TerminalWindow early, late;
  TIpClient client(nullptr);
  ClientEvents events(client);
  client.AddTerminalWindow(early.hwnd);
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return events.Has("connect"); }));
  EXPECT_TRUE(client.RegisterTerminal(socket, early.hwnd));
  client.AddTerminalWindow(late.hwnd);  // told at once that the client is connected
  ASSERT_TRUE(PumpUntil([&] { return early.Received() == "screen\r\nbytes"; }));
  client.PutString(socket, "bye", false);
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect"); }));
  PumpFor(50);
  EXPECT_EQ(early.Statuses(), (std::vector<LPARAM>{kIpStatusConnected, kIpStatusDisconnected}));
  EXPECT_EQ(late.Statuses(), (std::vector<LPARAM>{kIpStatusConnected, kIpStatusDisconnected}));
  for (const auto& m : early.messages) {
    if (m.msg == kIpMsgConnectionStatus) {
      EXPECT_EQ(m.wparam, socket);
    }
  }
  EXPECT_EQ(late.Received(), "") << "only registered windows get the bytes";
  client.RemoveTerminalWindow(early.hwnd);
  client.RemoveTerminalWindow(late.hwnd);
}

// A host that writes at once on accept: its bytes reach the terminal windows, which take
// the connection only when they handle the connected notice, after those bytes came.
TEST_F(SocketTest, BytesBeforeTheTerminalsTakeTheConnectionReachThemInOrder) {
  const std::string telnet_do_ttype = "\xff\xfd\x18";
  struct Case {
    const char* name;
    bool telnet;
    std::string at_once;  // written on accept
    std::string expected;
  } cases[] = {
      {"plain", false, "Welcome to the host\r\n", "Welcome to the host\r\nlogin: "},
      {"telnet", true, "Welcome to the host\r\n" + telnet_do_ttype + "Type:",
       "Welcome to the host\r\nType:login: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptPeer peer(Script("{\"send\": " + JsonString(c.at_once) +
                           "}, {\"recv_until\": \"go\"}, {\"send\": \"login: \"}, {\"record\": \"got\"}, "
                           "{\"recv_until\": \"user\"}, {\"send\": \"Password: \"}, {\"wait_eof\": true}"));
    TIpClient client(nullptr);
    if (c.telnet) client.SockInits()->SocketOptions = TIpSockOptionSet{TIpSockOptions::soTelnet};
    ClientEvents events(client);
    TerminalWindow first, second;
    first.Couple(client);
    second.Couple(client);
    const SOCKET socket = client.Connect(peer.Address());
    // The connect and the read notice queued before either is handled.
    ASSERT_TRUE(WaitForQueuedNotice(client, FD_READ));
    ASSERT_TRUE(PumpUntil([&] { return events.Has("connect") && first.registered && second.registered; }));
    client.PutString(socket, "go", false);
    ASSERT_TRUE(PumpUntil([&] { return first.Received() == c.expected && second.Received() == c.expected; }, 5000))
        << first.Received() << " / " << second.Received();
    if (c.telnet) {
      EXPECT_EQ(peer.WaitForFile("got"), "\xff\xfb\x18go") << "the terminal type offered";
    }
    // A terminal that comes later gets what comes after it, not the bytes kept before.
    TerminalWindow later;
    later.Couple(client);
    ASSERT_TRUE(PumpUntil([&] { return later.registered; }));
    client.PutString(socket, "user", false);
    ASSERT_TRUE(PumpUntil([&] { return later.Received() == "Password: " && first.Received() == c.expected + "Password: "; },
                          5000))
        << later.Received() << " / " << first.Received();
    client.Disconnect();
    for (const TerminalWindow* w : {&first, &second, &later}) client.RemoveTerminalWindow(w->hwnd);
  }
}

// A host that writes and closes at once: the socket is gone when the terminal comes to
// take it, and the terminal still gets the bytes.
TEST_F(SocketTest, BytesOfAConnectionThatClosedBeforeTheTerminalTookItReachTheTerminal) {
  ScriptPeer peer(Script(R"({"send": "Too many users, try later\r\n"}, {"reset": true})"));
  TIpClient client(nullptr);
  ClientEvents events(client);
  TerminalWindow window;
  window.Couple(client);
  client.Connect(peer.Address());
  ASSERT_TRUE(WaitForQueuedNotice(client, FD_CLOSE));
  ASSERT_TRUE(PumpUntil([&] { return events.Has("disconnect") && window.Statuses().size() == 2; }));
  ASSERT_TRUE(PumpUntil([&] { return window.Received() == "Too many users, try later\r\n"; }, 5000))
      << window.Received();
  EXPECT_FALSE(window.registered) << "the socket was gone";
  EXPECT_EQ(window.Statuses(), (std::vector<LPARAM>{kIpStatusConnected, kIpStatusDisconnected}));
  client.RemoveTerminalWindow(window.hwnd);
}

// While terminals are on their way for longer than the kept bytes allow, the socket stops
// reading (the host waits) instead of dropping: a terminal that registers late still gets
// every byte, and reading goes on when the period ends.
TEST_F(SocketTest, ReadingWaitsWhileTheBytesKeptForTerminalsAreAtTheirBound) {
  constexpr int kLines = 30000;
  constexpr size_t kLength = 100;
  ScriptPeer peer(Script("{\"send_lines\": {\"count\": " + std::to_string(kLines) + ", \"length\": " +
                         std::to_string(kLength) + "}}, {\"wait_eof\": true}"));
  std::string expected;
  for (int i = 0; i < kLines; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%08d", i);
    expected += (number + std::string(kLength, 'x')).substr(0, kLength - 2) + "\r\n";
  }
  TIpClient client(nullptr);
  ClientEvents events(client);
  TerminalWindow first;
  first.holds_end_of_keeping = true;
  first.Couple(client);
  const SOCKET socket = client.Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return first.registered && first.Received().size() >= TIpTerminalCopies::kMaxKept; }))
      << first.Received().size();
  ASSERT_FALSE(first.held.empty()) << "the end of the keeping period held back";
  PumpFor(300);
  EXPECT_LE(first.Received().size(), TIpTerminalCopies::kMaxKept + TIpLineAssembler::kBufferSize)
      << "reading waits at the bound";
  TerminalWindow second;  // on its way all this time
  ASSERT_TRUE(client.RegisterTerminal(socket, second.hwnd));
  for (const MSG& m : first.held) ::PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  ASSERT_TRUE(PumpUntil([&] { return second.Received().size() >= expected.size(); }))
      << first.Received().size() << " / " << second.Received().size();
  ASSERT_TRUE(PumpUntil([&] { return first.Received().size() >= expected.size(); }));
  EXPECT_TRUE(first.Received() == expected) << "every byte, in order";
  EXPECT_TRUE(second.Received() == expected) << "every byte, in order";
  client.Disconnect();
  client.RemoveTerminalWindow(first.hwnd);
}

// The copies kept for terminals on their way: kept whole until the bound is reached (then
// the socket reads no more), and ended only by their own period.
TEST(TerminalCopies, KeptBytesReachTheBoundAndEndOnlyWithTheirPeriod) {
  TIpTerminalCopies copies;
  const std::string block(64 * 1024, 'k');
  const auto receive = [&] { copies.Received(reinterpret_cast<const uint8_t*>(block.data()), block.size()); };
  receive();  // nothing kept outside a period
  EXPECT_FALSE(copies.Full());
  copies.StartKeeping(7);
  size_t kept = 0;
  for (; !copies.Full() && kept <= TIpTerminalCopies::kMaxKept; kept += block.size()) receive();
  EXPECT_EQ(kept, TIpTerminalCopies::kMaxKept) << "full at the bound";
  receive();  // a receipt already on its way is kept whole
  kept += block.size();
  copies.StopKeeping(6);  // an older period's end
  EXPECT_TRUE(copies.Full());
  TerminalWindow window;
  copies.Register(window.hwnd);
  receive();
  PumpUntil([&] { return window.messages.size() == 2; }, 2000);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].bytes.size(), kept) << "everything kept";
  EXPECT_EQ(window.messages[1].bytes, block) << "then what came";
  copies.StopKeeping(7);
  EXPECT_FALSE(copies.Full());
  TerminalWindow later;
  copies.Register(later.hwnd);
  PumpFor(50);
  EXPECT_TRUE(later.messages.empty()) << "nothing kept after the period";
}
