// The main-menu bar of an MDI frame: the maximised child's system menu as its first entry,
// the children's own main-menu bars merged in while maximised (or always), the entries
// made from a Win32 menu, and a double click on the system-menu entry with the real mouse.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/mdi_menus.h"
#include "bars/startup.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/menus.h"
#include "mdi_forms.h"
#include "tests/bars/bars_fixture.h"
#include "tests/engine_support/pump.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

namespace {

// The initialiser runs before main, so the environment is registered by the time the tests start;
// googletest takes ownership of the object.
const testing::Environment* const kBars = testing::AddGlobalTestEnvironment(new BarsEnvironment);

// A main-menu bar on the form's manager with one sub-item per caption.
TdxBar* AddMainMenu(TdxBarManager* manager, TCustomForm* form, std::initializer_list<const char*> captions) {
  TdxBar* bar = manager->Bars().Add();
  bar->SetCaption("Main Menu");
  bar->SetIsMainMenu(true);
  for (const char* caption : captions) {
    auto* item = new TdxBarSubItem(form);
    item->SetCaption(caption);
    // The button gives the sub-item something to open: "&Eins" holds the one button "&Eins entry".
    auto* entry = new TdxBarButton(form);
    entry->SetCaption(std::string(caption) + " entry");
    item->ItemLinks().Add()->SetItem(entry);
    bar->ItemLinks().Add()->SetItem(item);
  }
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  return bar;
}

// Each test starts with a shown frame whose main menu holds just "&Datei". Exceptions that reach
// Application are collected in errors instead of ending the test, and the teardown fails if there
// were any. The children are kept in order of creation.
class MDIMenus : public testing::Test {
 protected:
  void SetUp() override {
    Application->OnException = TExceptionEvent::FromCallable([this](TObject*, const Exception& e) {
      errors.push_back(e.Message());
    });
    frame = std::make_unique<TTestMDIFrame>(nullptr);
    frame->SetBounds(30, 30, 600, 420);
    frame->SetCaption("Frame");
    manager = new TdxBarManager(frame.get());
    main_bar = AddMainMenu(manager, frame.get(), {"&Datei"});
    frame->Show();
    PumpFor(50);
  }
  void TearDown() override {
    // Only tests about activation or keys make the frame the main form; it is taken out while the
    // frame still exists, so that no pointer to a freed form stays behind.
    if (MainForm() == frame.get()) SetMainForm(nullptr);
    // The children point to the frame and their windows live in its client, so they are freed
    // before it.
    children.clear();
    frame.reset();
    // The handler captures this fixture, so it must not stay on the global Application after the
    // test.
    Application->OnException = nullptr;
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
  }

  // A child with a manager whose main-menu bar holds one sub-item named after the child.
  TTestMDIChild* AddChild(const std::string& name) {
    auto child = std::make_unique<TTestMDIChild>(nullptr, frame.get());
    child->SetCaption(name);
    auto* child_manager = new TdxBarManager(child.get());
    AddMainMenu(child_manager, child.get(), {name.c_str()});
    child->Show();
    PumpFor(50);
    children.push_back(std::move(child));
    // The vector holds owning pointers, so the returned raw pointer stays valid when later
    // children make the vector grow; it ends with children.clear().
    return children.back().get();
  }

  // Writes the links of the frame's bar in order, each followed by a semicolon, so that one
  // comparison checks content, order and count together: "[system];&Datei;&Eins;" is a bar with
  // three entries.
  std::string Captions() const {
    std::string text;
    for (int i = 0; i < main_bar->ItemLinks().Count(); ++i) {
      TdxBarItem* item = main_bar->ItemLinks().Items(i)->Item();
      // The system entry is recognised by its type and written as a fixed word, whatever its
      // caption is.
      text += dynamic_cast<TSystemMenuSubItem*>(item) ? std::string("[system]") : item->Caption();
      text += ";";
    }
    return text;
  }
  static TdxBar* BarOf(TTestMDIChild* child) { return dxBarManagerOfForm(child)->MainMenuBar(); }
  // MDI commands go to the client window, not to the frame, with the child's handle in wparam.
  // Pumping afterwards lets messages posted by the change be handled before the test looks at the
  // bar.
  void Send(UINT message, TTestMDIChild* child) {
    ::SendMessageW(frame->ClientHandle(), message, reinterpret_cast<WPARAM>(child->Handle()), 0);
    PumpFor(50);
  }

