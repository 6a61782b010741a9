// The command bars of the real program's main window, worked with the real mouse and
// keys: the tool bar's tool-tips (the bars' own hint window at the hint point, whatever
// the window's HTML hints do, and their delay), F1 in an open menu, and the Customize
// dialog: a floating tool bar that stays visible and in front while commands are dropped
// on it and comes back with the dialog, the links' customizing menus, the name dialog of
// a new tool bar that owns the input while it is open, a menu title dragged out of the
// menu it opened and a group-starting button dragged with its separator. The tool bar's
// quick-customizing window closes when the wheel is turned elsewhere.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "main_toolbar.h"
#include "parlox_program.h"
#include "tests/guidriver/screen_capture.h"

using namespace guidriver;

namespace {

RECT Around(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The window at a point belongs to `window` (itself or one of its children).
bool InFrontAt(HWND window, POINT point) {
  HWND under = ::WindowFromPoint(point);
  return under == window || ::IsChild(window, under);
}

HWND FindMenuBar(HWND main) {
  for (HWND child : Children(main, "ParloxBarWindow")) {
    if (WindowText(child) == "Main Menu") return child;
  }
  return nullptr;
}

// The customizing frame (two rectangles in the window-text colour) drawn since `before`
// around the control under the column `x` of a bar: its left and right columns, both -1
// when there is none. The frame's top shows as new dark pixels across the top third of
// the bar, its bottom across the bottom third in the columns just left of `x` (the
// customizing menu opens at the click, covering the rest).
struct Span {
  int left = -1, right = -1;
  int Width() const { return left < 0 ? 0 : right - left + 1; }
};
Span FrameAround(HWND bar, const ScreenImage& before, int x) {
  RECT client;
  ::GetClientRect(bar, &client);
  ScreenImage now(bar, client);
  const COLORREF ink = ::GetSysColor(COLOR_WINDOWTEXT);
  int h = client.bottom;
  auto added = [&](int column, int from, int to) {
    if (column < 0 || column >= client.right) return false;
    for (int y = from; y < to; ++y) {
      if (now.Pixel(column, y) == ink && before.Pixel(column, y) != ink) return true;
    }
    return false;
  };
  for (int column = x - 12; column < x - 2; ++column) {
    if (!added(column, 0, h / 3) || !added(column, h - h / 3, h)) return Span{};
  }
  Span span{x, x};
  while (added(span.left - 1, 0, h / 3)) --span.left;
  while (added(span.right + 1, 0, h / 3)) ++span.right;
  return span;
}

// The window that has the keyboard focus in the thread of `window`.
HWND FocusOfThread(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// A window of another program (this test's): the user switches to it.
class OtherProgramWindow {
 public:
  OtherProgramWindow() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = ::DefWindowProcW;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"ParloxTestOtherProgram";
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    ::RegisterClassW(&window_class);
    window_ = ::CreateWindowExW(0, L"ParloxTestOtherProgram", L"Anderes Programm", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                600, 500, 200, 120, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  }
  ~OtherProgramWindow() {
    if (window_) ::DestroyWindow(window_);
  }
  HWND Handle() const { return window_; }
  // Brings it to the front, handling its own messages meanwhile.
  bool Activate() {
    return WaitUntil([&] {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
      if (::GetForegroundWindow() == window_) return true;
      ::SetForegroundWindow(window_);
      return false;
    });
  }

 private:
  HWND window_ = nullptr;
};

// Turns the mouse wheel one notch towards the user at the mouse's place.
void TurnWheel() {
  INPUT wheel{};
  wheel.type = INPUT_MOUSE;
  wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
  wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
  ::SendInput(1, &wheel, sizeof(INPUT));
}

class BarsDriven : public ParloxProgram {
 protected:
  std::vector<HWND> Shown(const std::string& class_name) { return TopLevelWindows(program->Id(), class_name); }

  // The menu bar's first menu ("Parlox") opened by a click; its window.
  HWND OpenFirstMenu(HWND menu_bar) {
    if (!BringToFront(main)) return nullptr;
    RECT client;
    ::GetClientRect(menu_bar, &client);
    ClickClient(menu_bar, POINT{30, client.bottom / 2});
    HWND menu = nullptr;
    WaitUntil([&] {
      std::vector<HWND> menus = Shown("ParloxBarMenu");
      menu = menus.size() == 1 ? menus.front() : nullptr;
      return menu != nullptr;
    });
    program->WaitForIdle();
    return menu;
  }

  // The tool bar dragged off by its grip, floating; its window.
  HWND FloatToolBar() { return FloatMainToolBar(*program, main, POINT{420, 260}); }
  HWND OpenCustomize(HWND bar) { return ::OpenCustomize(*program, bar); }

  // Right-clicks a point of a bar while customizing: the link's customizing menu, nullptr
  // when none opened (a lost click is tried again).
  HWND OpenCustomizingMenu(HWND bar, POINT client) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      program->WaitForIdle();
      ClickClient(bar, client, MouseButton::Right);
      HWND menu = nullptr;
      WaitUntil([&] {
        std::vector<HWND> menus = Shown("ParloxBarMenu");
        menu = menus.empty() ? nullptr : menus.front();
        return menu != nullptr;
      }, 3000);
      if (menu) {
        program->WaitForIdle();
        return menu;
      }
    }
    return nullptr;
  }
  bool CloseMenus() {
    PressKey(VK_ESCAPE);
    return WaitUntil([&] { return Shown("ParloxBarMenu").empty(); });
  }

  // Shows the dialog's " Commands " page.
  static bool ShowCommandsPage(HWND dialog) {
    HWND tabs = Child(dialog, "SysTabControl32");
    if (!tabs) return false;
    RECT tab = TabItemRect(tabs, 1);
    ClickClient(tabs, CentreOf(tab));
    return WaitUntil([&] { return ListBoxWith(dialog, "Hilfe") != nullptr; });
  }
};

}  // namespace

