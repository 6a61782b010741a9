// A popup menu tells its form to cancel its modes before it opens, a drop-down button's
// menu that closes ends the menu mode of the bar the button sits on, and a menu's scroll
// tick hands its mouse move to a running item drag.
#include <gtest/gtest.h>

#include "bars/button_control.h"
#include "bars/item_drag.h"
#include "bars/popup_menu.h"
#include "bars/submenu_control.h"
#include "toolbar_window_fixture.h"

namespace {

// A form that counts the cancel-mode notifications it is sent.
class TModeForm : public TForm {
 public:
  explicit TModeForm(TComponent* owner) : TForm(owner) {}
  int cancel_modes = 0;
  void Dispatch(TMessage& message) override {
    if (message.Msg == WM_CANCELMODE) ++cancel_modes;
    TForm::Dispatch(message);
  }
};

}  // namespace

// Before the menu opens the form is told to cancel its modes: the popup's owner when that
// is a form, else the form of the popup's manager.
TEST(PopupMenu, TheFormIsToldToCancelItsModesBeforeTheMenuOpens) {
  TModeForm form(nullptr);
  form.SetBounds(50, 50, 300, 200);
  auto* manager = new TdxBarManager(&form);
  form.HandleNeeded();
  auto* entry = new TdxBarButton(&form);
  entry->SetCaption("Eins");
  for (bool owned_by_form : {true, false}) {
    SCOPED_TRACE(owned_by_form ? "owned by the form" : "owned by nothing");
    std::unique_ptr<TdxBarPopupMenu> unowned;
    TdxBarPopupMenu* popup = nullptr;
    if (owned_by_form) {
      popup = new TdxBarPopupMenu(&form);
    } else {
      unowned = std::make_unique<TdxBarPopupMenu>(nullptr);
      popup = unowned.get();
      popup->SetBarManager(manager);
    }
    popup->NoWait = true;
    popup->ItemLinks().Add()->SetItem(entry);
    int modes_when_shown = -1;
    popup->OnPopup = TNotifyEvent::FromCallable([&](TObject*) { modes_when_shown = form.cancel_modes; });
    form.cancel_modes = 0;
    popup->Popup(120, 100);
    EXPECT_EQ(modes_when_shown, 1);
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl());
    ASSERT_NE(menu, nullptr);
    menu->CloseMenu();
    if (owned_by_form) delete popup;
  }
}

// A drop-down button's menu that closes (no press on the button, no Escape, Left or Right
// held) ends the menu mode of the tool bar that opened it.
TEST_F(BarWindowTest, ADropDownMenuClosingEndsItsToolBarsMenuMode) {
  TdxBar* bar = AddBar("tools");
  TdxBarButton* button = DropDownButton("Mehr", "Eins");
  TdxBarPopupMenu* popup = button->DropDownMenu();
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  form->Show();
  TdxBarControl* window = Window(bar);
  ASSERT_NE(window, nullptr);
  window->EnterMenuMode(link->Control());
  ASSERT_EQ(dxBarActiveBarControl(), window);
  auto* control = dynamic_cast<TdxBarButtonControl*>(link->Control());
  ASSERT_NE(control, nullptr);
  control->DropDown(false);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->OwnerControl(), control);
  menu->CloseMenu();
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  EXPECT_FALSE(window->IsActive());
  EXPECT_TRUE(errors.empty());
}

namespace {

// Inside a running item drag: one scroll tick of the menu with the mouse off its scroll
// slots, then whether a mouse move waits for the form; Escape ends the drag.
TdxBarSubMenuControl* g_ticking_menu = nullptr;
HWND g_drag_form = nullptr;
bool g_dragging_at_tick = false, g_move_posted = false;
void CALLBACK TickInsideTheDrag(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_dragging_at_tick = dxBarItemDragging();
  g_ticking_menu->ScrollTimerTick();
  MSG move;
  g_move_posted = ::PeekMessageW(&move, g_drag_form, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) != FALSE;
  ::PostMessageW(g_drag_form, WM_KEYDOWN, VK_ESCAPE, 0);
}

}  // namespace

// While an item is dragged, a menu's scroll tick that finds the mouse off its slot posts
// the mouse move to the form, where the drag's loop takes it to find the drop place again.
TEST_F(BarsTest, AScrollTickDuringAnItemDragPostsTheMouseMoveToTheForm) {
  form->SetBounds(50, 50, 400, 300);
  form->Show();
  auto* popup = new TdxBarPopupMenu(form.get());
  popup->NoWait = true;
  TdxBarButton* entry = Button("Eins");
  Link(popup->ItemLinks(), entry);
  popup->Popup(120, 100);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl());
  ASSERT_NE(menu, nullptr);
  g_ticking_menu = menu;
  g_drag_form = form->Handle();
  g_dragging_at_tick = g_move_posted = false;
  MSG stale;
  while (::PeekMessageW(&stale, g_drag_form, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
  }
  ::SetTimer(nullptr, 0, 50, &TickInsideTheDrag);
  POINT press;
  ::GetCursorPos(&press);
  dxBarDragItem(manager, entry, nullptr, press);
  EXPECT_TRUE(g_dragging_at_tick);
  EXPECT_TRUE(g_move_posted);
  EXPECT_FALSE(dxBarItemDragging());
  if (popup->ItemLinks().BarControl()) menu->CloseMenu();
}

// A tool bar whose window goes while its drop-down button's menu is open takes the menu
// with it: the menu closes, once, and the button shown again drops it down as before.
TEST_F(BarWindowTest, ABarWindowGoingWithItsDropDownOpenClosesTheMenu) {
  TdxBar* bar = AddBar("tools");
  TdxBarButton* button = DropDownButton("Mehr", "Eins");
  TdxBarPopupMenu* popup = button->DropDownMenu();
  int closed_up = 0;
  popup->OnCloseUp = TNotifyEvent::FromCallable([&](TObject*) { ++closed_up; });
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bar->SetVisible(true);
    form->Show();
    TdxBarControl* window = Window(bar);
    ASSERT_NE(window, nullptr);
    auto* control = dynamic_cast<TdxBarButtonControl*>(link->Control());
    ASSERT_NE(control, nullptr);
    window->EnterMenuMode(control);
    control->DropDown(false);
    ASSERT_NE(popup->ItemLinks().BarControl(), nullptr);
    ASSERT_TRUE(control->DroppedDown());
    bar->SetVisible(false);
    ASSERT_EQ(Window(bar), nullptr);
    EXPECT_EQ(popup->ItemLinks().BarControl(), nullptr) << "the menu stayed open";
    EXPECT_EQ(closed_up, round + 1);
    EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  }
  EXPECT_TRUE(errors.empty());
}
