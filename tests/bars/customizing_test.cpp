// Customizing mode, the tool-bars list and the Customize dialog's pages, driven through
// their own operations (the driven tests use the mouse and keys).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bars/customizing_form.h"
#include "bars/customizing_mode.h"
#include "bars/customizing_popup.h"
#include "bars/item_links.h"
#include "bars/name_editor.h"
#include "bars/subitem_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "framework/application.h"
#include "framework/dib_info.h"
#include "framework/form_reader_registry.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"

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

// Answers every message box of this thread with OK and keeps its text.
class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() {
    current_ = this;
    hook_ = ::SetWindowsHookExW(WH_CBT, &Hook, nullptr, ::GetCurrentThreadId());
  }
  ~MessageBoxAnswerer() {
    ::UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  std::vector<std::string> texts;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam) {
    auto* box = reinterpret_cast<HWND>(wparam);
    wchar_t name[16] = L"";
    if (code == HCBT_ACTIVATE && current_ && ::GetClassNameW(box, name, 16) && lstrcmpW(name, L"#32770") == 0) {
      wchar_t text[512] = L"";
      ::GetDlgItemTextW(box, 0xFFFF, text, 512);
      current_->texts.push_back(FromWide(text));
      ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
  }
  static inline MessageBoxAnswerer* current_ = nullptr;
  HHOOK hook_ = nullptr;
};

TdxBarButton* EntryButton(TdxBarItemLinks& links, int index) {
  return dynamic_cast<TdxBarButton*>(links.Items(index)->Item());
}

