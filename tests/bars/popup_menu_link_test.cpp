// Popup-menu links: a context-menu request at (-1, -1) comes from the keyboard, any other
// point (negative ones of monitors left of the primary included) from the mouse.
#include <gtest/gtest.h>

#include "bars/popup_menu.h"
#include "bars/popup_menu_links.h"
#include "bars_fixture.h"
#include "framework/stdctrls.h"

TEST_F(BarsTest, OnlyMinusOneMinusOneIsAKeyboardRequest) {
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(10, 10, 100, 20);
  edit->HandleNeeded();
  auto* popup = new TdxBarPopupMenu(form.get());
  TdxBarPopupMenuLink* link = manager->PopupMenuLinks().Add();
  link->SetControl(edit);
  link->SetPopupMenu(popup);
  bool by_mouse = false;
  int actions = 0;
  // The action declines: the menu itself never opens here.
  link->OnAction = TdxBarPopupMenuLinkActionEvent::FromCallable([&](TObject*, POINT, bool mouse, bool& handled) {
    by_mouse = mouse;
    handled = false;
    ++actions;
  });
  struct Case {
    POINT point;
    bool by_mouse;
  } cases[] = {{{-1, -1}, false}, {{-1, 200}, true}, {{-500, 300}, true}, {{200, -1}, true}, {{50, 60}, true}};
  for (const Case& c : cases) {
    by_mouse = !c.by_mouse;
    EXPECT_FALSE(manager->PopupMenuLinks().RightClick(edit, edit->Handle(), c.point));
    EXPECT_EQ(by_mouse, c.by_mouse) << c.point.x << "," << c.point.y;
  }
  EXPECT_EQ(actions, 5);
  EXPECT_TRUE(manager->PopupMenuLinks().MayShowFor(edit));
  EXPECT_FALSE(manager->PopupMenuLinks().MayShowFor(form.get()));
}
