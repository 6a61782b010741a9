// Menus of a main-menu bar worked with the real mouse and keyboard: titles open their
// menus, entries run their commands with every menu closed first, keys walk the menus.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/dock_control.h"
#include "bars/hints.h"
#include "bars/inplace_edit.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/popup_menu_links.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "tests/engine_support/pump.h"
#include "tests/bars_driven/bar_test_form.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"
#include "framework/dib_info.h"

namespace {

class Menus : public BarTestForm {
 protected:
  void SetUp() override {
    MakeForm(500, 300);
    menu_bar = AddTopBar("Menu", true);
    file = Title("&Datei");
    open = Entry(file, "&\xd6" "ffnen...", "open");
    save = Entry(file, "&Speichern", "save");
    exit_entry = Entry(file, "&Beenden", "exit", true);
    extra = Title("E&xtras");
    options = Entry(extra, "&Optionen", "options");
    more = new TdxBarSubItem(form.get());
    more->SetCaption("&Mehr");
    extra->ItemLinks().Add()->SetItem(more);
    deep = Entry(more, "&Tief", "deep");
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

  void Show() { ShowWith(menu_bar); }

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
  static bool IsOpen(TdxBarSubItem* title) { return MenuOf(title) && ::IsWindowVisible(MenuOf(title)->Handle()); }
  TCustomdxBarControl* MenuBarWindow() const { return menu_bar->Control(); }
  // Presses a key and pumps until the condition holds.
  static bool KeyUntil(WORD key, const std::function<bool()>& done, std::initializer_list<WORD> modifiers = {}) {
    guidriver::PressKey(key, modifiers);
    return PumpUntil(done, 2000);
  }
  void ClickAt(POINT p) {
    guidriver::MoveMouseTo(p);
    PumpFor(30);
    guidriver::ClickAt(p);
  }
  // "Mehr" made detachable: dragged off, it floats as a bar of its own.
  TdxBar* DetachableMore() {
    TdxBar* detached = manager->Bars().Add();
    detached->SetCaption("Mehr");
    detached->ItemLinks().Add()->SetItem(deep);
    more->Detachable = true;
    more->SetDetachingBar(detached->Index());
    return detached;
  }
  // Opens "Extras" and its "Mehr" by their letters.
  void OpenMore() {
    ASSERT_TRUE(KeyUntil('X', [&] { return IsOpen(extra); }, {VK_MENU}));
    ASSERT_TRUE(KeyUntil('M', [&] { return IsOpen(more); }));
  }
  // The middle of the detach bar of the open "Mehr", in screen coordinates.
  POINT DetachPoint() {
    RECT window;
    ::GetWindowRect(MenuOf(more)->Handle(), &window);
    return POINT{(window.left + window.right) / 2, window.top + 4};
  }

  TdxBar* menu_bar = nullptr;
  TdxBarSubItem *file = nullptr, *extra = nullptr, *more = nullptr;
  TdxBarButton *open = nullptr, *save = nullptr, *exit_entry = nullptr, *options = nullptr, *deep = nullptr;
  std::vector<std::string> ran;
  std::vector<int> open_menus_at_run;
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

// A click on a title fires its OnPopup and then its OnClick, both before its menu shows.
TEST_F(Menus, ATitleClickFiresOnPopupThenOnClickBeforeItsMenuShows) {
  std::vector<std::string> events;
  file->OnPopup = TNotifyEvent::FromCallable([&](TObject*) { events.push_back("popup " + std::to_string(OpenMenuCount())); });
  file->OnClick = TNotifyEvent::FromCallable([&](TObject*) { events.push_back("click " + std::to_string(OpenMenuCount())); });
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 0)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(file); }, 2000));
  EXPECT_EQ(events, (std::vector<std::string>{"popup 0", "click 0"}));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(file); }));
  EXPECT_TRUE(errors.empty());
}

// Alt alone selects the first title; Down opens its menu, the arrows walk the entries and
// across the titles, Enter runs the selected entry with every menu closed.
TEST_F(Menus, AltArrowsAndEnterWalkTheMenusAndRunAnEntry) {
  Show();
  ASSERT_TRUE(KeyUntil(VK_MENU, [&] { return dxBarActiveBarControl() == MenuBarWindow(); }));
  EXPECT_EQ(SelectedItemOf(MenuBarWindow()), file);
  EXPECT_FALSE(IsOpen(file));
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return SelectedItemOf(MenuBarWindow()) == extra; }));
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return SelectedItemOf(MenuBarWindow()) == file; }));
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return IsOpen(file); }));
  EXPECT_EQ(SelectedItemOf(MenuOf(file)), open);
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(MenuOf(file)) == save; }));
  // Right on a plain entry moves on to the next title, whose menu opens.
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return IsOpen(extra) && !IsOpen(file); }));
  EXPECT_EQ(SelectedItemOf(MenuBarWindow()), extra);
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return IsOpen(file) && !IsOpen(extra); }));
  // Up from the first entry wraps to the last.
  ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(MenuOf(file)) == exit_entry; }));
  ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(MenuOf(file)) == save; }));
  ASSERT_TRUE(KeyUntil(VK_RETURN, [&] { return !ran.empty(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
  EXPECT_EQ(open_menus_at_run, (std::vector<int>{0}));
  PumpFor(50);
  EXPECT_EQ(dxBarActiveBarControl(), nullptr);
  EXPECT_TRUE(errors.empty());
}

// Alt with a title's letter opens that menu; a letter in the menu runs its entry; a
// sub-menu opens by its letter and by Right, and Left closes it again.
TEST_F(Menus, AcceleratorsOpenMenusAndRunEntries) {
  Show();
  ASSERT_TRUE(KeyUntil('X', [&] { return IsOpen(extra); }, {VK_MENU}));
  ASSERT_TRUE(KeyUntil('M', [&] { return IsOpen(more); }));
  EXPECT_EQ(SelectedItemOf(MenuOf(more)), deep);
  ASSERT_TRUE(KeyUntil(VK_LEFT, [&] { return !MenuOf(more); }));
  EXPECT_TRUE(IsOpen(extra));
  EXPECT_EQ(SelectedItemOf(MenuOf(extra)), more);
  ASSERT_TRUE(KeyUntil(VK_RIGHT, [&] { return IsOpen(more); }));
  ASSERT_TRUE(KeyUntil('T', [&] { return !ran.empty(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"deep"}));
  EXPECT_EQ(open_menus_at_run, (std::vector<int>{0}));
  ran.clear();
  // "Ö" is not on the keyboard layout: "S" runs "Speichern" from a menu opened by Alt+D.
  ASSERT_TRUE(KeyUntil('D', [&] { return IsOpen(file); }, {VK_MENU}));
  ASSERT_TRUE(KeyUntil('S', [&] { return !ran.empty(); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
  EXPECT_TRUE(errors.empty());
}

// Escape closes one level at a time: the sub-menu, the menu, then the bar's menu mode.
TEST_F(Menus, EscapeClosesOneLevelThenTheChain) {
  Show();
  ASSERT_TRUE(KeyUntil('X', [&] { return IsOpen(extra); }, {VK_MENU}));
  ASSERT_TRUE(KeyUntil('M', [&] { return IsOpen(more); }));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(more); }));
  EXPECT_TRUE(IsOpen(extra));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(extra); }));
  EXPECT_EQ(dxBarActiveBarControl(), MenuBarWindow());
  EXPECT_EQ(SelectedItemOf(MenuBarWindow()), extra);
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(errors.empty());
}

// A click outside the open menus closes them all and runs nothing.
TEST_F(Menus, OutsideClickClosesTheMenus) {
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 1)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(extra); }, 2000));
  POINT outside{0, 0};
  RECT client;
  ::GetClientRect(form->Handle(), &client);
  outside = POINT{client.right - 20, client.bottom - 20};
  ::ClientToScreen(form->Handle(), &outside);
  ClickAt(outside);
  ASSERT_TRUE(PumpUntil([&] { return !MenuOf(extra) && dxBarActiveBarControl() == nullptr; }, 2000));
  EXPECT_EQ(OpenMenuCount(), 0);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(errors.empty());
}

