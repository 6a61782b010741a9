// Customizing mode, the tool-bars list and the Customize dialog's pages, driven through
// their own operations (the driven tests use the mouse and keys).
#include <gtest/gtest.h>

#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/customizing_popup.h"
#include "bars/item_links.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "framework/application.h"

namespace {

class CustomizingTest : public BarsTest {
 protected:
  void SetUp() override {
    BarsTest::SetUp();
    form->SetBounds(50, 50, 400, 300);
    main_menu = AddBar("Main Menu");
    main_menu->SetIsMainMenu(true);
    main_menu->LoadedFromForm = true;
    toolbar = AddBar("Toolbar");
    toolbar->LoadedFromForm = true;
    Link(toolbar->ItemLinks(), Button("Open"));
    hidden = AddBar("Hidden");
    hidden->SetHidden(true);
    fixed = AddBar("Fixed");
    fixed->SetAllowClose(false);
    user = AddBar("Custom 1");
    user->SetVisible(true);
  }
  void TearDown() override {
    SetCustomizing(manager, false);
    dxBarFreeTemporaryItems();
    BarsTest::TearDown();
  }

  std::string Describe(TdxBarItemLinks& links) {
    std::string text;
    for (int i = 0; i < links.Count(); ++i) {
      TdxBarItemLink* link = links.Items(i);
      auto* button = dynamic_cast<TdxBarButton*>(link->Item());
      if (link->OwnBeginGroup()) text += "| ";
      text += link->Item()->Caption();
      if (button && button->ButtonStyle() == TdxBarButtonStyle::bsChecked) text += button->Down() ? " [x]" : " [ ]";
      if (!link->Item()->Enabled()) text += " (disabled)";
      text += "; ";
    }
    return text;
  }

  TdxBar* main_menu = nullptr;
  TdxBar* toolbar = nullptr;
  TdxBar* hidden = nullptr;
  TdxBar* fixed = nullptr;
  TdxBar* user = nullptr;
};

TdxBarButton* EntryButton(TdxBarItemLinks& links, int index) {
  return dynamic_cast<TdxBarButton*>(links.Items(index)->Item());
}

}  // namespace

TEST_F(CustomizingTest, TheToolbarsListHasTheClosableShownBarsAndTheCustomizeEntry) {
  TdxBarItemLinks links(manager, nullptr);
  BuildToolbarsList(manager, links);
  EXPECT_EQ(Describe(links), "Toolbar [ ]; Custom 1 [x]; | &Customize...; ");
}

TEST_F(CustomizingTest, WithoutCanCustomizeThereIsNoCustomizeEntry) {
  manager->CanCustomize = false;
  TdxBarItemLinks links(manager, nullptr);
  BuildToolbarsList(manager, links);
  EXPECT_EQ(Describe(links), "Toolbar [ ]; Custom 1 [x]; ");
}

TEST_F(CustomizingTest, EntriesToggleTheirBarAndCustomizeOpensTheDialogOnce) {
  TdxBarItemLinks links(manager, nullptr);
  BuildToolbarsList(manager, links);
  ToolbarsListClick(manager, EntryButton(links, 1));
  EXPECT_FALSE(user->Visible());
  ToolbarsListClick(manager, EntryButton(links, 1));
  EXPECT_TRUE(user->Visible());

  ToolbarsListClick(manager, EntryButton(links, 2));
  EXPECT_TRUE(manager->IsCustomizing());
  ASSERT_NE(CustomizingForm(), nullptr);
  TdxBarItemLinks again(manager, nullptr);
  BuildToolbarsList(manager, again);
  EXPECT_EQ(Describe(again), "Toolbar [ ]; Custom 1 [x]; | &Customize... (disabled); ");
  SetCustomizing(manager, false);
  EXPECT_EQ(CustomizingForm(), nullptr);
  EXPECT_FALSE(manager->IsCustomizing());
}

TEST_F(CustomizingTest, ItemsShownOnlyInCustomizingAppearWithTheMode) {
  TdxBarButton* special = Button("Special");
  special->SetVisible(TdxBarItemVisible::ivInCustomizing);
  Link(user->ItemLinks(), Button("Always"));
  Link(user->ItemLinks(), special);
  EXPECT_EQ(user->ItemLinks().VisibleItemCount(), 1);
  SetCustomizing(manager, true);
  EXPECT_EQ(user->ItemLinks().VisibleItemCount(), 2);
  SetCustomizing(manager, false);
  EXPECT_EQ(user->ItemLinks().VisibleItemCount(), 1);
}