// A row of a list drawn as the system asks its parent for it (WM_DRAWITEM, the whole row,
// in the given state) into an off-screen 32-bit bitmap of the row's size; with a font, the
// device context holds it, as the list box's own does.
class DrawnRow {
 public:
  DrawnRow(TListBox* list, int index, UINT state, HFONT font = nullptr) {
    RECT row = list->ItemRect(index);
    width_ = row.right - row.left;
    height_ = row.bottom - row.top;
    BITMAPINFO info = Rgb32BitmapInfo(width_, height_);
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    HGDIOBJ old_font = font ? ::SelectObject(dc, font) : nullptr;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_LISTBOX;
    item.CtlID = static_cast<UINT>(::GetDlgCtrlID(list->Handle()));
    item.itemID = static_cast<UINT>(index);
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = state;
    item.hwndItem = list->Handle();
    item.hDC = dc;
    item.rcItem = RECT{0, 0, width_, height_};
    ::SendMessageW(::GetParent(list->Handle()), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    ::GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    pixels_.assign(p, p + static_cast<size_t>(width_) * static_cast<size_t>(height_));
    if (old_font) ::SelectObject(dc, old_font);
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  COLORREF At(int x, int y) const {
    uint32_t p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
};

// What a focus frame adds to a drawn row: the pixels in which the focused row differs
// from the same row without the focus, checked against the frame expected (none when
// `frame` is empty): every changed pixel on its border, and each of its sides touched.
testing::AssertionResult FocusFrameIs(const DrawnRow& focused, const DrawnRow& plain, const RECT& frame) {
  bool sides[4] = {false, false, false, false};
  int changed = 0;
  for (int y = 0; y < plain.Height(); ++y) {
    for (int x = 0; x < plain.Width(); ++x) {
      if (focused.At(x, y) == plain.At(x, y)) continue;
      ++changed;
      bool inside = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
      bool left = x == frame.left, right = x == frame.right - 1, top = y == frame.top, bottom = y == frame.bottom - 1;
      if (!inside || !(left || right || top || bottom)) {
        return testing::AssertionFailure() << "a changed pixel at " << x << "," << y << " off the frame ("
                                           << frame.left << "," << frame.top << ")-(" << frame.right << ","
                                           << frame.bottom << ") in a row of " << plain.Width() << "x"
                                           << plain.Height();
      }
      sides[0] |= left, sides[1] |= top, sides[2] |= right, sides[3] |= bottom;
    }
  }
  if (::IsRectEmpty(&frame)) return testing::AssertionSuccess();
  if (!(sides[0] && sides[1] && sides[2] && sides[3])) {
    return testing::AssertionFailure() << "the frame is not drawn all round (" << changed << " pixels changed)";
  }
  return testing::AssertionSuccess();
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

// A mouse activation of the commands list (a click while the dialog is not active, with
// any button) chooses the row under the pointer, and the description follows it.
TEST_F(CustomizingTest, AMouseActivationChoosesTheCommandUnderThePointer) {
  manager->Categories().Add("Files");
  TdxBarButton* open = Button("Open file");
  open->SetCategory(1);
  TdxBarButton* save = Button("Save file");
  save->SetCategory(1);
  save->SetDescription("Saves the file");
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  dialog->PageControl->SetActivePage(dialog->TabSheet2);
  dialog->SelectItem(open, true);
  TCommandsListBox* list = dialog->CommandsList;
  ASSERT_EQ(list->Items().Count(), 2);
  ASSERT_EQ(list->Item(0), open);
  PumpFor(50);
  RECT row = list->ItemRect(1);
  POINT at{(row.left + row.right) / 2, (row.top + row.bottom) / 2};
  ::ClientToScreen(list->Handle(), &at);
  ASSERT_TRUE(::SetCursorPos(at.x, at.y));
  ::SendMessageW(list->Handle(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(dialog->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MBUTTONDOWN));
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(dialog->LabelDescription->Caption(), "Saves the file");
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
    EXPECT_EQ(c.link->UserDefine() & udCaption, 0u) << "showing the caption made a user caption of it";
    EXPECT_EQ(CustomizedLink(), c.link);
  }
  EXPECT_EQ(shown, 3);
  edit->SetCaption("&Finden");
  EXPECT_EQ(field->Caption(), "&Finden");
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

// A dialog that cannot be built leaves no form disabled and the manager out of
// customizing mode; the error goes on to the caller.
TEST_F(CustomizingTest, ADialogThatCannotBeBuiltUndoesTheModeAndTheDisabledForms) {
  TdxBarButton* special = Button("Special");
  special->SetVisible(TdxBarItemVisible::ivInCustomizing);
  Link(user->ItemLinks(), special);
  form->Show();
  auto* pages = const_cast<TClassInfo*>(TClassRegistry::Get().FindClass("TPageControl"));
  ASSERT_NE(pages, nullptr);
  TClassInfo::Factory saved = pages->factory;
  pages->factory = [](TComponent*) -> TComponent* { throw Exception("Error creating window"); };
  EXPECT_THROW(SetCustomizing(manager, true), Exception);
  pages->factory = saved;
  EXPECT_EQ(CustomizingForm(), nullptr);
  EXPECT_FALSE(manager->IsCustomizing());
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
  EXPECT_EQ(user->ItemLinks().VisibleItemCount(), 0);
  // Built the next time, the dialog opens as usual.
  SetCustomizing(manager, true);
  EXPECT_NE(CustomizingForm(), nullptr);
  EXPECT_FALSE(::IsWindowEnabled(form->Handle()));
}

// A click in the commands list ends the bars' customizing selection, not only the
// manager's note of it.
TEST_F(CustomizingTest, ACommandClickEndsTheCustomizingSelection) {
  TdxBarItemLink* link = Link(user->ItemLinks(), Button("Save"));
  SetCustomizing(manager, true);
  ASSERT_NE(link->Control(), nullptr);
  SetCustomizingSelection(link->Control());
  manager->SetSelectedItem(link->Control());
  CustomizingForm()->CommandClick();
  EXPECT_EQ(CustomizingSelection(), nullptr);
  EXPECT_EQ(manager->SelectedItem(), nullptr);
}

// An item that goes refills the commands list only when it is listed there, keeping the
// row; the bars keep their customizing selection (the temporary items of a customizing
// menu go every time the next menu opens).
TEST_F(CustomizingTest, AnItemGoneRefillsItsCategoryAndKeepsTheBarsSelection) {
  manager->Categories().Add("Files");
  TdxBarButton* open = Button("Open file");
  TdxBarButton* print = Button("Print");
  TdxBarButton* save = Button("Save");
  for (TdxBarButton* item : {open, print, save}) item->SetCategory(1);
  save->SetDescription("Saves the file");
  TdxBarButton* other = Button("Other");
  other->SetCategory(0);
  TdxBarItemLink* link = Link(user->ItemLinks(), save);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->SelectItem(print, true);
  ASSERT_EQ(dialog->CommandsList->ItemIndex(), 1);
  ASSERT_NE(link->Control(), nullptr);
  SetCustomizingSelection(link->Control());

  auto* temporary = new TdxBarButton(nullptr);
  dxBarAddTemporaryItem(temporary);
  dxBarFreeTemporaryItems();
  delete other;
  EXPECT_EQ(CustomizingSelection(), link->Control());
  EXPECT_EQ(dialog->CommandsList->Items().Count(), 3);
  EXPECT_EQ(dialog->CommandsList->ItemIndex(), 1);

  delete open;
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 2);
  EXPECT_EQ(dialog->CommandsList->Item(0), print);
  EXPECT_EQ(dialog->CommandsList->ItemIndex(), 1);
  EXPECT_EQ(dialog->LabelDescription->Caption(), "Saves the file");
  EXPECT_EQ(CustomizingSelection(), link->Control());
}

namespace {

// What the customizing menu found when it had opened (its own loop runs the timer).
struct AtCustomizingMenu {
  bool seen = false;
  bool sub_menu_open = true;
  TdxBarItemControl* selection = nullptr;
};
AtCustomizingMenu g_at_menu;
TdxBarSubItem* g_sub_item = nullptr;

void CALLBACK LookAtCustomizingMenu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  g_at_menu.seen = OpenCustomizingPopup() != nullptr;
  g_at_menu.sub_menu_open = g_sub_item->ItemLinks().BarControl() != nullptr;
  g_at_menu.selection = CustomizingSelection();
  CloseActiveChain();
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, 0, 0);  // the menu's loop sees it closed
}

}  // namespace

// A right click while customizing first closes the menu an earlier click opened, then
// selects the control under it and opens its customizing menu with the control framed.
TEST_F(CustomizingTest, ARightClickClosesTheMenuAClickOpenedBeforeItsMenuOpens) {
  TdxBarSubItem* sub_item = SubItem("&Datei");
  Link(sub_item->ItemLinks(), Button("Eins"));
  TdxBarItemLink* sub_link = Link(user->ItemLinks(), sub_item);
  TdxBarItemLink* button_link = Link(user->ItemLinks(), Button("Zwei"));
  form->Show();
  SetCustomizing(manager, true);
  TdxBarControl* window = user->Control();
  ASSERT_NE(window, nullptr);
  for (TdxBarItemLink* target : {sub_link, button_link}) {
    SCOPED_TRACE(target->Caption());
    auto* sub = dynamic_cast<TdxBarSubItemControl*>(sub_link->Control());
    ASSERT_NE(sub, nullptr);
    // The menu opened as a customizing click opens it.
    window->SetSelected(sub);
    SetCustomizingSelection(sub);
    sub->ControlActivate(true);
    ASSERT_NE(sub_item->ItemLinks().BarControl(), nullptr);
    g_at_menu = AtCustomizingMenu();
    g_sub_item = sub_item;
    ::SetTimer(nullptr, 0, 10, &LookAtCustomizingMenu);
    RECT r = target->ItemRect;
    ::SendMessageW(window->Handle(), WM_RBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    ASSERT_TRUE(g_at_menu.seen);
    EXPECT_FALSE(g_at_menu.sub_menu_open) << "the menu was still open under the customizing menu";
    EXPECT_EQ(g_at_menu.selection, target->Control());
    PumpFor(20);
  }
  EXPECT_TRUE(errors.empty());
}

// While customizing, a press in a menu beside its entries (on a separator) selects no
// entry: the customizing selection goes, and with it the frame.
TEST_F(CustomizingTest, APressBesideTheEntriesEndsTheCustomizingSelection) {
  TdxBarSubItem* sub_item = SubItem("&Datei");
  TdxBarItemLink* first = Link(sub_item->ItemLinks(), Button("Eins"));
  TdxBarItemLink* second = Link(sub_item->ItemLinks(), Button("Zwei"), true);
  TdxBarItemLink* sub_link = Link(user->ItemLinks(), sub_item);
  form->Show();
  SetCustomizing(manager, true);
  TdxBarControl* window = user->Control();
  ASSERT_NE(window, nullptr);
  auto* sub = dynamic_cast<TdxBarSubItemControl*>(sub_link->Control());
  ASSERT_NE(sub, nullptr);
  window->SetSelected(sub);
  SetCustomizingSelection(sub);
  sub->ControlActivate(true);
  TCustomdxBarControl* menu = sub_item->ItemLinks().BarControl();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(first->Control(), nullptr);
  menu->SetSelected(first->Control());
  SetCustomizingSelection(first->Control());
  RECT above = first->ItemRect, below = second->ItemRect;
  ASSERT_LT(above.bottom, below.top) << "no separator between the entries";
  POINT gap{(above.left + above.right) / 2, (above.bottom + below.top) / 2};
  ::SendMessageW(menu->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gap.x, gap.y));
  EXPECT_EQ(CustomizingSelection(), nullptr);
  EXPECT_EQ(menu->SelectedControl(), nullptr);
  ::SendMessageW(menu->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(gap.x, gap.y));
  EXPECT_TRUE(errors.empty());
}

// A bar laid out again while customizing (its controls made anew, as after a customizing
// menu's command) keeps its customizing selection on the link's new control.
TEST_F(CustomizingTest, ABarLaidOutAgainKeepsItsCustomizingSelection) {
  TdxBarItemLink* link = Link(user->ItemLinks(), Button("Save"));
  Link(user->ItemLinks(), Button("Print"));
  form->Show();
  SetCustomizing(manager, true);
  TdxBarControl* window = user->Control();
  ASSERT_NE(window, nullptr);
  TdxBarItemControl* before = link->Control();
  window->SetSelected(before);
  SetCustomizingSelection(before);
  window->Relayout();
  ASSERT_NE(link->Control(), nullptr);
  EXPECT_EQ(CustomizingSelection(), link->Control());
  EXPECT_EQ(window->SelectedControl(), link->Control());
  SetCustomizingSelection(nullptr);
  window->Relayout();
  EXPECT_EQ(CustomizingSelection(), nullptr);
}

// A right click on a category selects its row and lists its commands.
TEST_F(CustomizingTest, ARightClickOnACategoryListsItsCommands) {
  manager->Categories().Add("Files");
  Button("Open file")->SetCategory(1);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->PageControl->SetActivePage(dialog->TabSheet2);
  ASSERT_EQ(dialog->LCategories->ItemIndex(), 0);
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 0);
  RECT row = dialog->LCategories->ItemRect(1);
  ::SendMessageW(dialog->LCategories->Handle(), WM_RBUTTONDOWN, MK_RBUTTON,
                 MAKELPARAM(row.left + 5, (row.top + row.bottom) / 2));
  EXPECT_EQ(dialog->LCategories->ItemIndex(), 1);
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 1);
  EXPECT_EQ(dialog->CommandsList->Items()[0], "Open file");
}

