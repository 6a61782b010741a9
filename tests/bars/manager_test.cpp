/*
 * Exercises a bar manager from creation to destruction: who may own it, its defaults and style
 * values, categories, groups, image lists, hints and fonts. The tests work on the form and manager
 * held by the BarsTest fixture and fill them with the helpers Button, AddBar and Link. The manager
 * list, the installed hooks and the hint state are shared by the whole program, so most checks on
 * them compare with a count taken beforehand, and the hook test needs no other manager to be
 * alive. Tests that free the fixture's manager or form also reset or rebuild the pointers.
 */
#include <gtest/gtest.h>

#include "bars/drawing.h"
#include "bars/groups.h"
#include "bars/hints.h"
#include "bars/hooks.h"
#include "bars/popup_menu.h"
#include "bars_fixture.h"
#include "framework/lists.h"

TEST_F(BarsTest, ASecondManagerOnAFormIsRefusedAndLeavesNothingBehind) {
  // When a constructor throws, C++ destroys the base parts but does not run the class's own
  // destructor. Whatever the manager entered in the list or in the form before refusing has to be
  // taken back by the constructor itself, which the two counts verify.
  int managers = TdxBarManagerList::Count();
  int components = form->ComponentCount();
  try {
    new TdxBarManager(form.get());
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "A Form should contain only a single TdxBarManager");
  }
  EXPECT_EQ(TdxBarManagerList::Count(), managers);
  EXPECT_EQ(form->ComponentCount(), components);
}