// Resting on a sub-menu entry opens its menu after a delay, not at once; moving to
// another entry closes it after the same delay.
TEST_F(Menus, HoverOpensASubMenuAfterItsDelayAndLeavingClosesIt) {
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 1)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(extra); }, 2000));
  TdxBarItemLink* more_link = extra->ItemLinks().Items(1);
  guidriver::MoveMouseTo(Centre(more_link));
  ASSERT_TRUE(PumpUntil([&] { return SelectedItemOf(MenuOf(extra)) == more; }, 2000));
  DWORD selected_at = ::GetTickCount();
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(more); }, 3000));
  EXPECT_GE(::GetTickCount() - selected_at, 300u);
  guidriver::MoveMouseTo(Centre(extra->ItemLinks().Items(0)));
  ASSERT_TRUE(PumpUntil([&] { return SelectedItemOf(MenuOf(extra)) == options; }, 2000));
  EXPECT_TRUE(IsOpen(more)) << "closes only after its delay";
  ASSERT_TRUE(PumpUntil([&] { return !MenuOf(more); }, 3000));
  EXPECT_TRUE(IsOpen(extra));
  EXPECT_TRUE(errors.empty());
}

namespace {

// Keys typed from inside a popup menu's own loop.
std::vector<WORD> g_popup_keys;
void CALLBACK TypePopupKeys(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  for (WORD key : g_popup_keys) guidriver::PressKey(key);
}

}  // namespace

// A popup menu at a point runs its own loop until an entry is chosen; the entry's
// command has run when Popup returns, and no menu is left open.
TEST_F(Menus, PopupMenuAtAPointReturnsWithTheChosenEntryRun) {
  Show();
  TdxBarPopupMenu popup(form.get());
  for (TdxBarButton* button : {open, save, exit_entry}) popup.ItemLinks().Add()->SetItem(button);
  bool popped = false, closed_up = false;
  popup.OnPopup = TNotifyEvent::FromCallable([&](TObject*) { popped = true; });
  popup.OnCloseUp = TNotifyEvent::FromCallable([&](TObject*) { closed_up = true; });
  RECT r;
  ::GetWindowRect(form->Handle(), &r);
  g_popup_keys = {VK_DOWN, VK_DOWN, VK_RETURN};
  ::SetTimer(nullptr, 0, 200, &TypePopupKeys);
  popup.Popup(r.left + 60, r.top + 80);
  EXPECT_TRUE(popped);
  EXPECT_TRUE(closed_up);
  EXPECT_FALSE(popup.Running());
  EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
  EXPECT_EQ(OpenMenuCount(), 0);
  // Escape ends the loop with nothing run.
  ran.clear();
  g_popup_keys = {VK_DOWN, VK_ESCAPE};
  ::SetTimer(nullptr, 0, 200, &TypePopupKeys);
  popup.Popup(r.left + 60, r.top + 80);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(OpenMenuCount(), 0);
  EXPECT_TRUE(errors.empty());
}

namespace {

// A popup menu that tells when it is freed.
class TWatchedPopupMenu : public TdxBarPopupMenu {
 public:
  TWatchedPopupMenu(TComponent* owner, bool& freed) : TdxBarPopupMenu(owner), freed_(freed) {}
  ~TWatchedPopupMenu() override { freed_ = true; }

 private:
  bool& freed_;
};

}  // namespace

