// The main window's tool bar floated and reset (through the Customize dialog and through
// the quick-customizing window): docked again, it lays itself out whenever a button is
// hidden or shown. And while the floating bar's close button is held with the mouse, keys
// typed reach no control.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "main_toolbar.h"
#include "parlox_program.h"
#include "tests/engine_support/peers.h"
#include "tests/engine_support/scratch.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

bool IsDocked(HWND bar) { return (::GetWindowLongW(bar, GWL_STYLE) & WS_CHILD) != 0; }

// The middle row of the first green glyph from the top of a menu (Start's row in the
// quick-customizing list of the tool bar's buttons); -1 when there is none.
int FirstGreenRow(HWND menu) {
  RECT client;
  ::GetClientRect(menu, &client);
  ScreenImage image(menu, client);
  int top = -1, bottom = -1;
  for (int y = 0; y < client.bottom; ++y) {
    bool green = false;
    for (int x = 0; x < client.right && !green; ++x) green = IsGreen(image.Pixel(x, y));
    if (green && top < 0) top = y;
    if (green) bottom = y;
    if (!green && top >= 0) break;
  }
  return top < 0 ? -1 : (top + bottom) / 2;
}

// A floating bar's caption strip in the flat style, in screen coordinates: the close button
// at its right end, the mark for more buttons left of it.
struct FloatingCaption {
  explicit FloatingCaption(HWND bar) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    int height = ::GetSystemMetrics(SM_CYSMCAPTION);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) height = metrics.iSmCaptionHeight;
    RECT client;
    ::GetClientRect(bar, &client);
    int top = -::GetSystemMetrics(SM_CYSMCAPTION);
    close = POINT{client.right - height / 2, top + height / 2};
    mark = POINT{client.right - height - 1 - height / 2, top + height / 2};
    ::ClientToScreen(bar, &close);
    ::ClientToScreen(bar, &mark);
  }
  POINT close{}, mark{};
};

// The window's GUI thread: the window holding the mouse capture, the one with the focus.
GUITHREADINFO ThreadInfoOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return GUITHREADINFO{};
  return info;
}
HWND CaptureOf(HWND window) { return ThreadInfoOf(window).hwndCapture; }
HWND FocusOf(HWND window) { return ThreadInfoOf(window).hwndFocus; }

class FloatedToolBar : public ParloxProgram {
 protected:
  std::vector<HWND> Shown(const std::string& class_name) { return TopLevelWindows(program->Id(), class_name); }

  // The tool bar dragged off by its grip, floating; its window.
  HWND FloatToolBar() { return FloatMainToolBar(*program, main, POINT{150, 220}); }

  // The main menu bar's window while docked; nullptr when it is not.
  HWND DockedMenuBar() {
    for (HWND child : Children(main, "ParloxBarWindow")) {
      if (WindowText(child) == "Main Menu") return child;
    }
    return nullptr;
  }

  // The tool bar docked again (after a reset); nullptr when it does not come.
  HWND WaitForDocked() {
    HWND docked = nullptr;
    WaitUntil([&] {
      HWND bar = FindMainToolBar(main, program->Id());
      docked = bar && IsDocked(bar) && ::IsWindowVisible(bar) ? bar : nullptr;
      return docked != nullptr;
    }, 10000);
    return docked;
  }

  // The mark at `mark` clicked: the quick-customizing window, then its "Add or Remove
  // Buttons" opened; `menu` becomes the menu of the tool bar's buttons. The window closes
  // when the program loses the activation (under Wine another program's window sometimes
  // takes it a while after a dialog of the program closed): then it is opened anew.
  void OpenButtonsMenu(POINT mark, HWND& menu) {
    menu = nullptr;
    for (int attempt = 0; attempt < 4 && !menu; ++attempt) {
      ASSERT_TRUE(BringToFront(main));
      program->WaitForIdle();
      std::vector<HWND> shown = Shown("ParloxBarQuickControl");
      HWND quick = shown.empty() ? nullptr : shown.front();
      if (!quick) {
        ClickAt(mark);
        WaitUntil([&] {
          shown = Shown("ParloxBarQuickControl");
          quick = shown.empty() ? nullptr : shown.front();
          return quick != nullptr;
        }, 3000);
      }
      if (!quick) continue;
      program->WaitForIdle();
      RECT client;
      ::GetClientRect(quick, &client);
      // Its last row (after the copies of buttons that find no room on the bar).
      ClickClient(quick, POINT{client.right / 2, client.bottom - 6});
      WaitUntil([&] {
        std::vector<HWND> menus = Shown("ParloxBarMenu");
        menu = menus.empty() ? nullptr : menus.front();
        return menu != nullptr;
      }, 3000);
      if (!menu) ::Sleep(::GetDoubleClickTime() + 50);  // the next click is no double click
    }
    if (!menu) SaveScreenshot("quick_customizing_without_its_menu");
    ASSERT_NE(menu, nullptr) << "the mark and \"Add or Remove Buttons\" opened no list of the buttons";
    program->WaitForIdle();
    ::Sleep(200);  // painted
  }

