// Dock sites: which row a drop point means, how windows share a row, and the modal drag
// ending when another window takes the mouse.
#include <gtest/gtest.h>

#include "bars/customizing_mode.h"
#include "toolbar_window_fixture.h"

namespace {
using S = BarWindowTest::Spec;

TdxDockControl* TopSite(TdxBarManager* manager) { return manager->Bars().DockControls(TdxBarDockingStyle::dsTop); }

POINT SitePoint(TdxDockControl* site, int x, int y) {
  POINT p{x, y};
  ::ClientToScreen(site->Handle(), &p);
  return p;
}
}  // namespace

// In a top site with one row of height h, a point 0-8 pixels into the row keeps it, 9-13
// pixels opens a new row after it, and from 14 on it means the next row (new, as there is
// none). Above the rows the band of 23 pixels mirrors this: its first 9 pixels answer row
// -1 (docking takes row 0 for it), the next 5 a new row 0, the rest row 0. Below the rows
// and above the band a new row at the end or the start.
TEST_F(BarWindowTest, RowAtPointCutsEachBandIntoThreeZones) {
  TdxBar* bar = ShowBar({S{}});
  TdxDockControl* site = TopSite(manager);
  ASSERT_EQ(site->RowCount(), 1);
  int h = site->RowSize(0);
  ASSERT_GE(h, 22);
  struct Case {
    int y;
    int row;
    bool new_row;
  } cases[] = {{0, 0, false},   {8, 0, false},   {9, 1, true},    {13, 1, true},    {14, 1, true},
               {h - 1, 1, true}, {h, 1, true},    {h + 30, 1, true}, {-1, 0, false},   {-9, 0, false},
               {-10, 0, true},  {-14, 0, true},  {-15, -1, false}, {-23, -1, false}, {-24, 0, true},
               {-40, 0, true}};
  for (const Case& c : cases) {
    bool new_row = false;
    EXPECT_EQ(site->RowAtPoint(SitePoint(site, 10, c.y), new_row), c.row) << c.y;
    EXPECT_EQ(new_row, c.new_row) << c.y;
  }
  (void)bar;
}

// A bar dropped in the first 9 pixels of the band above the rows joins the first row;
// 5 pixels further down it opens a new first row.
TEST_F(BarWindowTest, DropAboveTheRowsJoinsTheFirstRow) {
  struct Case {
    int y;
    int rows;
    int first_row_columns;
  } cases[] = {{-20, 1, 2}, {-15, 1, 2}, {-12, 2, 1}};
  for (const Case& c : cases) {
    TdxBar* first = ShowBar({S{}}, TdxBarDockingStyle::dsTop, "first");
    TdxBar* second = ShowBar({S{}}, TdxBarDockingStyle::dsNone, "second");
    TdxDockControl* site = TopSite(manager);
    ASSERT_EQ(site->RowCount(), 1);
    TdxBarControl* window = Window(second);
    ASSERT_NE(window, nullptr);
    window->SetDocked(TdxBarDockingStyle::dsTop, site);
    site->Dock(window, SitePoint(site, 100, c.y), true, false);
    EXPECT_EQ(site->RowCount(), c.rows) << c.y;
    EXPECT_EQ(site->Rows(0)->ColCount(), c.first_row_columns) << c.y;
    delete second;
    delete first;
  }
}

// The same zones with two rows: 14 pixels or more into the first row means the second.
TEST_F(BarWindowTest, RowAtPointFindsTheSecondRow) {
  TdxBar* first = ShowBar({S{}}, TdxBarDockingStyle::dsTop, "first");
  TdxBar* second = AddBar("second");
  Link(second->ItemLinks(), new TFixedSizeItem(form.get()));
  second->SetRow(1);
  second->OneOnRow = true;
  second->SetDockingStyle(TdxBarDockingStyle::dsTop);
  second->SetVisible(true);
  TdxDockControl* site = TopSite(manager);
  ASSERT_EQ(site->RowCount(), 2);
  int h = site->RowSize(0);
  bool new_row = true;
  EXPECT_EQ(site->RowAtPoint(SitePoint(site, 10, 14), new_row), 1);
  EXPECT_FALSE(new_row);
  EXPECT_EQ(site->RowAtPoint(SitePoint(site, 10, h + 3), new_row), 1);
  EXPECT_FALSE(new_row);
  EXPECT_EQ(site->RowAtPoint(SitePoint(site, 10, h + 10), new_row), 2);
  EXPECT_TRUE(new_row);
  (void)first;
}