// Resting on a tool-bar button shows the bars' hint window, not the HTML hint, at the
// cursor moved 20 pixels down: its text with the shortcut, a raised outer edge (light top
// and left, dark bottom and right) around the info colour.
TEST_F(BarsDriven, ToolTipsShowAtTheHintPointWithARaisedEdge) {
  Start();
  HWND window = FindMainToolBar(main, program->Id());
  ASSERT_NE(window, nullptr);
  MainToolBar bar(window);
  ASSERT_TRUE(BringToFront(main));
  MoveMouseToClient(window, bar.Centre(kStart));
  HWND hint = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<HWND> shown = Shown("ParloxBarHint");
    hint = shown.empty() ? nullptr : shown.front();
    return hint != nullptr;
  }, 6000)) << "no tool-tip";
  ::Sleep(200);  // painted
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT r = WindowRect(hint);
  EXPECT_EQ(r.left, cursor.x);
  EXPECT_EQ(r.top, cursor.y + 20);
  EXPECT_EQ(WindowText(hint), "Start (F7)");
  EXPECT_TRUE(Shown("ParloxHint").empty()) << "the application's hint window showed too";

  ScreenImage shown(nullptr, r);
  int w = r.right - r.left, h = r.bottom - r.top;
  COLORREF light = ::GetSysColor(COLOR_3DLIGHT), dark = ::GetSysColor(COLOR_3DDKSHADOW);
  COLORREF info = ::GetSysColor(COLOR_INFOBK);
  EXPECT_EQ(shown.Pixel(r.left, r.top + h / 2), light);
  EXPECT_EQ(shown.Pixel(r.left + w / 2, r.top), light);
  EXPECT_EQ(shown.Pixel(r.right - 1, r.top + h / 2), dark);
  EXPECT_EQ(shown.Pixel(r.left + w / 2, r.bottom - 1), dark);
  EXPECT_EQ(shown.Pixel(r.left + 1, r.top + 1), info);
  EXPECT_EQ(shown.Pixel(r.right - 2, r.bottom - 2), info);
  EXPECT_TRUE(shown.Ink(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2)) << "no text";
  SaveScreenshot("main_window_tooltip", nullptr, Around(WindowRect(window), r));
}