  std::unique_ptr<TTestMDIFrame> frame;
  TdxBarManager* manager = nullptr;
  TdxBar* main_bar = nullptr;
  std::vector<std::unique_ptr<TTestMDIChild>> children;
  std::vector<std::string> errors;
};

// The same child is looked at before, during and after maximising, so a menu that is merged but
// not taken out again shows up in the last comparison of the captions.
TEST_F(MDIMenus, MaximisingAddsTheSystemEntryAndMergesTheChildsMenuUntilRestored) {
  TTestMDIChild* child = AddChild("&Eins");
  EXPECT_EQ(manager->ActiveMDIChild, child->Handle());
  EXPECT_EQ(Captions(), "&Datei;");
  EXPECT_TRUE(BarOf(child)->Visible());

  Send(WM_MDIMAXIMIZE, child);
  ASSERT_TRUE(::IsZoomed(child->Handle()));
  EXPECT_EQ(Captions(), "[system];&Datei;&Eins;");
  auto* system = dynamic_cast<TSystemMenuSubItem*>(main_bar->ItemLinks().Items(0)->Item());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->Child, child->Handle());
  EXPECT_FALSE(BarOf(child)->Visible()) << "the merged bar hides on the child";
  ASSERT_NE(main_bar->ItemLinks().Items(0)->Control(), nullptr);
  // The entry takes the width of a small icon, not that of a caption.
  EXPECT_EQ(main_bar->ItemLinks().Items(0)->Control()->Width(), ::GetSystemMetrics(SM_CXSMICON));

  Send(WM_MDIRESTORE, child);
  EXPECT_EQ(Captions(), "&Datei;");
  EXPECT_TRUE(BarOf(child)->Visible());
}

// At any time at most one child's menu may be merged; the swap must take out "&Zwei" as well as
// bring in "&Eins".
TEST_F(MDIMenus, SwitchingMaximisedChildrenSwapsTheirMenusAndClosingTheLastClearsIt) {
  TTestMDIChild* first = AddChild("&Eins");
  TTestMDIChild* second = AddChild("&Zwei");
  // Showing a child activates it, so the one added last is the active one.
  EXPECT_EQ(manager->ActiveMDIChild, second->Handle());
  Send(WM_MDIMAXIMIZE, second);
  EXPECT_EQ(Captions(), "[system];&Datei;&Zwei;");
  Send(WM_MDIACTIVATE, first);
  EXPECT_EQ(manager->ActiveMDIChild, first->Handle());
  // The MDI client carries the maximised state over to the child it activates, so the first child
  // is zoomed without a WM_MDIMAXIMIZE of its own.
  ASSERT_TRUE(::IsZoomed(first->Handle()));
  EXPECT_EQ(Captions(), "[system];&Datei;&Eins;");
  // The system entry has to follow the switch too, or it would open the menu of the child left
  // behind.
  EXPECT_EQ(dynamic_cast<TSystemMenuSubItem*>(main_bar->ItemLinks().Items(0)->Item())->Child, first->Handle());
  EXPECT_TRUE(BarOf(second)->Visible()) << "the child left behind shows its own bar again";

  children.clear();  // both children go
  PumpFor(50);
  EXPECT_EQ(manager->ActiveMDIChild, nullptr);
  EXPECT_EQ(Captions(), "&Datei;");
}

TEST_F(MDIMenus, WithAlwaysMergeTheActiveChildsMenuIsMergedUnmaximised) {
  // Set before the first child exists, so that activation alone has to cause the merge.
  manager->AlwaysMerge = true;
  TTestMDIChild* first = AddChild("&Eins");
  EXPECT_EQ(Captions(), "&Datei;&Eins;");
  EXPECT_FALSE(BarOf(first)->Visible());
  TTestMDIChild* second = AddChild("&Zwei");
  // The second child's menu replaces the first one's; it is not added behind it.
  EXPECT_EQ(Captions(), "&Datei;&Zwei;");
  Send(WM_MDIMAXIMIZE, second);
  // Maximising adds just the system entry here. "&Zwei" is merged already and must not appear
  // twice.
  EXPECT_EQ(Captions(), "[system];&Datei;&Zwei;");
  Send(WM_MDIRESTORE, second);
  // Restoring takes away the system entry but leaves the merged menu, unlike the case without
  // AlwaysMerge.
  EXPECT_EQ(Captions(), "&Datei;&Zwei;");
}

