// The quick-customizing window of a tool bar's mark: where it opens, what its menu holds,
// and when it closes; the class styles of the customizing windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/dock_control.h"
#include "bars/quick_customizing.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "tests/engine_support/pump.h"

namespace {

class QuickCustomizingTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(50, 50, 500, 300);
    manager->SetStyle(TdxBarManagerStyle::bmsFlat);
    toolbar = AddBar("Toolbar");
    toolbar->LoadedFromForm = true;
    for (const char* caption : {"Open", "Save", "Print"}) Link(toolbar->ItemLinks(), Button(caption));
    toolbar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    toolbar->SetVisible(true);
    form->Show();
    PumpFor(50);
  }
  void TearDown() override {
    dxBarCancelQuickCustomizing();
    SetCustomizing(manager, false);
    dxBarFreeTemporaryItems();
    BarsTest::TearDown();
  }

  TdxBarQuickControl* Open() {
    TdxBarControl* window = toolbar->Control();
    window->SetMarkState(2);
    return dxBarQuickControl();
  }

  static std::string Rows(TdxBarQuickControl* quick) {
    quick->AddRemoveItem()->DoPopup();
    std::string text;
    TdxBarItemLinks& rows = quick->AddRemoveItem()->ItemLinks();
    for (int i = 0; i < rows.Count(); ++i) {
      TdxBarItemLink* row = rows.Items(i);
      if (row->OwnBeginGroup()) text += "| ";
      auto* link = reinterpret_cast<TdxBarItemLink*>(row->Data);
      text += link ? link->Caption() : row->Item()->Caption();
      text += "; ";
    }
    return text;
  }

  TdxBar* toolbar = nullptr;
};

TEST_F(QuickCustomizingTest, TheMarkOpensTheWindowWithTheSubItemAloneWhenEveryButtonFits) {
  int bars = manager->Bars().Count();
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(toolbar->Control()->MarkState(), 2);
  ASSERT_EQ(quick->ItemLinks()->Count(), 1);
  EXPECT_EQ(quick->ItemLinks()->Items(0)->Item()->Caption(), "&Add or Remove Buttons");
  EXPECT_TRUE(quick->AddRemoveItem()->Enabled());
  EXPECT_TRUE(quick->Bar()->Hidden());
  // The bar's buttons, the reset row, then "&Customize...".
  EXPECT_EQ(Rows(quick), "Open; Save; Print; | &Reset Toolbar; &Customize...; ");
  toolbar->Control()->SetMarkState(0);
  EXPECT_EQ(dxBarQuickControl(), nullptr);
  EXPECT_EQ(manager->Bars().Count(), bars);
}

TEST_F(QuickCustomizingTest, WithoutResetTheCustomizeEntryBeginsTheGroupAndWithoutQuickCustomizingRowsAreOff) {
  manager->AllowReset = false;
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(Rows(quick), "Open; Save; Print; | &Customize...; ");
  dxBarCancelQuickCustomizing();
  manager->AllowReset = true;
  toolbar->LoadedFromForm = false;  // a bar the user made cannot be reset
  manager->CanCustomize = false;
  quick = Open();
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(Rows(quick), "Open; Save; Print; ");
}