// F1 in an open menu closes the menus (the program has no help file: nothing else shows).
TEST_F(BarsDriven, FOneInAnOpenMenuClosesIt) {
  Start();
  HWND menu_bar = FindMenuBar(main);
  ASSERT_NE(menu_bar, nullptr);
  ASSERT_NE(OpenFirstMenu(menu_bar), nullptr) << "no menu opened";
  PressKey(VK_F1);
  EXPECT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); })) << "the menu stayed open";
  program->WaitForIdle();
  EXPECT_TRUE(program->Running());
  EXPECT_EQ(WaitForSystemDialog(program->Id(), 300).window, nullptr);
  // The menu bar works on: its menu opens again (a click, not the second half of a
  // double click).
  ::Sleep(::GetDoubleClickTime() + 100);
  RECT client;
  ::GetClientRect(menu_bar, &client);
  ClickClient(menu_bar, POINT{30, client.bottom / 2});
  EXPECT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").size() == 1; }));
  PressKey(VK_ESCAPE);
}

// Resting on a menu entry shows no tool-tip: a menu in menu mode has its entries' hints on
// the status hint only, and neither the bars' hint window nor the HTML hint comes up.
TEST_F(BarsDriven, AMenuEntryShowsNoToolTip) {
  Start();
  HWND menu_bar = FindMenuBar(main);
  ASSERT_NE(menu_bar, nullptr);
  HWND menu = OpenFirstMenu(menu_bar);
  ASSERT_NE(menu, nullptr) << "no menu opened";
  // The first entry ("Optionen...", hint "Optionen") selected by the resting mouse: its row
  // takes the selection colour.
  POINT entry{40, 10};
  RECT row{entry.x, entry.y, entry.x + 1, entry.y + 1};
  COLORREF plain = ScreenImage(menu, row).Pixel(entry.x, entry.y);
  MoveMouseToClient(menu, POINT{entry.x + 1, entry.y});
  MoveMouseToClient(menu, entry);
  ASSERT_TRUE(WaitUntil([&] { return ScreenImage(menu, row).Pixel(entry.x, entry.y) != plain; }))
      << "the entry is not selected";
  // Longer than a tool-tip's delay (1 s) on a loaded machine.
  EXPECT_FALSE(WaitUntil([&] { return !Shown("ParloxBarHint").empty() || !Shown("ParloxHint").empty(); }, 2500))
      << "a tool-tip showed for a menu entry";
  EXPECT_TRUE(::IsWindowVisible(menu)) << "the menu closed";
  SaveScreenshot("menu_entry_without_tooltip", nullptr, Around(WindowRect(menu_bar), WindowRect(menu)));
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);
  EXPECT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); }));
}

// A right click on a category of the Commands page selects it and lists its commands.
TEST_F(BarsDriven, ARightClickOnACategoryListsItsCommands) {
  Start();
  HWND window = FindMainToolBar(main, program->Id());
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(BringToFront(main));
  HWND dialog = OpenCustomize(window);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  ASSERT_TRUE(ShowCommandsPage(dialog));
  HWND categories = ListBoxWith(dialog, "Hilfe");
  ASSERT_NE(categories, nullptr);
  std::vector<std::string> names = ListBoxTexts(categories);
  int help = static_cast<int>(std::find(names.begin(), names.end(), "Hilfe") - names.begin());
  ASSERT_NE(ListBoxSelection(categories), help);
  ClickClient(categories, CentreOf(ListBoxItemRect(categories, help)), MouseButton::Right);
  EXPECT_TRUE(WaitUntil([&] { return ListBoxSelection(categories) == help; }));
  HWND commands = nullptr;
  EXPECT_TRUE(WaitUntil([&] { return (commands = ListBoxWith(dialog, "\xdc&ber...")) != nullptr; }));
  if (commands) {
    EXPECT_EQ(ListBoxTexts(commands), std::vector<std::string>{"\xdc&ber..."});
  }
  EXPECT_TRUE(CloseCustomize(dialog));
}

