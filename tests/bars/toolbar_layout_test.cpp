// The tool-bar window's layout as numbers: where each link's control goes, the sizes a bar
// asks for, and the frames of docked and floating windows.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "toolbar_window_fixture.h"

namespace {
const RECT kEmpty{0, 0, 0, 0};
using S = BarWindowTest::Spec;
}  // namespace

// A 100-pixel flat bar with the more-buttons mark has 89 pixels for its links: three of
// five 23-pixel buttons fit (the third after a 5-pixel group gap), the rest are not placed
// and cannot be hit.
TEST_F(BarWindowTest, SingleLineBarShowsTheLongestPrefixThatFits) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{}, S{}, S{23, 22, true}, S{}, S{}});
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->MarkExists());
  PlaceClient(window, 100, 22);
  EXPECT_EQ(Rects(bar), (std::vector<RECT>{{0, 0, 23, 22}, {23, 0, 46, 22}, {51, 0, 74, 22}, kEmpty, kEmpty}));
  EXPECT_EQ(window->ControlAt(POINT{80, 10}), nullptr);
  EXPECT_EQ(window->ControlAt(POINT{60, 10}), bar->ItemLinks().Items(2)->Control());
  EXPECT_EQ(window->MarkRect(), (RECT{89, 0, 100, 22}));
}

// In a multi-line (floating) bar a separator never starts a row: the gap of a wrapped
// group start goes between the rows, and each row centres its controls across.
TEST_F(BarWindowTest, WrappedGroupStartPutsItsGapBetweenTheRows) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{40, 20}, S{40, 20}, S{40, 22, true}, S{40, 20}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  PlaceClient(window, 85, 47);
  EXPECT_EQ(Rects(bar), (std::vector<RECT>{{0, 0, 40, 20}, {40, 0, 80, 20}, {0, 25, 40, 47}, {40, 26, 80, 46}}));
  EXPECT_EQ(window->GetSize(TdxBarDockingStyle::dsNone, 85), (SIZE{80, 47}));
}

// Sizing a multi-line bar breaks a row that does not fit at its last group start, so that
// a group stays together; the layout then follows the break.
TEST_F(BarWindowTest, SizingBreaksARowAtItsLastGroupStart) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{40, 20}, S{40, 20, true}, S{40, 20}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  SIZE size = window->GetSize(TdxBarDockingStyle::dsNone, 100);
  EXPECT_EQ(size, (SIZE{80, 45}));
  PlaceClient(window, size.cx, size.cy);
  EXPECT_EQ(Rects(bar), (std::vector<RECT>{{0, 0, 40, 20}, {0, 25, 40, 45}, {40, 25, 80, 45}}));
  // Room for all three: one row with the gap.
  EXPECT_EQ(window->GetSize(TdxBarDockingStyle::dsNone, 125), (SIZE{125, 20}));
}

// A floating bar resized into several rows: every row that does not fit is broken at its
// last group start, also the rows after one that was already broken so. Groups of
// 40-pixel links in the flat style (5-pixel gaps); the rows are those the layout shows.
TEST_F(BarWindowTest, EveryRowWrapsAtItsLastGroupStart) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  using Rows = std::vector<std::vector<int>>;
  struct Case {
    std::vector<int> groups;  // links per group
    int length;
    Rows rows;
    SIZE size;
  } cases[] = {
      {{2, 2, 2}, 130, {{0, 1}, {2, 3}, {4, 5}}, {80, 70}},
      {{2, 2, 2, 2}, 130, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, {80, 95}},
      {{1, 2, 2, 1}, 130, {{0}, {1, 2}, {3, 4, 5}}, {125, 70}},
      {{2, 1, 2}, 150, {{0, 1}, {2, 3, 4}}, {125, 45}},
      // No group start in an overflowing row: it breaks there, and the next group starts
      // a row of its own.
      {{3, 3, 3}, 130, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}, {120, 70}},
  };
  for (const Case& c : cases) {
    std::vector<Spec> specs;
    for (int links : c.groups) {
      for (int i = 0; i < links; ++i) specs.push_back(Spec{40, 20, i == 0});
    }
    TdxBar* bar = ShowBar(specs, TdxBarDockingStyle::dsNone);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    SIZE size = window->GetSize(TdxBarDockingStyle::dsNone, c.length);
    EXPECT_EQ(size, c.size) << c.length << " " << c.groups.size();
    PlaceClient(window, size.cx, size.cy);
    EXPECT_EQ(RowsOf(bar), c.rows) << c.length << " " << c.groups.size();
    delete bar;
  }
}