// Placement beside the mark, kept on the work area (mark 10 wide, window 100 x 50).
TEST_F(QuickCustomizingTest, TheWindowOpensBesideTheMarkWithinTheWorkArea) {
  struct Case {
    const char* name;
    TdxBarDockingStyle style;
    RECT mark;
    RECT area;
    POINT corner;
  } cases[] = {
      {"docked: below, right-aligned", TdxBarDockingStyle::dsTop, {300, 20, 310, 40}, {0, 0, 800, 600}, {210, 40}},
      {"docked: left edge", TdxBarDockingStyle::dsTop, {50, 20, 60, 40}, {0, 0, 800, 600}, {0, 40}},
      {"docked: bottom, above", TdxBarDockingStyle::dsTop, {300, 560, 310, 580}, {0, 0, 800, 600}, {210, 510}},
      {"vertical: right of it", TdxBarDockingStyle::dsLeft, {0, 200, 20, 210}, {0, 0, 800, 600}, {20, 200}},
      {"vertical: past the right edge", TdxBarDockingStyle::dsLeft, {750, 200, 770, 210}, {0, 0, 800, 600}, {650, 200}},
      {"vertical: bottom", TdxBarDockingStyle::dsLeft, {0, 580, 20, 590}, {0, 0, 800, 600}, {20, 550}},
      {"floating flat: left-aligned", TdxBarDockingStyle::dsNone, {300, 20, 310, 40}, {0, 0, 800, 600}, {300, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dxBarCancelQuickCustomizing();
    toolbar->SetDockingStyle(c.style);
    PumpFor(20);
    ASSERT_NE(toolbar->Control(), nullptr);
    TdxBarQuickControl* quick = Open();
    ASSERT_NE(quick, nullptr);
    RECT placed = quick->PlaceFor(c.mark, SIZE{100, 50}, c.area);
    EXPECT_EQ(placed.left, c.corner.x);
    EXPECT_EQ(placed.top, c.corner.y);
  }
}

// The work area is that of the monitor at the window's corner: for a floating flat bar the
// mark's left edge.
TEST_F(QuickCustomizingTest, TheWorkAreaIsTakenAtTheWindowsCorner) {
  toolbar->SetDockingStyle(TdxBarDockingStyle::dsNone);
  PumpFor(20);
  ASSERT_NE(toolbar->Control(), nullptr);
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  std::vector<POINT> asked;
  dxBarSetWorkAreaSource([&asked](POINT p) {
    asked.push_back(p);
    return RECT{0, 0, 2000, 2000};
  });
  RECT mark{300, 20, 310, 40};
  quick->ShowAt(mark);
  dxBarSetWorkAreaSource(nullptr);
  // The first look-up places the window; moving it may ask again.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].x, 300);
  EXPECT_EQ(asked[0].y, 40);
}

// The links that found no room on the bar come into the window as they are, group starts
// included.
TEST_F(QuickCustomizingTest, TheLinksWithoutRoomKeepTheirGroupStart) {
  for (const char* caption : {"Export", "Import", "Archive", "Compress", "Encrypt", "Upload"}) {
    Link(toolbar->ItemLinks(), Button(caption), std::string(caption) == "Compress");
  }
  form->SetBounds(50, 50, 160, 300);
  PumpFor(50);
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  std::string copies;
  TdxBarItemLinks& links = *quick->ItemLinks();
  for (int i = 0; i + 1 < links.Count(); ++i) {
    if (links.Items(i)->OwnBeginGroup()) copies += "| ";
    copies += links.Items(i)->Caption() + "; ";
  }
  EXPECT_NE(copies.find("| Compress; "), std::string::npos) << copies;
}

// Another bar window selecting a control closes the window after 200 ms; a selection in the
// window's own chain does not.
TEST_F(QuickCustomizingTest, ASelectionOnAnotherBarClosesTheWindowSoon) {
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  TdxBarItemControl* own = quick->ItemLinks()->Items(0)->Control();
  ASSERT_NE(own, nullptr);
  manager->SetSelectedItem(own);
  dxBarQuickCustomizingSelection(toolbar->Control());
  PumpFor(400);
  EXPECT_EQ(dxBarQuickControl(), quick);
  TdxBarItemControl* other = toolbar->ItemLinks().Items(0)->Control();
  ASSERT_NE(other, nullptr);
  manager->SetSelectedItem(other);
  dxBarQuickCustomizingSelection(toolbar->Control());
  PumpUntil([] { return dxBarQuickControl() == nullptr; }, 3000);
  EXPECT_EQ(dxBarQuickControl(), nullptr);
  EXPECT_EQ(toolbar->Control()->MarkState(), 0);
}

// The window in menu mode stays open when its bar's dock site changes thickness (another
// bar takes a row of its own there); an ordinary menu chain closes then.
TEST_F(QuickCustomizingTest, TheWindowStaysOpenWhenTheDockSiteChangesThickness) {
  TdxBarQuickControl* quick = Open();
  ASSERT_NE(quick, nullptr);
  quick->EnterMenuMode(nullptr);
  ASSERT_EQ(dxBarActiveBarControl(), quick);
  TdxDockControl* site = manager->Bars().DockControls(TdxBarDockingStyle::dsTop);
  int thickness = site->Height();
  auto add_row = [&](const char* caption) {
    TdxBar* bar = AddBar(caption);
    Link(bar->ItemLinks(), Button(caption));
    bar->SetRow(site->RowCount());
    bar->OneOnRow = true;
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
  };
  add_row("Second");
  ASSERT_GT(site->Height(), thickness);
  EXPECT_EQ(dxBarActiveBarControl(), quick);
  EXPECT_TRUE(::IsWindowVisible(quick->Handle()));
  dxBarCancelQuickCustomizing();
  // A tool bar in menu mode is closed instead.
  toolbar->Control()->EnterMenuMode(nullptr);
  ASSERT_EQ(dxBarActiveBarControl(), toolbar->Control());
  thickness = site->Height();
  add_row("Third");
  ASSERT_GT(site->Height(), thickness);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
}

TEST_F(QuickCustomizingTest, CustomizingClosesTheWindowAndTheDialogsClassSavesBitsWithItsOwnDC) {
  ASSERT_NE(Open(), nullptr);
  SetCustomizing(manager, true);
  EXPECT_EQ(dxBarQuickControl(), nullptr);
  ASSERT_NE(CustomizingForm(), nullptr);
  auto style = ::GetClassLongPtrW(CustomizingForm()->Handle(), GCL_STYLE);
  EXPECT_EQ(style & (CS_SAVEBITS | CS_OWNDC), static_cast<ULONG_PTR>(CS_SAVEBITS | CS_OWNDC));
}

}  // namespace