// A floating tool bar stays visible and in front while the Customize dialog is open; a
// command dragged from the dialog lands on it; after Close it is still in front.
TEST_F(BarsDriven, AFloatingToolBarStaysInFrontWhileCustomizing) {
  Start();
  HWND floating = FloatToolBar();
  ASSERT_NE(floating, nullptr) << "the tool bar does not float";
  ASSERT_TRUE(BringToFront(main));
  ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(floating) && InFrontAt(floating, CentreOf(WindowRect(floating))); }));

  HWND dialog = OpenCustomize(floating);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  program->WaitForIdle();
  EXPECT_TRUE(::IsWindowVisible(floating)) << "the floating bar vanished";
  EXPECT_TRUE(InFrontAt(floating, CentreOf(WindowRect(floating)))) << "the floating bar is hidden behind";
  if (ScreenshotsWanted()) {
    ::Sleep(300);  // the dialog painted
    SaveScreenshot("customize_with_floating_toolbar");
  }

  // "Über..." of the category "Hilfe" dropped on the bar's last button.
  ASSERT_TRUE(ShowCommandsPage(dialog));
  HWND categories = ListBoxWith(dialog, "Hilfe");
  ASSERT_NE(categories, nullptr);
  std::vector<std::string> names = ListBoxTexts(categories);
  int help = static_cast<int>(std::find(names.begin(), names.end(), "Hilfe") - names.begin());
  ClickClient(categories, CentreOf(ListBoxItemRect(categories, help)));
  HWND commands = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (commands = ListBoxWith(dialog, "\xdc&ber...")) != nullptr; }));
  RECT row = ListBoxItemRect(commands, 0);
  POINT from = CentreOf(row);
  ::ClientToScreen(commands, &from);
  RECT bar_client;
  ::GetClientRect(floating, &bar_client);
  POINT to{bar_client.right - 8, bar_client.bottom - 8};
  ::ClientToScreen(floating, &to);
  program->WaitForIdle();
  DragMouse(from, to, 16);
  program->WaitForIdle();
  EXPECT_TRUE(::IsWindowVisible(floating));
  EXPECT_TRUE(InFrontAt(floating, CentreOf(WindowRect(floating))));
  SaveScreenshot("customize_command_dropped");

  ASSERT_TRUE(CloseCustomize(dialog));
  program->WaitForIdle();
  EXPECT_TRUE(::IsWindowVisible(floating));
  EXPECT_TRUE(WaitUntil([&] { return InFrontAt(floating, CentreOf(WindowRect(floating))); }))
      << "after Close the floating bar lies behind";
  SaveScreenshot("after_customize_closed");
  // The command landed where it was dropped: the mouse coming to rest there shows its
  // tool-tip.
  // (A bar takes the cursor's place when it selects: a move that comes right after
  // another may be taken for no move at all; the mouse then moves on by a pixel.)
  MoveMouseTo(CentreOf(WindowRect(floating)));
  HWND hint = nullptr;
  bool landed = false;
  for (int attempt = 0; attempt < 3 && !landed; ++attempt) {
    program->WaitForIdle();
    MoveMouseTo(POINT{to.x - attempt, to.y});
    landed = WaitUntil([&] {
      std::vector<HWND> shown = Shown("ParloxBarHint");
      hint = shown.empty() ? nullptr : shown.front();
      return hint && WindowText(hint) == "\xdc" "ber";
    }, 2500);
  }
  EXPECT_TRUE(landed) << "no command under the drop point: " << (hint ? WindowText(hint) : std::string("no tool-tip"));
  SaveScreenshot("after_customize_floating_toolbar");
}