TEST_F(BarsTest, AManagerOwnedByANonFormIsRefused) {
  TComponent owner(nullptr);
  int managers = TdxBarManagerList::Count();
  try {
    // The refusal depends on the owner's class: a plain TComponent is no form. The owner must also
    // end up without components, so no entry for the failed manager remains.
    new TdxBarManager(&owner);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TdxBarManager should have as its Owner - TForm (TCustomForm)");
  }
  EXPECT_EQ(TdxBarManagerList::Count(), managers);
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST_F(BarsTest, DefaultsOfANewManager) {
  EXPECT_EQ(manager->ButtonArrowWidth(), 9);
  EXPECT_EQ(manager->LargeButtonArrowWidth(), 14);
  EXPECT_EQ(manager->ImageListBkColor(), 0xFF00FF);
  EXPECT_EQ(manager->MostRecentItemsPercents(), 95);
  EXPECT_EQ(manager->Style(), TdxBarManagerStyle::bmsEnhanced);
  EXPECT_EQ(manager->WaitForDockingTime(), 21);
  EXPECT_TRUE(manager->UseF10ForMenu);
  EXPECT_TRUE(manager->CanCustomize);
  EXPECT_TRUE(manager->MenusShowRecentItemsFirst());
  EXPECT_TRUE(manager->ShowFullMenusAfterDelay());
  EXPECT_TRUE(manager->UseSystemFont());
  EXPECT_FALSE(manager->ShowShortCutInHint());
  EXPECT_EQ(manager->MenuAnimations(), TdxBarMenuAnimations::maNone);
  ASSERT_EQ(manager->Categories().Count(), 1);
  EXPECT_EQ(manager->Categories().Strings(0), "Default");
  EXPECT_EQ(manager->GlyphSize(), 16);
  EXPECT_EQ(manager->ButtonWidth(), 23);
  EXPECT_EQ(manager->ButtonHeight(), 22);
}

TEST_F(BarsTest, ArrowWidthIsOddAndOneLessInFlatStyle) {
  // An even width is raised to the next odd one, and the flat style then takes one off: 10 gives
  // 11, or 10 when flat; 9 stays 9, or becomes 8. With large icons the same 9 gives 19, and again
  // one less when flat.
  struct Case {
    int width;
    bool large;
    TdxBarManagerStyle style;
    int arrow;
  } cases[] = {{9, false, TdxBarManagerStyle::bmsEnhanced, 9}, {10, false, TdxBarManagerStyle::bmsEnhanced, 11},
               {9, false, TdxBarManagerStyle::bmsFlat, 8},     {10, false, TdxBarManagerStyle::bmsFlat, 10},
               {9, true, TdxBarManagerStyle::bmsStandard, 19}, {9, true, TdxBarManagerStyle::bmsFlat, 18}};
  for (const Case& c : cases) {
    manager->SetButtonArrowWidth(c.width);
    manager->SetLargeIcons(c.large);
    manager->SetStyle(c.style);
    EXPECT_EQ(manager->ArrowWidth(), c.arrow) << c.width << " " << c.large;
    EXPECT_EQ(manager->GlyphSize(), c.large ? 32 : 16);
  }
  // The 9 expected afterwards is the width set by the last case above, so the refused value must
  // leave the stored one as it was.
  manager->SetButtonArrowWidth(1);  // below 2: ignored
  EXPECT_EQ(manager->ButtonArrowWidth(), 9);
}

TEST_F(BarsTest, StyleConstantsOfTheThreeStyles) {
  struct Case {
    TdxBarManagerStyle style;
    int offset, zone, indent;
  } cases[] = {{TdxBarManagerStyle::bmsStandard, 2, 9, 2},
               {TdxBarManagerStyle::bmsEnhanced, 1, 6, 12},
               {TdxBarManagerStyle::bmsFlat, 1, 6, 8}};
  // One manager passes through the styles in turn, so the values have to follow the current style
  // and cannot be fixed at creation.
  for (const Case& c : cases) {
    manager->SetStyle(c.style);
    EXPECT_EQ(manager->GripOffset(), c.offset);
    EXPECT_EQ(manager->GripZoneSize(), c.zone);
    EXPECT_EQ(manager->MenuSeparatorIndent(), c.indent);
  }
}

TEST_F(BarsTest, UsageUnitFollowsTheRecentPercents) {
  // The unit is 100 divided by what is missing to 100 percent: 95 gives 100 / 5 = 20, 99 gives 100
  // / 1 = 100, 0 gives 100 / 100 = 1. At 100 the divisor would be zero and the unit is 0. Larger
  // input is stored as 100.
  struct Case {
    int percents, stored, unit;
  } cases[] = {{101, 100, 0}, {100, 100, 0}, {95, 95, 20}, {90, 90, 10}, {99, 99, 100}, {0, 0, 1}};
  for (const Case& c : cases) {
    manager->SetMostRecentItemsPercents(c.percents);
    EXPECT_EQ(manager->MostRecentItemsPercents(), c.stored);
    EXPECT_EQ(manager->InitialUseCount(), c.unit) << c.percents;
  }
}

TEST_F(BarsTest, FlatColoursAreShiftedSystemColoursKeptInRange) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  HDC screen = ::GetDC(nullptr);
  // The expected colour is worked out from the current button face colour, so the test holds under
  // any colour scheme. GetNearestColor matches it to what the screen can show.
  COLORREF shadow = ::GetNearestColor(screen, dxBarLightColor(COLOR_BTNFACE, -79, -62, -18));
  ::ReleaseDC(nullptr, screen);
  EXPECT_EQ(manager->FlatColor(2), shadow);
  // Reads the colour back out of the brush, which shows that the brush was made from the same
  // shifted colour as FlatColor(2).
  LOGBRUSH logical{};
  ::GetObjectW(manager->FlatShadowBrush(), sizeof(logical), &logical);
  EXPECT_EQ(logical.lbColor, shadow);
}

TEST_F(BarsTest, LookUpsCompareNamesAsTheyShould) {
  TdxBar* bar = AddBar("Werkzeug");
  TdxBarButton* button = Button("&Start");
  button->SetName("BarButtonStart");
  EXPECT_EQ(manager->BarByCaption("Werkzeug"), bar);
  // Captions are compared with case, item names without it. An index below zero or equal to the
  // count gives nullptr instead of an exception.
  EXPECT_EQ(manager->BarByCaption("werkzeug"), nullptr);
  EXPECT_EQ(manager->BarByName("Werkzeug"), bar);
  EXPECT_EQ(manager->ItemByName("barbuttonstart"), button);
  EXPECT_EQ(manager->Items(-1), nullptr);
  EXPECT_EQ(manager->Items(manager->ItemCount()), nullptr);
}

// ---- categories ----------------------------------------------------------------------