// With a handler set, the bar still gets its system entry, but "&Eins" is not copied into it. The
// handler is called once with merge true and once with false, each time with the child's manager.
TEST_F(MDIMenus, AnOnMenuMergeHandlerMergesInsteadOfTheCopies) {
  int merged = 0, unmerged = 0;
  manager->OnMenuMerge = TdxBarMenuMergeEvent::FromCallable([&](TObject*, TdxBarManager* child, bool merge) {
    EXPECT_NE(child, manager);
    (merge ? merged : unmerged)++;
  });
  TTestMDIChild* child = AddChild("&Eins");
  Send(WM_MDIMAXIMIZE, child);
  EXPECT_EQ(Captions(), "[system];&Datei;");
  EXPECT_EQ(merged, 1);
  Send(WM_MDIRESTORE, child);
  EXPECT_EQ(unmerged, 1);
}

// A Win32 menu turned into bar items: separators begin groups, a TAB splits off the
// shortcut, grey entries are disabled, checked ones are down, sub-menus nest.
TEST_F(MDIMenus, AWin32MenuBecomesButtonsAndSubItems) {
  // In the last caption below, the literal is split after \xdf because a hex escape would
  // otherwise take the following "e" as one more digit.
  HMENU menu = ::CreatePopupMenu();
  HMENU nested = ::CreatePopupMenu();
  ::AppendMenuA(nested, MF_STRING, 301, "&Inner");
  ::AppendMenuA(menu, MF_STRING, 101, "&Wiederherstellen");
  ::AppendMenuA(menu, MF_STRING | MF_GRAYED, 102, "&Verschieben");
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING | MF_CHECKED, 103, "&Checked");
  ::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), "&Mehr");
  ::AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Schlie\xdf" "en\tCtrl+F4");
  auto* target = new TdxBarSubItem(frame.get());
  dxBarBuildMenuItems(target, menu, frame->Handle());
  ::DestroyMenu(menu);
  // Destroying the menu has destroyed the nested one attached to it as well, so the checks from
  // here on can only see what was copied into the items.
  TdxBarItemLinks& links = target->ItemLinks();
  // Six entries were appended to the menu; the separator makes no item of its own, which leaves
  // five.
  ASSERT_EQ(links.Count(), 5);
  // The separator shows up as begin_group on "&Checked", the entry after it.
  struct Row {
    const char* caption;
    bool enabled, begin_group, down;
    TShortCut shortcut;
  } rows[] = {{"&Wiederherstellen", true, false, false, 0},
              {"&Verschieben", false, false, false, 0},
              {"&Checked", true, true, true, 0},
              {"&Mehr", true, false, false, 0},
              {"&Schlie\xdf" "en", true, false, false, TextToShortCut("Ctrl+F4")}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(rows[i].caption);
    TdxBarItem* item = links.Items(i)->Item();
    EXPECT_EQ(item->Caption(), rows[i].caption);
    EXPECT_EQ(item->RawEnabled(), rows[i].enabled);
    EXPECT_EQ(links.Items(i)->OwnBeginGroup(), rows[i].begin_group);
    EXPECT_EQ(item->ShortCut(), rows[i].shortcut);
    // The down state is compared only for entries that are buttons; the nested menu is checked as
    // a sub-item below.
    auto* button = dynamic_cast<TdxBarButton*>(item);
    if (button) {
      EXPECT_EQ(button->Down(), rows[i].down);
    }
  }
  // Guards the table above: if the text gave 0, the last row would also accept an entry that had
  // lost its shortcut.
  EXPECT_NE(TextToShortCut("Ctrl+F4"), 0);
  auto* more = dynamic_cast<TdxBarSubItem*>(links.Items(3)->Item());
  ASSERT_NE(more, nullptr);
  ASSERT_EQ(more->ItemLinks().Count(), 1);
  EXPECT_EQ(more->ItemLinks().Items(0)->Item()->Caption(), "&Inner");
  // The Win32 command id of an entry is kept in the item's Tag.
  EXPECT_EQ(dynamic_cast<TdxBarButton*>(links.Items(4)->Item())->Tag, SC_CLOSE);
}

