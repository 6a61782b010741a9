// The menu window as it opens and lays itself out again: where it goes on the work area
// and that it stays there scrolled as it was, the shaded runs of rarely used entries as
// numbers and as pixels, the scroll triangles, the containers' entries made anew, and the
// shading brush.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bars/item_links.h"
#include "bars/menu_shading.h"
#include "bars/popup_menu.h"
#include "bars/sub_items.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"
#include "bars/item_control.h"
#include "geometry_printing.h"
#include "popup_menu_fixture.h"
#include "tests/engine_support/pump.h"
#include "window_picture.h"

namespace {

class MenuWindowTest : public PopupMenuTest {
 protected:
  void TearDown() override {
    CloseMenu();
    dxBarSetWorkAreaSource(nullptr);
    dxBarSetMenusExpanded(false);
    PopupMenuTest::TearDown();
  }

  void Entries(int count) {
    for (int i = 0; i < count; ++i) Link(popup->ItemLinks(), Button("Eintrag " + std::to_string(i)));
  }
  static void WorkArea(RECT area) {
    dxBarSetWorkAreaSource([area](POINT) { return area; });
  }
  TdxBarSubMenuControl* Open(int x, int y, int avoid_height = 0, int avoid_width = 0) {
    popup->PopupEx(x, y, 0, avoid_height, avoid_width);
    PumpFor(20);
    return Menu();
  }
  void Close() {
    CloseMenu();
    PumpFor(20);
  }
  // Recent items first: the links marked rarely used are used once and last in the recent
  // order, the others 20 times and first, each kind in its order in the collection.
  void RarelyUsed(TdxBarItemLinks& links, const std::vector<bool>& rare) {
    manager->SetStyle(TdxBarManagerStyle::bmsEnhanced);
    manager->SetMostRecentItemsPercents(95);
    manager->SetMenusShowRecentItemsFirst(true);
    popup->SetUseRecentItems(true);
    int position = 0;
    for (bool rarely : {false, true}) {
      for (int i = 0; i < links.Count(); ++i) {
        if (rare[static_cast<size_t>(i)] != rarely) continue;
        links.Items(i)->UseCount = rarely ? 1 : 20;
        links.Items(i)->MoveRecentIndex(position++);
      }
    }
  }
  // The popup's entries from `first` on are rarely used.
  void RarelyUsedFrom(int first) {
    std::vector<bool> rare;
    for (int i = 0; i < popup->ItemLinks().Count(); ++i) rare.push_back(i >= first);
    RarelyUsed(popup->ItemLinks(), rare);
  }
  // Opened, then expanded (when it has an expand button): the rarely used entries show,
  // shaded.
  TdxBarSubMenuControl* OpenExpanded(int x, int y) {
    TdxBarSubMenuControl* menu = Open(x, y);
    if (menu && menu->MarkExists()) menu->Expand();

    PumpFor(20);
    return Menu();
  }
};

}  // namespace

// A menu taller than the work area (0 to 1000) under an opener at 600 to 620 opens above
// it, cut to the room there, and scrolls. Placed again (laid out again while open) it
// starts from the same preference and lands on the same rectangle, scrolled as it was.
TEST_F(MenuWindowTest, AMenuPlacedAgainStaysWhereItOpenedAndScrolledAsItWas) {
  WorkArea(RECT{0, 0, 1280, 1000});
  Entries(80);
  TdxBarSubMenuControl* menu = Open(100, 620, 20);
  ASSERT_NE(menu, nullptr);
  RECT opened = WindowRect(menu);
  EXPECT_EQ(opened.top, 0);
  EXPECT_EQ(opened.bottom, 600);
  EXPECT_EQ(menu->VerticalDirection, 1);
  EXPECT_EQ(menu->PlacedVerticalDirection(), -1);
  ASSERT_TRUE(menu->CanScrollDown());
  menu->SetTopIndex(10);
  RECT shown = popup->ItemLinks().Items(20)->ItemRect;
  menu->Relayout();
  EXPECT_EQ(WindowRect(menu), opened);
  EXPECT_EQ(menu->TopIndex(), 10);
  EXPECT_EQ(popup->ItemLinks().Items(20)->ItemRect, shown);
  menu->Relayout();
  EXPECT_EQ(WindowRect(menu), opened);
  EXPECT_EQ(menu->TopIndex(), 10);
  Close();

  // A wide menu beside an opener near the right edge opens to its left and is pushed back
  // onto the work area; placed again it does not jump over its opener.
  Link(popup->ItemLinks(), Button(std::string(40, 'W')));
  TdxBarSubMenuControl* wide = Open(1200, 100, 0, 1100);
  ASSERT_NE(wide, nullptr);
  RECT beside = WindowRect(wide);
  EXPECT_EQ(beside.left, 0);
  EXPECT_EQ(wide->PlacedHorizontalDirection(), -1);
  wide->Relayout();
  EXPECT_EQ(WindowRect(wide), beside);
}

