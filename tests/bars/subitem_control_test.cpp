// Sub-item controls on bars: the room they take on the main-menu bar and on a tool bar.
#include <gtest/gtest.h>

#include "bars/item_control.h"
#include "bars/toolbar_control.h"
#include "bars_fixture.h"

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