// The Help button follows the manager's settings while the dialog is open.
TEST_F(CustomizingTest, TheHelpButtonFollowsTheManager) {
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  EXPECT_FALSE(dialog->BHelp->Visible());
  manager->SetShowHelpButton(true);
  EXPECT_TRUE(dialog->BHelp->Visible());
  EXPECT_EQ(::GetWindowLongW(dialog->BHelp->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  manager->HelpButtonGlyph().SetSize(16, 16);
  ASSERT_FALSE(manager->HelpButtonGlyph().Empty());
  EXPECT_EQ(dialog->BHelp->Glyph(), &manager->HelpButtonGlyph());
  // The button draws its face with the glyph beside the caption.
  EXPECT_EQ(::GetWindowLongW(dialog->BHelp->Handle(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(dialog->BHelp->Caption(), "&Help");
  manager->SetShowHelpButton(false);
  EXPECT_FALSE(dialog->BHelp->Visible());
}

// An item's description or category changed while the dialog is open shows at once.
TEST_F(CustomizingTest, ItemChangesShowInTheOpenDialog) {
  manager->Categories().Add("Files");
  TdxBarButton* open = Button("Open file");
  open->SetCategory(1);
  open->SetDescription("Opens a file");
  Button("Print")->SetCategory(0);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->SelectItem(open, true);
  dialog->CommandClick();
  ASSERT_EQ(dialog->LabelDescription->Caption(), "Opens a file");
  open->SetDescription("Opens any file");
  EXPECT_EQ(dialog->LabelDescription->Caption(), "Opens any file");
  open->SetCategory(0);
  EXPECT_EQ(dialog->LCategories->ItemIndex(), 0);
  ASSERT_EQ(dialog->CommandsList->Items().Count(), 2);
  EXPECT_EQ(dialog->CommandsList->Item(dialog->CommandsList->ItemIndex()), open);
}

// The dialog is hidden and shown with the form it customizes.
TEST_F(CustomizingTest, TheDialogIsHiddenAndShownWithItsForm) {
  form->Show();
  SetCustomizing(manager, true);
  HWND dialog = CustomizingForm()->Handle();
  ASSERT_TRUE(::IsWindowVisible(dialog));
  ::ShowWindow(form->Handle(), SW_HIDE);
  EXPECT_FALSE(::IsWindowVisible(dialog));
  ::ShowWindow(form->Handle(), SW_SHOWNA);
  EXPECT_TRUE(::IsWindowVisible(dialog));
}

// The form disabled while customizing hands an activation to the dialog, which brings
// its page up to date.
TEST_F(CustomizingTest, TheDisabledFormPassesItsActivationToTheDialog) {
  form->Show();
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  dialog->SelectBar(user);
  ASSERT_TRUE(dialog->BBarRename->Enabled());
  for (int i = 0; i < dialog->BarsList->Items().Count(); ++i) {
    if (dialog->BarsList->Bar(i) == toolbar) dialog->BarsList->SetItemIndex(i);
  }
  ASSERT_EQ(dialog->SelectedBar(), toolbar);
  ASSERT_TRUE(dialog->BBarRename->Enabled());
  ::SendMessageW(form->Handle(), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_FALSE(dialog->BBarRename->Enabled());
}

// Floating bars stay shown when the Customize dialog takes the activation from their form.
TEST_F(CustomizingTest, FloatingBarsStayShownWhileTheDialogIsActive) {
  Link(user->ItemLinks(), Button("Save"));
  user->SetVisible(false);
  user->SetDockingStyle(TdxBarDockingStyle::dsNone);
  user->SetFloatLeft(480);
  user->SetFloatTop(120);
  form->Show();
  ::SetForegroundWindow(form->Handle());
  ::SetActiveWindow(form->Handle());
  user->SetVisible(true);
  ASSERT_NE(user->Control(), nullptr);
  HWND floating = user->Control()->Handle();
  ASSERT_TRUE(::IsWindowVisible(floating));
  SetCustomizing(manager, true);
  ASSERT_EQ(::GetActiveWindow(), CustomizingForm()->Handle());
  EXPECT_TRUE(::IsWindowVisible(floating));
}

// The name dialog refuses a tool bar name another bar has and takes the renamed bar's own
// caption again; category names are not checked.
TEST_F(CustomizingTest, TheNameDialogRefusesANameAnotherBarHas) {
  struct Case {
    TdxBar* renamed;
    bool category;
    std::string name;
    bool accepted;
  } cases[] = {
      {nullptr, false, "Toolbar", false}, {user, false, "Toolbar", false}, {toolbar, false, "Toolbar", true},
      {nullptr, false, "Custom 2", true}, {nullptr, true, "Toolbar", true},
  };
  for (const Case& c : cases) {
    TdxBarNameEd dialog(nullptr);
    dialog.IsCategory = c.category;
    dialog.BarManager = manager;
    dialog.Bar = c.renamed;
    dialog.EName->SetText(c.name);
    dialog.SetModalResult(mrOk);
    MessageBoxAnswerer boxes;
    EXPECT_EQ(dialog.CloseQuery(), c.accepted) << c.name << (c.renamed ? " renaming " + c.renamed->Caption() : "");
    if (c.accepted) {
      EXPECT_TRUE(boxes.texts.empty());
    } else {
      ASSERT_EQ(boxes.texts.size(), 1u);
      EXPECT_EQ(boxes.texts[0], "A toolbar named '" + c.name + "' already exists. Type another name.");
    }
  }
}

// The name dialog's OK button is enabled only while the name is not empty.
TEST_F(CustomizingTest, TheNameDialogsOkNeedsAName) {
  TdxBarNameEd dialog(nullptr);
  dialog.HandleNeeded();
  dialog.EName->SetText("Eigene");
  EXPECT_TRUE(dialog.BOK->Enabled());
  dialog.EName->SetText("");
  EXPECT_FALSE(dialog.BOK->Enabled());
}

// A focused row of the Customize dialog's lists gets their own focus frame only: in the
// commands list the standard styles frame it 2 pixels inside the row and the flat style
// not at all; the tool-bars list frames the bar's caption beside its check square. No
// frame goes round the whole row.
TEST_F(CustomizingTest, TheCustomizeListsDrawOnlyTheirOwnFocusFrames) {
  manager->Categories().Add("Rahmen");
  TdxBarButton* command = Button("Befehl");
  command->SetCategory(1);
  struct Case {
    const char* list;
    TdxBarManagerStyle style;
  } cases[] = {
      {"commands", TdxBarManagerStyle::bmsStandard}, {"commands", TdxBarManagerStyle::bmsEnhanced},
      {"commands", TdxBarManagerStyle::bmsFlat},     {"toolbars", TdxBarManagerStyle::bmsStandard},
      {"toolbars", TdxBarManagerStyle::bmsFlat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " list, style " + std::to_string(static_cast<int>(c.style)));
    SetCustomizing(manager, false);
    manager->SetStyle(c.style);
    SetCustomizing(manager, true);
    TdxBarCustomizingForm* dialog = CustomizingForm();
    ASSERT_NE(dialog, nullptr);
    dialog->SelectItem(command, true);
    bool commands = std::string(c.list) == "commands";
    TListBox* list = commands ? static_cast<TListBox*>(dialog->CommandsList) : dialog->BarsList;
    ASSERT_GT(list->Items().Count(), 0);
    DrawnRow focused(list, 0, ODS_SELECTED | ODS_FOCUS), plain(list, 0, ODS_SELECTED);
    ASSERT_GT(plain.Width(), 30);
    RECT frame{0, 0, 0, 0};
    if (!commands) {
      frame = RECT{dialog->BarsList->CheckWidth(), 0, plain.Width(), plain.Height()};
    } else if (c.style != TdxBarManagerStyle::bmsFlat) {
      frame = RECT{2, 2, plain.Width() - 2, plain.Height() - 2};
    }
    EXPECT_TRUE(FocusFrameIs(focused, plain, frame));
  }
}

// In the standard styles the commands list closes its glyph column with a line in the
// column's own colour: the selection's for a selected command without picture, else the
// button face.
TEST_F(CustomizingTest, TheCommandsGlyphColumnIsClosedInItsOwnColour) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  manager->Categories().Add("Spalte");
  TdxBarButton* plain = Button("Ohne Bild");
  plain->SetCategory(1);
  TdxBarButton* pictured = Button("Mit Bild");
  pictured->SetCategory(1);
  pictured->Glyph().SetSize(16, 16);
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  dialog->SelectItem(plain, true);
  TCommandsListBox* list = dialog->CommandsList;
  ASSERT_EQ(list->Items().Count(), 2);
  struct Case {
    TdxBarItem* item;
    UINT state;
    int colour;
  } cases[] = {
      {plain, 0, COLOR_BTNFACE},
      {plain, ODS_SELECTED, COLOR_HIGHLIGHT},
      {pictured, ODS_SELECTED, COLOR_BTNFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->Caption() + (c.state ? " selected" : ""));
    int row = list->Item(0) == c.item ? 0 : 1;
    ASSERT_EQ(list->Item(row), c.item);
    DrawnRow drawn(list, row, c.state);
    int middle = drawn.Height() / 2;
    EXPECT_EQ(drawn.At(23, middle), ::GetSysColor(c.colour)) << "the line after the 23-pixel column";
    EXPECT_EQ(drawn.At(23, 1), ::GetSysColor(c.colour));
  }
}

// The commands list draws a caption as it is written, its "&" marks included, on one line
// and vertically centred in the row, as DrawText without prefix handling draws it 26 pixels
// in (the standard styles).
TEST_F(CustomizingTest, TheCommandsListDrawsCaptionsAsWritten) {
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  manager->Categories().Add("Zeichen");
  const std::vector<std::string> captions{"&Optionen...", "A&&B", "Ende&"};
  TdxBarButton* first = nullptr;
  for (const std::string& caption : captions) {
    TdxBarButton* button = Button(caption);
    button->SetCategory(1);
    if (!first) first = button;
  }
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  dialog->SelectItem(first, true);
  TCommandsListBox* list = dialog->CommandsList;
  ASSERT_EQ(list->Items().Count(), static_cast<int>(captions.size()));
  for (int row = 0; row < list->Items().Count(); ++row) {
    const std::string caption = list->Item(row)->Caption();
    SCOPED_TRACE(caption);
    HFONT font = list->Font().Handle();
    DrawnRow drawn(list, row, 0, font);
    int w = drawn.Width(), h = drawn.Height();
    // The same row part drawn here: the face colour and the caption in the list's font.
    BITMAPINFO info = Rgb32BitmapInfo(w, h);
    void* bits = nullptr;
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old_bitmap = ::SelectObject(dc, bitmap);
    HGDIOBJ old_font = ::SelectObject(dc, font);
    RECT all{0, 0, w, h};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    std::wstring wide = ToWide(caption);
    RECT text{26, 0, w, h};
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::GdiFlush();
    const auto* p = static_cast<const uint32_t*>(bits);
    int differing = 0, ink = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 24; x < w; ++x) {
        uint32_t q = p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        COLORREF expected = RGB((q >> 16) & 0xFF, (q >> 8) & 0xFF, q & 0xFF);
        differing += drawn.At(x, y) != expected;
        ink += expected != ::GetSysColor(COLOR_BTNFACE);
      }
    }
    ::SelectObject(dc, old_font);
    ::SelectObject(dc, old_bitmap);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differing, 0) << "pixels unlike the caption as written";
  }
}

// The dialog's window going without the dialog (with its owner form's window, made again)
// ends the customizing: the manager leaves the mode, the forms are enabled again, and the
// dialog opens again as before.
TEST_F(CustomizingTest, TheDialogsWindowGoingEndsTheCustomizing) {
  form->Show();
  int hidden_events = 0;
  manager->OnHideCustomizingForm = TNotifyEvent::FromCallable([&](TObject*) { ++hidden_events; });
  SetCustomizing(manager, true);
  TdxBarCustomizingForm* dialog = CustomizingForm();
  ASSERT_NE(dialog, nullptr);
  HWND old_dialog = dialog->Handle();
  ASSERT_FALSE(::IsWindowEnabled(form->Handle()));
  form->RecreateWnd();
  EXPECT_FALSE(::IsWindow(old_dialog));
  PumpFor(50);
  EXPECT_FALSE(manager->IsCustomizing());
  EXPECT_EQ(CustomizingForm(), nullptr);
  EXPECT_EQ(hidden_events, 1);
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
  SetCustomizing(manager, true);
  ASSERT_NE(CustomizingForm(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(CustomizingForm()->Handle()));
  SetCustomizing(manager, false);
  EXPECT_EQ(CustomizingForm(), nullptr);
  EXPECT_TRUE(::IsWindowEnabled(form->Handle()));
  EXPECT_TRUE(errors.empty());
}