TEST_F(BarsTest, DeletingTheOnlyCategoryLeavesDefaultAndFreesItsItems) {
  TdxBarButton* button = Button("a");
  button->SetCategory(0);
  // Taken while the button lives: after the deletion its pointer must not be touched, and the
  // watch is what can still be asked.
  TdxBarWatch alive = button->Watch();
  manager->Categories().Delete(0);
  EXPECT_FALSE(Alive(alive));
  // The list does not stay empty: with its last entry gone, a new "Default" takes index 0.
  ASSERT_EQ(manager->Categories().Count(), 1);
  EXPECT_EQ(manager->Categories().Strings(0), "Default");
}

TEST_F(BarsTest, CategoryMovesCarryTheirItems) {
  auto& categories = manager->Categories();
  categories.SetStrings({"A", "B", "C"});
  TdxBarButton* a = Button("a");
  TdxBarButton* b = Button("b");
  TdxBarButton* c = Button("c");
  TdxBarButton* none = Button("none");
  a->SetCategory(0);
  b->SetCategory(1);
  c->SetCategory(2);
  // Items hold an index, so each change of the list has to renumber them. The move turns A B C
  // into B C A (a 2, b 0, c 1), the insertion gives X B C A (a 3, b 1), the exchange X A C B (a 1,
  // b 3). An item without a category stays at -1.
  categories.Move(0, 2);
  EXPECT_EQ(categories.Strings(2), "A");
  EXPECT_EQ(a->Category(), 2);
  EXPECT_EQ(b->Category(), 0);
  EXPECT_EQ(c->Category(), 1);
  categories.Insert(0, "X");
  EXPECT_EQ(a->Category(), 3);
  EXPECT_EQ(b->Category(), 1);
  EXPECT_EQ(none->Category(), -1);
  categories.Exchange(1, 3);
  EXPECT_EQ(b->Category(), 3);
  EXPECT_EQ(a->Category(), 1);
  EXPECT_EQ(categories.Strings(1), "A");
}

TEST_F(BarsTest, ACategoryOutsideTheListIsIgnoredAtRunTime) {
  manager->Categories().SetStrings({"A", "B", "C"});
  TdxBarButton* button = Button("a");
  // At run time an index past the end leaves the category as it was, here -1. While loading it is
  // stored unchecked, and the end of loading does not check it again, so 5 remains although the
  // list has three entries.
  button->SetCategory(5);
  EXPECT_EQ(button->Category(), -1);
  button->SetLoading(true);
  button->SetCategory(5);  // kept while loading
  button->SetLoading(false);
  EXPECT_EQ(button->Category(), 5);
}

TEST_F(BarsTest, HidingACategoryHidesExactlyTheBarsItEmpties) {
  auto& categories = manager->Categories();
  categories.SetStrings({"Hidden", "Kept"});
  manager->SetAutoHideEmptyBars(true);
  TdxBarButton* hidden = Button("h");
  hidden->SetCategory(0);
  TdxBarButton* kept = Button("k");
  kept->SetCategory(1);
  TdxBar* emptied = AddBar("Emptied");
  Link(emptied->ItemLinks(), hidden);
  TdxBar* mixed = AddBar("Mixed");
  Link(mixed->ItemLinks(), hidden);
  Link(mixed->ItemLinks(), kept);
  TdxBar* empty = AddBar("Empty");
  emptied->SetDockingStyle(TdxBarDockingStyle::dsNone);
  for (TdxBar* bar : {emptied, mixed, empty}) bar->SetVisible(true);
  // Emptied loses its sole visible link and is hidden; Mixed still shows the kept button. Empty
  // had no links to begin with, so the category takes nothing from it and it stays, even with
  // automatic hiding switched on.
  categories.SetItemsVisibles(0, TdxBarItemVisible::ivNever);
  EXPECT_FALSE(emptied->Visible());
  EXPECT_TRUE(emptied->HiddenBecauseEmpty);
  EXPECT_TRUE(mixed->Visible());
  EXPECT_TRUE(empty->Visible());
  EXPECT_EQ(hidden->Visible(), TdxBarItemVisible::ivNever);
  // HiddenBecauseEmpty records that the bar was hidden for want of items, which is why showing the
  // category again brings it back and clears the mark.
  categories.SetItemsVisibles(0, TdxBarItemVisible::ivAlways);
  EXPECT_TRUE(emptied->Visible());
  EXPECT_FALSE(emptied->HiddenBecauseEmpty);
}

