// The main window's menu bar, worked with the real mouse: a title opens its menu at
// once, the open menu follows the mouse across the titles, an outside click closes it,
// and an entry that ends the program runs from inside its menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "parlox_program.h"

using namespace guidriver;

namespace {

HWND FindMenuBar(HWND main) {
  for (HWND child : Children(main, "ParloxBarWindow")) {
    if (WindowText(child) == "Main Menu") return child;
  }
  return nullptr;
}

// The open menu windows of the program (top-level, visible).
std::vector<HWND> OpenMenus(DWORD process) { return TopLevelWindows(process, "ParloxBarMenu"); }

RECT WindowRect(HWND window) {
  RECT r;
  ::GetWindowRect(window, &r);
  return r;
}

}  // namespace

TEST_F(ParloxProgram, MenusOpenByClickFollowTheMouseAndRunTheirEntries) {
  Start();
  HWND bar = FindMenuBar(main);
  ASSERT_NE(bar, nullptr) << "no menu bar";
  ASSERT_TRUE(BringToFront(main));
  RECT client;
  ::GetClientRect(bar, &client);
  int middle = client.bottom / 2;
  // "Parlox", the first title, opens below the bar.
  ClickClient(bar, POINT{30, middle});
  ASSERT_TRUE(WaitUntil([&] { return OpenMenus(program->Id()).size() == 1; })) << "no menu opened";
  HWND first = OpenMenus(program->Id()).front();
  RECT bar_rect = WindowRect(bar), first_rect = WindowRect(first);
  EXPECT_GE(first_rect.top, bar_rect.bottom - 2);
  EXPECT_LE(first_rect.left, bar_rect.left + 30);
  // Sweeping right along the bar: the next title's menu replaces it, further right.
  HWND next = nullptr;
  for (int x = 40; x < client.right && !next; x += 8) {
    MoveMouseToClient(bar, POINT{x, middle});
    WaitUntil([&] {
      std::vector<HWND> menus = OpenMenus(program->Id());
      if (menus.size() == 1 && WindowRect(menus.front()).left > first_rect.left) next = menus.front();
      return next != nullptr;
    }, 150);
  }
  ASSERT_NE(next, nullptr) << "the menu did not follow the mouse";
  EXPECT_EQ(OpenMenus(program->Id()).size(), 1u);
  // A click in the session list closes it and leaves the program running.
  RECT list = WindowRect(sessions);
  ClickAt(POINT{(list.left + list.right) / 2, (list.top + list.bottom) / 2});
  ASSERT_TRUE(WaitUntil([&] { return OpenMenus(program->Id()).empty(); })) << "the menu stayed open";
  // "Parlox" again, then its entry "Ende" by its letter: the program ends.
  ClickClient(bar, POINT{30, middle});
  ASSERT_TRUE(WaitUntil([&] { return OpenMenus(program->Id()).size() == 1; }));
  PressKey('E');
  ASSERT_TRUE(program->WaitForExit(5000)) << "Ende did not close the program";
  EXPECT_EQ(program->ExitCode(), 0u);
}