// A floating bar resized into rows, links of the widths given ("|" starts a group), in
// the flat style (5-pixel gaps): a row that had to break with no group start in it makes
// the next group start break as well, once. That forced break arms nothing: the group
// starts after it go on in their row while they fit.
TEST_F(BarWindowTest, OnlyTheFirstGroupStartAfterAGrouplessBreakOpensARow) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  using Rows = std::vector<std::vector<int>>;
  struct Case {
    const char* links;
    int length;
    Rows rows;
  } cases[] = {
      {"60 60 |10 10 |10 10", 100, {{0}, {1}, {2, 3, 4, 5}}},
      {"60 60 |10 |10 |10", 100, {{0}, {1}, {2, 3, 4}}},
      // A later break without a group start arms the rule again.
      {"60 60 |10 10 85 |10 10", 100, {{0}, {1}, {2, 3}, {4}, {5, 6}}},
      // Rows broken at their own group starts arm nothing.
      {"40 |40 40 |10 |10", 100, {{0}, {1, 2}, {3, 4}}},
  };
  for (const Case& c : cases) {
    std::vector<Spec> specs;
    std::istringstream words(c.links);
    for (std::string word; words >> word;) {
      bool group = word[0] == '|';
      specs.push_back(Spec{std::stoi(word.substr(group ? 1 : 0)), 20, group});
    }
    TdxBar* bar = ShowBar(specs, TdxBarDockingStyle::dsNone);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    SIZE size = window->GetSize(TdxBarDockingStyle::dsNone, c.length);
    PlaceClient(window, size.cx, size.cy);
    EXPECT_EQ(RowsOf(bar), c.rows) << c.links;
    delete bar;
  }
}

// The full size of a multi-line bar counts the group gaps across as well as along: with
// every link in one row (column) they would stand apart by them. A floating bar has its
// mark in the caption, so its sizes leave no room for it.
TEST_F(BarWindowTest, FullSizesCountTheGroupGapsBothWays) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{40, 20}, S{40, 20, true}, S{40, 20}}, TdxBarDockingStyle::dsNone);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->MarkExists());
  EXPECT_EQ(window->FullSize(TdxBarDockingStyle::dsNone), (SIZE{125, 65}));
  EXPECT_EQ(window->MinSize(TdxBarDockingStyle::dsNone), (SIZE{40, 20}));
  bar->SetMultiLine(true);
  EXPECT_EQ(window->FullSize(TdxBarDockingStyle::dsLeft), (SIZE{125, 76}));
  EXPECT_EQ(window->FullSize(TdxBarDockingStyle::dsTop), (SIZE{136, 65}));
}

// A docked bar with recent items that has no room for all its links shows as many of its
// most recently used ones as fit, in their order on the bar: here the two narrow recent
// ones, not only the one that would fit after the wide first link.
TEST_F(BarWindowTest, ADockedBarShowsAsManyRecentLinksAsFit) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = ShowBar({S{60, 22}, S{20, 22}, S{20, 22}});
  bar->SetShowMark(false);
  TdxBarItemLinks& links = bar->ItemLinks();
  links.Items(1)->MoveRecentIndex(0);
  links.Items(2)->MoveRecentIndex(1);
  links.Items(0)->MoveRecentIndex(2);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(links.RecentItemsActive());
  // The row is at least as long as the first link alone: 60 pixels.
  EXPECT_EQ(window->GetSize(TdxBarDockingStyle::dsTop, 45), (SIZE{60, 22}));
  ASSERT_EQ(links.ShownItemCount(), 2);
  EXPECT_EQ(links.ShownItems(0), links.Items(1));
  EXPECT_EQ(links.ShownItems(1), links.Items(2));
  EXPECT_EQ(window->GetSize(TdxBarDockingStyle::dsTop, 200), (SIZE{100, 22}));
  EXPECT_EQ(links.ShownItemCount(), 3);
  links.SetRecentItemCount(-1);
}

