// Sub-item controls on bars: the room they take on the main-menu bar and on a tool bar,
// and the shared timer that delays opening and closing their menus inside a menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "bars/button_control.h"
#include "bars/item_control.h"
#include "bars/popup_menu.h"
#include "bars/subitem_control.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars_fixture.h"
#include "tests/engine_support/pump.h"

// On a horizontal tool bar a sub-item leaves room for its arrow (half a text row); on the
// main-menu bar it has none.
TEST_F(BarsTest, ASubItemHasRoomForItsArrowExceptOnTheMainMenu) {
  form->SetBounds(100, 100, 600, 300);
  TdxBarSubItem* file = SubItem("&Datei");
  TdxBar* menu_bar = AddBar("Menu");
  menu_bar->SetIsMainMenu(true);
  TdxBar* tools = AddBar("Tools");
  for (TdxBar* bar : {menu_bar, tools}) {
    Link(bar->ItemLinks(), file);
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    ASSERT_NE(bar->ItemLinks().Items(0)->Control(), nullptr);
  }
  int on_menu = menu_bar->ItemLinks().Items(0)->Control()->Width();
  int on_tools = tools->ItemLinks().Items(0)->Control()->Width();
  ASSERT_EQ(menu_bar->Control()->TextRowHeight(), tools->Control()->TextRowHeight());
  EXPECT_EQ(on_tools - on_menu, tools->Control()->TextRowHeight() / 2);
}

// A drop-down button's menu closing ends the dropped-down mode of its tool bar. Closed
// while Left is held, the bar goes on in menu mode: a sub-item the mouse moves on to next
// is only selected, its menu does not open.
TEST_F(BarsTest, ADropDownMenuClosingEndsTheToolBarsDroppedDownMode) {
  form->SetBounds(100, 100, 500, 260);
  TdxBar* bar = AddBar("Leiste");
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  TdxBarSubItem* file = SubItem("Datei");
  Link(file->ItemLinks(), Button("Eins"));
  auto* drop_down = new TdxBarPopupMenu(form.get());
  Link(drop_down->ItemLinks(), Button("Leer"));
  TdxBarButton* button = Button("Neu");
  button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
  button->SetDropDownMenu(drop_down);
  Link(bar->ItemLinks(), file);
  Link(bar->ItemLinks(), button);
  bar->SetVisible(true);
  form->Show();
  ::SetForegroundWindow(form->Handle());
  PumpFor(30);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  auto* title = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks().Items(0)->Control());
  auto* drop = dynamic_cast<TdxBarButtonControl*>(bar->ItemLinks().Items(1)->Control());
  ASSERT_NE(title, nullptr);
  ASSERT_NE(drop, nullptr);
  // Datei opened by a click: the bar is dropped down; the mouse moves on to the button.
  window->EnterMenuMode(title);
  title->ControlActivate(true);
  ASSERT_NE(file->ItemLinks().BarControl(), nullptr);
  ASSERT_TRUE(window->DroppedDownMode());
  window->HotTrack(drop);
  ASSERT_EQ(file->ItemLinks().BarControl(), nullptr);
  drop->DropDown(false);
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(drop_down->ItemLinks().BarControl());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(drop->DroppedDown());
  BYTE keys[256];
  ::GetKeyboardState(keys);
  BYTE held[256];
  std::copy(std::begin(keys), std::end(keys), std::begin(held));
  held[VK_LEFT] = 0x80;
  ::SetKeyboardState(held);
  menu->CloseMenu();
  ::SetKeyboardState(keys);
  EXPECT_FALSE(drop->DroppedDown());
  EXPECT_FALSE(window->DroppedDownMode());
  ASSERT_TRUE(window->InActiveChain());
  window->HotTrack(title);
  EXPECT_EQ(window->SelectedControl(), title);
  EXPECT_EQ(file->ItemLinks().BarControl(), nullptr) << "opened by the mouse moving on to it";
  EXPECT_TRUE(errors.empty());
}

