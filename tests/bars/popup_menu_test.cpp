// A popup menu tells its form to cancel its modes before it opens, and a drop-down
// button's menu that closes ends the menu mode of the bar the button sits on.
#include <gtest/gtest.h>

#include "bars/button_control.h"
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
  TdxBarButton* button = Button("Mehr");
  button->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
  auto* popup = new TdxBarPopupMenu(form.get());
  Link(popup->ItemLinks(), Button("Eins"));
  button->SetDropDownMenu(popup);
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