// A multi-line bar docked at the left fills its columns from the right edge.
TEST_F(BarWindowTest, VerticalMultiLineColumnsFillFromTheRightEdge) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  TdxBar* bar = AddBar("vertical");
  bar->SetMultiLine(true);
  for (int i = 0; i < 3; ++i) Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockingStyle(TdxBarDockingStyle::dsLeft);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(window->MarkExists());
  PlaceClient(window, 60, 45);
  EXPECT_EQ(Rects(bar), (std::vector<RECT>{{37, 0, 60, 22}, {37, 22, 60, 44}, {14, 0, 37, 22}}));
}

// An iaRight item goes to the row's end and pushes the later links out of the row; the
// mark then shows even in the standard style.
TEST_F(BarWindowTest, RightAlignedItemPushesTheRestOut) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  TdxBar* bar = ShowBar({S{}, S{30, 22, false, TdxBarItemAlign::iaRight}, S{}});
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  PlaceClient(window, 200, 22);
  ASSERT_TRUE(window->AlignedItemHidesRest());
  ASSERT_TRUE(window->MarkExists());
  window->CalcControlsPositions();  // now with the mark's 11 pixels taken off
  EXPECT_EQ(Rects(bar), (std::vector<RECT>{{0, 0, 23, 22}, {159, 0, 189, 22}, kEmpty}));
}

// A bar without links still has a size: the default button plus the mark where it shows.
TEST_F(BarWindowTest, EmptyBarHasTheDefaultButtonSize) {
  struct Case {
    TdxBarManagerStyle style;
    TdxBarDockingStyle docking;
    SIZE expected;
  } cases[] = {
      {TdxBarManagerStyle::bmsFlat, TdxBarDockingStyle::dsTop, {23 + 11, 22}},
      {TdxBarManagerStyle::bmsEnhanced, TdxBarDockingStyle::dsBottom, {23 + 11, 22}},
      {TdxBarManagerStyle::bmsStandard, TdxBarDockingStyle::dsTop, {23, 22}},
      {TdxBarManagerStyle::bmsFlat, TdxBarDockingStyle::dsLeft, {23, 22 + 11}},
      {TdxBarManagerStyle::bmsStandard, TdxBarDockingStyle::dsRight, {23, 22}},
  };
  for (const Case& c : cases) {
    manager->SetStyle(c.style);
    TdxBar* bar = ShowBar({}, c.docking);
    ASSERT_NE(Window(bar), nullptr);
    EXPECT_EQ(Window(bar)->GetSize(c.docking, 0), c.expected) << static_cast<int>(c.style) << "/"
                                                              << static_cast<int>(c.docking);
    delete bar;
  }
}

// The frame of a bar window: the sizes the bar reports are those of the real window.
TEST_F(BarWindowTest, FramesOfDockedAndFloatingWindowsAreWhatTheBarReports) {
  for (TdxBarManagerStyle style :
       {TdxBarManagerStyle::bmsStandard, TdxBarManagerStyle::bmsEnhanced, TdxBarManagerStyle::bmsFlat}) {
    manager->SetStyle(style);
    for (TdxBarDockingStyle docking : {TdxBarDockingStyle::dsNone, TdxBarDockingStyle::dsTop, TdxBarDockingStyle::dsLeft}) {
      TdxBar* bar = ShowBar({S{}}, docking);
      TdxBarControl* window = Window(bar);
      ASSERT_NE(window, nullptr);
      RECT outer, inner;
      ::GetWindowRect(window->Handle(), &outer);
      ::GetClientRect(window->Handle(), &inner);
      EXPECT_EQ((outer.right - outer.left) - inner.right, bar->NonClientWidth(docking))
          << static_cast<int>(style) << "/" << static_cast<int>(docking);
      EXPECT_EQ((outer.bottom - outer.top) - inner.bottom, bar->NonClientHeight(docking))
          << static_cast<int>(style) << "/" << static_cast<int>(docking);
      delete bar;
    }
  }
  // The numbers themselves, from the system's metrics.
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  TdxBar* bar = AddBar("frames");
  int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsNone), 8);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsNone), 8 + caption);
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsTop), 4 + manager->GripZoneSize());
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsTop), 4);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsLeft), 4 + manager->GripZoneSize());
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsNone), 2 * ::GetSystemMetrics(SM_CXFRAME) + 8);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsNone), 2 * ::GetSystemMetrics(SM_CYFRAME) + caption + 3);
}

namespace {
// The height of "0" in a font, plus 6: a bar window's text-row height for that font.
int TextRowHeightOf(HFONT font) {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE zero{};
  ::GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  return zero.cy + 6;
}
}  // namespace