// The system-menu entry opens the child's system menu; a double click on it runs the
// menu's default command, which closes the child.
TEST_F(MDIMenus, TheSystemEntryOpensTheChildsSystemMenuAndADoubleClickClosesTheChild) {
  TTestMDIChild* child = AddChild("&Eins");
  Send(WM_MDIMAXIMIZE, child);
  ASSERT_EQ(Captions(), "[system];&Datei;&Eins;");
  ASSERT_TRUE(guidriver::BringToFront(frame->Handle()));
  TdxBarControl* window = main_bar->Control();
  ASSERT_NE(window, nullptr);
  // The rectangle read below is used for real mouse clicks, so the bar is laid out first.
  window->Relayout();
  PumpFor(50);
  // ItemRect is in the bar window's client coordinates; its middle is turned into screen
  // coordinates for the mouse input.
  RECT r = main_bar->ItemLinks().Items(0)->ItemRect;
  POINT icon{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(window->Handle(), &icon);
  // The comparison of the captions has already shown that the first link holds a system entry, so
  // the cast succeeds.
  auto* system = dynamic_cast<TSystemMenuSubItem*>(main_bar->ItemLinks().Items(0)->Item());
  guidriver::ClickAt(icon);
  // The entry's links are filled as it opens. Real input arrives through the message queue, so the
  // test pumps until they appear or the time is up.
  PumpUntil([&] { return system->ItemLinks().Count() > 0; }, 3000);
  ASSERT_GT(system->ItemLinks().Count(), 0);
  bool has_close = false;
  for (int i = 0; i < system->ItemLinks().Count(); ++i) {
    if (system->ItemLinks().Items(i)->Item()->Tag == SC_CLOSE) has_close = true;
  }
  EXPECT_TRUE(has_close);
  if (guidriver::ScreenshotsWanted()) {
    PumpFor(150);
    guidriver::SaveScreenshot("mdi_system_menu");
  }
  // The menu is closed again so that the double click meets a bar without an open menu.
  guidriver::PressKey(VK_ESCAPE);
  guidriver::PressKey(VK_ESCAPE);
  PumpFor(100);

  // The child keeps itself on its close command (the test frees it).
  int closes = 0;
  child->OnClose = TCloseEvent::FromCallable([&](TObject*, TCloseAction& action) {
    ++closes;
    action = TCloseAction::caNone;
  });
  guidriver::DoubleClickAt(icon);
  PumpUntil([&] { return closes > 0; }, 3000);
  // Exactly one: neither click of the pair may close the child on its own as well.
  EXPECT_EQ(closes, 1) << "the default command of the system menu is the close command";
  // Freed here, while the counter that its OnClose handler refers to is still in scope.
  children.clear();
  PumpFor(50);
  EXPECT_EQ(Captions(), "&Datei;");
  EXPECT_EQ(manager->ActiveMDIChild, nullptr);
}

}  // namespace

