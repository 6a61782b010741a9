// The main window's tool bar, worked with the real mouse: its buttons run their commands,
// follow a run's enabled state, and the bar floats and docks again.
#include <gtest/gtest.h>
#include <windows.h>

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

// Whether the program's GUI thread holds no mouse capture and runs no move or size loop:
// a drag it took has ended, each of its moves handled.
bool NoDragRunning(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  return ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture == nullptr &&
         !(info.flags & GUI_INMOVESIZE);
}

class ToolBarDriven : public ParloxProgram {
 protected:
  // Waits until the drag the program took has ended with the tool bar floating (or
  // docked): the bar's window then, nullptr when that never came. On a loaded machine the
  // program handles a drag's moves well after they were sent, and the bar may float or
  // dock for a moment on its way.
  HWND WaitForBarAfterDrag(bool floating) {
    HWND window = nullptr;
    bool done = WaitUntil(
        [&] {
          window = FindMainToolBar(main, program->Id());
          return window && ((::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) == 0) == floating && NoDragRunning(main);
        },
        30000);
    return done ? window : nullptr;
  }
  void StartWithToolBar(const std::vector<std::string>& arguments = {}) {
    Start(arguments);
    HWND window = FindMainToolBar(main, program->Id());
    ASSERT_NE(window, nullptr) << "no tool bar";
    bar = std::make_unique<MainToolBar>(window);
    ASSERT_TRUE(BringToFront(main));
  }
  std::unique_ptr<MainToolBar> bar;
};

}  // namespace

// Each button runs its command: the configuration dialog, the newsgroup order, a run, and
// "Ende", whose handler closes the main window from inside the click.
TEST_F(ToolBarDriven, ButtonsRunTheirCommands) {
  StartWithToolBar();
  struct Case {
    ToolBarButton button;
    const char* caption;
  } dialogs[] = {{kConfig, "Konfiguration"}, {kOrderNews, "Newsgroups bestellen"}, {kMultiStart, "Mehrere Accounts"}};
  for (const Case& c : dialogs) {
    ASSERT_TRUE(BringToFront(main));
    bar->Click(c.button);
    HWND dialog = WaitForTopLevel(program->Id(), "ParloxForm", c.caption);
    ASSERT_NE(dialog, nullptr) << c.caption;
    ASSERT_TRUE(BringToFront(dialog));
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); })) << c.caption;
  }
  ASSERT_TRUE(BringToFront(main));
  bar->Click(kStart);
  EXPECT_TRUE(WaitUntil([&] { return Panels().at(1) == " 0 Mails"; })) << Panels().at(1);
  ASSERT_TRUE(BringToFront(main));
  bar->Click(kExit);
  ASSERT_TRUE(program->WaitForExit(5000)) << "Ende did not close the program";
  EXPECT_EQ(program->ExitCode(), 0u);
}

