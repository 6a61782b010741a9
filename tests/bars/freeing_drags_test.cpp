// Drags whose handling frees what the drag works on: the drop of a link whose deletion
// hides its bar, and a bar drag during which the form goes with its manager. Freed objects
// are poisoned: nothing may call through them or write into them afterwards.
#include <gtest/gtest.h>

#include "bars/item_drag.h"
#include "bars/toolbar_control.h"
#include "bars_fixture.h"
#include "freed_memory.h"
#include "tests/engine_support/pump.h"

namespace {

// Lets the mouse button go for the drag loop that holds the capture.
void CALLBACK ReleaseTheButton(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (HWND capture = ::GetCapture()) ::PostMessageW(capture, WM_LBUTTONUP, 0, 0);
}

std::unique_ptr<TForm>* g_closed_form = nullptr;
void CALLBACK FreeTheForm(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_closed_form) g_closed_form->reset();
}

class FreeingDrags : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(100, 100, 500, 300);
    form->Show();
  }
  // A docked bar with one button.
  TdxBar* BarWithOneButton() {
    TdxBar* bar = AddBar("Leiste");
    Link(bar->ItemLinks(), Button("Einzig"));
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    PumpFor(20);
    return bar;
  }
};

}  // namespace

// The last button dragged off every bar: the deletion's handler hides the emptied bar,
// which frees its window before the drop is done.
TEST_F(FreeingDrags, ALinkDraggedOffWhoseDeletionHidesItsBar) {
  TdxBar* bar = BarWithOneButton();
  ASSERT_NE(bar->Control(), nullptr);
  TdxBarItemLink* link = bar->ItemLinks().Items(0);
  manager->OnItemLinkDelete = TdxBarItemLinkEvent::FromCallable([bar](TObject*, TdxBarItemLink*) {
    if (bar->ItemLinks().Count() == 1) bar->SetVisible(false);
  });
  POINT away{760, 560};  // over no bar
  ::SetCursorPos(away.x, away.y);
  {
    FreedMemoryWatch watch;
    ::SetTimer(nullptr, 0, 20, &ReleaseTheButton);
    dxBarDragItem(manager, link->Item(), link, away);
    EXPECT_GT(watch.Kept(), 0);
    EXPECT_TRUE(watch.Untouched()) << "a freed object was written to";
  }
  EXPECT_FALSE(bar->Visible());
  EXPECT_EQ(bar->Control(), nullptr);
  EXPECT_EQ(bar->ItemLinks().Count(), 0);
  EXPECT_TRUE(errors.empty());
}

// The form (and with it the manager and its bars) goes while one of its bars is dragged:
// the drag ends without touching them.
TEST_F(FreeingDrags, ABarDragDuringWhichTheFormGoes) {
  TdxBar* bar = BarWithOneButton();
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  TdxBars& bars = manager->Bars();
  {
    FreedMemoryWatch watch;
    g_closed_form = &form;
    ::SetTimer(nullptr, 0, 50, &FreeTheForm);
    bars.DragBar(window);
    g_closed_form = nullptr;
    EXPECT_EQ(form, nullptr);
    EXPECT_GT(watch.Kept(), 0);
    EXPECT_TRUE(watch.Untouched()) << "a freed object was written to";
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_TRUE(errors.empty());
}