// A menu scrolled to its end whose last entries go keeps showing entries down to its
// bottom: it moves up only as far as the last ones fill it.
TEST_F(MenuWindowTest, AMenuScrolledPastItsEntriesMovesUpOnlyUntilTheyFillIt) {
  WorkArea(RECT{0, 0, 1280, 600});
  Entries(80);
  TdxBarSubMenuControl* menu = Open(100, 0);
  ASSERT_NE(menu, nullptr);
  while (menu->CanScrollDown()) menu->SetTopIndex(menu->TopIndex() + 1);
  int end = menu->TopIndex();
  menu->Relayout();
  EXPECT_EQ(menu->TopIndex(), end);
  TdxBarItemLinks& links = popup->ItemLinks();
  for (int i = 0; i < 10; ++i) delete links.Items(links.Count() - 1);
  menu->Relayout();
  EXPECT_EQ(menu->TopIndex(), end - 10);
  EXPECT_FALSE(menu->CanScrollDown());
  EXPECT_FALSE(::IsRectEmpty(&links.Items(links.Count() - 1)->ItemRect));
}

// Rarely used entries in the enhanced style: each run of them, and the normal entry after
// one, starts with a line of its own above it; so does a run that begins with the first
// entry.
TEST_F(MenuWindowTest, ShadedRunsStartWithALineOfTheirOwn) {
  Entries(6);
  RarelyUsedFrom(3);
  TdxBarSubMenuControl* menu = OpenExpanded(100, 100);
  ASSERT_NE(menu, nullptr);
  TdxBarItemLinks& links = popup->ItemLinks();
  int row = links.Items(0)->ItemRect.bottom - links.Items(0)->ItemRect.top;
  EXPECT_EQ(links.Items(0)->ItemRect.top, 2);
  EXPECT_FALSE(links.Items(0)->Control()->StartsShadedRun);
  EXPECT_TRUE(links.Items(3)->Control()->RarelyUsed);
  EXPECT_TRUE(links.Items(3)->Control()->StartsShadedRun);
  EXPECT_FALSE(links.Items(4)->Control()->StartsShadedRun);
  EXPECT_EQ(links.Items(3)->ItemRect.top, 2 + 3 * row + 1);
  Close();
  // The normal entries last in the recent order: a run of rarely used ones first, then
  // the normal ones after a line of theirs.
  RarelyUsed(links, {true, true, true, false, false, false});
  menu = OpenExpanded(100, 100);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(links.Items(0)->Control()->RarelyUsed);
  EXPECT_TRUE(links.Items(0)->Control()->StartsShadedRun);
  EXPECT_EQ(links.Items(0)->ItemRect.top, 3);
  EXPECT_FALSE(links.Items(3)->Control()->RarelyUsed);
  EXPECT_TRUE(links.Items(3)->Control()->StartsShadedRun);
  EXPECT_EQ(links.Items(3)->ItemRect.top, 3 + 3 * row + 1);
}

// Right under a sub-menu's detach bar a rarely used first entry starts no run and takes
// no line of its own: the detach bar is the run's top.
TEST_F(MenuWindowTest, UnderADetachBarTheFirstRarelyUsedEntryTakesNoLine) {
  TdxBarSubItem* more = SubItem("&Mehr");
  for (int i = 0; i < 4; ++i) Link(more->ItemLinks(), Button("Tief " + std::to_string(i)));
  Link(popup->ItemLinks(), more);
  TdxBarItemLinks& links = more->ItemLinks();
  RarelyUsed(links, {true, true, false, false});
  for (bool detachable : {false, true}) {
    more->Detachable = detachable;
    ASSERT_NE(Open(100, 100), nullptr);
    // The chain is open: the sub-menu comes up expanded, its rarely used entries shaded.
    dxBarSetMenusExpanded(true);
    auto* opener = dynamic_cast<TdxBarSubItemControl*>(popup->ItemLinks().Items(0)->Control());
    ASSERT_NE(opener, nullptr);
    opener->Activate(true);
    auto* sub_menu = dynamic_cast<TdxBarSubMenuControl*>(links.BarControl());
    ASSERT_NE(sub_menu, nullptr);
    EXPECT_EQ(sub_menu->HasDetachBar(), detachable);
    TdxBarItemControl* first = links.Items(0)->Control();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->RarelyUsed);
    EXPECT_EQ(first->StartsShadedRun, !detachable);
    EXPECT_EQ(links.Items(0)->ItemRect.top, detachable ? 0 : 3);
    Close();
    dxBarSetMenusExpanded(false);
  }
}