TEST_F(CustomizingTest, TheFormsWithBarsAreDisabledWhileTheDialogIsOpen) {
  form->Show();
  ASSERT_TRUE(::IsWindowEnabled(form->Handle()));
  SetCustomizing(manager, true);
  EXPECT_FALSE(::IsWindowEnabled(form->Handle()));
  SetCustomizing(manager, false);
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
}

TEST_F(CustomizingTest, ToolbarButtonsFollowThePredefinedOrUserMadeBar) {
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  // The hidden bar has no row; the first visible bar is selected.
  ASSERT_EQ(dialog->BarsList->Items().Count(), 4);
  EXPECT_EQ(dialog->SelectedBar(), user);
  struct Case {
    TdxBar* bar;
    bool rename, remove, reset;
  } cases[] = {
      {toolbar, false, false, true},  // from the form: only reset
      {user, true, true, false},      // made by the user: rename and delete
      {fixed, true, false, false},    // may not be closed: no delete
  };
  for (const Case& c : cases) {
    dialog->SelectBar(c.bar);
    EXPECT_EQ(dialog->BBarRename->Enabled(), c.rename) << c.bar->Caption();
    EXPECT_EQ(dialog->BBarDelete->Enabled(), c.remove) << c.bar->Caption();
    EXPECT_EQ(dialog->BBarReset->Enabled(), c.reset) << c.bar->Caption();
  }
}

TEST_F(CustomizingTest, TheMainMenuRowCannotBeToggled) {
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  main_menu->SetVisible(true);
  dialog->ToggleBar(0);
  EXPECT_TRUE(main_menu->Visible());
  dialog->ToggleBar(3);  // Custom 1
  EXPECT_FALSE(user->Visible());
}

TEST_F(CustomizingTest, DeletingRowsSelectsTheSameRowOrTheNewLast) {
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->RemoveBar(3);  // the last row
  EXPECT_EQ(dialog->BarsList->ItemIndex(), 2);
  EXPECT_EQ(manager->Bars().Count(), 4);
  EXPECT_EQ(manager->BarByCaption("Custom 1"), nullptr);
  dialog->RemoveBar(0);
  EXPECT_EQ(dialog->BarsList->ItemIndex(), 0);
  dialog->RemoveBar(0);
  dialog->RemoveBar(0);
  EXPECT_EQ(dialog->BarsList->ItemIndex(), -1);
  EXPECT_EQ(dialog->BarsList->Items().Count(), 0);
}

TEST_F(CustomizingTest, OnlyTheOptionsPanelOfTheStyleShowsAndItsBoxesSetTheManager) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  EXPECT_TRUE(dialog->StandardOptionsPanel->Visible());
  EXPECT_FALSE(dialog->EnhancedOptionsPanel->Visible());
  SetCustomizing(manager, false);

  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  SetCustomizing(manager, true);
  dialog = CustomizingForm();
  EXPECT_FALSE(dialog->StandardOptionsPanel->Visible());
  EXPECT_TRUE(dialog->EnhancedOptionsPanel->Visible());
  dialog->CBLargeIconsEx->SetChecked(true);
  dialog->CBLargeIconsEx->Click();
  EXPECT_TRUE(manager->LargeIcons());
  EXPECT_EQ(manager->GlyphSize(), 32);
  dialog->CBMenusShowRecentItemsFirst->SetChecked(false);
  dialog->CBMenusShowRecentItemsFirst->Click();
  EXPECT_FALSE(manager->MenusShowRecentItemsFirst());
  EXPECT_FALSE(dialog->CBShowFullMenusAfterDelay->Enabled());
  dialog->ComboBoxMenuAnimationsEx->SetItemIndex(3);
  dialog->ComboBoxMenuAnimationsEx->OnChange(dialog->ComboBoxMenuAnimationsEx);
  EXPECT_EQ(manager->MenuAnimations(), TdxBarMenuAnimations::maSlide);

  // Changed from outside while the dialog is open: the page follows.
  manager->SetShowHint(!manager->ShowHint());
  EXPECT_EQ(dialog->CBHint1Ex->Checked(), manager->ShowHint());
  EXPECT_EQ(dialog->CBHint2Ex->Enabled(), manager->ShowHint());
  manager->SetMenuAnimations(TdxBarMenuAnimations::maRandom);
  EXPECT_EQ(dialog->ComboBoxMenuAnimationsEx->ItemIndex(), 1);
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  EXPECT_TRUE(dialog->StandardOptionsPanel->Visible());
  EXPECT_FALSE(dialog->EnhancedOptionsPanel->Visible());
  EXPECT_EQ(dialog->ComboBoxMenuAnimations->ItemIndex(), 1);
}