// While a run is active, Start, MultiStart, News bestellen and Ende are disabled: drawn
// grey and deaf to clicks; at the run's end they come back.
TEST_F(ToolBarDriven, ButtonsFollowTheRunsEnabledState) {
  TScratch scratch;
  std::string steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  const std::vector<std::pair<std::string, std::string>> dialogue = {
      {"USER u", "+OK\r\n"}, {"PASS p", "+OK\r\n"}, {"STAT", "+OK 1 60\r\n"}, {"LIST", "+OK\r\n1 60\r\n.\r\n"},
      {"CAPA", "-ERR\r\n"},
      {"RETR 1", "+OK\r\nFrom: eins@example.test\r\nSubject: Eins\r\n\r\nText\r\n.\r\n"},
      {"DELE 1", "+OK\r\n"}, {"QUIT", "+OK\r\n"}};
  for (const auto& [command, reply] : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}";
    if (command == "RETR 1") steps += ", {\"sleep_ms\": 4000}";
    steps += ", {\"send\": " + JsonString(reply) + "}";
  }
  ScriptPeer pop3("{\"timeout\": 60, \"steps\": [" + steps + ", {\"wait_eof\": true}]}");
  std::string box = scratch / "mail.cfg";
  WriteBytes(box, "### Parlox Configuration File ###\r\npop3server=" + pop3.Address() +
                      "\r\npop3user=u\r\npop3pass=p\r\npop3spool=" + scratch.Path() + "\r\npop3timeout=10\r\n");
  StartWithToolBar();
  // The box is loaded through the tool bar's "Laden..." and the open dialog.
  bar->Click(kLoad);
  HWND open = WaitForTopLevel(program->Id(), "#32770", "Konfiguration \xf6" "ffnen");
  ASSERT_NE(open, nullptr);
  ::SendMessageW(::GetDlgItem(open, 0x47C), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ToWide(box).c_str()));
  ASSERT_TRUE(BringToFront(open));
  PressKey(VK_RETURN);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(open); }));
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(0) == "Konfiguration " + box + " geladen"; }, 20000)) << Panels().at(0);
  ASSERT_TRUE(BringToFront(main));
  ASSERT_TRUE(WaitUntil([&] { return ShowsGreen(*bar, kStart); }, 10000)) << "Start is not drawn enabled";

  // On a loaded machine a click is sometimes lost: clicked again while Start still shows
  // enabled (a click reaching it once the run is on finds it disabled).
  bool disabled = false;
  for (int attempt = 0; attempt < 3 && !disabled; ++attempt) {
    program->WaitForIdle();
    bar->Click(kStart);
    disabled = WaitUntil([&] { return !ShowsGreen(*bar, kStart) && !ShowsGreen(*bar, kMultiStart); }, 5000);
  }
  ASSERT_TRUE(disabled) << "Start and MultiStart are not drawn disabled during the run";
  bar->Click(kMultiStart);
  EXPECT_EQ(WaitForTopLevel(program->Id(), "ParloxForm", "Mehrere Accounts", 300), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Panels().at(1) == " 1 Mails"; }, 30000))
      << "panels: " << Panels().at(0) << " / " << Panels().at(1) << " / " << Panels().at(2);
  EXPECT_TRUE(WaitUntil([&] { return ShowsGreen(*bar, kStart) && ShowsGreen(*bar, kMultiStart); }, 10000));
}