// A command run from a popup menu's own loop may free that very menu, or the manager,
// which frees its popup menus with it: the loop ends at once without touching either.
TEST_F(Menus, APopupCommandFreeingItsOwnMenuEndsTheLoop) {
  Show();
  RECT r;
  ::GetWindowRect(form->Handle(), &r);
  for (bool free_manager : {false, true}) {
    SCOPED_TRACE(free_manager ? "the manager" : "the popup menu");
    bool freed = false;
    auto* popup = new TWatchedPopupMenu(form.get(), freed);
    auto* entry = new TdxBarButton(form.get());
    entry->SetCaption("&Weg");
    TdxBarManager* owner = manager;
    entry->OnClick = TNotifyEvent::FromCallable([this, popup, owner, free_manager](TObject*) {
      ran.push_back("weg");
      if (free_manager) {
        delete owner;  // frees its items, this entry among them: nothing after it here
      } else {
        delete popup;
      }
    });
    popup->ItemLinks().Add()->SetItem(entry);
    g_popup_keys = {VK_DOWN, VK_RETURN};
    ::SetTimer(nullptr, 0, 200, &TypePopupKeys);
    popup->Popup(r.left + 60, r.top + 80);
    EXPECT_TRUE(freed);
    EXPECT_EQ(ran, (std::vector<std::string>{"weg"}));
    EXPECT_EQ(OpenMenuCount(), 0);
    ran.clear();
  }
  manager = nullptr;
  // The program goes on: its form still takes messages.
  PumpFor(50);
  EXPECT_TRUE(::IsWindow(form->Handle()));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// After the menus close no timer of theirs keeps firing, and a pending sub-menu open
// dies with its menu.
TEST_F(Menus, NoTimerKeepsFiringAfterTheMenusClose) {
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 1)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(extra); }, 2000));
  guidriver::MoveMouseTo(Centre(extra->ItemLinks().Items(1)));
  ASSERT_TRUE(PumpUntil([&] { return SelectedItemOf(MenuOf(extra)) == more; }, 2000));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(extra); }));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));
  std::vector<WPARAM> fired;
  int window_timers = 0;
  DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < 1200) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_TIMER && !msg.hwnd) fired.push_back(msg.wParam);
      if (msg.message == WM_TIMER && dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(msg.hwnd))) {
        ++window_timers;
      }
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    EXPECT_EQ(MenuOf(more), nullptr);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  EXPECT_EQ(window_timers, 0);
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(std::adjacent_find(fired.begin(), fired.end()), fired.end()) << "a thread timer fired twice";
  EXPECT_TRUE(errors.empty());
}

// Resting on a tool-bar button shows its short hint with its shortcut after the delay;
// the next button shows its hint at once while the first is still up; the status line
// gets the long hint part.
TEST_F(Menus, ToolTipsShowTheShortHintWithTheShortCut) {
  TdxBar* tools = manager->Bars().Add();
  tools->SetCaption("Werkzeuge");
  tools->SetDockingStyle(TdxBarDockingStyle::dsTop);
  tools->SetRow(1);
  manager->SetShowShortCutInHint(true);
  open->Hint = "\xd6" "ffnen|\xd6" "ffnet eine Datei";
  open->SetShortCut(static_cast<TShortCut>('O' | 0x4000));
  save->Hint = "Speichern";
  for (TdxBarButton* button : {open, save}) tools->ItemLinks().Add()->SetItem(button);
  tools->SetVisible(true);
  Show();
  std::string application_hint = Application->Hint();
  guidriver::MoveMouseTo(Centre(tools->ItemLinks().Items(0)));
  ASSERT_TRUE(PumpUntil([&] { return SelectedItemOf(tools->Control()) == open; }, 2000));
  DWORD selected_at = ::GetTickCount();
  ASSERT_TRUE(PumpUntil([] { return dxBarHintShowing(); }, 3000));
  EXPECT_GE(::GetTickCount() - selected_at, 800u);
  EXPECT_EQ(dxBarHintText(), "\xd6" "ffnen (" + ShortCutToText(static_cast<TShortCut>('O' | 0x4000)) + ")");
  EXPECT_EQ(tools->Control()->StatusHint(), "\xd6" "ffnet eine Datei");
  // The long hint is the bar's status hint; the application's stays (no popup waits).
  EXPECT_EQ(Application->Hint(), application_hint);
  guidriver::MoveMouseTo(Centre(tools->ItemLinks().Items(1)));
  ASSERT_TRUE(PumpUntil([&] { return dxBarHintText() == "Speichern"; }, 300));
  // Into a menu: no tool-tip there.
  ClickAt(Centre(TitleLink(menu_bar, 0)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(file); }, 2000));
  guidriver::MoveMouseTo(Centre(file->ItemLinks().Items(0)));
  PumpFor(1300);
  EXPECT_FALSE(dxBarHintShowing());
  EXPECT_TRUE(errors.empty());
}

namespace {

// Ends the system's own menu loop that a key the bars let pass may start.
void CALLBACK PressEscape(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  guidriver::PressKey(VK_ESCAPE);
}

}  // namespace

// Alt alone and F10 alone enter the menu bar's menu mode; Alt with another key, F10 with
// Ctrl, and F10 when the manager does not use it for the menu do not.
TEST_F(Menus, OnlyAltAloneAndPlainF10EnterTheMenuMode) {
  Show();
  auto menu_mode = [&] { return dxBarActiveBarControl() == MenuBarWindow(); };
  ASSERT_TRUE(KeyUntil(VK_F10, menu_mode));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [] { return dxBarActiveBarControl() == nullptr; }));
  guidriver::PressKey(VK_SHIFT, {VK_MENU});
  PumpFor(150);
  EXPECT_FALSE(menu_mode()) << "Alt+Shift";
  struct Case {
    const char* what;
    std::initializer_list<WORD> modifiers;
    bool use_f10;
  } cases[] = {{"Ctrl+F10", {VK_CONTROL}, true}, {"F10 not for the menu", {}, false}};
  for (const Case& c : cases) {
    manager->UseF10ForMenu = c.use_f10;
    ::SetTimer(nullptr, 0, 300, &PressEscape);
    guidriver::PressKey(VK_F10, c.modifiers);
    PumpFor(600);
    EXPECT_FALSE(menu_mode()) << c.what;
    ASSERT_TRUE(KeyUntil(VK_ESCAPE, [] { return dxBarActiveBarControl() == nullptr; }));
  }
  ASSERT_TRUE(KeyUntil(VK_MENU, menu_mode));
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(errors.empty());
}

namespace {

// What a popup menu showed while its loop ran, and the key that ended it.
struct PopupProbe {
  static inline bool shown = false;
  static void CALLBACK Check(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    TdxBarSubMenuControl* menu = dxBarLastShownPopup();
    shown = menu && menu->HandleAllocated() && ::IsWindowVisible(menu->Handle());
    guidriver::PressKey(VK_ESCAPE);
  }
};

}  // namespace