// What a shaded run looks like: the rarely used entries' shading reaches over their
// margins to the frame (the left margin and the two pixels right of the entry), under a
// shadow line that starts the run with a light corner at its right end; the last entry
// lights the menu's bottom-left corner.
TEST_F(MenuWindowTest, RarelyUsedEntriesShadeTheirMarginsUpToTheFrame) {
  Entries(6);
  RarelyUsedFrom(3);
  TdxBarSubMenuControl* menu = OpenExpanded(100, 100);
  ASSERT_NE(menu, nullptr);
  WindowPicture picture(menu->Handle(), WindowPicture::kClient);
  const COLORREF shading = dxBarMenuShadingColor(::GetSysColor(COLOR_BTNFACE));
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  ASSERT_NE(shading, ::GetSysColor(COLOR_BTNFACE));
  TdxBarItemLinks& links = popup->ItemLinks();
  RECT normal = links.Items(1)->ItemRect, rare = links.Items(4)->ItemRect, first = links.Items(3)->ItemRect;
  int width = menu->ClientWidth(), height = menu->ClientHeight();
  int middle = (rare.top + rare.bottom) / 2;
  EXPECT_EQ(picture.Client(1, middle), shading);
  EXPECT_EQ(picture.Client(width - 2, middle), shading);
  EXPECT_EQ(picture.Client(width - 1, middle), shading);
  EXPECT_NE(picture.Client(1, (normal.top + normal.bottom) / 2), shading);
  EXPECT_NE(picture.Client(width - 1, (normal.top + normal.bottom) / 2), shading);
  EXPECT_EQ(picture.Client((first.left + first.right) / 2, first.top - 1), shadow);
  EXPECT_EQ(picture.Client(first.right + 1, first.top - 1), light);
  EXPECT_EQ(picture.Client(0, height - 1), light);
}

// The scroll-down slot of a tall menu whose entry starts a shaded run gets the run's line
// above it, as a painted entry would.
TEST_F(MenuWindowTest, AScrollDownSlotThatStartsAShadedRunHasTheLineAboveIt) {
  Entries(40);
  RarelyUsedFrom(40);
  TdxBarSubMenuControl* menu = Open(100, 0);
  ASSERT_NE(menu, nullptr);
  TdxBarItemLinks& links = popup->ItemLinks();
  int row = links.Items(0)->ItemRect.bottom - links.Items(0)->ItemRect.top;
  Close();
  // The work area ends so that entry 10, the first rarely used one, is the last that fits:
  // its slot is the scroll-down area.
  RarelyUsedFrom(10);
  int window_height = 3 + row * 11 + 4 + 2;
  WorkArea(RECT{0, 0, 1280, window_height});
  menu = OpenExpanded(100, 0);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->CanScrollDown());
  RECT down = menu->ScrollDownRect();
  ASSERT_EQ(down.top, 3 + row * 10);
  WindowPicture picture(menu->Handle(), WindowPicture::kClient);
  EXPECT_EQ(picture.Client((down.left + down.right) / 2, down.top - 1), ::GetSysColor(COLOR_BTNSHADOW));
}

// The scroll triangles stand in the middle of their slots, a side bar or not.
TEST_F(MenuWindowTest, ScrollTrianglesAreCentredBesideTheSideBar) {
  WorkArea(RECT{0, 0, 1280, 300});
  Entries(40);
  popup->SetBarSize(30);
  TdxBarSubMenuControl* menu = Open(100, 0);
  ASSERT_NE(menu, nullptr);
  menu->SetTopIndex(5);
  PumpFor(20);
  WindowPicture picture(menu->Handle(), WindowPicture::kClient);
  const COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  for (RECT slot : {menu->ScrollUpRect(), menu->ScrollDownRect()}) {
    ASSERT_FALSE(::IsRectEmpty(&slot));
    int y = (slot.top + slot.bottom) / 2;
    int left = -1, right = -1;
    for (int x = slot.left; x < slot.right; ++x) {
      if (picture.Client(x, y) != ink) continue;
      if (left < 0) left = x;
      right = x;
    }
    ASSERT_GE(left, 0) << "no triangle in " << slot;
    // (The fill of a polygon leaves out its right edge: one pixel off at most.)
    EXPECT_LE(std::abs((left + right) - (slot.left + slot.right - 1)), 2) << slot << " " << left << ".." << right;
  }
}