namespace {

// Keys on the frame reach the active child's own bars while the child shows them, and the
// frame's bar (with the merged entries) while the child is maximised.
TEST_F(MDIMenus, MenuKeysGoToTheActiveChildsOwnBarUntilItIsMerged) {
  // TearDown takes the frame out again as the main form.
  SetMainForm(frame.get());
  TTestMDIChild* child = AddChild("&Eins");
  ASSERT_TRUE(guidriver::BringToFront(frame->Handle()));
  TdxBar* child_bar = BarOf(child);
  ASSERT_NE(child_bar->Control(), nullptr);
  // This is the child's own item, and the pointer is used in both halves of the test. A bar
  // control on its links means that its menu is open.
  auto* child_menu = dynamic_cast<TCustomdxBarSubItem*>(child_bar->ItemLinks().Items(0)->Item());
  // The E is the marked letter of "&Eins".
  guidriver::PressKey('E', {VK_MENU});
  PumpUntil([&] { return child_menu->ItemLinks().BarControl() != nullptr; }, 3000);
  EXPECT_NE(child_menu->ItemLinks().BarControl(), nullptr) << "Alt+E opens the child's own menu";
  guidriver::PressKey(VK_ESCAPE);
  guidriver::PressKey(VK_ESCAPE);
  // The first menu must be gone before the second half, or its control would satisfy the wait
  // there without any key having worked.
  PumpUntil([&] { return child_menu->ItemLinks().BarControl() == nullptr; }, 3000);

  Send(WM_MDIMAXIMIZE, child);
  ASSERT_EQ(Captions(), "[system];&Datei;&Eins;");
  guidriver::PressKey('E', {VK_MENU});
  PumpUntil([&] { return child_menu->ItemLinks().BarControl() != nullptr; }, 3000);
  ASSERT_NE(child_menu->ItemLinks().BarControl(), nullptr);
  // The merged entry opens the very same sub-item as before. What differs is the control it was
  // opened from, so the test goes from the menu to its owner control and on to the bar that
  // control sits on.
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(child_menu->ItemLinks().BarControl());
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->OwnerControl(), nullptr);
  EXPECT_EQ(menu->OwnerControl()->BarControl(), main_bar->Control()) << "opened from the frame's bar";
  guidriver::PressKey(VK_ESCAPE);
  guidriver::PressKey(VK_ESCAPE);
  PumpFor(100);
}

}  // namespace

namespace {

// While the child is maximised the main-menu bar shows its minimize, restore and close
// buttons at the right end; the restore button restores the child.
TEST_F(MDIMenus, TheCaptionButtonsOfTheMaximisedChildRestoreIt) {
  TTestMDIChild* child = AddChild("&Eins");
  // The bar's window is the same through the whole test; only its caption buttons come and go.
  TdxBarControl* window = main_bar->Control();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->MDIButtonsShown());
  Send(WM_MDIMAXIMIZE, child);
  ASSERT_TRUE(window->MDIButtonsShown());
  ASSERT_TRUE(guidriver::BringToFront(frame->Handle()));
  PumpFor(50);
  guidriver::SaveScreenshot("mdi_caption_buttons");
  // Button 1 is the restore button. Its rectangle is in client coordinates of the bar.
  RECT restore = window->CaptionButtonRect(1);
  POINT at{(restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2};
  ::ClientToScreen(window->Handle(), &at);
  guidriver::ClickAt(at);
  // The click is real input and takes effect only while messages are pumped.
  PumpUntil([&] { return !::IsZoomed(child->Handle()); }, 3000);
  EXPECT_FALSE(::IsZoomed(child->Handle()));
  PumpFor(50);
  EXPECT_EQ(Captions(), "&Datei;");
  EXPECT_FALSE(window->MDIButtonsShown());
}

}  // namespace