// Shift+F10 and a right click on a control open the popup menu linked to it.
TEST_F(Menus, ContextKeyAndRightClickOpenTheLinkedPopupMenu) {
  auto* edit = new TEdit(form.get());
  edit->SetParent(form.get());
  edit->SetBounds(20, 150, 200, 24);
  TdxBarPopupMenu* popup = new TdxBarPopupMenu(form.get());
  popup->ItemLinks().Add()->SetItem(save);
  int popups = 0;
  popup->OnPopup = TNotifyEvent::FromCallable([&](TObject*) { ++popups; });
  TdxBarPopupMenuLink* link = manager->PopupMenuLinks().Add();
  link->SetControl(edit);
  link->SetPopupMenu(popup);
  Show();
  edit->SetFocus();
  PumpFor(50);
  PopupProbe::shown = false;
  ::SetTimer(nullptr, 0, 300, &PopupProbe::Check);
  guidriver::PressKey(VK_F10, {VK_SHIFT});
  ASSERT_TRUE(PumpUntil([&] { return popups == 1 && !popup->Running(); }, 3000));
  EXPECT_TRUE(PopupProbe::shown);
  PopupProbe::shown = false;
  ::SetTimer(nullptr, 0, 300, &PopupProbe::Check);
  RECT r;
  ::GetWindowRect(edit->Handle(), &r);
  guidriver::ClickAt(POINT{r.left + 10, r.top + 10}, guidriver::MouseButton::Right);
  ASSERT_TRUE(PumpUntil([&] { return popups == 2 && !popup->Running(); }, 3000));
  EXPECT_TRUE(PopupProbe::shown);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(OpenMenuCount(), 0);
  EXPECT_TRUE(errors.empty());
}

// A menu taller than the work area opens with scroll areas; keys walk past the last
// visible entry and the menu scrolls to keep the selection in view; Up from the first
// wraps to the last entry at the bottom; resting on a scroll area scrolls.
TEST_F(Menus, TallMenuScrollsToItsSelection) {
  TdxBarSubItem* tall = Title("&Lang");
  for (int i = 0; i < 80; ++i) Entry(tall, "Eintrag " + std::to_string(i), "entry " + std::to_string(i));
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 2)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(tall); }, 2000));
  TdxBarSubMenuControl* menu = MenuOf(tall);
  RECT r;
  ::GetWindowRect(menu->Handle(), &r);
  RECT work = dxBarGetWorkArea(POINT{r.left, r.top});
  EXPECT_LE(r.bottom, work.bottom);
  EXPECT_GE(r.top, work.top);
  EXPECT_FALSE(menu->CanScrollUp());
  ASSERT_TRUE(menu->CanScrollDown());
  // The scroll-down area holds no entry.
  RECT down = menu->ScrollDownRect();
  EXPECT_FALSE(::IsRectEmpty(&down));
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(menu) && SelectedItemOf(menu)->Caption() == "Eintrag 0"; }));
  ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(menu) && SelectedItemOf(menu)->Caption() == "Eintrag 79"; }));
  EXPECT_TRUE(menu->CanScrollUp());
  EXPECT_FALSE(menu->CanScrollDown());
  RECT last = tall->ItemLinks().Items(79)->ItemRect;
  RECT client;
  ::GetClientRect(menu->Handle(), &client);
  EXPECT_FALSE(::IsRectEmpty(&last));
  EXPECT_LE(last.bottom, client.bottom);
  // Down wraps to the first entry, which scrolls back to the top.
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(menu) && SelectedItemOf(menu)->Caption() == "Eintrag 0"; }));
  EXPECT_EQ(menu->TopIndex(), 0);
  EXPECT_FALSE(menu->CanScrollUp());
  // Resting on the scroll-down area scrolls the menu.
  POINT on_down{(down.left + down.right) / 2, (down.top + down.bottom) / 2};
  ::ClientToScreen(menu->Handle(), &on_down);
  guidriver::MoveMouseTo(POINT{on_down.x, on_down.y - 30});
  PumpFor(50);
  guidriver::MoveMouseTo(on_down);
  ASSERT_TRUE(PumpUntil([&] { return menu->TopIndex() >= 3; }, 3000));
  EXPECT_TRUE(errors.empty());
}

// With recent items first, a menu shows only its recently used entries and the expand
// button; Ctrl+Down shows them all.
TEST_F(Menus, RecentItemsMenuExpandsByCtrlDown) {
  manager->SetMostRecentItemsPercents(95);
  manager->SetMenusShowRecentItemsFirst(true);
  manager->SetShowFullMenusAfterDelay(false);
  TdxBarItemLinks& links = file->ItemLinks();
  links.Items(0)->UseCount = 1;
  links.Items(1)->UseCount = 20;
  links.Items(2)->UseCount = 20;
  links.Items(0)->MoveRecentIndex(2);  // "Öffnen" used least
  dxBarSetMenusExpanded(false);
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 0)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(file); }, 2000));
  TdxBarSubMenuControl* menu = MenuOf(file);
  EXPECT_TRUE(menu->MarkExists());
  EXPECT_EQ(links.ShownItemCount(), 2);
  RECT before;
  ::GetWindowRect(menu->Handle(), &before);
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return MenuOf(file) && links.ShownItemCount() == 3; }, {VK_CONTROL}));
  PumpFor(50);
  menu = MenuOf(file);
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->MarkExists());
  EXPECT_TRUE(dxBarMenusExpanded());
  RECT after;
  ::GetWindowRect(menu->Handle(), &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_GT(after.bottom - after.top, before.bottom - before.top);
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(file); }));
  dxBarSetMenusExpanded(false);
  EXPECT_TRUE(errors.empty());
}