// A list's entries are made again when the open menu is laid out again: what the list
// holds now shows.
TEST_F(MenuWindowTest, ContainerEntriesAreMadeAgainOnRelayout) {
  auto* list = new TdxBarListItem(form.get());
  list->Items().Add("Eins");
  list->Items().Add("Zwei");
  Link(popup->ItemLinks(), Button("Davor"));
  Link(popup->ItemLinks(), list);
  TdxBarSubMenuControl* menu = Open(100, 100);
  ASSERT_NE(menu, nullptr);
  TdxBarItemLinks& links = popup->ItemLinks();
  EXPECT_EQ(links.ShownItemCount(), 3);
  list->Items().Add("Drei");
  menu->Relayout();
  ASSERT_EQ(links.ShownItemCount(), 4);
  EXPECT_EQ(links.ShownItems(3)->Caption(), "&3 Drei");
  Close();
  EXPECT_EQ(links.Count(), 2);
}

// A disabled checked entry without glyph (not flat) draws its check mark in the button
// shadow one pixel lower, and its light strokes right below those, not beside them.
TEST_F(MenuWindowTest, ADisabledCheckMarkHasItsLightStrokesBelowIt) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  TdxBarButton* button = Button("Aus");
  button->SetButtonStyle(TdxBarButtonStyle::bsChecked);
  button->SetDown(true);
  button->SetEnabled(false);
  Link(popup->ItemLinks(), button);
  TdxBarSubMenuControl* menu = Open(100, 100);
  ASSERT_NE(menu, nullptr);
  WindowPicture picture(menu->Handle(), WindowPicture::kClient);
  RECT r = popup->ItemLinks().Items(0)->ItemRect;
  // The glyph column: a square as high as the entry; the mark 9 by 7 in its middle.
  int x = (2 * r.left + (r.bottom - r.top) - 9) / 2, y = (r.top + r.bottom - 7) / 2;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
  // Strokes (x + 1, y + 2 + o) -> (x + 3, y + 4 + o) -> (x + 8, y - 1 + o): shadow at
  // o = 1 and 2, light at o = 3.
  EXPECT_EQ(picture.Client(x + 1, y + 3), shadow);
  EXPECT_EQ(picture.Client(x + 2, y + 5), shadow);
  EXPECT_EQ(picture.Client(x + 6, y + 2), shadow);
  EXPECT_EQ(picture.Client(x + 1, y + 5), light);
  EXPECT_EQ(picture.Client(x + 3, y + 7), light);
  EXPECT_EQ(picture.Client(x + 6, y + 4), light);
  EXPECT_TRUE(errors.empty());
}

// The shading colour is the button face lightened by 20 in each component, capped; on a
// palette display it is the only entry of a palette of its own, and the brush its index.
TEST(MenuShading, LightFaceAndAOneEntryPaletteOnPaletteDisplays) {
  EXPECT_EQ(dxBarMenuShadingColor(RGB(212, 208, 200)), RGB(232, 228, 220));
  EXPECT_EQ(dxBarMenuShadingColor(RGB(240, 240, 240)), RGB(255, 255, 255));
  TdxBarMenuShading true_colour = dxBarCreateMenuShading(RGB(212, 208, 200), 24);
  EXPECT_EQ(true_colour.Palette(), nullptr);
  LOGBRUSH brush{};
  ASSERT_EQ(::GetObjectW(true_colour.Brush(), sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
  EXPECT_EQ(brush.lbColor, RGB(232, 228, 220));
  TdxBarMenuShading palette = dxBarCreateMenuShading(RGB(212, 208, 200), 8);
  ASSERT_NE(palette.Palette(), nullptr);
  PALETTEENTRY entries[2]{};
  ASSERT_EQ(::GetPaletteEntries(palette.Palette(), 0, 2, entries), 1u);
  EXPECT_EQ(RGB(entries[0].peRed, entries[0].peGreen, entries[0].peBlue), RGB(232, 228, 220));
  ASSERT_EQ(::GetObjectW(palette.Brush(), sizeof(brush), &brush), static_cast<int>(sizeof(brush)));
  EXPECT_EQ(brush.lbColor, PALETTEINDEX(0));
}