// While customizing, a right click on a tool-bar button and on a menu-bar title opens the
// link's customizing menu, and the link keeps its black customizing frame while that menu
// is open (and the button after the menu's "Begin a Group" laid the bar out again); the
// menu's Delete removes that link (another one, framed differently, lies at the point
// afterwards).
TEST_F(BarsDriven, ARightClickedLinkIsFramedWhileItsCustomizingMenuIsOpen) {
  Start();
  HWND toolbar = FindMainToolBar(main, program->Id());
  HWND menu_bar = FindMenuBar(main);
  ASSERT_TRUE(toolbar && menu_bar);
  ASSERT_TRUE(BringToFront(main));
  MainToolBar buttons(toolbar);
  HWND dialog = OpenCustomize(toolbar);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  RECT titles;
  ::GetClientRect(menu_bar, &titles);
  struct Case {
    const char* where;
    HWND bar;
    POINT at;
    int width;  // of the framed link, 0 when not known
    const char* shot;
  } cases[] = {
      {"tool bar", toolbar, buttons.Centre(kConfig), buttons.Width(kConfig), "customizing_menu_on_toolbar_button"},
      {"menu bar", menu_bar, POINT{30, titles.bottom / 2}, 0, "customizing_menu_on_menu_bar_title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    program->WaitForIdle();
    RECT client;
    ::GetClientRect(c.bar, &client);
    ScreenImage before(c.bar, client);
    HWND menu = OpenCustomizingMenu(c.bar, c.at);
    ASSERT_NE(menu, nullptr) << "no customizing menu";
    Span framed;
    EXPECT_TRUE(WaitUntil([&] { return (framed = FrameAround(c.bar, before, c.at.x)).Width() > 0; }, 2000))
        << "the link shows no customizing frame while its menu is open";
    if (c.width) {
      EXPECT_EQ(framed.Width(), c.width);
    }
    ::Sleep(200);  // the menu painted
    SaveScreenshot(c.shot, nullptr, Around(WindowRect(c.bar), WindowRect(menu)));
    if (c.width) {
      // "Begin a &Group": the bar is laid out again and the button keeps its frame.
      PressKey('G');
      ASSERT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); }));
      program->WaitForIdle();
      // Painted anew, the button lies further right, after the group's separator.
      Span moved;
      EXPECT_TRUE(WaitUntil([&] {
        moved = FrameAround(c.bar, before, c.at.x);
        return moved.Width() > 0 && moved.left > framed.left;
      }, 3000)) << "the frame went with the new layout";
      EXPECT_EQ(moved.Width(), c.width);
      if (ScreenshotsWanted()) {
        ::Sleep(500);  // the place of the closed menu painted again
        SaveScreenshot("toolbar_button_after_begin_a_group", c.bar, client);
      }
      menu = OpenCustomizingMenu(c.bar, c.at);
      ASSERT_NE(menu, nullptr) << "no customizing menu";
    }
    PressKey('D');  // "&Delete"
    ASSERT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); })) << "Delete did not close the menu";
    program->WaitForIdle();
    ScreenImage remaining(c.bar, client);
    if (OpenCustomizingMenu(c.bar, c.at)) {
      Span now;
      WaitUntil([&] { return (now = FrameAround(c.bar, remaining, c.at.x)).Width() > 0; }, 2000);
      EXPECT_TRUE(now.left != framed.left || now.right != framed.right) << "the link is still there";
      EXPECT_TRUE(CloseMenus());
    }
  }
  EXPECT_TRUE(CloseCustomize(dialog));
}