// After a change of the manager's font, or of the bar's own, the window measures its text
// again and is laid out anew: a captioned button takes the taller row.
TEST_F(BarWindowTest, AFontChangeMeasuresTheTextAgain) {
  manager->SetScaled(false);  // the manager's font keeps the height it is given
  struct Case {
    const char* what;
    bool own;
  } cases[] = {{"the manager's font", false}, {"the bar's own font", true}};
  for (const Case& c : cases) {
    TdxBar* bar = AddBar("buttons");
    Link(bar->ItemLinks(), Button("Eins"));
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    int before = window->TextRowHeight();
    ASSERT_EQ(before, TextRowHeightOf(window->FontHandle())) << c.what;
    if (c.own) {
      bar->Font().SetHeight(-40);
    } else {
      manager->Font().SetHeight(-40);
    }
    ASSERT_EQ(Window(bar), window) << c.what;
    int after = TextRowHeightOf(window->FontHandle());
    ASSERT_GT(after, before + 20) << c.what;
    EXPECT_EQ(window->TextRowHeight(), after) << c.what;
    const RECT& r = bar->ItemLinks().Items(0)->ItemRect;
    EXPECT_EQ(r.bottom - r.top, after) << c.what;
    delete bar;
    manager->Font().SetHeight(-11);
  }
}

// A bar with a font of its own paints its controls in it, docked or floating; its menus
// and menu metrics take that font only while it is docked, the manager's while it floats.
TEST_F(BarWindowTest, AnOwnFontServesTheMenusOfADockedBarOnly) {
  manager->SetScaled(false);
  TdxBar* bar = AddBar("own");
  Link(bar->ItemLinks(), Button("Eins"));
  bar->SetRotateWhenVertical(false);
  bar->Font().SetHeight(-40);
  ASSERT_TRUE(bar->UseOwnFont());
  int own_row = TextRowHeightOf(bar->FontHandle());
  int manager_row = TextRowHeightOf(manager->MenuFontHandle());
  ASSERT_GT(own_row, manager_row + 20);
  int flat = manager->Style() == TdxBarManagerStyle::bmsFlat ? 1 : 0;
  struct Case {
    TdxBarDockingStyle style;
    HFONT menus;
    int menu_row;
  } cases[] = {{TdxBarDockingStyle::dsTop, bar->FontHandle(), own_row + flat},
               {TdxBarDockingStyle::dsNone, manager->MenuFontHandle(), manager_row + flat},
               {TdxBarDockingStyle::dsLeft, bar->FontHandle(), own_row + flat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    bar->SetVisible(false);
    bar->SetDockingStyle(c.style);
    bar->SetVisible(true);
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->DockingStyle(), c.style);
    EXPECT_EQ(window->PaintFont(), bar->FontHandle());
    EXPECT_EQ(window->TextRowHeight(), own_row);
    EXPECT_EQ(window->FontHandle(), c.menus);
    EXPECT_EQ(window->MenuItemHeight(), c.menu_row);
  }
}

// The close button of a multi-line main-menu bar docked at the left lies in the last
// column (at the left edge) when it fits after that column's links, centred on the column;
// only when it does not fit does it take a column of its own at the left edge.
TEST_F(BarWindowTest, CaptionButtonOfAVerticalMultiLineBarFollowsTheLastColumn) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  manager->SetShowCloseButton(true);
  TdxBar* bar = AddBar("menu");
  bar->SetIsMainMenu(true);
  bar->SetMultiLine(true);
  for (int i = 0; i < 3; ++i) Link(bar->ItemLinks(), new TFixedSizeItem(form.get()));
  bar->SetDockingStyle(TdxBarDockingStyle::dsLeft);
  bar->SetVisible(true);
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->CaptionButtonsShown());
  RECT close = window->CaptionButtonRect(2);
  int w = close.right - close.left, h = close.bottom - close.top;
  ASSERT_LE(w, 21);
  // Two columns of 23 pixels, 46 wide; the second (left) column holds one link.
  PlaceClient(window, 46, 44 + h + (window->MarkExists() ? 11 : 0));
  ASSERT_EQ(Rects(bar), (std::vector<RECT>{{23, 0, 46, 22}, {23, 22, 46, 44}, {0, 0, 23, 22}}));
  close = window->CaptionButtonRect(2);
  EXPECT_EQ(close.left, (23 - w) / 2) << "centred on the last column";
  EXPECT_EQ(close.right - close.left, w);
}
