/*
 * Drives toolbar objects directly through their setters and checks the state, events and windows
 * that result. The tests share the fixture's manager and form: a bar is added to the manager,
 * items are linked into it, and a docking style or visibility is then set, which gives the bar a
 * site or a window. Much of what is checked concerns requests that must be refused or change
 * nothing, so several tests count the manager's events as well as reading the final state.
 * Handlers that capture a test's local variables are taken off the manager before those variables
 * go out of scope.
 */
#include <gtest/gtest.h>

#include "bars/dock_control.h"
#include "bars/popup_menu.h"
#include "bars/toolbar_control.h"
#include "bars_fixture.h"
#include "framework/actions.h"

// The main menu role moves rather than being shared: giving it to the second bar takes it from the
// first, along with the multi-line layout. Deleting the holder must also clear the manager's
// pointer, or MainMenuBar() would return a freed bar.
TEST_F(BarsTest, OnlyOneBarIsTheMainMenuAndItStaysMultiLine) {
  TdxBar* first = AddBar("first");
  TdxBar* second = AddBar("second");
  first->SetIsMainMenu(true);
  EXPECT_EQ(manager->MainMenuBar(), first);
  second->SetIsMainMenu(true);
  EXPECT_FALSE(first->IsMainMenu());
  EXPECT_FALSE(first->MultiLine());
  EXPECT_EQ(manager->MainMenuBar(), second);
  EXPECT_TRUE(second->WholeRow());
  EXPECT_TRUE(second->MultiLine());
  // Turning multi-line off has no effect while the bar is the main menu.
  second->SetMultiLine(false);
  EXPECT_TRUE(second->MultiLine());
  delete second;
  EXPECT_EQ(manager->MainMenuBar(), nullptr);
}

TEST_F(BarsTest, CaptionsAreUniqueAndGiveNamelessBarsTheirName) {
  TdxBar* a = AddBar("Extra");
  EXPECT_EQ(a->Name(), "Extra");
  TdxBar* b = AddBar("Other");
  b->SetCaption("Extra");  // taken by a: ignored
  EXPECT_EQ(b->Caption(), "Other");
  a->SetCaption("Renamed");
  // This bar starts without a name, so its first caption supplies one. The caption "Extra" is free
  // again after the renaming, but bar a keeps its name, so the new name gets the suffix 1. With
  // "Extra" and "Extra1" both taken, MakeUniqueName then arrives at "Extra2".
  TdxBar* c = manager->Bars().Add();
  c->SetCaption("Extra");  // the name "Extra" is taken by a
  EXPECT_EQ(c->Name(), "Extra1");
  EXPECT_EQ(manager->Bars().MakeUniqueName("Extra"), "Extra2");
  // UniqueCaption appends a number even when no bar has the bare prefix, and it keeps the prefix's
  // trailing space.
  EXPECT_EQ(manager->Bars().UniqueCaption("Custom "), "Custom 1");
}

TEST_F(BarsTest, NegativePlacesAreStoredAsZero) {
  TdxBar* bar = AddBar("bar");
  bar->SetRow(-3);
  EXPECT_EQ(bar->Row(), 0);
  bar->SetDockedLeft(-1);
  EXPECT_EQ(bar->DockedLeft(), 0);
  bar->SetDockedTop(-9);
  EXPECT_EQ(bar->DockedTop(), 0);
}

TEST_F(BarsTest, ImplicitSitesAreMadeForTheFormAndGiveTheirStyle) {
  for (TdxBarDockingStyle style : {TdxBarDockingStyle::dsLeft, TdxBarDockingStyle::dsTop, TdxBarDockingStyle::dsRight,
                                   TdxBarDockingStyle::dsBottom}) {
    TdxDockControl* site = manager->Bars().DockControls(style);
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(site->IsImplicit());
    EXPECT_EQ(site->DockingStyle(), style);
    EXPECT_EQ(site->Parent(), form.get());
  }
  TdxBar* bar = AddBar("bar");
  bar->SetDockingStyle(TdxBarDockingStyle::dsBottom);
  EXPECT_EQ(bar->CurrentDockControl(), manager->Bars().DockControls(TdxBarDockingStyle::dsBottom));
  // An implicit site given as dock control counts as none.
  bar->SetDocking(TdxBarDockingStyle::dsTop, manager->Bars().DockControls(TdxBarDockingStyle::dsTop));
  EXPECT_EQ(bar->DockControl(), nullptr);
  EXPECT_EQ(bar->DockingStyle(), TdxBarDockingStyle::dsTop);
}