// When a docked bar's drag starts, the cursor is moved across to a point of its row: the
// middle of the stretch from where the band before the row answers this row to where the
// row's own band stops answering it. Near sites (top, left) reach 9 pixels into the row,
// far sites (bottom, right) 14 pixels less than the row is thick, so the point lies at the
// row's start there and one pixel in here, for 26-pixel rows. Around that point the user
// may stray 8 pixels either way without leaving the row.
TEST_F(BarWindowTest, RowPointsLieInTheStretchThatKeepsTheRow) {
  using D = TdxBarDockingStyle;
  struct Case {
    D style;
    int offset;  // the point, from the row's start across the site
  } cases[] = {{D::dsTop, 0}, {D::dsLeft, 0}, {D::dsBottom, 1}, {D::dsRight, 1}};
  for (const Case& c : cases) {
    TdxBar* first = ShowBar({S{22, 22}}, c.style, "first");
    TdxBar* second = AddBar("second");
    Link(second->ItemLinks(), new TFixedSizeItem(form.get()));
    static_cast<TFixedSizeItem*>(second->ItemLinks().Items(0)->Item())->width = 22;
    second->SetRow(1);
    second->OneOnRow = true;
    second->SetDockingStyle(c.style);
    second->SetVisible(true);
    TdxDockControl* site = manager->Bars().DockControls(c.style);
    ASSERT_EQ(site->RowCount(), 2) << static_cast<int>(c.style);
    ASSERT_EQ(site->RowSize(0), 26) << static_cast<int>(c.style);
    ASSERT_EQ(site->RowSize(1), 26) << static_cast<int>(c.style);
    bool vertical = site->IsVertical();
    manager->Bars().Dragging = true;
    for (int row = 0; row < 2; ++row) {
      RECT band = site->RowRect(row);
      int start = vertical ? band.left : band.top;
      POINT origin{0, 0};
      ::ClientToScreen(site->Handle(), &origin);
      POINT p{origin.x + 5, origin.y + 5};
      site->RowPoint(row, false, p);
      int across = vertical ? p.x - origin.x : p.y - origin.y;
      EXPECT_EQ(across - start, c.offset) << static_cast<int>(c.style) << " row " << row;
      for (int stray : {-8, 8}) {
        POINT moved = p;
        (vertical ? moved.x : moved.y) += stray;
        bool new_row = true;
        EXPECT_EQ(site->RowAtPoint(moved, new_row), row) << static_cast<int>(c.style) << " row " << row << " " << stray;
        EXPECT_FALSE(new_row) << static_cast<int>(c.style) << " row " << row << " " << stray;
      }
    }
    manager->Bars().Dragging = false;
    delete second;
    delete first;
  }
}

// Two bars too long for their row, the second placed far right: it is cut down to its
// minimum (its first link and the mark) and marked truncated; the first takes the rest
// from the row's start.
TEST_F(BarWindowTest, TwoBarsTooLongForTheRowShareIt) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  form->SetClientWidth(250);
  TdxBar* first = ShowBar({S{60}, S{60}, S{60}}, TdxBarDockingStyle::dsTop, "first");
  TdxBar* second = AddBar("second");
  for (int i = 0; i < 3; ++i) Link(second->ItemLinks(), new TFixedSizeItem(form.get()))->Item();
  for (int i = 0; i < 3; ++i) static_cast<TFixedSizeItem*>(second->ItemLinks().Items(i)->Item())->width = 60;
  second->SetRow(0);
  second->SetDockedLeft(1000);
  second->SetDockingStyle(TdxBarDockingStyle::dsTop);
  second->SetVisible(true);
  TdxDockControl* site = TopSite(manager);
  ASSERT_EQ(site->RowCount(), 1);
  ASSERT_EQ(site->Rows(0)->ColCount(), 2);
  TdxBarControl* a = Window(first);
  TdxBarControl* b = Window(second);
  int frame = second->NonClientWidth(TdxBarDockingStyle::dsTop);
  int b_min = 60 + 11 + frame;  // the first link and the mark
  EXPECT_TRUE(b->Truncated);
  EXPECT_EQ(b->Width(), b_min);
  EXPECT_EQ(b->Left() + b->Width(), site->ClientWidth());
  EXPECT_EQ(a->Left(), 0);
  EXPECT_EQ(a->Width(), site->ClientWidth() - b_min);
}