  // Start hidden or shown again through its row in the quick-customizing list; the window
  // is closed again by a click on the mark.
  void ToggleStart(HWND bar) {
    RECT client;
    ::GetClientRect(bar, &client);
    POINT mark{client.right - 5, client.bottom / 2};
    ::ClientToScreen(bar, &mark);
    HWND menu = nullptr;
    OpenButtonsMenu(mark, menu);
    if (!menu) return;
    int row = FirstGreenRow(menu);
    ASSERT_GE(row, 0) << "no row shows Start's glyph";
    RECT menu_client;
    ::GetClientRect(menu, &menu_client);
    RECT before = WindowRect(bar);
    ClickClient(menu, POINT{menu_client.right / 2, row});
    program->WaitForIdle();
    // The mark moves with the bar's end (unless the bar keeps its layout).
    WaitUntil([&] { return WindowRect(bar).right != before.right; }, 3000);
    ::GetClientRect(bar, &client);
    mark = POINT{client.right - 5, client.bottom / 2};
    ::ClientToScreen(bar, &mark);
    ClickAt(mark);
    ASSERT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty() && Shown("ParloxBarQuickControl").empty(); }))
        << "the quick-customizing window stayed open";
    program->WaitForIdle();
    ::Sleep(::GetDoubleClickTime() + 50);  // the next click on the mark is no double click
  }

  // The reset's question answered with OK.
  void ConfirmReset() {
    MessageBox box = WaitForMessageBox(5000);
    ASSERT_NE(box.window, nullptr) << "the reset asked nothing";
    EXPECT_NE(box.text.find("Toolbar"), std::string::npos) << box.text;
    Confirm(box);
  }

  // Reset through Customize: the tool bars popup's "Customize...", the bar chosen in the
  // list, "Reset...", OK, "Close".
  void ResetThroughCustomize(HWND floating) {
    HWND dialog = OpenCustomize(*program, floating);
    ASSERT_NE(dialog, nullptr) << "no Customize dialog";
    program->WaitForIdle();
    HWND bars = ListBoxWith(dialog, "Toolbar");
    ASSERT_NE(bars, nullptr) << "no list of the tool bars";
    std::vector<std::string> names = ListBoxTexts(bars);
    int index = static_cast<int>(std::find(names.begin(), names.end(), "Toolbar") - names.begin());
    ClickClient(bars, CentreOf(ListBoxItemRect(bars, index)));
    ASSERT_TRUE(WaitUntil([&] { return ListBoxSelection(bars) == index; })) << "Toolbar not chosen";
    HWND reset = ChildWithText(dialog, "Button", "&Reset...");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(reset) != FALSE; }));
    ClickClient(reset, POINT{10, 10});
    ConfirmReset();
    program->WaitForIdle();
    ::Sleep(300);  // painted
    SaveScreenshot("toolbar_reset_in_customize");
    ASSERT_TRUE(CloseCustomize(dialog));
    // The system hands the activation on after the dialog has gone (under Wine sometimes to
    // another program's window, the main window being disabled still): the main window
    // comes back once it is enabled and stays in front.
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(main) != FALSE; })) << "the main window stays disabled";
    program->WaitForIdle();
    bool settled = false;
    for (int attempt = 0; attempt < 10 && !settled; ++attempt) {
      BringToFront(main);
      ::Sleep(300);
      settled = ::GetForegroundWindow() == main;
    }
    ASSERT_TRUE(settled) << "the main window does not stay in front";
  }

  // Reset through the floating bar's mark: "Add or Remove Buttons", "Reset Toolbar", OK.
  void ResetThroughQuickCustomizing(HWND floating) {
    HWND menu = nullptr;
    OpenButtonsMenu(FloatingCaption(floating).mark, menu);
    if (!menu) return;
    SaveScreenshot("toolbar_reset_in_quick_customizing");
    PressKey('R');  // "&Reset Toolbar"
    ConfirmReset();
  }

  // Floats the tool bar, resets it and then hides and shows Start: each time the bar lays
  // itself out, with no gap and its width following.
  void ResetAndHideStart(const std::function<void(HWND)>& reset, const std::string& shot) {
    Start();
    HWND docked = FindMainToolBar(main, program->Id());
    ASSERT_NE(docked, nullptr) << "no tool bar";
    ASSERT_TRUE(BringToFront(main));
    program->WaitForIdle();
    RECT home = WindowRect(docked);
    HWND menu_bar = DockedMenuBar();
    ASSERT_NE(menu_bar, nullptr) << "no docked main menu bar";
    RECT menu_home = WindowRect(menu_bar);
    ASSERT_EQ(home.top, menu_home.bottom) << "the tool bar does not start in the row below the menu";
    MainToolBar buttons(docked);
    std::vector<int> designed = GreenGlyphs(docked);  // Start, MultiStart
    ASSERT_EQ(designed.size(), 2u) << Columns(designed);
    HWND floating = FloatToolBar();
    ASSERT_NE(floating, nullptr) << "the tool bar does not float";

    reset(floating);
    if (testing::Test::HasFatalFailure()) return;
    HWND bar = WaitForDocked();
    ASSERT_NE(bar, nullptr) << "the reset bar is not docked";
    ASSERT_TRUE(BringToFront(main));
    program->WaitForIdle();
    // Back in its designed place: the row below the menu, which keeps the top row.
    RECT placed{}, menu{};
    EXPECT_TRUE(WaitUntil([&] {
      placed = WindowRect(bar);
      menu = WindowRect(menu_bar);
      return placed.left == home.left && placed.top == home.top && ::EqualRect(&menu, &menu_home);
    })) << "reset: the tool bar at (" << placed.left << ", " << placed.top << "), the menu from " << menu.top
        << " to " << menu.bottom << "; expected the tool bar at (" << home.left << ", " << home.top
        << ") below the menu from " << menu_home.top << " to " << menu_home.bottom;
    int width = home.right - home.left;
    std::vector<int> glyphs;
    RECT r{};
    EXPECT_TRUE(WaitUntil([&] {
      glyphs = GreenGlyphs(bar);
      r = WindowRect(bar);
      return glyphs == designed && r.right - r.left == width;
    })) << "reset: glyphs at " << Columns(glyphs) << ", width " << r.right - r.left << ", expected " << width;
    SaveScreenshot(shot + "_docked_again", nullptr,
                   RECT{menu_home.left, menu_home.top, menu_home.right, WindowRect(bar).bottom + 20});
    RECT around = WindowRect(bar);
    around.right += 20;
    around.bottom += 4;
    SaveScreenshot(shot + "_after_reset", nullptr, RECT{around.left, around.top, around.right, around.bottom + 30});

    ToggleStart(bar);
    if (testing::Test::HasFatalFailure()) return;
    std::vector<int> closed_up{designed[1] - buttons.Width(kStart)};
    EXPECT_TRUE(WaitUntil([&] {
      glyphs = GreenGlyphs(bar);
      r = WindowRect(bar);
      return glyphs == closed_up && r.right - r.left == width - buttons.Width(kStart);
    }, 5000)) << "Start hidden: glyphs at " << Columns(glyphs) << ", expected " << Columns(closed_up) << "; width "
              << r.right - r.left << ", expected " << width - buttons.Width(kStart);
    SaveScreenshot(shot + "_start_hidden", nullptr, around);

    ToggleStart(bar);
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(WaitUntil([&] {
      glyphs = GreenGlyphs(bar);
      r = WindowRect(bar);
      return glyphs == designed && r.right - r.left == width;
    }, 5000)) << "Start shown: glyphs at " << Columns(glyphs) << ", expected " << Columns(designed) << "; width "
              << r.right - r.left << ", expected " << width;
    SaveScreenshot(shot + "_start_shown", nullptr, around);
  }
};

}  // namespace