// While the name dialog of a new tool bar is open over the Customize dialog, it owns the
// input: a click on a tool-bar button selects nothing and a drag moves nothing; the name
// dialog stays in front with its field focused.
TEST_F(BarsDriven, TheNameDialogOfANewToolBarOwnsTheInput) {
  Start();
  HWND toolbar = FindMainToolBar(main, program->Id());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(BringToFront(main));
  MainToolBar buttons(toolbar);
  HWND dialog = OpenCustomize(toolbar);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  ClickClient(ChildWithText(dialog, "Button", "&New..."), POINT{10, 10});
  HWND name = WaitForTopLevel(program->Id(), "ParloxForm", "Custom ", 3000);
  ASSERT_NE(name, nullptr) << "no name dialog";
  HWND field = Child(name, "Edit");
  ASSERT_NE(field, nullptr);
  program->WaitForIdle();
  ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == name && FocusOfThread(name) == field; }));

  RECT client;
  ::GetClientRect(toolbar, &client);
  ScreenImage before(toolbar, client);
  POINT load = buttons.Centre(kLoad);
  ClickClient(toolbar, load);
  program->WaitForIdle();
  ::Sleep(300);
  EXPECT_EQ(FrameAround(toolbar, before, load.x).Width(), 0) << "the click selected a link";
  EXPECT_EQ(::GetForegroundWindow(), name);
  EXPECT_EQ(FocusOfThread(name), field) << "the name field lost the focus";
  SaveScreenshot("name_dialog_after_toolbar_click");

  POINT from = load;
  ::ClientToScreen(toolbar, &from);
  ::Sleep(::GetDoubleClickTime() + 50);
  DragMouse(from, POINT{from.x + 10, from.y + 200});
  program->WaitForIdle();
  EXPECT_EQ(::GetForegroundWindow(), name);
  EXPECT_EQ(FocusOfThread(name), field);

  PressKey(VK_ESCAPE);  // the name dialog cancelled
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(name); }));
  program->WaitForIdle();
  ScreenImage unselected(toolbar, client);
  HWND menu = OpenCustomizingMenu(toolbar, load);
  ASSERT_NE(menu, nullptr) << "no customizing menu";
  Span framed;
  EXPECT_TRUE(WaitUntil([&] { return (framed = FrameAround(toolbar, unselected, load.x)).Width() > 0; }, 2000));
  EXPECT_EQ(framed.Width(), buttons.Width(kLoad)) << "another button than Laden... lies first";
  EXPECT_TRUE(CloseMenus());
  EXPECT_TRUE(CloseCustomize(dialog));
}

// With the Customize dialog open, the floating tool bar goes while another program is in
// front and comes back when the user returns to the dialog.
TEST_F(BarsDriven, TheFloatingToolBarComesBackWithTheCustomizeDialog) {
  Start();
  HWND floating = FloatToolBar();
  ASSERT_NE(floating, nullptr) << "the tool bar does not float";
  ASSERT_TRUE(BringToFront(main));
  HWND dialog = OpenCustomize(floating);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  program->WaitForIdle();
  ASSERT_TRUE(::IsWindowVisible(floating));

  OtherProgramWindow other;
  ASSERT_TRUE(other.Activate());
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindowVisible(floating); })) << "the bar stayed over the other program";
  SaveScreenshot("customize_while_another_program_is_in_front");

  RECT d;
  ::GetClientRect(dialog, &d);
  ClickClient(dialog, POINT{6, d.bottom - 6});  // the dialog's own background
  ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == dialog; })) << "the dialog did not come to the front";
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(floating); })) << "the floating bar did not come back";
  program->WaitForIdle();
  ::Sleep(200);
  EXPECT_TRUE(InFrontAt(floating, CentreOf(WindowRect(floating))));
  SaveScreenshot("customize_after_returning");
  EXPECT_TRUE(CloseCustomize(dialog));
}

// Leaving a button before its tool-tip showed and crossing to the next button over a place
// without buttons: the next tool-tip waits its whole delay (the short wait is only for
// sweeping on from a tool-tip just shown).
TEST_F(BarsDriven, AToolTipAcrossAGapWaitsItsDelay) {
  Start();
  HWND window = FindMainToolBar(main, program->Id());
  ASSERT_NE(window, nullptr);
  MainToolBar bar(window);
  ASSERT_TRUE(BringToFront(main));
  RECT r = WindowRect(window);
  MoveMouseToClient(window, bar.Centre(kLoad));
  program->WaitForIdle();
  MoveMouseTo(POINT{r.left + bar.Centre(kLoad).x, r.bottom + 40});  // the gap, below the bar
  program->WaitForIdle();
  ::Sleep(100);
  MoveMouseToClient(window, bar.Centre(kStart));
  EXPECT_FALSE(WaitUntil([&] { return !Shown("ParloxBarHint").empty(); }, 500)) << "the tool-tip came at once";
  HWND hint = nullptr;
  EXPECT_TRUE(WaitUntil([&] {
    std::vector<HWND> shown = Shown("ParloxBarHint");
    hint = shown.empty() ? nullptr : shown.front();
    return hint != nullptr;
  }, 6000)) << "no tool-tip after the delay";
  if (hint) {
    EXPECT_EQ(WindowText(hint), "Start (F7)");
  }
}