// A whole-row bar never shares its row: a bar docked into it gets a row of its own.
TEST_F(BarWindowTest, WholeRowBarNeverSharesItsRow) {
  TdxBar* menu = ShowWholeRowBar("menu");
  TdxDockControl* site = TopSite(manager);
  ASSERT_EQ(site->RowCount(), 1);
  EXPECT_EQ(Window(menu)->Width(), site->ClientWidth());
  TdxBar* other = AddBar("other");
  Link(other->ItemLinks(), new TFixedSizeItem(form.get()));
  other->SetRow(0);
  other->SetDockingStyle(TdxBarDockingStyle::dsTop);
  other->SetVisible(true);
  EXPECT_EQ(site->RowCount(), 2);
  EXPECT_EQ(site->Rows(0)->ColCount(), 1);
  EXPECT_EQ(site->Rows(1)->ColCount(), 1);
}

// Next to a whole-row bar alone in the site, a bar that must take a row of its own goes
// above or below it by where it was meant to be: shown at a stored row past the rows (a
// tool bar reset to its design, "row 1" below the menu), below; shown at the menu's own
// stored row, or dropped onto the menu's row by the mouse, above.
TEST_F(BarWindowTest, ABarMeantForARowPastTheRowsDocksBelowAWholeRowBar) {
  struct Case {
    const char* name;
    bool dropped;     // by the mouse, onto the menu's row; else shown at its stored row
    int stored_row;
    int expected_row;  // of the bar; the menu's is the other one
  } cases[] = {{"stored row 1", false, 1, 1},
               {"stored row 5", false, 5, 1},
               {"stored row 0", false, 0, 0},
               {"dropped onto the menu's row", true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TdxBar* menu = ShowWholeRowBar("menu");
    TdxDockControl* site = TopSite(manager);
    ASSERT_EQ(site->RowCount(), 1);
    TdxBar* other = AddBar("other");
    Link(other->ItemLinks(), new TFixedSizeItem(form.get()));
    other->SetRow(c.stored_row);
    other->OneOnRow = false;
    if (c.dropped) {
      other->SetDockingStyle(TdxBarDockingStyle::dsNone);
      other->SetVisible(true);
      TdxBarControl* window = Window(other);
      ASSERT_NE(window, nullptr);
      window->SetDocked(TdxBarDockingStyle::dsTop, site);
      site->Dock(window, SitePoint(site, 100, 2), true, false);
    } else {
      other->SetDockingStyle(TdxBarDockingStyle::dsTop);
      other->SetVisible(true);
    }
    ASSERT_EQ(site->RowCount(), 2);
    int row = -1;
    ASSERT_NE(site->FindCol(Window(other), &row), nullptr);
    EXPECT_EQ(row, c.expected_row);
    TdxBarControl* above = Window(c.expected_row == 0 ? other : menu);
    TdxBarControl* below = Window(c.expected_row == 0 ? menu : other);
    EXPECT_EQ(above->Top(), 0);
    EXPECT_EQ(below->Top(), above->Height());
    EXPECT_EQ(below->Left(), 0);
    delete other;
    delete menu;
  }
}

// A stored row far past the rows makes empty rows while the bars load, but never more
// than there are bars.
TEST_F(BarWindowTest, StoredRowNumberIsCappedWhileLoading) {
  TdxBar* bar = AddBar("far");
  Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetRow(1000000);
  bar->OneOnRow = true;
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  manager->Bars().Loading = true;
  bar->SetVisible(true);
  manager->Bars().Loading = false;
  TdxDockControl* site = TopSite(manager);
  EXPECT_LE(site->RowCount(), manager->Bars().Count() + 1);
  site->UpdateDock();
  ASSERT_NE(Window(bar), nullptr);
}

// While a bar is dragged its grab point keeps its proportional place; a start size of 0
// keeps the offset as it is.
TEST_F(BarWindowTest, GrabPointScalesWithTheWindowAndKeepsItForSizeZero) {
  TdxBar* bar = ShowBar({S{}, S{}});
  TdxBarControl* window = Window(bar);
  TdxBars& bars = manager->Bars();
  bars.GrabOffset = POINT{20, 10};
  bars.DragStartSize = SIZE{window->Width() * 2, window->Height() * 2};
  EXPECT_EQ(window->GrabPoint(TdxBarDockingStyle::dsTop).x, 10);
  EXPECT_EQ(window->GrabPoint(TdxBarDockingStyle::dsTop).y, 5);
  bars.DragStartSize = SIZE{0, 0};
  EXPECT_EQ(window->GrabPoint(TdxBarDockingStyle::dsTop).x, 20);
  EXPECT_EQ(window->GrabPoint(TdxBarDockingStyle::dsTop).y, 10);
}

namespace {
// Takes the mouse capture away from whoever has it, once, from a timer.
HWND g_thief = nullptr;
void CALLBACK StealCapture(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  ::SetCapture(g_thief);
}
}  // namespace

// When another window takes the mouse, the bar drag ends as a cancel: the bar stays docked
// where it was, and nothing hangs.
TEST_F(BarWindowTest, BarDragEndsWhenAnotherWindowTakesTheCapture) {
  TdxBar* bar = ShowBar({S{}, S{}});
  TdxBarControl* window = Window(bar);
  TdxDockControl* site = TopSite(manager);
  POINT before{window->Left(), window->Top()};
  TForm thief(nullptr);
  g_thief = thief.Handle();
  ::SetTimer(nullptr, 0, 50, &StealCapture);
  manager->Bars().DragBar(window);
  EXPECT_EQ(::GetCapture(), g_thief);
  ::ReleaseCapture();
  EXPECT_FALSE(manager->Bars().Dragging);
  ASSERT_EQ(bar->Control(), window);
  EXPECT_FALSE(window->IsFloating());
  EXPECT_EQ(window->DockControl(), site);
  EXPECT_EQ(window->Left(), before.x);
  EXPECT_EQ(window->Top(), before.y);
}

namespace {
// A drag that takes the bar off its site and lets go far from every site: the cursor
// moved there (the drag loop reads it), then the button released.
POINT g_far_away{};
void CALLBACK DragFarAwayAndRelease(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND capture = ::GetCapture();
  if (!capture) return;
  ::SetCursorPos(g_far_away.x, g_far_away.y);
  ::PostMessageW(capture, WM_MOUSEMOVE, 0, 0);
  ::PostMessageW(capture, WM_LBUTTONUP, 0, 0);
}

// Whether the drag counted as running when the window's docked handle went.
HWND g_docked_handle = nullptr;
TdxBars* g_dragged_bars = nullptr;
int g_docked_handle_destroyed = 0;
bool g_dragging_when_destroyed = false;
LRESULT CALLBACK WatchDockedHandle(int code, WPARAM wparam, LPARAM lparam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && call->message == WM_DESTROY && call->hwnd == g_docked_handle) {
    ++g_docked_handle_destroyed;
    g_dragging_when_destroyed = g_dragged_bars && g_dragged_bars->Dragging;
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}
}  // namespace

// A docked bar dragged off into the floating state: when the drag ends the window lets go
// of the handle it had while docked (kept during the drag for a way back) while the drag
// still counts as running, and only then is the drag over.
TEST_F(BarWindowTest, TheWindowEndsItsDragBeforeTheDragIsOver) {
  form->Show();
  TdxBar* bar = ShowBar({S{}, S{}});
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->IsFloating());
  TdxBars& bars = manager->Bars();
  g_docked_handle = window->Handle();
  g_dragged_bars = &bars;
  g_docked_handle_destroyed = 0;
  g_dragging_when_destroyed = false;
  g_far_away = POINT{1000, 850};
  HHOOK hook = ::SetWindowsHookExW(WH_CALLWNDPROC, &WatchDockedHandle, nullptr, ::GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  ::SetTimer(nullptr, 0, 50, &DragFarAwayAndRelease);
  bars.DragBar(window);
  ::UnhookWindowsHookEx(hook);
  g_dragged_bars = nullptr;
  ASSERT_EQ(bar->Control(), window);
  EXPECT_TRUE(window->IsFloating()) << "the bar was not dragged off";
  EXPECT_NE(window->Handle(), g_docked_handle);
  EXPECT_EQ(g_docked_handle_destroyed, 1);
  EXPECT_FALSE(::IsWindow(g_docked_handle));
  EXPECT_TRUE(g_dragging_when_destroyed) << "the drag was over before the window ended its drag";
  EXPECT_FALSE(bars.Dragging);
  EXPECT_EQ(bars.DraggingControl, nullptr);
  EXPECT_EQ(bar->DockingStyle(), TdxBarDockingStyle::dsNone);
  EXPECT_TRUE(errors.empty());
}

// The floating close button's loop ends the same way, and the bar stays.
TEST_F(BarWindowTest, CloseButtonLoopEndsWhenAnotherWindowTakesTheCapture) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  TdxBar* bar = ShowBar({S{}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  RECT close = window->CloseButtonRect();
  ASSERT_FALSE(::IsRectEmpty(&close));
  TForm thief(nullptr);
  g_thief = thief.Handle();
  ::SetTimer(nullptr, 0, 50, &StealCapture);
  POINT p{(close.left + close.right) / 2, (close.top + close.bottom) / 2};
  ::ClientToScreen(window->Handle(), &p);
  ::SendMessageW(window->Handle(), WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(p.x, p.y));
  ::ReleaseCapture();
  EXPECT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Control(), window);
}

namespace {
// A dock site placed on the test form, at its top, with a bar of two buttons in it.
TdxBarDockControl* PlacedSite(TForm& form, TdxBarManager* manager) {
  auto* site = new TdxBarDockControl(&form);
  site->SetParent(&form);
  site->SetManager(manager);
  return site;
}
}  // namespace

// A placed site given another edge takes its docked windows with it: they dock in the new
// style (vertical at the left) and the site is as thick as they are.
TEST_F(BarWindowTest, PlacedSiteTurnsItsWindowsWithItsAlign) {
  TdxBarDockControl* site = PlacedSite(*form, manager);
  TdxBar* bar = AddBar("placed");
  for (int i = 0; i < 3; ++i) Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockControl(site);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->DockingStyle(), TdxBarDockingStyle::dsTop);
  ASSERT_GT(window->Width(), window->Height());
  struct Case {
    TdxBarDockAlign align;
    TdxBarDockingStyle style;
    bool vertical;
  } cases[] = {{TdxBarDockAlign::dalLeft, TdxBarDockingStyle::dsLeft, true},
               {TdxBarDockAlign::dalBottom, TdxBarDockingStyle::dsBottom, false},
               {TdxBarDockAlign::dalRight, TdxBarDockingStyle::dsRight, true},
               {TdxBarDockAlign::dalNone, TdxBarDockingStyle::dsTop, false}};
  for (const Case& c : cases) {
    site->SetDockAlign(c.align);
    ASSERT_EQ(Window(bar), window);
    EXPECT_EQ(window->DockingStyle(), c.style) << static_cast<int>(c.align);
    EXPECT_EQ(bar->DockingStyle(), c.style) << static_cast<int>(c.align);
    EXPECT_EQ(window->IsVertical(), c.vertical) << static_cast<int>(c.align);
    if (c.vertical) {
      EXPECT_GT(window->Height(), window->Width()) << static_cast<int>(c.align);
      EXPECT_EQ(site->Width(), window->Width()) << static_cast<int>(c.align);
    } else {
      EXPECT_GT(window->Width(), window->Height()) << static_cast<int>(c.align);
      EXPECT_EQ(site->Height(), window->Height()) << static_cast<int>(c.align);
    }
    EXPECT_FALSE(manager->LockUpdate());
  }
}