TEST_F(FloatedToolBar, ResetThroughCustomizeTheBarLaysItselfOutAgain) {
  ResetAndHideStart([this](HWND floating) { ResetThroughCustomize(floating); }, "reset_by_customize");
}

TEST_F(FloatedToolBar, ResetThroughItsMarkTheBarLaysItselfOutAgain) {
  ResetAndHideStart([this](HWND floating) { ResetThroughQuickCustomizing(floating); }, "reset_by_mark");
}

namespace {

// A POP3 server with three mails.
std::string Pop3WithThreeMails() {
  const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"USER u", "+OK\r\n"},
      {"PASS p", "+OK\r\n"},
      {"STAT", "+OK 3 180\r\n"},
      {"LIST", "+OK\r\n1 60\r\n2 60\r\n3 60\r\n.\r\n"},
      {"CAPA", "-ERR\r\n"},
      {"RETR 1", "+OK\r\nFrom: eins@example.test\r\nSubject: Eins\r\n\r\nText\r\n.\r\n"},
      {"RETR 2", "+OK\r\nFrom: zwei@example.test\r\nSubject: Zwei\r\n\r\nText\r\n.\r\n"},
      {"RETR 3", "+OK\r\nFrom: drei@example.test\r\nSubject: Drei\r\n\r\nText\r\n.\r\n"},
      {"DELE 1", "+OK\r\n"},
      {"DELE 2", "+OK\r\n"},
      {"DELE 3", "+OK\r\n"},
      {"QUIT", "+OK\r\n"}};
  std::string steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  for (const auto& [command, reply] : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}, {\"send\": " + JsonString(reply) + "}";
  }
  return "{\"timeout\": 60, \"steps\": [" + steps + ", {\"wait_eof\": true}]}";
}

}  // namespace

