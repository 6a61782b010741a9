// The main window's menu bar, worked with the real mouse: a title opens its menu at
// once, the open menu follows the mouse across the titles, an outside click closes it,
// and an entry that ends the program runs from inside its menu.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "parlox_program.h"
#include "tests/guidriver/screen_capture.h"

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

// Clicks the bar's first title, "Parlox": its menu window, nullptr when none opened.
HWND OpenFirstMenu(HWND bar, DWORD process) {
  RECT client;
  ::GetClientRect(bar, &client);
  ClickClient(bar, POINT{30, client.bottom / 2});
  if (!WaitUntil([&] { return OpenMenus(process).size() == 1; })) return nullptr;
  return OpenMenus(process).front();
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
  HWND first = OpenFirstMenu(bar, program->Id());
  ASSERT_NE(first, nullptr) << "no menu opened";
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
  ASSERT_NE(OpenFirstMenu(bar, program->Id()), nullptr);
  PressKey('E');
  ASSERT_TRUE(program->WaitForExit(5000)) << "Ende did not close the program";
  EXPECT_EQ(program->ExitCode(), 0u);
}

// The "Parlox" menu as the user sees it in the flat style: a 1-pixel edge in the shadow
// colour, inside it a ring in the window colour around the entries, and a 2-pixel shadow
// along the right and bottom edges, its strips starting 2 pixels in from the top and the
// left.
TEST_F(ParloxProgram, FlatMenuFrameIsAnEdgeAWindowRingAndAShadow) {
  Start();
  HWND bar = FindMenuBar(main);
  ASSERT_NE(bar, nullptr) << "no menu bar";
  ASSERT_TRUE(BringToFront(main));
  HWND menu = OpenFirstMenu(bar, program->Id());
  ASSERT_NE(menu, nullptr) << "no menu opened";
  RECT w = WindowRect(menu);
  const COLORREF edge = ::GetSysColor(COLOR_BTNSHADOW), ring = ::GetSysColor(COLOR_WINDOW);
  int middle_x = (w.left + w.right) / 2, middle_y = (w.top + w.bottom) / 2;
  RECT around = w;
  ::InflateRect(&around, 6, 6);
  // Painted once the corner pixels show the edge.
  ASSERT_TRUE(WaitUntil([&] {
    ScreenImage shown(nullptr, around);
    return shown.Pixel(w.left, w.top) == edge && shown.Pixel(w.right - 3, w.bottom - 3) == edge;
  })) << "the menu's frame was not drawn";
  ScreenImage shown(nullptr, around);
  SaveScreenshot("flat_menu_frame", nullptr, around);
  struct Probe {
    const char* where;
    int x, y;
    COLORREF expected;
  } probes[] = {
      {"edge left", w.left, middle_y, edge},          {"edge top", middle_x, w.top, edge},
      {"edge right", w.right - 3, middle_y, edge},    {"edge bottom", middle_x, w.bottom - 3, edge},
      {"ring left", w.left + 1, middle_y, ring},      {"ring top", middle_x, w.top + 1, ring},
      {"ring right", w.right - 4, middle_y, ring},    {"ring bottom", middle_x, w.bottom - 4, ring},
      {"ring top left", w.left + 1, w.top + 1, ring}, {"ring bottom right", w.right - 4, w.bottom - 4, ring},
  };
  for (const Probe& p : probes) {
    COLORREF c = shown.Pixel(p.x, p.y);
    EXPECT_EQ(c, p.expected) << p.where << " at " << p.x - w.left << "," << p.y - w.top << ": " << std::hex << c;
  }
  // The shadow: one colour along the right and the bottom, not the edge's or the ring's.
  COLORREF shadow = shown.Pixel(w.right - 1, middle_y);
  EXPECT_NE(shadow, edge);
  EXPECT_NE(shadow, ring);
  for (POINT p : {POINT{w.right - 2, middle_y}, POINT{w.right - 1, w.top + 2}, POINT{w.right - 2, w.bottom - 1},
                  POINT{middle_x, w.bottom - 1}, POINT{middle_x, w.bottom - 2}, POINT{w.left + 2, w.bottom - 1}}) {
    EXPECT_EQ(shown.Pixel(p.x, p.y), shadow) << "shadow at " << p.x - w.left << "," << p.y - w.top;
  }
  PressKey(VK_ESCAPE);
  ASSERT_TRUE(WaitUntil([&] { return OpenMenus(program->Id()).empty(); }));
}