TEST_F(BarsTest, StreamedItemsVisiblesOutsideTheRangeAreIgnored) {
  manager->Categories().SetStrings({"A", "B"});
  // 7 is no value of the enumeration, so the first category keeps ivAlways, while 1 is taken as
  // ivInCustomizing. Asking for a category past the end gives ivNever.
  manager->Categories().ReadItemsVisibles({7, 1});
  EXPECT_EQ(manager->Categories().ItemsVisibles(0), TdxBarItemVisible::ivAlways);
  EXPECT_EQ(manager->Categories().ItemsVisibles(1), TdxBarItemVisible::ivInCustomizing);
  EXPECT_EQ(manager->Categories().ItemsVisibles(9), TdxBarItemVisible::ivNever);
}

// ---- groups --------------------------------------------------------------------------

TEST_F(BarsTest, GroupsRefuseRecursionAndIgnoreWhatTheyCannotHold) {
  TdxBarGroup* a = manager->AddGroup();
  TdxBarGroup* b = manager->AddGroup();
  a->Add(b);
  try {
    // The group a already holds b, so adding a to b would close a circle. The exception comes
    // before anything is stored, and b stays empty.
    b->Add(a);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "You cannot create recursive groups");
  }
  EXPECT_EQ(b->Count(), 0);
  // A null pointer, a member already present and a component a group cannot hold are passed over
  // without an exception, so the count stays at 1.
  a->Add(nullptr);
  a->Add(b);
  TComponent other(nullptr);
  a->Add(&other);
  EXPECT_EQ(a->Count(), 1);
  TdxBarButton* button = Button("x");
  b->Add(button);
  // Disabling the outer group reaches the button through the inner one. Deleting the button later
  // takes it out of its group, so no dead pointer stays behind there.
  a->SetEnabled(false);
  EXPECT_FALSE(button->Enabled());
  delete button;
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(manager->Groups().size(), 2u);
}

TEST_F(BarsTest, DestroyingTheManagerFreesItsItemsAndLeavesTheList) {
  TdxBarButton* button = Button("x");
  TdxBarWatch alive = button->Watch();
  int managers = TdxBarManagerList::Count();
  delete manager;
  // The fixture's pointer would otherwise still point to the freed manager.
  manager = nullptr;
  EXPECT_FALSE(Alive(alive));
  EXPECT_EQ(TdxBarManagerList::Count(), managers - 1);
}

// The first manager installs the three hooks, the last one's form takes them away with
// it; a refused manager changes nothing.
TEST_F(BarsTest, HooksLiveFromTheFirstManagerToTheLast) {
  EXPECT_EQ(dxBarInstalledHookCount(), 3);
  auto second_form = std::make_unique<TForm>(nullptr);
  new TdxBarManager(second_form.get());
  EXPECT_THROW(new TdxBarManager(second_form.get()), Exception);
  EXPECT_EQ(dxBarInstalledHookCount(), 3);
  second_form.reset();
  EXPECT_EQ(dxBarInstalledHookCount(), 3);
  // The form owns the manager, so both go here and the fixture's manager pointer is dead until it
  // is set again below.
  form.reset();
  EXPECT_EQ(TdxBarManagerList::Count(), 0);
  EXPECT_EQ(dxBarInstalledHookCount(), 0);
  EXPECT_FALSE(dxBarHintShowing());
  // A manager made afterwards installs them again.
  form = std::make_unique<TForm>(nullptr);
  manager = new TdxBarManager(form.get());
  EXPECT_EQ(dxBarInstalledHookCount(), 3);
}

// One image list in two slots: handing one slot another list leaves the other slot
// hearing of the shared list's end.
TEST_F(BarsTest, AListSharedByTwoSlotsIsForgottenByBothWhenFreed) {
  auto shared = std::make_unique<TImageList>(nullptr);
  TImageList other(nullptr);
  manager->SetImages(shared.get());
  manager->SetHotImages(shared.get());
  // From here on just the hot image slot refers to the shared list. If the change of slot also
  // ended the notification, HotImages would return a dead pointer once the list is freed.
  manager->SetImages(&other);
  EXPECT_EQ(manager->HotImages(), shared.get());
  shared.reset();
  EXPECT_EQ(manager->HotImages(), nullptr);
  EXPECT_EQ(manager->Images(), &other);
  // The other list is a local variable and ends before the fixture's form does, so the manager
  // lets go of it first.
  manager->SetImages(nullptr);
}