// A letter that a shown entry and an entry hidden by the recent-items rule share expands
// the menu and selects the shown entry (two matches: nothing runs); a letter only a hidden
// edit field has expands the menu and enters the field.
TEST_F(Menus, AnAcceleratorOfAHiddenEntryExpandsTheMenuAndGoesOnThere) {
  manager->SetMostRecentItemsPercents(95);
  manager->SetMenusShowRecentItemsFirst(true);
  manager->SetShowFullMenusAfterDelay(false);
  Entry(file, "&Senden", "send");
  auto* name = new TdxBarEdit(form.get());
  name->SetCaption("&Name:");
  name->SetWidth(80);
  file->ItemLinks().Add()->SetItem(name);
  TdxBarItemLinks& links = file->ItemLinks();
  for (int i = 0; i < 3; ++i) links.Items(i)->UseCount = 20;
  links.Items(3)->UseCount = 1;
  links.Items(4)->UseCount = 1;
  links.Items(3)->MoveRecentIndex(4);  // the two used least
  links.Items(4)->MoveRecentIndex(4);
  dxBarSetMenusExpanded(false);
  Show();
  auto open_file = [&] {
    ClickAt(Centre(TitleLink(menu_bar, 0)));
    return PumpUntil([&] { return IsOpen(file); }, 2000);
  };

  ASSERT_TRUE(open_file());
  ASSERT_EQ(links.ShownItemCount(), 3) << "the last two entries are not hidden";
  ASSERT_TRUE(KeyUntil('S', [&] { return MenuOf(file) && links.ShownItemCount() == 5; }));
  PumpFor(50);
  EXPECT_EQ(SelectedItemOf(MenuOf(file)), save);
  EXPECT_TRUE(ran.empty());
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(file); }));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));

  dxBarSetMenusExpanded(false);
  PumpFor(::GetDoubleClickTime() + 50);
  ASSERT_TRUE(open_file());
  ASSERT_EQ(links.ShownItemCount(), 3);
  ASSERT_TRUE(KeyUntil('N', [&] { return MenuOf(file) && links.ShownItemCount() == 5; }));
  auto* editor = dynamic_cast<TdxBarWinControl*>(links.Items(4)->Control());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(PumpUntil([&] { return editor->Focused(); }, 2000)) << "the field was not entered";
  EXPECT_EQ(SelectedItemOf(MenuOf(file)), name);
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !editor->Focused(); }));
  CloseActiveChain();
  dxBarSetMenusExpanded(false);
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(errors.empty());
}

namespace {

// Takes the capture away from a running drag loop, as another window would.
HWND g_thief = nullptr;
TdxBar* g_detached = nullptr;
bool g_floating_when_stolen = false;
void CALLBACK StealCapture(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_floating_when_stolen = g_detached && g_detached->Visible();
  ::SetCapture(g_thief);
}

}  // namespace

// A detachable sub-menu dragged off by its detach bar becomes its floating tool bar; a
// drag whose capture is taken away ends as a cancel and leaves the bar hidden.
TEST_F(Menus, DetachedSubMenuFloatsAndALostCaptureCancels) {
  TdxBar* detached = DetachableMore();
  Show();
  OpenMore();
  ASSERT_TRUE(MenuOf(more)->HasDetachBar());
  POINT grip = DetachPoint();
  guidriver::MoveMouseTo(POINT{grip.x, grip.y + 1});
  PumpFor(50);
  guidriver::DragMouse(grip, POINT{grip.x + 150, grip.y + 200}, 10);
  ASSERT_TRUE(PumpUntil([&] { return detached->Visible() && !MenuOf(more); }, 2000));
  EXPECT_EQ(detached->DockingStyle(), TdxBarDockingStyle::dsNone);
  EXPECT_FALSE(manager->MenuFloatDragging);
  detached->SetVisible(false);
  PumpFor(50);
  // Again, and another window takes the capture in the middle of the drag.
  TForm thief(nullptr);
  thief.SetBounds(0, 0, 50, 50);
  thief.HandleNeeded();
  g_thief = thief.Handle();
  // The rest of the chain is still open: Escape closes it level by level.
  for (int i = 0; i < 3 && dxBarActiveBarControl(); ++i) {
    guidriver::PressKey(VK_ESCAPE);
    PumpFor(100);
  }
  ASSERT_EQ(dxBarActiveBarControl(), nullptr);
  OpenMore();
  grip = DetachPoint();
  guidriver::MoveMouseTo(POINT{grip.x, grip.y + 1});
  PumpFor(50);
  g_detached = detached;
  g_floating_when_stolen = false;
  guidriver::DragMouse(grip, POINT{grip.x + 150, grip.y + 200}, 10, [&] {
    ::SetTimer(nullptr, 0, 100, &StealCapture);
    PumpFor(250);
  });
  ASSERT_TRUE(PumpUntil([&] { return !manager->MenuFloatDragging; }, 2000)) << "the drag loop did not end";
  EXPECT_TRUE(g_floating_when_stolen);
  EXPECT_FALSE(detached->Visible());
  ::ReleaseCapture();
  EXPECT_TRUE(errors.empty());
}

namespace {

// Takes a running detach drag back once it has floated its bar: presses Escape, or moves
// the mouse back to `g_back_point` when that is set; takes the capture away (which ends
// the drag) when that does not come about in time.
TdxBar* g_escape_bar = nullptr;
TdxBarManager* g_escape_manager = nullptr;
bool g_escape_sent = false;
DWORD g_escape_started = 0;
std::optional<POINT> g_back_point;
void CALLBACK EscapeWhenFloating(HWND, UINT, UINT_PTR, DWORD) {
  TdxBarControl* window = g_escape_bar->Control();
  if (!g_escape_sent && g_escape_manager->MenuFloatDragging && window && window->IsFloating() &&
      ::IsWindowVisible(window->Handle())) {
    g_escape_sent = true;
    if (g_back_point) {
      guidriver::MoveMouseTo(*g_back_point);
    } else {
      guidriver::PressKey(VK_ESCAPE);
    }
  }
  if (::GetTickCount() - g_escape_started > 4000 && g_escape_manager->MenuFloatDragging) ::ReleaseCapture();
}
// Starts the timer that takes the next detach drag of the bar back.
UINT_PTR TakeBackWhenFloating(TdxBar* bar, TdxBarManager* manager, std::optional<POINT> back_point) {
  g_escape_bar = bar;
  g_escape_manager = manager;
  g_escape_sent = false;
  g_escape_started = ::GetTickCount();
  g_back_point = back_point;
  return ::SetTimer(nullptr, 0, 20, &EscapeWhenFloating);
}

}  // namespace

