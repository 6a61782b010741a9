// A shown form with a popup menu that opens without a message loop of its own, and what
// the tests ask of its menu window.
#pragma once

#include <windows.h>

#include "bars/popup_menu.h"
#include "bars/submenu_control.h"
#include "bars_fixture.h"

class PopupMenuTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(50, 50, 400, 300);
    form->Show();
    popup = new TdxBarPopupMenu(form.get());
    popup->NoWait = true;
  }

  // The open menu window, nullptr when none.
  TdxBarSubMenuControl* Menu() const {
    return static_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl());
  }
  void CloseMenu() {
    if (TdxBarSubMenuControl* menu = Menu()) menu->CloseMenu();
  }
  static RECT WindowRect(TdxBarSubMenuControl* menu) {
    RECT r;
    ::GetWindowRect(menu->Handle(), &r);
    return r;
  }

  TdxBarPopupMenu* popup = nullptr;
};