// The bar dragged by its grip floats where it is dropped; a double click on its caption
// docks it again in its old place; dragged back over the top it docks there too.
TEST_F(ToolBarDriven, DraggedOffItFloatsAndDocksBack) {
  StartWithToolBar();
  HWND docked = bar->Window();
  RECT home = WindowRect(docked);
  POINT grip{home.left + 4, (home.top + home.bottom) / 2};
  POINT drop{grip.x + 150, grip.y + 200};
  DragMouse(grip, drop);
  HWND floating = WaitForBarAfterDrag(true);
  ASSERT_NE(floating, nullptr) << "the bar does not float";
  // The drag lets the mouse go before the bar takes its last place.
  RECT placed{};
  WaitUntil([&] { placed = WindowRect(floating); return ::PtInRect(&placed, drop) != FALSE; }, 10000);
  EXPECT_TRUE(::PtInRect(&placed, drop)) << "not under the drop point";
  EXPECT_TRUE(::IsWindowVisible(floating));

  // Its right edge dragged outwards, the floating bar takes fewer, longer rows.
  DragMouse(POINT{placed.right - 1, (placed.top + placed.bottom) / 2},
            POINT{placed.right + 250, (placed.top + placed.bottom) / 2});
  RECT wider{};
  WaitUntil(
      [&] {
        wider = WindowRect(floating);
        return wider.right - wider.left != placed.right - placed.left && NoDragRunning(main);
      },
      30000);
  EXPECT_GT(wider.right - wider.left, placed.right - placed.left);
  EXPECT_LT(wider.bottom - wider.top, placed.bottom - placed.top);
  EXPECT_LE(wider.right, placed.right + 250);
  placed = wider;

  // A double click on the floating caption docks it at its old place.
  int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  DoubleClickAt(POINT{placed.left + 12, placed.top + 3 + caption / 2});
  HWND again = WaitForBarAfterDrag(false);
  ASSERT_NE(again, nullptr) << "the double click did not dock the bar";
  RECT back = WindowRect(again);
  EXPECT_EQ(back.left, home.left);
  EXPECT_EQ(back.top, home.top);
  EXPECT_EQ(back.right - back.left, home.right - home.left);

  // Floated again and dragged by its caption back over the top site, it docks there.
  // The main window first comes to the front: the docking double click left another
  // window there, and the first press on the bar then started no drag.
  grip = POINT{back.left + 4, (back.top + back.bottom) / 2};
  ASSERT_TRUE(BringToFront(main));
  DragMouse(grip, drop);
  floating = WaitForBarAfterDrag(true);
  ASSERT_NE(floating, nullptr) << "the bar does not float again";
  placed = WindowRect(floating);
  POINT title{placed.left + 12, placed.top + 3 + caption / 2};
  // A floating bar docks once the cursor rests over a site for the docking delay: the
  // button is held until it did (handled late, the moves would restart the delay up to
  // the release). The cursor rests midway along the top site: near its left end it is
  // in the left site's zone too, and the left site comes first.
  DragMouse(title, POINT{(home.left + home.right) / 2, home.top + 2}, 12, [&] {
    WaitUntil(
        [&] {
          HWND window = FindMainToolBar(main, program->Id());
          return window && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
        },
        30000);
  });
  again = WaitForBarAfterDrag(false);
  ASSERT_NE(again, nullptr) << "dragged over the top site, the bar did not dock";
  back = WindowRect(again);
  EXPECT_EQ(back.top, home.top);
  // Docked, its buttons work as before.
  bar = std::make_unique<MainToolBar>(again);
  ASSERT_TRUE(BringToFront(main));
  bar->Click(kConfig);
  HWND dialog = WaitForTopLevel(program->Id(), "ParloxForm", "Konfiguration", 30000);
  ASSERT_NE(dialog, nullptr) << "Konfiguration... opened no dialog";
  ASSERT_TRUE(BringToFront(dialog));
  PressKey(VK_ESCAPE);
}

// A button held down with the mouse is a selected one: its cell keeps the colour it shows
// under the mouse (the flat style's selection colour) until it is released, which runs it.
TEST_F(ToolBarDriven, AHeldButtonKeepsTheSelectionColour) {
  StartWithToolBar();
  HWND window = bar->Window();
  // A point of the button's cell left of its glyph, inside the cell's frame.
  RECT glyph = bar->Glyph(kConfig);
  POINT probe{glyph.left - 2, bar->Height() / 2};
  auto colour = [&] {
    return ScreenImage(window, RECT{probe.x, probe.y, probe.x + 1, probe.y + 1}).Pixel(probe.x, probe.y);
  };
  COLORREF plain = colour();
  MoveMouseToClient(window, bar->Centre(kConfig));
  ASSERT_TRUE(WaitUntil([&] { return colour() != plain; })) << "the button shows no selection under the mouse";
  program->WaitForIdle();
  COLORREF hovered = colour();
  POINT centre = bar->Centre(kConfig);
  ::ClientToScreen(window, &centre);
  COLORREF held = 0;
  DragMouse(centre, POINT{centre.x + 1, centre.y}, 1, [&] {
    program->WaitForIdle();
    WaitUntil([&] { return colour() != hovered; }, 1000);
    held = colour();
    RECT whole{0, 0, bar->Width(kLoad) + bar->Width(kConfig) + bar->Width(kStart), bar->Height()};
    SaveScreenshot("toolbar_button_held", window, whole);
    SaveScreenshot("toolbar_button_held_screen");
  });
  EXPECT_EQ(held, hovered) << std::hex << "held " << held << ", under the mouse " << hovered << ", plain " << plain;
  HWND dialog = WaitForTopLevel(program->Id(), "ParloxForm", "Konfiguration", 30000);
  ASSERT_NE(dialog, nullptr) << "released on the button, it did not run";
  ASSERT_TRUE(BringToFront(dialog));
  PressKey(VK_ESCAPE);
}