// Escape in the middle of a detach drag takes the drag back: the floating bar goes and
// the sub-menu the drag had closed opens again.
TEST_F(Menus, EscapeInADetachDragOpensTheMenuAgain) {
  TdxBar* detached = DetachableMore();
  Show();
  OpenMore();
  POINT grip = DetachPoint();
  guidriver::MoveMouseTo(POINT{grip.x, grip.y + 1});
  ASSERT_TRUE(PumpUntil([&] { return MenuOf(more) && MenuOf(more)->DetachHot(); }, 2000));
  UINT_PTR timer = TakeBackWhenFloating(detached, manager, std::nullopt);
  bool reopened = false, bar_hidden = false;
  guidriver::DragMouse(grip, POINT{grip.x + 150, grip.y + 200}, 10, [&] {
    // The drag's own loop runs inside this pump until Escape (or the lost capture) ends it.
    reopened = PumpUntil([&] { return g_escape_sent && !manager->MenuFloatDragging && IsOpen(more); }, 6000);
    bar_hidden = !detached->Visible();
  });
  ::KillTimer(nullptr, timer);
  EXPECT_TRUE(g_escape_sent) << "the bar did not float";
  EXPECT_TRUE(reopened);
  EXPECT_TRUE(bar_hidden);
  EXPECT_FALSE(manager->MenuFloatDragging);
  EXPECT_TRUE(errors.empty());
}

namespace {

// The colours the system draws an edge in: left, top, right and bottom.
struct EdgeColours {
  COLORREF left, top, right, bottom;
};
EdgeColours EdgeColoursOf(UINT edge) {
  BITMAPINFO info = Rgb32BitmapInfo(8, 8);
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT r{0, 0, 8, 8};
  ::DrawEdge(dc, &r, edge, BF_RECT);
  ::GdiFlush();
  auto pixel = [&](int x, int y) {
    uint32_t p = static_cast<const uint32_t*>(bits)[y * 8 + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  };
  EdgeColours colours{pixel(0, 4), pixel(4, 0), pixel(7, 4), pixel(4, 7)};
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return colours;
}

}  // namespace

// A detachable sub-menu in the standard style: around the detach bar a raised frame, the
// outer ring button face at the left and top and dark at the right and bottom, inside it
// a raised inner edge along the left, top and right and a ring of button face; the
// detach bar itself in the inactive caption colour.
TEST_F(Menus, StandardDetachBarHasARaisedFrame) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  DetachableMore();
  Show();
  OpenMore();
  RECT w;
  ::GetWindowRect(MenuOf(more)->Handle(), &w);
  int mid = (w.left + w.right) / 2;
  const EdgeColours outer = EdgeColoursOf(BDR_RAISEDOUTER), inner = EdgeColoursOf(BDR_RAISEDINNER);
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE), caption = ::GetSysColor(COLOR_INACTIVECAPTION);
  auto at = [&](int x, int y) { return guidriver::ScreenImage(nullptr, w).Pixel(x, y); };
  ASSERT_TRUE(PumpUntil([&] { return at(mid, w.top + 5) == caption; }, 2000)) << "no detach bar drawn";
  guidriver::SaveScreenshot("standard_detach_bar", nullptr, RECT{w.left - 4, w.top - 4, w.right + 4, w.bottom + 4});
  struct Probe {
    const char* where;
    int x, y;
    COLORREF expected;
  } probes[] = {
      {"outer left", w.left, w.top + 5, face},          {"outer top", mid, w.top, face},
      {"outer right", w.right - 1, w.top + 5, outer.right}, {"outer bottom", mid, w.bottom - 1, outer.bottom},
      {"inner left", w.left + 1, w.top + 5, inner.left},     {"inner top", mid, w.top + 1, inner.top},
      {"inner right", w.right - 2, w.top + 5, inner.right},  {"ring left", w.left + 2, w.top + 5, face},
      {"ring top", mid, w.top + 2, face},               {"ring right", w.right - 3, w.top + 5, face},
      {"detach bar", mid, w.top + 3, caption},          {"detach bar bottom", mid, w.top + 9, caption},
  };
  for (const Probe& p : probes) {
    EXPECT_EQ(at(p.x, p.y), p.expected) << p.where << " at " << p.x - w.left << "," << p.y - w.top;
  }
  EXPECT_TRUE(errors.empty());
}

// With full menus after a delay, opening starts the expand timer and a new selection
// replaces it with the hot-button timer; a stale timer that still fires is dropped and
// changes nothing.
TEST_F(Menus, OnlyTheCurrentMenuTimerCounts) {
  manager->SetMostRecentItemsPercents(95);
  manager->SetMenusShowRecentItemsFirst(true);
  manager->SetShowFullMenusAfterDelay(true);
  TdxBarItemLinks& links = file->ItemLinks();
  links.Items(0)->UseCount = 1;
  links.Items(1)->UseCount = 20;
  links.Items(2)->UseCount = 20;
  links.Items(0)->MoveRecentIndex(2);
  dxBarSetMenusExpanded(false);
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 0)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(file); }, 2000));
  TdxBarSubMenuControl* menu = MenuOf(file);
  ASSERT_TRUE(menu->MarkExists());
  EXPECT_EQ(menu->MenuTimerId(), 3u);
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(menu) != nullptr; }));
  EXPECT_EQ(menu->MenuTimerId(), 2u);
  menu->MenuTimerTick(3);
  EXPECT_EQ(menu->MenuTimerId(), 2u);
  EXPECT_EQ(links.ShownItemCount(), 2);
  EXPECT_FALSE(dxBarMenusExpanded());
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(file); }));
  dxBarSetMenusExpanded(false);
  EXPECT_TRUE(errors.empty());
}

