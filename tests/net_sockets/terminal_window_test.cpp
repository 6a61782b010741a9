// What terminal windows get from a client: connection status (4754) and copies of the
// received bytes (4757).
#include "socket_test_fixture.h"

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

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<TerminalWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && (msg == kIpMsgConnectionStatus || msg == kIpMsgReceivedBytes)) {
      Message m{msg, wparam, lparam, {}};
      if (msg == kIpMsgReceivedBytes) {
        m.bytes.assign(reinterpret_cast<const char*>(wparam), static_cast<size_t>(lparam));
        IpFreeReceivedCopy(wparam);
      }
      self->messages.push_back(m);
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