// A colour given to a placed site is its own from then on: the manager's dock colour no
// longer reaches it. Given back (UseOwnColor off), the site takes the manager's colour
// again and it stays the manager's. While the site loads, the colour is only stored.
TEST_F(BarWindowTest, PlacedSiteColourSettersMakeTheColourItsOwn) {
  TdxBarDockControl* site = PlacedSite(*form, manager);
  ASSERT_FALSE(site->UseOwnColor());
  site->SetColor(clRed);
  EXPECT_TRUE(site->UseOwnColor());
  manager->SetDockColor(clBlue);
  EXPECT_EQ(site->Color(), clRed);
  site->SetUseOwnColor(false);
  EXPECT_EQ(site->Color(), clBlue);
  EXPECT_FALSE(site->UseOwnColor());
  manager->SetDockColor(clGreen);
  EXPECT_EQ(site->Color(), clGreen);
  EXPECT_FALSE(site->UseOwnColor());

  site->SetParentColor(true);
  EXPECT_TRUE(site->UseOwnColor());
  EXPECT_TRUE(site->ParentColor());
  manager->SetDockColor(clBlue);
  EXPECT_TRUE(site->ParentColor());

  TdxBarDockControl* loading = PlacedSite(*form, manager);
  loading->SetLoading(true);
  loading->SetColor(clRed);
  loading->SetParentColor(false);
  loading->SetLoading(false);
  EXPECT_FALSE(loading->UseOwnColor());
  EXPECT_EQ(loading->Color(), clRed);
}