// An entry run by its letter whose command runs a message loop of its own (as a dialog
// does): the letter reaches neither that loop nor the command a second time; a shortcut
// likewise.
TEST_F(Menus, AKeysCommandWithItsOwnLoopDoesNotSeeTheKeyAgain) {
  auto* dialog = new TdxBarButton(form.get());
  dialog->SetCaption("Dialo&g...");
  dialog->SetShortCut(VK_F9);
  int runs = 0;
  std::vector<UINT> seen;
  dialog->OnClick = TNotifyEvent::FromCallable([&](TObject*) {
    ++runs;
    DWORD start = ::GetTickCount();
    while (::GetTickCount() - start < 300) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if ((msg.message == WM_KEYDOWN || msg.message == WM_CHAR || msg.message == WM_SYSKEYDOWN) &&
            (msg.wParam == 'G' || msg.wParam == 'g' || msg.wParam == VK_F9)) {
          seen.push_back(msg.message);
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  });
  file->ItemLinks().Add()->SetItem(dialog);
  Show();
  ASSERT_TRUE(KeyUntil('D', [&] { return IsOpen(file); }, {VK_MENU}));
  ASSERT_TRUE(KeyUntil('G', [&] { return runs > 0; }));
  PumpFor(400);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(seen.empty()) << seen.size() << " key messages";
  seen.clear();
  ASSERT_TRUE(KeyUntil(VK_F9, [&] { return runs > 1; }));
  PumpFor(400);
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(seen.empty()) << seen.size() << " key messages";
  EXPECT_TRUE(errors.empty());
}

// A menu taller than the work area, opened from a title near the bottom of the screen,
// opens above its title and within the work area, and scrolls. An entry whose command
// renames it (the menu stays open for it) lays the menu out again while it is open: the
// menu stays where it is, scrolled as it was, the renamed entry in view.
TEST_F(Menus, ATallMenuLaidOutAgainWhileOpenStaysWhereItIsScrolledAsItWas) {
  TdxBarSubItem* tall = Title("&Lang");
  for (int i = 0; i < 80; ++i) Entry(tall, "Eintrag " + std::to_string(i), "entry " + std::to_string(i));
  TdxBarItemLink* renaming = tall->ItemLinks().Items(75);
  auto* rename = static_cast<TdxBarButton*>(renaming->Item());
  rename->CloseSubMenuOnClick = false;
  rename->OnClick = TNotifyEvent::FromCallable([rename](TObject*) { rename->SetCaption("Umbenannt"); });
  RECT work = dxBarGetWorkArea(POINT{300, 300});
  form->SetBounds(100, work.bottom - 180, 500, 170);
  Show();
  ClickAt(Centre(TitleLink(menu_bar, 2)));
  ASSERT_TRUE(PumpUntil([&] { return IsOpen(tall); }, 2000));
  TdxBarSubMenuControl* menu = MenuOf(tall);
  RECT opened, title = TitleLink(menu_bar, 2)->ItemRect;
  ::GetWindowRect(menu->Handle(), &opened);
  ::MapWindowPoints(MenuBarWindow()->Handle(), nullptr, reinterpret_cast<POINT*>(&title), 2);
  EXPECT_EQ(opened.top, work.top);
  EXPECT_LE(opened.bottom, title.top);
  ASSERT_TRUE(menu->CanScrollDown());
  // Down selects the first entry, Up wraps to the last (the menu scrolls to its end), four
  // more go back to the renaming entry.
  ASSERT_TRUE(KeyUntil(VK_DOWN, [&] { return SelectedItemOf(menu) == tall->ItemLinks().Items(0)->Item(); }));
  ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(menu) == tall->ItemLinks().Items(79)->Item(); }));
  for (int i = 78; i >= 75; --i) {
    ASSERT_TRUE(KeyUntil(VK_UP, [&] { return SelectedItemOf(menu) == tall->ItemLinks().Items(i)->Item(); }));
  }
  int top_index = menu->TopIndex();
  ASSERT_GT(top_index, 0);
  guidriver::SaveScreenshot("tall_menu_before_relayout", nullptr, opened);
  ASSERT_TRUE(KeyUntil(VK_RETURN, [&] { return rename->Caption() == "Umbenannt"; }));
  PumpFor(100);
  ASSERT_EQ(MenuOf(tall), menu);
  ASSERT_TRUE(IsOpen(tall));
  RECT after;
  ::GetWindowRect(menu->Handle(), &after);
  guidriver::SaveScreenshot("tall_menu_after_relayout", nullptr, after);
  // (Its width follows the new caption.)
  EXPECT_EQ(after.top, opened.top);
  EXPECT_EQ(after.bottom, opened.bottom);
  EXPECT_EQ(after.left, opened.left);
  EXPECT_EQ(menu->TopIndex(), top_index);
  EXPECT_FALSE(::IsRectEmpty(&renaming->ItemRect));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return !MenuOf(tall); }));
  ASSERT_TRUE(KeyUntil(VK_ESCAPE, [&] { return dxBarActiveBarControl() == nullptr; }));
  EXPECT_TRUE(errors.empty());
}

