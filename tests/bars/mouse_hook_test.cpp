// The bars' mouse procedure and the open menus: a press outside them closes them, but not
// while an item drag of their manager runs (it keeps the menus it opened for its drop),
// and the release of a press is no click outside while a menu still animates.
#include <gtest/gtest.h>

#include "bars/hooks.h"
#include "bars/item_drag.h"
#include "bars/item_links.h"
#include "bars/menu_animation.h"
#include "bars/popup_menu.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "tests/engine_support/pump.h"

namespace {

// The mouse procedure sees a button message for the form's client area.
void MouseOnForm(HWND form, UINT message) {
  MOUSEHOOKSTRUCT record{};
  record.hwnd = form;
  record.wHitTestCode = HTCLIENT;
  record.pt = POINT{300, 330};
  dxBarMouseProcedure(HC_ACTION, message, &record);
}

class MouseHookTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(100, 100, 500, 300);
    form->Show();
  }
  void MouseOnForm(UINT message) { ::MouseOnForm(form->Handle(), message); }
};

// Inside a running drag: a press outside the menus, then the capture goes and the drag
// ends without a drop.
HWND g_drag_form = nullptr;
bool g_open_after_press = false;
void CALLBACK PressDuringDrag(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (!dxBarItemDragging()) return;
  MouseOnForm(g_drag_form, WM_RBUTTONDOWN);
  g_open_after_press = dxBarActiveBarControl() != nullptr;
  ::ReleaseCapture();
}

}  // namespace

// A press outside the open popup menu closes it; during an item drag of its manager the
// same press leaves it open.
TEST_F(MouseHookTest, AnItemDragKeepsTheOpenMenus) {
  auto* popup = new TdxBarPopupMenu(form.get());
  popup->NoWait = true;
  TdxBarButton* entry = Button("Eintrag");
  Link(popup->ItemLinks(), entry);

  popup->Popup(200, 150);
  ASSERT_NE(dxBarActiveBarControl(), nullptr);
  MouseOnForm(WM_LBUTTONDOWN);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr) << "a press outside left the menu open";
  PumpFor(20);

  popup->Popup(200, 150);
  ASSERT_NE(dxBarActiveBarControl(), nullptr);
  g_drag_form = form->Handle();
  g_open_after_press = false;
  ::SetTimer(nullptr, 0, 10, &PressDuringDrag);  // run by the drag's own loop
  POINT away{760, 560};  // over no bar
  ::SetCursorPos(away.x, away.y);
  dxBarDragItem(manager, Button("Gezogen"), nullptr, away);
  EXPECT_TRUE(g_open_after_press) << "the press during the drag closed the menu";
  EXPECT_NE(dxBarActiveBarControl(), nullptr);
  CloseActiveChain();
  PumpFor(20);
  EXPECT_TRUE(errors.empty());
}

// A menu opened from a bar closes on a release outside the bars, but not while it still
// animates (that is the release of the press that opened it).
TEST_F(MouseHookTest, AReleaseWhileTheMenuAnimatesClosesNothing) {
  TdxBar* bar = AddBar("Leiste");
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  TdxBarSubItem* file = SubItem("&Datei");
  Link(bar->ItemLinks(), file);
  for (const char* caption : {"Eins", "Zwei", "Drei", "Vier", "F\xfcnf", "Sechs"}) Link(file->ItemLinks(), Button(caption));
  bar->SetVisible(true);
  manager->SetMenuAnimations(TdxBarMenuAnimations::maSlide);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  auto open = [&] {
    TdxBarItemControl* title = bar->ItemLinks().Items(0)->Control();
    window->EnterMenuMode(title);
    title->ControlActivate(true);
    return dynamic_cast<TdxBarSubMenuControl*>(file->ItemLinks().BarControl());
  };

  TdxBarSubMenuControl* menu = open();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(dxBarMenuAnimationThreadExists());
  MouseOnForm(WM_LBUTTONUP);
  EXPECT_NE(file->ItemLinks().BarControl(), nullptr) << "the release closed the animating menu";
  EXPECT_NE(dxBarActiveBarControl(), nullptr);

  dxBarStopMenuAnimation(menu);
  ASSERT_FALSE(dxBarMenuAnimationThreadExists());
  MouseOnForm(WM_LBUTTONUP);
  EXPECT_EQ(file->ItemLinks().BarControl(), nullptr) << "a release outside left the menu open";
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  PumpFor(20);
  EXPECT_TRUE(errors.empty());
}