// The tool bar's mark opens the quick-customizing window; turning the mouse wheel
// elsewhere (over the session list) closes it, as a click there would.
TEST_F(BarsDriven, TheWheelTurnedElsewhereClosesTheQuickCustomizingWindow) {
  Start();
  HWND toolbar = FindMainToolBar(main, program->Id());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(BringToFront(main));
  RECT client;
  ::GetClientRect(toolbar, &client);
  HWND quick = nullptr;
  for (int attempt = 0; attempt < 3 && !quick; ++attempt) {
    program->WaitForIdle();
    ClickClient(toolbar, POINT{client.right - 5, client.bottom / 2});
    WaitUntil([&] {
      std::vector<HWND> shown = Shown("ParloxBarQuickControl");
      quick = shown.empty() ? nullptr : shown.front();
      return quick != nullptr;
    }, 3000);
  }
  ASSERT_NE(quick, nullptr) << "the mark opened no quick-customizing window";
  program->WaitForIdle();
  RECT list = WindowRect(sessions);
  MoveMouseTo(CentreOf(list));
  program->WaitForIdle();
  EXPECT_TRUE(::IsWindowVisible(quick)) << "a move alone closed the window";
  if (ScreenshotsWanted()) {
    ::Sleep(200);
    SaveScreenshot("quick_customizing_before_the_wheel");
  }
  TurnWheel();
  EXPECT_TRUE(WaitUntil([&] { return Shown("ParloxBarQuickControl").empty(); }, 3000))
      << "the wheel turned elsewhere left the quick-customizing window open";
  program->WaitForIdle();
  EXPECT_TRUE(program->Running());
}

// While customizing, the "Online" title is clicked (its menu opens) and then dragged down
// into that menu: the menu closes as the drag starts, and the drop shows no error.
TEST_F(BarsDriven, AMenuTitleDraggedIntoItsOpenMenuClosesItFirst) {
  Start();
  HWND menu_bar = FindMenuBar(main);
  HWND toolbar = FindMainToolBar(main, program->Id());
  ASSERT_TRUE(menu_bar && toolbar);
  ASSERT_TRUE(BringToFront(main));
  // Where "Online" lies: its menu opens below the title's left edge (Alt+O).
  Press('O', {VK_MENU});
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    std::vector<HWND> menus = Shown("ParloxBarMenu");
    menu = menus.size() == 1 ? menus.front() : nullptr;
    return menu != nullptr;
  })) << "Alt+O opened no menu";
  RECT bar_rect = WindowRect(menu_bar), client;
  ::GetClientRect(menu_bar, &client);
  POINT title{WindowRect(menu).left - bar_rect.left + 12, client.bottom / 2};
  PressKey(VK_ESCAPE);
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); }));

  HWND dialog = OpenCustomize(toolbar);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  program->WaitForIdle();
  menu = nullptr;
  for (int attempt = 0; attempt < 3 && !menu; ++attempt) {
    ClickClient(menu_bar, title);
    WaitUntil([&] {
      std::vector<HWND> menus = Shown("ParloxBarMenu");
      menu = menus.size() == 1 ? menus.front() : nullptr;
      return menu != nullptr;
    }, 3000);
  }
  ASSERT_NE(menu, nullptr) << "the customizing click opened no menu";
  program->WaitForIdle();
  ::Sleep(::GetDoubleClickTime() + 50);  // the press starts a drag, not a double click
  RECT opened = WindowRect(menu);
  POINT from = title;
  ::ClientToScreen(menu_bar, &from);
  POINT into{opened.left + 30, opened.bottom - 12};  // on the menu's last entry
  bool closed = false;
  DragMouse(from, into, 10, [&] {
    closed = WaitUntil([&] { return Shown("ParloxBarMenu").empty(); }, 2000);
    SaveScreenshot("menu_title_dragged_over_its_menu", nullptr, Around(bar_rect, opened));
  });
  EXPECT_TRUE(closed) << "the title's menu stayed open while the title was dragged";
  MessageBox box = WaitForMessageBox(1500);
  EXPECT_EQ(box.window, nullptr) << "the drop showed: " << box.text;
  if (box.window) Confirm(box);
  program->WaitForIdle();
  EXPECT_TRUE(program->Running());
  SaveScreenshot("menu_title_dropped");
  EXPECT_TRUE(CloseCustomize(dialog));
}