// The bar a sub-menu detaches to may be docked and showing: dragged off, it leaves its
// dock site and floats, and follows the mouse, centred under it; released, it stays
// there. Keys pressed meanwhile (system keys too) go nowhere.
TEST_F(Menus, ADockedBarDetachedFromItsMenuFloatsUnderTheMouse) {
  TdxBar* detached = DetachableMore();
  detached->SetDockingStyle(TdxBarDockingStyle::dsTop);
  detached->SetVisible(true);
  std::vector<uint16_t> keys;
  form->OnKeyDown = TKeyEvent::FromCallable([&](TObject*, uint16_t& key, TShiftState) { keys.push_back(key); });
  form->OnKeyPress = TKeyPressEvent::FromCallable([&](TObject*, char& key) { keys.push_back(static_cast<uint8_t>(key)); });
  Show();
  ASSERT_NE(detached->Control(), nullptr);
  ASSERT_FALSE(detached->Control()->IsFloating());
  OpenMore();
  POINT grip = DetachPoint();
  guidriver::MoveMouseTo(POINT{grip.x, grip.y + 1});
  ASSERT_TRUE(PumpUntil([&] { return MenuOf(more) && MenuOf(more)->DetachHot(); }, 2000));
  // The whole drag is queued, then handled by the drag's loop: out of the menu, Alt+Q,
  // a last move, the release.
  POINT drop{grip.x + 160, grip.y + 220};
  guidriver::DragMouse(grip, POINT{grip.x + 150, grip.y + 200}, 10, [&] {
    guidriver::PressKey('Q', {VK_MENU});
    guidriver::MoveMouseTo(drop);
  });
  ASSERT_TRUE(PumpUntil([&] { return !manager->MenuFloatDragging && !MenuOf(more); }, 3000)) << "the drag did not end";
  PumpFor(100);
  guidriver::SaveScreenshot("detached_docked_bar");
  TdxBarControl* window = detached->Control();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(detached->Visible());
  EXPECT_EQ(detached->DockingStyle(), TdxBarDockingStyle::dsNone);
  EXPECT_TRUE(window->IsFloating());
  EXPECT_EQ(::GetWindowLongW(window->Handle(), GWL_STYLE) & WS_CHILD, 0);
  RECT r;
  ::GetWindowRect(window->Handle(), &r);
  EXPECT_TRUE(::PtInRect(&r, drop)) << "not under the mouse";
  EXPECT_LE(std::abs((r.left + r.right) / 2 - drop.x), 1);
  EXPECT_EQ(r.top, drop.y - dxBarSmallCaptionHeight() / 2);
  EXPECT_TRUE(std::find(keys.begin(), keys.end(), 'Q') == keys.end() &&
              std::find(keys.begin(), keys.end(), 'q') == keys.end())
      << keys.size() << " keys reached the form";
  EXPECT_TRUE(errors.empty());
}

// A bar that shows when a drag detaches it to float is put back when the drag is taken
// back, by Escape or by moving back onto the detach bar: docked, in its row and at its
// place in the row, or floating where it floated; the sub-menu opens again.
TEST_F(Menus, ATakenBackDetachDragPutsTheShowingBarBack) {
  TdxBar* detached = DetachableMore();
  // Under the menu bar's row, "Werkzeuge" and then the detached bar share a row.
  TdxBar* tools = manager->Bars().Add();
  tools->SetCaption("Werkzeuge");
  tools->ItemLinks().Add()->SetItem(open);
  tools->ItemLinks().Add()->SetItem(save);
  menu_bar->SetVisible(true);
  tools->SetRow(1);
  tools->OneOnRow = true;
  tools->SetDockingStyle(TdxBarDockingStyle::dsTop);
  tools->SetVisible(true);
  Show();
  auto arrange = [&](bool floating) {
    detached->SetVisible(false);
    if (floating) {
      detached->SetFloatLeft(40);
      detached->SetFloatTop(330);
      detached->SetDockingStyle(TdxBarDockingStyle::dsNone);
    } else {
      detached->SetRow(1);
      detached->OneOnRow = false;
      detached->SetDockedLeft(250);
      detached->SetDockingStyle(TdxBarDockingStyle::dsTop);
    }
    detached->SetVisible(true);
    PumpFor(50);
  };
  struct Place {
    bool floating = false;
    int row = -1, col = -1;
    POINT at{};
  };
  auto place_of = [](TdxBar* bar) {
    Place place;
    TdxBarControl* window = bar->Control();
    if (!window || !::IsWindowVisible(window->Handle())) return place;
    RECT r;
    ::GetWindowRect(window->Handle(), &r);
    place.at = POINT{r.left, r.top};
    place.floating = window->IsFloating();
    if (!place.floating && window->DockControl()) window->DockControl()->FindCol(window, &place.row, &place.col);
    return place;
  };
  auto describe = [](const Place& p) {
    return (p.floating ? std::string("floating") : "row " + std::to_string(p.row) + " col " + std::to_string(p.col)) +
           " at " + std::to_string(p.at.x) + "," + std::to_string(p.at.y);
  };
  struct Case {
    const char* name;
    bool floating;
    bool by_escape;
  };
  const Case cases[] = {
      {"docked, Escape", false, true},
      {"docked, back onto the detach bar", false, false},
      {"floating, Escape", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arrange(c.floating);
    Place before = place_of(detached), tools_before = place_of(tools);
    ASSERT_EQ(before.floating, c.floating);
    if (!c.floating) {
      ASSERT_EQ(before.row, 1);
      ASSERT_EQ(before.col, 1);
    }
    OpenMore();
    POINT grip = DetachPoint();
    guidriver::MoveMouseTo(POINT{grip.x, grip.y + 1});
    ASSERT_TRUE(PumpUntil([&] { return MenuOf(more) && MenuOf(more)->DetachHot(); }, 2000));
    UINT_PTR timer = TakeBackWhenFloating(detached, manager, c.by_escape ? std::nullopt : std::optional<POINT>(grip));
    bool reopened = false;
    Place after, tools_after;
    guidriver::DragMouse(grip, POINT{grip.x + 150, grip.y + 200}, 10, [&] {
      // The drag's own loop runs inside this pump until it is taken back.
      reopened = PumpUntil([&] { return g_escape_sent && !manager->MenuFloatDragging && IsOpen(more); }, 6000);
      PumpFor(50);
      after = place_of(detached);
      tools_after = place_of(tools);
      guidriver::SaveScreenshot(std::string("detach_taken_back_") + (c.floating ? "floating" : "docked") +
                                (c.by_escape ? "_escape" : "_back"));
    });
    ::KillTimer(nullptr, timer);
    EXPECT_TRUE(g_escape_sent) << "the bar did not float";
    EXPECT_TRUE(reopened);
    EXPECT_TRUE(detached->Visible());
    EXPECT_EQ(describe(after), describe(before));
    EXPECT_EQ(describe(tools_after), describe(tools_before));
    EXPECT_EQ(detached->DockingStyle(), c.floating ? TdxBarDockingStyle::dsNone : TdxBarDockingStyle::dsTop);
    for (int i = 0; i < 4 && dxBarActiveBarControl(); ++i) {
      guidriver::PressKey(VK_ESCAPE);
      PumpFor(100);
    }
    ASSERT_EQ(dxBarActiveBarControl(), nullptr);
  }
  EXPECT_TRUE(errors.empty());
}
