// The menu of a drop-down button worked with the real keyboard: Left and Right go on along
// the bar the button sits in, Escape closes the menu alone.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/button_control.h"
#include "bars/button_items.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"
#include "tests/bars_driven/bar_test_form.h"
#include "tests/guidriver/input.h"

namespace {

// A tool bar "Datei" (a sub-item), "Neu" (a drop-down button) and "Extras" (a sub-item);
// "Datei" also holds a drop-down button "Senden".
class DropDownKeys : public BarTestForm {
 protected:
  void SetUp() override {
    MakeForm(500, 300);
    bar = AddTopBar("Leiste");
    file = SubItem("Datei");
    Link(file->ItemLinks(), Button("\xd6" "ffnen"));
    new_button = DropDownButton("Neu", new_menu, {"Leer", "Vorlage"});
    recent = SubItem("Zuletzt");
    Link(recent->ItemLinks(), Button("Brief"));
    Link(new_menu->ItemLinks(), recent);
    send = DropDownButton("Senden", send_menu, {"Alles", "Markierte"});
    Link(file->ItemLinks(), send);
    extra = SubItem("Extras");
    Link(extra->ItemLinks(), Button("Optionen"));
    Link(bar->ItemLinks(), file);
    Link(bar->ItemLinks(), new_button);
    Link(bar->ItemLinks(), extra);
  }
  TdxBarButton* Button(const std::string& caption) {
    auto* button = new TdxBarButton(form.get());
    button->SetCaption(caption);
    button->SetPaintStyle(TdxBarPaintStyle::psCaption);
    return button;
  }
  TdxBarSubItem* SubItem(const std::string& caption) {
    auto* item = new TdxBarSubItem(form.get());
    item->SetCaption(caption);
    return item;
  }
  TdxBarButton* DropDownButton(const std::string& caption, TdxBarPopupMenu*& menu,
                               std::initializer_list<const char*> entries) {
    menu = new TdxBarPopupMenu(form.get());
    for (const char* entry : entries) Link(menu->ItemLinks(), Button(entry));
    TdxBarButton* button = Button(caption);
    button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
    button->SetDropDownMenu(menu);
    return button;
  }
  static void Link(TdxBarItemLinks& links, TdxBarItem* item) { links.Add()->SetItem(item); }

  void Show() { ShowWith(bar); }
  static TdxBarSubMenuControl* MenuOf(TdxBarItemLinks& links) {
    return dynamic_cast<TdxBarSubMenuControl*>(links.BarControl());
  }
  static bool IsOpen(TdxBarItemLinks& links) {
    TdxBarSubMenuControl* menu = MenuOf(links);
    return menu && menu->HandleAllocated() && ::IsWindowVisible(menu->Handle());
  }
  static bool KeyUntil(WORD key, const std::function<bool()>& done) {
    guidriver::PressKey(key);
    return PumpUntil(done, 2000);
  }
  // Clicks the arrow strip of the tool bar's "Neu".
  void ClickNewArrow() {
    TdxBarControl* window = bar->Control();
    RECT r = bar->ItemLinks().Items(1)->ItemRect;
    guidriver::ClickClient(window->Handle(), POINT{r.right - 3, (r.top + r.bottom) / 2});
  }

  TdxBar* bar = nullptr;
  TdxBarSubItem* file = nullptr;
  TdxBarSubItem* extra = nullptr;
  TdxBarSubItem* recent = nullptr;
  TdxBarButton* new_button = nullptr;
  TdxBarButton* send = nullptr;
  TdxBarPopupMenu* new_menu = nullptr;
  TdxBarPopupMenu* send_menu = nullptr;
};

}  // namespace

// In the menu of a tool-bar drop-down button, Right and Left move on to the next and the
// previous control of the tool bar (the menu closes, the bar stays in menu mode), as they
// do from a title's menu.
TEST_F(DropDownKeys, LeftAndRightInAToolBarButtonsMenuMoveAlongTheBar) {
  Show();
  TdxBarControl* window = bar->Control();
  ClickNewArrow();
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(new_menu->ItemLinks()); }, 2000));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return SelectedItemOf(window) == extra; }));
  EXPECT_EQ(MenuOf(new_menu->ItemLinks()), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), window);
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return SelectedItemOf(window) == new_button; }));
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return IsOpen(new_menu->ItemLinks()); }));
  EXPECT_EQ(SelectedItemOf(MenuOf(new_menu->ItemLinks())), new_menu->ItemLinks().Items(0)->Item());
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return SelectedItemOf(window) == file; }));
  EXPECT_EQ(MenuOf(new_menu->ItemLinks()), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), window);
  EXPECT_FALSE(dynamic_cast<TdxBarButtonControl*>(bar->ItemLinks().Items(1)->Control())->DroppedDown());
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Right in a sub-menu opened from a tool-bar button's menu moves on along the bar too:
// both menus close.
TEST_F(DropDownKeys, RightInASubMenuOfAToolBarButtonsMenuMovesAlongTheBar) {
  Show();
  TdxBarControl* window = bar->Control();
  ClickNewArrow();
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(new_menu->ItemLinks()); }, 2000));
  TdxBarSubMenuControl* menu = MenuOf(new_menu->ItemLinks());
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(menu) != nullptr; }));
  ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(menu) == recent; }));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return IsOpen(recent->ItemLinks()); }));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return SelectedItemOf(window) == extra; }));
  EXPECT_EQ(MenuOf(recent->ItemLinks()), nullptr);
  EXPECT_EQ(MenuOf(new_menu->ItemLinks()), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), window);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Escape in the menu of a tool-bar drop-down button closes that menu alone: the bar stays
// in menu mode with the button selected; a second Escape ends the menu mode.
TEST_F(DropDownKeys, EscapeInAToolBarButtonsMenuClosesThatMenuAlone) {
  Show();
  TdxBarControl* window = bar->Control();
  ClickNewArrow();
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(new_menu->ItemLinks()); }, 2000));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return MenuOf(new_menu->ItemLinks()) == nullptr; }));
  PumpFor(100);
  EXPECT_EQ(dxBarActiveBarControl(), window);
  EXPECT_EQ(SelectedItemOf(window), new_button);
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// In the menu of a drop-down button that is a menu entry, Left closes that menu and leaves
// the entry selected in its menu; Right moves on to the next title of the bar, whose menu
// opens.
TEST_F(DropDownKeys, LeftAndRightInAMenuEntrysButtonMenu) {
  Show();
  TdxBarControl* window = bar->Control();
  RECT r = bar->ItemLinks().Items(0)->ItemRect;
  guidriver::ClickClient(window->Handle(), POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(file->ItemLinks()); }, 2000));
  TdxBarSubMenuControl* file_menu = MenuOf(file->ItemLinks());
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(file_menu) != nullptr; }));
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(file_menu) == send; }));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return IsOpen(send_menu->ItemLinks()); }));
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return MenuOf(send_menu->ItemLinks()) == nullptr; }));
  PumpFor(100);
  EXPECT_EQ(dxBarActiveBarControl(), file_menu);
  EXPECT_EQ(SelectedItemOf(file_menu), send);
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return IsOpen(send_menu->ItemLinks()); }));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return SelectedItemOf(window) == new_button; }));
  EXPECT_EQ(MenuOf(send_menu->ItemLinks()), nullptr);
  EXPECT_EQ(MenuOf(file->ItemLinks()), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), window);
  EXPECT_TRUE(errors.empty()) << errors.front();
}