// The grace period a manager's hint left running ends with that manager.
TEST_F(BarsTest, TheHintGracePeriodEndsWithItsManager) {
  auto second_form = std::make_unique<TForm>(nullptr);
  auto* second = new TdxBarManager(second_form.get());
  // A hint shown and left: the grace period starts.
  RequestHint(second, true, "Hinweis");
  ShowHintNow(second);
  ASSERT_TRUE(dxBarHintShowing());
  RequestHint(second, true, "");
  // Without this check the final one could pass simply because no grace period had ever started.
  ASSERT_TRUE(dxBarHintGracePending());
  second_form.reset();
  EXPECT_FALSE(dxBarHintGracePending());
}

namespace {

// The system's menu font made bold and italic for one test; the old metrics come back.
class BoldItalicMenuFont {
 public:
  BoldItalicMenuFont() {
    // Windows reads the structure's size from this field, so it has to be filled in before the
    // call.
    old_.cbSize = sizeof(old_);
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(old_), &old_, 0);
    NONCLIENTMETRICSW changed = old_;
    changed.lfMenuFont.lfWeight = FW_BOLD;
    changed.lfMenuFont.lfItalic = TRUE;
    ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(changed), &changed, 0);
  }
  // As a destructor this also runs when an ASSERT leaves the test early, so the changed system
  // font does not reach other tests.
  ~BoldItalicMenuFont() { ::SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof(old_), &old_, 0); }

 private:
  NONCLIENTMETRICSW old_{};
};

}  // namespace

// With the system font the manager takes the whole menu font, its weight and slant too.
TEST_F(BarsTest, TheSystemFontIsTheWholeMenuFont) {
  // Comes before the second manager, which picks up the changed font as it is created; the
  // fixture's own manager was made under the old metrics.
  BoldItalicMenuFont menu_font;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
  ASSERT_EQ(metrics.lfMenuFont.lfWeight, FW_BOLD);
  auto second_form = std::make_unique<TForm>(nullptr);
  auto* second = new TdxBarManager(second_form.get());
  EXPECT_TRUE(second->UseSystemFont());
  EXPECT_EQ(second->Font().Style(), static_cast<TFontStyles>(fsBold | fsItalic));
  EXPECT_EQ(second->Font().Height(), metrics.lfMenuFont.lfHeight);
}

// A category's listing flag marks the manager changed only when it changes.
TEST_F(BarsTest, ACategoryListedAgainLeavesTheManagerUnchanged) {
  manager->Categories().Add("Datei");
  // Clears whatever adding the category left, so that the flag below can only come from
  // SetVisibles. Index 1 is "Datei", behind the "Default" a new manager has.
  manager->ClearChanged();
  manager->Categories().SetVisibles(1, true);
  EXPECT_FALSE(manager->Changed());
  manager->Categories().SetVisibles(1, false);
  EXPECT_TRUE(manager->Changed());
  EXPECT_FALSE(manager->Categories().Visibles(1));
}

// A new font of the manager ends the system font; the bars and popup menus without a font
// of their own take it, those with their own keep theirs.
TEST_F(BarsTest, TheManagersFontGoesToBarsAndPopupMenusWithoutTheirOwn) {
  TdxBar* shared = AddBar("Gemeinsam");
  TdxBar* own = AddBar("Eigen");
  own->Font().SetName("Arial");
  own->SetUseOwnFont(true);
  auto* shared_menu = new TdxBarPopupMenu(form.get());
  auto* own_menu = new TdxBarPopupMenu(form.get());
  own_menu->Font().SetName("Arial");
  // For a popup menu, changing its font is enough to make it the menu's own; the bar above is told
  // so by SetUseOwnFont.
  ASSERT_TRUE(own_menu->UseOwnFont());
  manager->SetScaled(false);
  // The font is changed in place, not replaced: the manager has to notice the change itself, give
  // up the system font and pass the new one on.
  manager->Font().SetName("Courier New");
  manager->Font().SetHeight(-19);
  EXPECT_FALSE(manager->UseSystemFont());
  for (TFont* font : {&shared->Font(), &shared_menu->Font()}) {
    EXPECT_EQ(font->Name(), "Courier New");
    EXPECT_EQ(font->Height(), -19);
  }
  for (TFont* font : {&own->Font(), &own_menu->Font()}) EXPECT_EQ(font->Name(), "Arial");
}