namespace {

// The frame's activation reaches its active child (whose floating bars follow it).
TEST_F(MDIMenus, TheFramesActivationReachesTheActiveChild) {
  AddChild("&Eins");
  TTestMDIChild* active = AddChild("&Zwei");
  // The first element is the child added first, "&Eins", which is no longer active.
  TTestMDIChild* other = children.front().get();
  // Showing the children may have counted already, so both start from zero.
  active->Activations = other->Activations = 0;
  ::SendMessageW(frame->Handle(), WM_ACTIVATE, WA_INACTIVE, 0);
  ::SendMessageW(frame->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  // Deactivation counts as well as activation, one for each message. SendMessage returns only
  // after the message is handled, so nothing has to be pumped.
  EXPECT_EQ(active->Activations, 2);
  EXPECT_EQ(other->Activations, 0);
}

}  // namespace

namespace {

// The system-menu entries and the caption buttons of a maximised child show the states the
// child's window has now, including the child's own changes as its system menu opens.
TEST_F(MDIMenus, TheSystemEntriesShowTheMaximisedChildsCurrentStates) {
  TTestMDIChild* child = AddChild("&Eins");
  child->GreyCloseOnInit = true;
  Send(WM_MDIMAXIMIZE, child);
  ASSERT_EQ(Captions(), "[system];&Datei;&Eins;");
  // With FALSE this gives the handle of the window's own menu, not a copy at this moment, so the
  // same handle shows the new states after the restore further down.
  HMENU system_menu = ::GetSystemMenu(child->Handle(), FALSE);
  EXPECT_FALSE(::GetMenuState(system_menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED) << "restore button usable";
  EXPECT_FALSE(::GetMenuState(system_menu, SC_MINIMIZE, MF_BYCOMMAND) & MF_GRAYED) << "minimize button usable";

  auto* system = dynamic_cast<TSystemMenuSubItem*>(main_bar->ItemLinks().Items(0)->Item());
  ASSERT_NE(system, nullptr);
  // Opens the entry from code, so the links are filled without mouse input.
  system->DoPopup();
  // Returns "missing" for a command without an entry, so that a lost entry is not taken for a
  // disabled one.
  auto enabled = [&](UINT command) -> std::string {
    for (int i = 0; i < system->ItemLinks().Count(); ++i) {
      TdxBarItem* item = system->ItemLinks().Items(i)->Item();
      if (item->Tag == static_cast<int>(command)) return item->Enabled() ? "on" : "off";
    }
    return "missing";
  };
  // A maximised window can be restored or minimised but not moved, sized or maximised again. Close
  // is off because the child greys it as the menu opens.
  const struct {
    UINT command;
    const char* state;
  } cases[] = {{SC_RESTORE, "on"},   {SC_MOVE, "off"},     {SC_SIZE, "off"},
               {SC_MINIMIZE, "on"},  {SC_MAXIMIZE, "off"}, {SC_CLOSE, "off"}};
  for (const auto& c : cases) EXPECT_EQ(enabled(c.command), c.state) << "command " << std::hex << c.command;

  // Restored, the same menu takes the restored window's states.
  Send(WM_MDIRESTORE, child);
  ASSERT_EQ(Captions(), "&Datei;");
  // No menu is opened after the restore, so the states are brought up to date by a direct call.
  dxBarUpdateSystemMenuStates(child->Handle());
  EXPECT_TRUE(::GetMenuState(system_menu, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(system_menu, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(::GetMenuState(system_menu, SC_MOVE, MF_BYCOMMAND) & MF_GRAYED);
}

// A floating bar made visible on an MDI child shows at once while that child is the active
// child of the active main form; a bar of another child waits for its activation.
TEST_F(MDIMenus, AFloatingBarShowsOnTheActiveChildOfTheActiveMainForm) {
  SetMainForm(frame.get());
  TTestMDIChild* other = AddChild("&Eins");
  TTestMDIChild* active = AddChild("&Zwei");
  ASSERT_TRUE(guidriver::BringToFront(frame->Handle()));
  ASSERT_EQ(::GetActiveWindow(), frame->Handle());
  // Together with the check before it, this makes sure of the starting point: the frame is the
  // active window and the child added last is its active child.
  ASSERT_EQ(reinterpret_cast<HWND>(::SendMessageW(frame->ClientHandle(), WM_MDIGETACTIVE, 0, 0)), active->Handle());
  // Adds a bar to the child's own manager. The docking style dsNone makes it float, and its left
  // edge at 660 lies beyond the frame's right edge at 30 + 600 = 630.
  auto floating = [](TTestMDIChild* child) -> TdxBarControl* {
    TdxBar* bar = dxBarManagerOfForm(child)->Bars().Add();
    bar->SetCaption("Floating");
    bar->SetFloatLeft(660);
    bar->SetFloatTop(80);
    bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
    bar->SetVisible(true);
    return bar->Control();
  };
  TdxBarControl* shown = floating(active);
  TdxBarControl* waiting = floating(other);
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(waiting, nullptr);
  // HandleAllocated is asked first, so Handle() is read only from a control that already has its
  // window. The bar that waits may have no window at all or a hidden one.
  EXPECT_TRUE(shown->HandleAllocated() && ::IsWindowVisible(shown->Handle()));
  EXPECT_FALSE(waiting->HandleAllocated() && ::IsWindowVisible(waiting->Handle()));
}

}  // namespace

namespace {

// The frame's bar goes on following the mouse while another window of the program is
// active: an entry the mouse moves over is selected.
TEST_F(MDIMenus, TheFramesBarFollowsTheMouseWhileAnotherWindowOfTheProgramIsActive) {
  // Placed at 660, right of the frame's edge at 630, so the two windows do not overlap. As a local
  // it is destroyed before TearDown frees the frame.
  TForm other(nullptr);
  other.SetBounds(660, 30, 200, 120);
  other.Show();
  ASSERT_TRUE(guidriver::BringToFront(other.Handle()));
  ::SetActiveWindow(other.Handle());
  PumpFor(50);
  ASSERT_EQ(::GetActiveWindow(), other.Handle());
  TdxBarControl* window = main_bar->Control();
  ASSERT_NE(window, nullptr);
  TdxBarItemLink* link = main_bar->ItemLinks().Items(0);
  ASSERT_NE(link->Control(), nullptr);
  // The message is sent straight to the bar's window, which takes client coordinates, so the
  // rectangle needs no conversion and the real pointer stays where it is.
  const RECT& r = link->ItemRect;
  ::SendMessageW(window->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  // Selection is compared by control, so it must be this very entry and not just any.
  EXPECT_EQ(window->SelectedControl(), link->Control());
  ::SendMessageW(window->Handle(), WM_MOUSELEAVE, 0, 0);
  PumpFor(20);
}

}  // namespace

namespace {

// Reads at most 63 characters and narrows each by a cast, which is enough for the plain letters
// typed here.
std::string EditText(HWND edit) {
  wchar_t text[64] = {};
  ::GetWindowTextW(edit, text, 64);
  std::string narrow;
  for (const wchar_t* c = text; *c; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// Presses or releases at the pointer's current position, without moving it. The caller has to move
// the mouse first and to pair each press with a release.
void MouseButton(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof(input));
}

// While a caption button of the maximised child is held with the mouse, keys typed reach
// no control; released (away from the button, which then does nothing), they do again.
TEST_F(MDIMenus, KeysTypedWhileACaptionButtonIsHeldReachNothing) {
  TTestMDIChild* child = AddChild("&Eins");
  // A plain window inside the child, destroyed together with the child's window.
  HWND edit = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, child->Handle(),
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  Send(WM_MDIMAXIMIZE, child);
  TdxBarControl* window = main_bar->Control();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->MDIButtonsShown());
  ASSERT_TRUE(guidriver::BringToFront(frame->Handle()));
  ::SetFocus(edit);
  PumpFor(50);
  // The edit must really have the focus, or an empty text later would prove nothing.
  ASSERT_EQ(::GetFocus(), edit);
  RECT restore = window->CaptionButtonRect(1);
  POINT at{(restore.left + restore.right) / 2, (restore.top + restore.bottom) / 2};
  ::ClientToScreen(window->Handle(), &at);
  guidriver::MoveMouseTo(at);
  PumpFor(50);
  MouseButton(MOUSEEVENTF_LEFTDOWN);
  // The bar capturing the mouse is the sign that the press has been taken; only then does the key
  // count as typed while the button is held.
  ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == window->Handle(); }, 3000)) << "the button was not taken";
  guidriver::PressKey('X');
  // That a key does not arrive cannot be waited for, so the test pumps for a fixed time in which
  // it would have come.
  PumpFor(200);
  EXPECT_EQ(EditText(edit), "") << "a key typed while the button was held reached the edit";
  guidriver::SaveScreenshot("mdi_caption_button_held");
  // 120 pixels below the button's middle is well off the button.
  guidriver::MoveMouseTo(POINT{at.x, at.y + 120});
  PumpFor(50);
  MouseButton(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return ::GetCapture() == nullptr; }, 3000));
  EXPECT_TRUE(::IsZoomed(child->Handle())) << "released away from the button, it acted";
  guidriver::PressKey('Y');
  // The whole text must be "y", so this also catches an "x" that was held back and delivered after
  // the release.
  EXPECT_TRUE(PumpUntil([&] { return EditText(edit) == "y"; }, 3000)) << EditText(edit);
}

}  // namespace
