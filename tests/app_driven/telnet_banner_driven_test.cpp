// The real program's Telnet window against hosts that write at once on accept, before any
// Telnet negotiation (a banner, as many hosts and BBSes send): the banner shows on the
// terminal's first row, before what the host sends later. The rows are read back as the
// user copies them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "telnet_window.h"
#include "tests/engine_support/script_peer.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const std::string kBanner = "Welcome to the Parlox test host";

}  // namespace

class TelnetBanner : public TelnetWindow {
 protected:
  // Connects to the peer and waits until the host's prompt "login: " stands on the screen;
  // the text of the first two rows then.
  std::string RowsAtLoginPrompt(const ScriptPeer& peer, const std::string& shot) {
    Connect(peer.Port());
    int w = 0, h = 0;
    const int row = WaitForCursorInColumn(8, &w, &h);
    if (row == 0) return "no prompt";
    program->WaitForIdle();
    RECT client{};
    ::GetClientRect(Terminal(), &client);
    SaveScreenshot(shot, Terminal(), client);
    return CopyRows(1, 2, 80, w, h);
  }
};

TEST_F(TelnetBanner, ABannerWrittenOnAcceptShowsBeforeTheLaterPrompt) {
  ScriptPeer peer("{\"timeout\": 60, \"steps\": [{\"send\": " + JsonString(kBanner + "\r\n") +
                  "}, {\"sleep_ms\": 500}, {\"send\": \"login: \"}, {\"wait_eof\": true}]}");
  ASSERT_NE(peer.Port(), 0);
  Start();
  EXPECT_EQ(RowsAtLoginPrompt(peer, "telnet-banner-plain"), kBanner + "\nlogin:\n");
}

TEST_F(TelnetBanner, ABannerFollowedByTelnetNegotiationShowsAndTheTerminalAnswersAsVT100) {
  // The banner and DO TERMINAL-TYPE in one write; the prompt once the terminal type came.
  ScriptPeer peer("{\"timeout\": 60, \"steps\": [{\"send\": " + JsonString(kBanner + "\r\n\xff\xfd\x18") +
                  "}, {\"recv\": 3}, {\"send_hex\": \"ff fa 18 01 ff f0\"}, {\"recv_until\": " +
                  JsonString("vt100\xff\xf0") + "}, {\"record\": \"got\"}, {\"send\": \"login: \"}, {\"wait_eof\": true}]}");
  ASSERT_NE(peer.Port(), 0);
  Start();
  EXPECT_EQ(RowsAtLoginPrompt(peer, "telnet-banner-negotiated"), kBanner + "\nlogin:\n");
  EXPECT_EQ(peer.WaitForFile("got"), "\xff\xfb\x18\xff\xfa\x18" + std::string(1, '\0') + "vt100\xff\xf0");
}

// The host drops the connection with a reset right after its text: once that text has
// reached the program (a reset overtaking bytes not yet read discards them, as the
// system's sockets do), else the test would depend on which came first.
TEST_F(TelnetBanner, AHostThatWritesAndDropsTheConnectionAtOnceLeavesItsTextOnTheScreen) {
  ScriptPeer peer("{\"timeout\": 60, \"steps\": [{\"send\": \"Too many users, try later\\r\\n\"}, "
                  "{\"wait_file\": \"drop\"}, {\"reset\": true}]}");
  ASSERT_NE(peer.Port(), 0);
  Start();
  Connect(peer.Port());
  // The caret shows once the terminal has the focus; the click that gives it may come
  // before the window is in front (again, after the error box).
  int w = 0, h = 0;
  const auto text_shown = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!BringToFront(telnet)) continue;
      ClickClient(Terminal(), POINT{4, 4});
      if (WaitForCursorAt(1, 2, &w, &h)) return true;
    }
    return false;
  };
  ASSERT_TRUE(text_shown()) << "the text did not come";
  peer.WriteFile("drop");
  ASSERT_TRUE(WaitUntil([&] { return peer.HasFile("done.1"); }, 30000)) << "the host did not drop the connection";
  // The window is ready to connect again (after an error box, when the drop was reported).
  HWND connect = nullptr;
  for (HWND b : Children(telnet, "Button")) {
    if (WindowText(b) == "Connect") connect = b;
  }
  ASSERT_TRUE(WaitUntil(
      [&] {
        const MessageBox box = WaitForMessageBox(50);
        if (box.window) Confirm(box);
        return !box.window && ::IsWindowEnabled(connect) && WindowText(telnet) == "Tormhollow Parlox Telnet";
      },
      10000))
      << WindowText(telnet);
  ASSERT_TRUE(text_shown()) << "the text was not shown";
  RECT client{};
  ::GetClientRect(Terminal(), &client);
  SaveScreenshot("telnet-banner-dropped", Terminal(), client);
  EXPECT_EQ(CopyRows(1, 2, 80, w, h), "Too many users, try later\n\n");
}