// A status-bar-like bar across the bottom shows its size grip while its form is not
// maximised. Maximising the form (as wide as before, so the bottom site only moves) takes
// the grip away without resizing the bar, and the bar is laid out again for its wider
// client at once: its right-aligned item ends at the client's right edge. Restoring brings
// the grip back, likewise.
TEST_F(BarWindowTest, BottomSiteLaysOutItsStatusBarAgainWhenTheGripGoes) {
  TdxBar* bar = AddBar("status");
  bar->SetBorderStyle(TdxBarBorderStyle::bbsNone);
  bar->SetSizeGrip(true);
  bar->SetShowMark(false);
  bar->SetWholeRow(true);
  Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  auto* right = new TFixedSizeItem(form.get());
  right->width = 40;
  right->SetAlign(TdxBarItemAlign::iaRight);
  Link(bar->ItemLinks(), right);
  bar->SetDockingStyle(TdxBarDockingStyle::dsBottom);
  bar->SetVisible(true);
  form->Show();
  // The restored form is as wide as the maximised one: only the bottom site's place changes.
  ::ShowWindow(form->Handle(), SW_MAXIMIZE);
  RECT maximised;
  ::GetWindowRect(form->Handle(), &maximised);
  ::ShowWindow(form->Handle(), SW_RESTORE);
  ::SetWindowPos(form->Handle(), nullptr, maximised.left, maximised.top + 40, maximised.right - maximised.left, 300,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(bar->SizeGripShown());
  int grip = ::GetSystemMetrics(SM_CXVSCROLL);
  int width = window->Width();
  auto right_end = [&] { return bar->ItemLinks().Items(1)->ItemRect.right; };
  EXPECT_EQ(window->ClientWidth(), width - grip);
  EXPECT_EQ(right_end(), window->ClientWidth());
  ::ShowWindow(form->Handle(), SW_MAXIMIZE);
  ASSERT_TRUE(::IsZoomed(form->Handle()));
  ASSERT_EQ(window->Width(), width);
  EXPECT_FALSE(bar->SizeGripShown());
  EXPECT_EQ(window->ClientWidth(), width);
  EXPECT_EQ(right_end(), window->ClientWidth());
  EXPECT_FALSE(manager->LockUpdate());
  ::ShowWindow(form->Handle(), SW_RESTORE);
  ASSERT_FALSE(::IsZoomed(form->Handle()));
  EXPECT_EQ(window->ClientWidth(), width - grip);
  EXPECT_EQ(right_end(), window->ClientWidth());
}

// Whether a bar may dock: no style the bar excludes, on any site; no style the manager
// excludes on the form's own sites (a placed site decides for itself); no site that does
// not allow docking, implicit ones included; and no placed site that lies inside the
// bar's own window. The manager's handler has the last word.
TEST_F(BarWindowTest, DockingFollowsTheBarTheManagerAndTheSite) {
  TdxBar* bar = ShowBar({S{}}, TdxBarDockingStyle::dsNone, "floating");
  TdxBar* other = ShowBar({S{}}, TdxBarDockingStyle::dsNone, "other");
  TdxDockControl* top = TopSite(manager);
  TdxBarDockControl* placed = PlacedSite(*form, manager);
  const auto kTop = TdxBarDockingStyle::dsTop;
  EXPECT_TRUE(manager->CanDock(bar, kTop, top));
  EXPECT_TRUE(manager->CanDock(bar, kTop, placed));

  // The manager's NotDocking closes the form's own sides; a placed site takes the bar.
  manager->NotDocking = DockingStyleBit(kTop);
  EXPECT_FALSE(manager->CanDock(bar, kTop, top));
  EXPECT_FALSE(manager->CanDock(bar, kTop, nullptr));
  EXPECT_TRUE(manager->CanDock(bar, kTop, placed));
  bar->NotDocking = DockingStyleBit(kTop);
  EXPECT_FALSE(manager->CanDock(bar, kTop, placed));
  bar->NotDocking = 0;
  EXPECT_TRUE(manager->CanDock(bar, TdxBarDockingStyle::dsNone, nullptr));
  manager->NotDocking = 0;
  bar->NotDocking = DockingStyleBit(TdxBarDockingStyle::dsNone);
  EXPECT_FALSE(manager->CanDock(bar, TdxBarDockingStyle::dsNone, nullptr));
  bar->NotDocking = 0;

  top->SetAllowDocking(false);
  EXPECT_FALSE(manager->CanDock(bar, kTop, top));
  top->SetAllowDocking(true);
  placed->SetAllowDocking(false);
  EXPECT_FALSE(manager->CanDock(bar, kTop, placed));
  placed->SetAllowDocking(true);

  // A site inside the floating window of one bar takes the other bars only.
  TdxBarDockControl* inside = PlacedSite(*form, manager);
  inside->SetParent(Window(bar));
  ASSERT_TRUE(::IsChild(Window(bar)->Handle(), inside->Handle()));
  EXPECT_FALSE(manager->CanDock(bar, kTop, inside));
  EXPECT_TRUE(manager->CanDock(other, kTop, inside));

  manager->OnDocking = TdxBarCanDockingEvent::FromCallable(
      [](TObject*, TdxBar*, TdxBarDockingStyle, TdxDockControl*, bool& allow) { allow = false; });
  EXPECT_FALSE(manager->CanDock(other, kTop, inside));
  manager->OnDocking = nullptr;
  delete inside;
}

// A placed site without bars takes no room at run time; while it or the bars are being
// read it keeps the size it was given (its rows are not there yet).
TEST_F(BarWindowTest, PlacedSiteWithoutBarsTakesNoRoomExceptWhileItLoads) {
  TdxBarDockControl* site = PlacedSite(*form, manager);
  form->Show();
  site->SetLoading(true);
  site->SetHeight(40);
  EXPECT_EQ(site->Height(), 40);
  EXPECT_EQ(site->RowsSize(), site->ClientHeight());
  site->SetLoading(false);
  site->SetHeight(41);
  EXPECT_EQ(site->Height(), 0);
  EXPECT_EQ(site->RowsSize(), 0);
}

// A status-bar-like bar shows its size grip at the bottom of its form only: turned to the
// left edge (its dock site given another edge) it has no grip any more, and the
// bottom-right corner of its window is no size corner.
TEST_F(BarWindowTest, TheSizeGripStaysAtTheBottom) {
  TdxBarDockControl* site = PlacedSite(*form, manager);
  site->SetDockAlign(TdxBarDockAlign::dalBottom);
  TdxBar* bar = AddBar("status");
  bar->SetBorderStyle(TdxBarBorderStyle::bbsNone);
  bar->SetSizeGrip(true);
  Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockControl(site);
  bar->SetVisible(true);
  form->Show();
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  auto corner_hit = [&] {
    RECT r;
    ::GetWindowRect(window->Handle(), &r);
    return ::SendMessageW(window->Handle(), WM_NCHITTEST, 0, MAKELPARAM(r.right - 2, r.bottom - 2));
  };
  ASSERT_EQ(window->DockingStyle(), TdxBarDockingStyle::dsBottom);
  ASSERT_TRUE(window->SizeGripShows());
  ASSERT_EQ(corner_hit(), HTBOTTOMRIGHT);
  site->SetDockAlign(TdxBarDockAlign::dalLeft);
  ASSERT_EQ(Window(bar), window);
  ASSERT_EQ(window->DockingStyle(), TdxBarDockingStyle::dsLeft);
  EXPECT_FALSE(window->SizeGripShows());
  EXPECT_NE(corner_hit(), HTBOTTOMRIGHT);
}

// A double click on a site opens the Customize dialog, and the site's own double-click
// event fires as for any control.
TEST_F(BarWindowTest, ADoubleClickOnASiteOpensCustomizeAndFiresItsEvent) {
  TdxBarDockControl* site = PlacedSite(*form, manager);
  TdxBar* bar = AddBar("placed");
  Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockControl(site);
  bar->SetVisible(true);
  form->Show();
  int double_clicks = 0;
  site->OnDblClick = TNotifyEvent::FromCallable([&](TObject* sender) {
    EXPECT_EQ(sender, site);
    ++double_clicks;
  });
  for (bool can_customize : {true, false}) {
    SCOPED_TRACE(can_customize);
    manager->CanCustomize = can_customize;
    double_clicks = 0;
    ::SendMessageW(site->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_EQ(double_clicks, 1);
    EXPECT_EQ(manager->IsCustomizing(), can_customize);
    SetCustomizing(manager, false);
  }
  EXPECT_TRUE(errors.empty());
}

// A click's activation question to a site: with a manager the site answers that nothing
// is activated and brings the manager's form to the top itself; without one the default
// handling answers (the form's own answer: activate).
TEST_F(BarWindowTest, ASiteWithoutAManagerLeavesTheMouseActivationToItsForm) {
  TForm other(nullptr);
  other.SetBounds(150, 150, 300, 200);
  other.Show();
  form->Show();
  struct Case {
    bool with_manager;
    LRESULT answer;
  } cases[] = {{true, MA_NOACTIVATE}, {false, MA_ACTIVATE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.with_manager ? "with a manager" : "without a manager");
    auto* site = new TdxBarDockControl(form.get());
    site->SetParent(form.get());
    site->SetHeight(30);
    if (c.with_manager) site->SetManager(manager);
    // The other form lies above.
    ::SetWindowPos(other.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_NE(::GetTopWindow(nullptr), form->Handle());
    LRESULT answer = ::SendMessageW(site->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(form->Handle()),
                                    MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    EXPECT_EQ(answer, c.answer);
    if (c.with_manager) {
      bool form_above_other = false;
      for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (w == other.Handle()) break;
        if (w == form->Handle()) form_above_other = true;
      }
      EXPECT_TRUE(form_above_other) << "the manager's form is brought to the top";
    }
    delete site;
  }
  EXPECT_TRUE(errors.empty());
}