namespace {

// A tool bar with the menu "Datei" open: two sub-menu entries and a plain entry.
class SubMenuDelays : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(100, 100, 500, 260);
    TdxBar* bar = AddBar("Leiste");
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    file = SubItem("Datei");
    more = SubItem("Weitere");
    last = SubItem("Zuletzt");
    Link(more->ItemLinks(), Button("Eins"));
    Link(last->ItemLinks(), Button("Zwei"));
    Link(file->ItemLinks(), more);
    Link(file->ItemLinks(), last);
    Link(file->ItemLinks(), Button("Schliessen"));
    Link(bar->ItemLinks(), file);
    bar->SetVisible(true);
    form->Show();
    ::SetForegroundWindow(form->Handle());
    PumpFor(30);
    auto* title = dynamic_cast<TdxBarSubItemControl*>(bar->ItemLinks().Items(0)->Control());
    ASSERT_NE(title, nullptr);
    title->ControlActivate(true);
    menu = title->SubMenuControl();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->InActiveChain());
  }
  TdxBarSubItemControl* Entry(int index) const {
    return dynamic_cast<TdxBarSubItemControl*>(file->ItemLinks().Items(index)->Control());
  }
  static bool IsOpen(TdxBarSubItem* item) { return item->ItemLinks().BarControl() != nullptr; }

  TdxBarSubItem* file = nullptr;
  TdxBarSubItem* more = nullptr;
  TdxBarSubItem* last = nullptr;
  TdxBarSubMenuControl* menu = nullptr;
};

}  // namespace

// Resting on a sub-menu entry waits for the shared timer before its menu opens; moving on
// to another entry first hands the wait to that one, and only its menu opens.
TEST_F(SubMenuDelays, MovingOnWithinTheDelayCancelsThePendingOpen) {
  menu->HotTrack(Entry(0));
  EXPECT_TRUE(Entry(0)->Waiting());
  EXPECT_FALSE(IsOpen(more)) << "not at once";
  menu->HotTrack(Entry(1));
  EXPECT_FALSE(Entry(0)->Waiting());
  EXPECT_TRUE(Entry(1)->Waiting());
  TdxBarSubItemControl::PendingTimerFired();
  EXPECT_FALSE(IsOpen(more));
  EXPECT_TRUE(IsOpen(last));
  EXPECT_FALSE(Entry(1)->Waiting());
  EXPECT_TRUE(errors.empty());
}

// Leaving an open sub-menu's entry closes its menu only when the timer fires; coming back
// before that keeps it open, and the timer is stopped.
TEST_F(SubMenuDelays, ComingBackWithinTheDelayKeepsTheMenuOpen) {
  menu->HotTrack(Entry(0));
  TdxBarSubItemControl::PendingTimerFired();
  ASSERT_TRUE(IsOpen(more));
  TdxBarItemControl* plain = file->ItemLinks().Items(2)->Control();
  menu->HotTrack(plain);
  EXPECT_TRUE(IsOpen(more)) << "closes only after the delay";
  EXPECT_TRUE(Entry(0)->Waiting());
  menu->HotTrack(Entry(0));
  EXPECT_FALSE(Entry(0)->Waiting());
  TdxBarSubItemControl::PendingTimerFired();
  EXPECT_TRUE(IsOpen(more));

  menu->HotTrack(plain);
  TdxBarSubItemControl::PendingTimerFired();
  EXPECT_FALSE(IsOpen(more)) << "left for good";
  EXPECT_TRUE(errors.empty());
}

// Every closing of a sub-menu entry fires its OnCloseUp once, after its menu is gone: the
// delayed close of an open menu, and leaving an entry before its delayed open came.
TEST_F(SubMenuDelays, EveryClosingFiresOnCloseUpWithTheMenuGone) {
  std::vector<bool> open_at_close_up;
  more->OnCloseUp = TNotifyEvent::FromCallable([&](TObject*) { open_at_close_up.push_back(IsOpen(more)); });
  menu->HotTrack(Entry(0));
  TdxBarSubItemControl::PendingTimerFired();
  ASSERT_TRUE(IsOpen(more));
  menu->HotTrack(file->ItemLinks().Items(2)->Control());
  EXPECT_TRUE(open_at_close_up.empty()) << "not before the delay";
  TdxBarSubItemControl::PendingTimerFired();
  EXPECT_EQ(open_at_close_up, std::vector<bool>{false});

  open_at_close_up.clear();
  menu->HotTrack(Entry(0));
  menu->HotTrack(Entry(1));
  EXPECT_EQ(open_at_close_up, std::vector<bool>{false});
  TdxBarSubItemControl::PendingTimerFired();
  EXPECT_EQ(open_at_close_up.size(), 1u);
  EXPECT_TRUE(errors.empty());
}