TEST_F(CustomizingTest, TheCommandsPageListsTheVisibleCategoriesAndTheirCommands) {
  manager->Categories().Add("Files");
  TdxBarButton* open = Button("Open file");
  open->SetCategory(1);
  open->SetDescription("Opens a file");
  Button("Save file")->SetCategory(1);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_EQ(dialog->LCategories->Items().Count(), 2);
  dialog->SelectItem(open, true);
  EXPECT_EQ(dialog->LCategories->ItemIndex(), 1);
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 2);
  EXPECT_EQ(dialog->CommandsList->Items()[0], "Open file");
  dialog->CommandClick();
  EXPECT_EQ(dialog->LabelDescription->Caption(), "Opens a file");

  // A listed command destroyed: the list forgets it, the row index kept within the list.
  dialog->CommandsList->SetItemIndex(1);
  delete dialog->CommandsList->Item(1);
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 1);
  EXPECT_EQ(dialog->CommandsList->Items()[0], "Open file");
  EXPECT_EQ(dialog->CommandsList->ItemIndex(), 0);
  dialog->CommandsList->Invalidate();
  ::UpdateWindow(dialog->CommandsList->Handle());
}

// The rows of a link's customizing menu follow the link: the style rows only for
// buttons (the link's style down), the group start only after the first link.
TEST_F(CustomizingTest, TheCustomizingMenuRowsFollowTheLink) {
  auto* edit = new TdxBarEdit(form.get());
  edit->SetCaption("&Suche");
  TdxBarItemLink* first = toolbar->ItemLinks().Items(0);
  TdxBarItemLink* styled = Link(toolbar->ItemLinks(), Button("Save"));
  styled->SetUserPaintStyle(TdxBarPaintStyle::psCaptionInMenu);
  styled->SetBeginGroup(true);
  TdxBarItemLink* field = Link(toolbar->ItemLinks(), edit);
  struct Case {
    TdxBarItemLink* link;
    const char* rows;
  } cases[] = {
      {first, "&Reset; &Delete; | &Name:; | Defa&ult style [x]; &Text Only (Always) [ ]; Text &Only (in Menus) [ ]; "
              "Image &and Text [ ]; | Begin a &Group [ ] (disabled); "},
      {styled, "&Reset; &Delete; | &Name:; | Defa&ult style [ ]; &Text Only (Always) [ ]; Text &Only (in Menus) [x]; "
               "Image &and Text [ ]; | Begin a &Group [x]; "},
      {field, "&Reset; &Delete; | &Name:; | Defa&ult style [x] (disabled); &Text Only (Always) [ ] (disabled); "
              "Text &Only (in Menus) [ ] (disabled); Image &and Text [ ] (disabled); | Begin a &Group [ ]; "},
  };
  int shown = 0;
  manager->OnShowCustomizingPopup = TdxBarShowPopupEvent::FromCallable([&shown](TObject*, TdxBarItemLinks*) { ++shown; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link->Caption());
    TdxBarItemLinks rows(manager, nullptr);
    CreateCustomizingPopupRows(manager, rows);
    InitCustomizingPopup(rows, c.link);
    EXPECT_EQ(Describe(rows), c.rows);
    EXPECT_EQ(dynamic_cast<TdxBarEdit*>(rows.Items(crName)->Item())->Text(), c.link->Caption());
    EXPECT_EQ(CustomizedLink(), c.link);
  }
  EXPECT_EQ(shown, 3);
}

// The rows act on the customized link; a new name is kept, a blank one is not.
TEST_F(CustomizingTest, TheCustomizingMenuRowsChangeTheLink) {
  TdxBarItemLink* link = Link(toolbar->ItemLinks(), Button("Save"));
  TdxBarItemLinks rows(manager, nullptr);
  CreateCustomizingPopupRows(manager, rows);
  InitCustomizingPopup(rows, link);
  CustomizingPopupRowClick(rows, crTextOnlyAlways);
  EXPECT_EQ(link->PaintStyle(), TdxBarPaintStyle::psCaption);
  CustomizingPopupRowClick(rows, crBeginGroup);
  EXPECT_TRUE(link->BeginGroup());
  auto* name = dynamic_cast<TdxBarEdit*>(rows.Items(crName)->Item());
  name->SetText("Sichern");
  EXPECT_EQ(link->Caption(), "Sichern");
  EXPECT_NE(link->UserDefine() & udCaption, 0u);
  CustomizingPopupRowClick(rows, crReset);
  EXPECT_EQ(link->UserDefine(), 0u);
  EXPECT_EQ(link->Caption(), "Save");
  int count = toolbar->ItemLinks().Count();
  CustomizingPopupRowClick(rows, crDelete);
  EXPECT_EQ(toolbar->ItemLinks().Count(), count - 1);
  EXPECT_EQ(CustomizedLink(), nullptr);
  CustomizingPopupRowClick(rows, crReset);  // no link any more: nothing happens
}