// While customizing, "Start" is made to begin a group and then dragged behind "News
// bestellen...": it arrives with its separator (and "MultiStart", now first after the
// gap it left, begins the group there).
TEST_F(BarsDriven, AGroupStartingButtonDraggedKeepsItsSeparator) {
  Start();
  HWND toolbar = FindMainToolBar(main, program->Id());
  ASSERT_NE(toolbar, nullptr);
  ASSERT_TRUE(BringToFront(main));
  MainToolBar buttons(toolbar);
  program->WaitForIdle();
  std::vector<int> designed = GreenGlyphs(toolbar);  // Start, MultiStart
  ASSERT_EQ(designed.size(), 2u) << Columns(designed);
  HWND dialog = OpenCustomize(toolbar);
  ASSERT_NE(dialog, nullptr) << "no Customize dialog";
  HWND menu = OpenCustomizingMenu(toolbar, buttons.Centre(kStart));
  ASSERT_NE(menu, nullptr) << "no customizing menu";
  PressKey('G');  // "Begin a &Group"
  ASSERT_TRUE(WaitUntil([&] { return Shown("ParloxBarMenu").empty(); }));
  program->WaitForIdle();
  std::vector<int> grouped;
  ASSERT_TRUE(WaitUntil([&] { return (grouped = GreenGlyphs(toolbar)).size() == 2 && grouped[0] > designed[0]; }))
      << "Start did not move behind a separator";
  int separator = grouped[0] - designed[0];

  // Start, now behind its separator, is dragged onto the end of "News bestellen...".
  POINT from{buttons.Centre(kStart).x + separator, buttons.Centre(kStart).y};
  POINT to{buttons.Centre(kOrderNews).x + separator + buttons.Width(kOrderNews) / 2 - 4, buttons.Centre(kOrderNews).y};
  ::ClientToScreen(toolbar, &from);
  ::ClientToScreen(toolbar, &to);
  ::Sleep(::GetDoubleClickTime() + 50);
  program->WaitForIdle();
  DragMouse(from, to, 12);
  program->WaitForIdle();
  std::vector<int> moved;
  // MultiStart in Start's place behind the first separator, then Start after "News
  // bestellen..." behind a separator of its own (each glyph's green as far into its
  // button as before).
  int expected_multi = designed[1] - buttons.Width(kStart) + separator;
  int expected_start = designed[0] + buttons.Width(kMultiStart) + buttons.Width(kOrderNews) + 2 * separator;
  EXPECT_TRUE(WaitUntil([&] {
    moved = GreenGlyphs(toolbar);
    return moved.size() == 2 && moved[0] == expected_multi && moved[1] == expected_start;
  }, 3000)) << "glyphs at " << Columns(moved) << "; expected " << expected_multi << ", " << expected_start
            << " (a separator is " << separator << " wide)";
  if (ScreenshotsWanted()) {
    ::Sleep(300);
    RECT client;
    ::GetClientRect(toolbar, &client);
    SaveScreenshot("group_start_dragged_keeps_its_separator", toolbar, client);
  }
  EXPECT_TRUE(CloseCustomize(dialog));
}
