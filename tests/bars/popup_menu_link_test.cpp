// Popup-menu links: a context-menu request at (-1, -1) comes from the keyboard, any other
// point (negative ones of monitors left of the primary included) from the mouse.
#include <gtest/gtest.h>

#include <vector>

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

// The linked control hears of the request first, with the point in its own coordinates
// (the window clicked may be a child of it); handling it there leaves the link idle.
// Otherwise the action gets the same point.
TEST_F(BarsTest, TheLinkedControlsContextPopupComesFirstInItsCoordinates) {
  auto* panel = new TPanel(form.get());
  panel->SetParent(form.get());
  panel->SetBounds(20, 30, 200, 100);
  auto* edit = new TEdit(form.get());
  edit->SetParent(panel);
  edit->SetBounds(40, 10, 100, 20);
  edit->HandleNeeded();
  auto* popup = new TdxBarPopupMenu(form.get());
  TdxBarPopupMenuLink* link = manager->PopupMenuLinks().Add();
  link->SetControl(panel);
  link->SetPopupMenu(popup);
  std::vector<POINT> seen_by_control, seen_by_action;
  bool control_handles = true;
  panel->OnContextPopup = TContextPopupEvent::FromCallable([&](TObject*, POINT p, bool& handled) {
    seen_by_control.push_back(p);
    handled = control_handles;
  });
  link->OnAction = TdxBarPopupMenuLinkActionEvent::FromCallable([&](TObject*, POINT p, bool, bool& handled) {
    seen_by_action.push_back(p);
    handled = false;
  });
  POINT screen = edit->ClientToScreen(POINT{5, 6});
  POINT expected = panel->ScreenToClient(screen);
  ASSERT_GT(expected.x, 40);
  EXPECT_TRUE(manager->PopupMenuLinks().RightClick(panel, edit->Handle(), screen));
  ASSERT_EQ(seen_by_control.size(), 1u);
  EXPECT_EQ(seen_by_control[0].x, expected.x);
  EXPECT_EQ(seen_by_control[0].y, expected.y);
  EXPECT_TRUE(seen_by_action.empty());
  control_handles = false;
  EXPECT_FALSE(manager->PopupMenuLinks().RightClick(panel, edit->Handle(), screen));
  ASSERT_EQ(seen_by_action.size(), 1u);
  EXPECT_EQ(seen_by_action[0].x, expected.x);
  EXPECT_EQ(seen_by_action[0].y, expected.y);
}
