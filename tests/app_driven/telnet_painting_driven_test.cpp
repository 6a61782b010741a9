// The real program's Telnet window against Telnet servers on 127.0.0.1, its screen read
// back from the display: a character a host changes on a double-width line shows at once,
// and vttest's double-size screens, arriving one character at a time, look exactly as a
// full repaint of the window draws them.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "telnet_window.h"
#include "tests/engine_support/script_peer.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

const std::string kLine = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

// How two captures of the same rectangle differ outside `ignored`: "" when they do not.
std::string Difference(const ScreenImage& a, const ScreenImage& b, const RECT& ignored) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "the window changed its size";
  int count = 0;
  RECT bounds{a.Width(), a.Height(), -1, -1};
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      const POINT p{x, y};
      if (::PtInRect(&ignored, p) || a.Pixel(x, y) == b.Pixel(x, y)) continue;
      ++count;
      bounds = RECT{std::min(bounds.left, LONG{x}), std::min(bounds.top, LONG{y}), std::max(bounds.right, LONG{x}),
                    std::max(bounds.bottom, LONG{y})};
    }
  }
  if (count == 0) return "";
  return std::to_string(count) + " pixels differ, within x " + std::to_string(bounds.left) + "-" +
         std::to_string(bounds.right) + ", y " + std::to_string(bounds.top) + "-" + std::to_string(bounds.bottom);
}

}  // namespace

class TelnetPainting : public TelnetWindow {
 protected:
  ScreenImage Capture() const {
    HWND terminal = Terminal();
    RECT client{};
    ::GetClientRect(terminal, &client);
    return ScreenImage(terminal, client);
  }

  // The terminal's picture once the program has handled what it received and the picture
  // (the caret aside) stays the same over a few of the lazy display's periods.
  ScreenImage Settled() const {
    program->WaitForIdle();
    ScreenImage last = Capture();
    int same = 0;
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 15000) {
      ::Sleep(250);
      ScreenImage now = Capture();
      same = Difference(now, last, CaretIn(Terminal())).empty() ? same + 1 : 0;
      if (same == 3) return now;
      last = now;
    }
    ADD_FAILURE() << "the terminal's picture did not settle";
    return last;
  }

  // Repaints the whole terminal and returns its picture.
  ScreenImage Repainted() const {
    ::RedrawWindow(Terminal(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    return Settled();
  }

  // Types keys into the terminal, as the user does, and Return.
  void Type(const std::string& keys) {
    ASSERT_TRUE(BringToFront(telnet));
    TypeText(keys);
    PressKey(VK_RETURN);
  }
};

TEST_F(TelnetPainting, CharacterChangedOnADoubleWidthLineShowsAtOnce) {
  const std::string esc = "\x1b";
  const std::string first_screen = esc + "[2J" + esc + "[1;1H" + esc + "#6" + kLine + esc + "[3;1H" + esc + "#6" +
                                   kLine.substr(0, 29) + "X" + kLine.substr(30) + esc + "[22;1Hready";
  // As a Telnet server, it first asks for the terminal type, and shows its screen once the
  // client has answered (and so the terminal has taken the connection). A key makes it put
  // an "X" at line column 30 of the first line and the cursor on row 10.
  ScriptPeer peer("{\"timeout\": 60, \"steps\": [{\"send_hex\": \"ff fd 18\"}, {\"recv\": 3}, {\"send\": " +
                  JsonString(first_screen) + "}, {\"recv_until\": \"q\"}, {\"send\": " +
                  JsonString(esc + "[1;30HX" + esc + "[10;1H") + "}, {\"wait_eof\": true}]}");
  ASSERT_NE(peer.Port(), 0);
  Start();
  Connect(peer.Port());
  int w = 0, h = 0;
  ASSERT_TRUE(WaitForCursorAt(6, 22, &w, &h)) << "the first screen was not shown";
  auto rows_differ = [&](const ScreenImage& screen, int from_x, int to_x) {
    for (int y = 0; y < h; ++y) {
      for (int x = from_x; x < to_x; ++x) {
        if (screen.Pixel(x, y) != screen.Pixel(x, 2 * h + y)) return true;
      }
    }
    return false;
  };
  // The two lines differ in line column 30 only: "3" above, "X" below. The line-size
  // commands' repaints are done: nothing else paints the first line when the X comes.
  const ScreenImage before = Settled();
  SaveScreenshot("telnet-double-width-before", Terminal(), RECT{0, 0, before.Width(), before.Height()});
  EXPECT_TRUE(rows_differ(before, 58 * w, 60 * w));
  EXPECT_FALSE(rows_differ(before, 0, 58 * w));
  EXPECT_FALSE(rows_differ(before, 60 * w, 80 * w));

  Type("q");
  ASSERT_TRUE(WaitForCursorAt(1, 10)) << "the host's change was not shown";
  const ScreenImage after = Capture();
  SaveScreenshot("telnet-double-width-after", Terminal(), RECT{0, 0, after.Width(), after.Height()});
  EXPECT_FALSE(rows_differ(after, 0, 80 * w)) << "the X did not appear at line column 30";
}

TEST_F(TelnetPainting, VttestDoubleSizeScreensArrivingCharacterByCharacterMatchAFullRepaint) {
  ScriptPeer peer(R"({"program": "/usr/bin/vttest", "timeout": 240, "pace_ms": 2})", "telnetd_once.py");
  ASSERT_NE(peer.Port(), 0);
  Start();
  Connect(peer.Port());
  auto prompts = [&] {
    const std::string text = peer.HasFile("prompts") ? peer.WaitForFile("prompts", 1000) : std::string();
    return text.empty() ? 0 : std::stoi(text);
  };
  ASSERT_TRUE(WaitUntil([&] { return prompts() >= 1; }, 60000)) << "no vttest menu";

  // The menu's test 4, then its screens: double-size lines at 80 columns, one of them
  // changed afterwards, the same at 132 columns, a box of line-drawing characters with
  // blinking bold text, all double size, and the box scrolled.
  // Each screen is complete when the cursor stands after its prompt "Push <RETURN>".
  struct Step {
    const char* keys;
    const char* shot;
    int cursor_col, cursor_row;
    bool blinks;
  } steps[] = {
      {"4", "vttest-double-size-80", 14, 23, false},
      {"", "vttest-double-size-80-changed", 14, 23, false},
      {"", "vttest-double-size-132", 14, 23, false},
      {"", "vttest-double-size-132-changed", 14, 23, false},
      {"", "vttest-double-size-box", 54, 23, true},
      {"", "vttest-double-size-box-scrolled", 53, 1, true},
  };
  int expected = 1;
  for (const Step& step : steps) {
    Type(step.keys);
    ++expected;
    ASSERT_TRUE(WaitUntil([&] { return prompts() >= expected; }, 60000)) << step.shot;
    ASSERT_TRUE(WaitForCursorAt(step.cursor_col, step.cursor_row)) << step.shot;
    if (step.blinks) {
      // Blinking text changes the picture by itself: looked at, not compared.
      const ScreenImage shown = Capture();
      SaveScreenshot(step.shot, Terminal(), RECT{0, 0, shown.Width(), shown.Height()});
      continue;
    }
    const ScreenImage shown = Settled();
    SaveScreenshot(step.shot, Terminal(), RECT{0, 0, shown.Width(), shown.Height()});
    const ScreenImage full = Repainted();
    EXPECT_EQ(Difference(shown, full, CaretIn(Terminal())), "") << step.shot;
  }
}