TEST_F(BarsTest, MayBeClosedAndResetTests) {
  TdxBar* bar = AddBar("bar");
  EXPECT_TRUE(bar->CanClose());
  bar->SetIsMainMenu(true);
  EXPECT_FALSE(bar->CanClose());
  EXPECT_FALSE(bar->CanReset());  // not from the form
  // A reset needs both conditions: the bar came from the form and AllowReset is on. AllowReset is
  // on by default, since the next check passes without setting it.
  bar->LoadedFromForm = true;
  EXPECT_TRUE(bar->CanReset());
  bar->AllowReset = false;
  EXPECT_FALSE(bar->CanReset());
}

TEST_F(BarsTest, FrameSizesOfFloatingAndDockedBars) {
  TdxBar* bar = AddBar("bar");
  // The caption height and frame widths depend on the system's settings, so the expected sizes are
  // computed from them. With a small caption of 20 pixels, the flat floating height is 6 + 20 + 2
  // = 28.
  int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsNone), 8);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsNone), 6 + caption + 2);
  manager->SetStyle(TdxBarManagerStyle::bmsEnhanced);
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsNone), 2 * ::GetSystemMetrics(SM_CXFRAME) + 8);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsNone), 2 * ::GetSystemMetrics(SM_CYFRAME) + caption + 3);
  // The grip lies at the start of the bar's run: it adds to the width of a bar docked at the top
  // and to the height of one docked at the left.
  EXPECT_EQ(bar->NonClientWidth(TdxBarDockingStyle::dsTop), 4 + manager->GripZoneSize());
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsTop), 4);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsLeft), 4 + manager->GripZoneSize());
  bar->SetBorderStyle(TdxBarBorderStyle::bbsNone);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsBottom), 2);
  EXPECT_EQ(bar->NonClientHeight(TdxBarDockingStyle::dsTop), 0);
}