// The received-mail list has the focus; the floating bar's close button is held with the
// mouse: Down typed meanwhile moves nothing. Released away from the button (the bar
// stays), Down moves the list's selection again.
TEST_F(FloatedToolBar, KeysTypedWhileTheCloseButtonIsHeldReachNoControl) {
  TScratch scratch;
  ScriptPeer pop3(Pop3WithThreeMails());
  std::string box = scratch / "mail.cfg";
  WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + pop3.Address() +
                      "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=10\r\n");
  Start();
  LoadBox(box);
  Press(VK_F7);
  ASSERT_TRUE(WaitUntil([&] { return ListBoxTexts(mails).size() == 3; }, 30000)) << "the mails did not come";
  WaitForRunEnd();
  // The first mail chosen (a click into the main window lays it over a floating bar: the
  // bar floats afterwards).
  ASSERT_TRUE(BringToFront(main));
  ClickClient(mails, CentreOf(ListBoxItemRect(mails, 0)));
  ASSERT_TRUE(WaitUntil([&] { return ListBoxSelection(mails) == 0; })) << "the first mail is not selected";
  HWND floating = FloatToolBar();
  ASSERT_NE(floating, nullptr) << "the tool bar does not float";
  ASSERT_TRUE(BringToFront(main));
  program->WaitForIdle();
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(main) == mails; })) << "the mail list lost the focus";
  FloatingCaption caption(floating);
  ASSERT_TRUE(WaitUntil([&] { return ::WindowFromPoint(caption.close) == floating; })) << "the bar lies behind";

  POINT away{caption.close.x - 60, caption.close.y + 80};
  bool held = false;
  int selection_while_held = -2;
  DragMouse(caption.close, caption.close, 1, [&] {
    held = WaitUntil([&] { return CaptureOf(main) == floating; }, 5000);
    PressKey(VK_DOWN);
    program->WaitForIdle();
    ::Sleep(300);
    selection_while_held = ListBoxSelection(mails);
    SaveScreenshot("close_button_held_key_typed");
    MoveMouseTo(away);
    program->WaitForIdle();
  });
  ASSERT_TRUE(held) << "the close button did not take the mouse";
  EXPECT_EQ(selection_while_held, 0) << "Down typed while the close button was held reached the list";
  ASSERT_TRUE(WaitUntil([&] { return CaptureOf(main) == nullptr; })) << "the button is still held";
  program->WaitForIdle();
  EXPECT_TRUE(::IsWindowVisible(floating)) << "released away from the button, it closed the bar";
  PressKey(VK_DOWN);
  EXPECT_TRUE(WaitUntil([&] { return ListBoxSelection(mails) == selection_while_held + 1; }))
      << "after the release Down does not reach the list: selection " << ListBoxSelection(mails);
}
