// Menus of a main-menu bar worked with the real mouse and keyboard: titles open their
// menus, entries run their commands with every menu closed first, keys walk the menus.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"

namespace {

class Menus : public testing::Test {
 protected:
  void SetUp() override {
    Application->OnException = TExceptionEvent::FromCallable([this](TObject*, const Exception& e) {
      errors.push_back(e.Message());
    });
    form = std::make_unique<TForm>(nullptr);
    form->SetBounds(100, 100, 500, 300);
    manager = new TdxBarManager(form.get());
    manager->SetStyle(TdxBarManagerStyle::bmsFlat);
    menu_bar = manager->Bars().Add();
    menu_bar->SetCaption("Menu");
    menu_bar->SetIsMainMenu(true);
    menu_bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    file = Title("&Datei");
    open = Entry(file, "&\xd6" "ffnen...", "open");
    save = Entry(file, "&Speichern", "save");
    exit_entry = Entry(file, "&Beenden", "exit", true);
    extra = Title("E&xtras");
    options = Entry(extra, "&Optionen", "options");
  }
  void TearDown() override {
    form.reset();
    Application->OnException = nullptr;
  }

  TdxBarSubItem* Title(const std::string& caption) {
    auto* item = new TdxBarSubItem(form.get());
    item->SetCaption(caption);
    menu_bar->ItemLinks().Add()->SetItem(item);
    return item;
  }
  TdxBarButton* Entry(TdxBarSubItem* title, const std::string& caption, const std::string& name,
                      bool begin_group = false) {
    auto* button = new TdxBarButton(form.get());
    button->SetCaption(caption);
    button->OnClick = TNotifyEvent::FromCallable([this, name](TObject*) {
      ran.push_back(name);
      // Every menu is closed before a command runs.
      open_menus_at_run.push_back(OpenMenuCount());
    });
    TdxBarItemLink* link = title->ItemLinks().Add();
    link->SetItem(button);
    link->SetBeginGroup(begin_group);
    return button;
  }

  static int OpenMenuCount() {
    int count = 0;
    for (HWND w = ::GetTopWindow(nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
      if (::GetWindowThreadProcessId(w, nullptr) != ::GetCurrentThreadId() || !::IsWindowVisible(w)) continue;
      if (dynamic_cast<TdxBarSubMenuControl*>(TWinControl::FromHandle(w))) ++count;
    }
    return count;
  }

  void Show() {
    menu_bar->SetVisible(true);
    form->Show();
    ASSERT_TRUE(guidriver::BringToFront(form->Handle()));
    PumpFor(50);
  }

  // The screen centre of a link's control in its bar window.
  static POINT Centre(TdxBarItemLink* link) {
    TCustomdxBarControl* window = link->Control() ? link->Control()->BarControl() : nullptr;
    RECT r = link->ItemRect;
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    if (window) ::ClientToScreen(window->Handle(), &p);
    return p;
  }
  static TdxBarItemLink* TitleLink(TdxBar* bar, int index) { return bar->ItemLinks().Items(index); }
  static TdxBarSubMenuControl* MenuOf(TdxBarSubItem* title) {
    return dynamic_cast<TdxBarSubMenuControl*>(title->ItemLinks().BarControl());
  }
  void ClickAt(POINT p) {
    guidriver::MoveMouseTo(p);
    PumpFor(30);
    guidriver::ClickAt(p);
  }

  std::unique_ptr<TForm> form;
  TdxBarManager* manager = nullptr;
  TdxBar* menu_bar = nullptr;
  TdxBarSubItem *file = nullptr, *extra = nullptr;
  TdxBarButton *open = nullptr, *save = nullptr, *exit_entry = nullptr, *options = nullptr;
  std::vector<std::string> ran;
  std::vector<int> open_menus_at_run;
  std::vector<std::string> errors;
};

}  // namespace

// A click on a title opens its menu at once; a click on an entry closes every menu and
// then runs the entry's command.
TEST_F(Menus, ClickingTitleAndEntryRunsTheCommandWithTheMenusClosed) {
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 0)));
  ASSERT_TRUE(PumpUntil([&] { return MenuOf(file) && ::IsWindowVisible(MenuOf(file)->Handle()); }, 2000));
  PumpFor(50);
  ClickAt(Centre(file->ItemLinks().Items(1)));
  ASSERT_TRUE(PumpUntil([&] { return !ran.empty(); }, 2000));
  EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
  EXPECT_EQ(open_menus_at_run, (std::vector<int>{0}));
  PumpFor(50);
  EXPECT_EQ(MenuOf(file), nullptr);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  EXPECT_TRUE(errors.empty());
}