TEST_F(BarsTest, ShortCutsRunTheFirstEnabledItemThroughSubMenus) {
  CallLog log;
  manager->OnClickItem = TdxBarClickItemEvent(&log, &CallLog::ClickItem);
  TdxBar* menu_bar = AddBar("Main Menu");
  menu_bar->SetIsMainMenu(true);
  TdxBarSubItem* file = SubItem("&Parlox");
  Link(menu_bar->ItemLinks(), file);
  // The number is the Alt flag 32768 (0x8000) plus the key code 88 of 'X', the same value that
  // ShortCut('X', ssAlt) builds below.
  TdxBarButton* exit = Button("&Ende", 32856);  // Alt+X
  exit->SetName("Ende");
  exit->OnClick = TNotifyEvent(&log, &CallLog::Item);
  Link(file->ItemLinks(), exit, true);
  EXPECT_FALSE(menu_bar->IsShortCut(0));
  // IsShortCut is more than a query: a match runs the item at once, the manager's OnClickItem
  // first and then the item's own OnClick.
  EXPECT_TRUE(menu_bar->IsShortCut(ShortCut('X', ssAlt)));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnClickItem Ende", "OnClick Ende"}));
  log.calls.clear();
  exit->SetEnabled(false);
  EXPECT_FALSE(menu_bar->ProcessShortCut(32856));
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(BarsTest, BarsCollectionKeepsAddOrderAndFiresItsEvents) {
  std::vector<std::string> events;
  struct Recorder {
    std::vector<std::string>* events;
    void Add(TObject*, TdxBar* bar) { events->push_back("add " + bar->Caption()); }
    void Delete(TObject*, TdxBar* bar) { events->push_back("delete " + bar->Caption()); }
  } recorder{&events};
  manager->OnBarAdd = TdxBarEvent(&recorder, &Recorder::Add);
  manager->OnBarDelete = TdxBarEvent(&recorder, &Recorder::Delete);
  TdxBar* bar = manager->Bars().Add();
  bar->SetCaption("x");
  delete bar;
  // The add event fires inside Add(), before the caption is set, hence the empty text after "add
  // ". The delete event comes while the caption can still be read.
  EXPECT_EQ(events, (std::vector<std::string>{"add ", "delete x"}));
}

// A visible bar that is freed is hidden first as any hidden bar: the manager hears of it.
TEST_F(BarsTest, FreeingAVisibleBarHidesItWithItsEvent) {
  TdxBar* bar = AddBar("shown");
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  Link(bar->ItemLinks(), Button("b"));
  bar->SetVisible(true);
  std::vector<bool> visible_changes;
  // Hooked up only after the bar is shown, so the list holds nothing but the change made by the
  // deletion. Visible() must already be false when the event fires.
  manager->OnBarVisibleChange =
      TdxBarVisibleChangeEvent::FromCallable([&](TObject*, TdxBar* changed) { visible_changes.push_back(changed->Visible()); });
  delete bar;
  EXPECT_EQ(visible_changes, (std::vector<bool>{false}));
  manager->OnBarVisibleChange = nullptr;
}

// The style of the placed dock control a bar is in is no new docking style: the bar stays
// in that control.
TEST_F(BarsTest, TheDockingStyleOfItsPlacedSiteChangesNothing) {
  auto* site = new TdxBarDockControl(form.get());
  site->SetParent(form.get());
  site->SetManager(manager);
  TdxBar* bar = AddBar("placed");
  bar->SetDockControl(site);
  ASSERT_EQ(bar->DockingStyle(), site->DockingStyle());
  int changes = 0;
  manager->OnBarDockingStyleChange = TdxBarEvent::FromCallable([&](TObject*, TdxBar*) { ++changes; });
  // A docking style normally selects the form's implicit site for that side. Were the repeated
  // style not recognised, the bar would leave its placed control.
  bar->SetDockingStyle(site->DockingStyle());
  EXPECT_EQ(bar->DockControl(), site);
  EXPECT_EQ(changes, 0);
  manager->OnBarDockingStyleChange = nullptr;
}

// The form's implicit site a bar is docked in is no new dock control: nothing changes.
TEST_F(BarsTest, NamingTheImplicitSiteItIsDockedInChangesNothing) {
  TdxBar* bar = AddBar("docked");
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  Link(bar->ItemLinks(), Button("b"));
  bar->SetVisible(true);
  // Kept for comparison at the end: the same pointer shows that the window was not rebuilt.
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  int changes = 0;
  manager->OnBarDockingStyleChange = TdxBarEvent::FromCallable([&](TObject*, TdxBar*) { ++changes; });
  bar->SetDockControl(manager->Bars().DockControls(TdxBarDockingStyle::dsTop));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(bar->DockControl(), nullptr);
  EXPECT_EQ(bar->Control(), window);
  manager->OnBarDockingStyleChange = nullptr;
}

// A floating bar made visible while its form is not the one the user works in waits
// hidden for the form; in customizing mode it shows at once.
TEST_F(BarsTest, AFloatingBarOfAFormNotInUseShowsOnlyWhileCustomizing) {
  form->SetBounds(100, 100, 300, 200);
  form->Show();
  TForm other(nullptr);
  other.SetBounds(450, 100, 200, 150);
  other.Show();
  ::SetForegroundWindow(other.Handle());
  ::SetActiveWindow(other.Handle());
  // The rest means something only if the other form really is active.
  ASSERT_EQ(::GetActiveWindow(), other.Handle());
  for (bool customizing : {false, true}) {
    SCOPED_TRACE(customizing);
    // Set before the bar is made visible, because that is when it is decided whether its window
    // shows. Each pass uses a fresh bar.
    manager->SetCustomizingFlag(customizing);
    TdxBar* bar = AddBar(customizing ? "while customizing" : "plain");
    Link(bar->ItemLinks(), Button("b"));
    bar->SetFloatLeft(200);
    bar->SetFloatTop(400);
    bar->SetVisible(true);
    // The window exists in both passes; only its visibility differs.
    ASSERT_NE(bar->Control(), nullptr);
    EXPECT_EQ(::IsWindowVisible(bar->Control()->Handle()) != FALSE, customizing);
  }
  manager->SetCustomizingFlag(false);
}

// Before a shortcut is looked for, the actions of the items it may run are updated, also
// those in a drop-down button's menu: an entry whose action's update disables it is not run.
TEST_F(BarsTest, AShortCutUpdatesTheActionsInDropDownMenusFirst) {
  TdxBar* bar = AddBar("bar");
  TdxBarButton* drop = Button("drop");
  drop->SetButtonStyle(TdxBarButtonStyle::bsDropDown);
  auto* popup = new TdxBarPopupMenu(form.get());
  drop->SetDropDownMenu(popup);
  Link(bar->ItemLinks(), drop);
  TCustomAction action(form.get());
  int executed = 0;
  action.OnExecute = TNotifyEvent::FromCallable([&](TObject*) { ++executed; });
  // The action starts enabled and is disabled only by its own update. The entry is checked as
  // enabled before the lookup, so the refused shortcut and the disabled entry afterwards prove
  // that the update ran first and reached through the drop-down button into its menu.
  action.OnUpdate = TNotifyEvent::FromCallable([&](TObject*) { action.SetEnabled(false); });
  action.SetShortCut(ShortCut('K', ssCtrl));
  TdxBarButton* entry = Button("");
  entry->SetAction(&action);
  Link(popup->ItemLinks(), entry);
  ASSERT_TRUE(entry->Enabled());
  EXPECT_FALSE(bar->IsShortCut(ShortCut('K', ssCtrl)));
  EXPECT_EQ(executed, 0);
  EXPECT_FALSE(entry->Enabled());
}
