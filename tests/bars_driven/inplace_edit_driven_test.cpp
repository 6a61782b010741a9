// Edit and combo items on a tool bar and in a menu, driven with the real mouse and keys:
// the in-place editor takes the typing, Enter and Tab write the text back, Escape throws
// it away, the combo's list opens with F4 or Alt+Down and its entries are stepped through
// or clicked.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/combo_control.h"
#include "bars/dropdown_list_box.h"
#include "bars/inplace_edit.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/submenu_control.h"
#include "bars/toolbar_control.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/stdctrls.h"
#include "tests/engine_support/pump.h"
#include "tests/bars_driven/bar_test_form.h"
#include "tests/guidriver/input.h"
#include "tests/guidriver/screen_capture.h"

namespace {

class InPlaceEditing : public BarTestForm {
 protected:
  void SetUp() override {
    MakeForm(560, 260);
    other = new TEdit(form.get());
    other->SetParent(form.get());
    other->SetBounds(20, 150, 200, 24);
    bar = AddTopBar("Test");

    edit = new TdxBarEdit(form.get());
    edit->SetCaption("&Name:");
    edit->SetShowCaption(true);
    edit->SetWidth(150);
    edit->SetText("Start");
    edit->OnChange = TNotifyEvent::FromCallable([this](TObject*) { changes.push_back(edit->Text()); });
    bar->ItemLinks().Add()->SetItem(edit);

    combo = new TdxBarCombo(form.get());
    combo->SetWidth(120);
    for (const char* entry : {"Alpha", "Beta", "Gamma"}) combo->Items().Add(entry);
    combo->SetItemIndex(0);
    combo->OnChange = TNotifyEvent::FromCallable([this](TObject*) { combo_changes.push_back(combo->Text()); });
    bar->ItemLinks().Add()->SetItem(combo);
  }
  void Show() { ShowWith(bar); }
  // Holds the picture for a screenshot taken from outside when PARLOX_SHOT_PAUSE is set.
  static void PauseForShot() {
    if (::GetEnvironmentVariableW(L"PARLOX_SHOT_PAUSE", nullptr, 0) > 0) PumpFor(2500);
  }

  // The screen around the form, for looking at it later, when screenshots are wanted.
  void SaveFormShot(const std::string& name) {
    if (!guidriver::ScreenshotsWanted()) return;
    PumpFor(150);
    RECT r;
    ::GetWindowRect(form->Handle(), &r);
    guidriver::SaveScreenshot(name, nullptr, r);
  }
  TdxBarWinControl* Control(int index) {
    return dynamic_cast<TdxBarWinControl*>(bar->ItemLinks().Items(index)->Control());
  }
  // Clicks into the value area of the link's control (right of its caption).
  void ClickValue(int index, int from_right = 30) {
    TdxBarControl* window = bar->Control();
    ASSERT_NE(window, nullptr);
    RECT r = bar->ItemLinks().Items(index)->ItemRect;
    ASSERT_FALSE(::IsRectEmpty(&r)) << index;
    guidriver::ClickClient(window->Handle(), POINT{r.right - from_right, (r.top + r.bottom) / 2});
    ASSERT_TRUE(PumpUntil([&] { return Control(index) && Control(index)->Focused(); }, 3000)) << index;
    PumpFor(30);
  }
  std::string EditorText(int index) {
    TdxBarWinControl* control = Control(index);
    return control ? control->GetText() : std::string("<no control>");
  }
  void Type(std::initializer_list<WORD> keys) {
    guidriver::PressKeys(keys);
    PumpFor(60);
  }
  void Key(WORD key, std::initializer_list<WORD> modifiers = {}) {
    guidriver::PressKey(key, modifiers);
    PumpFor(60);
  }
  // The combo's control on the bar, and the middle of its drop button (bar client point).
  TCustomdxBarComboControl* ComboControl() {
    return dynamic_cast<TCustomdxBarComboControl*>(bar->ItemLinks().Items(1)->Control());
  }
  static POINT DropButtonMiddle(TCustomdxBarComboControl* control) {
    RECT button = control->DropButtonRect();
    EXPECT_FALSE(::IsRectEmpty(&button));
    return POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  }
  HWND ListWindow() {
    TdxBarDropDownListBox& list = combo->ListBox();
    return list.HandleAllocated() ? list.Handle() : nullptr;
  }
  bool ListShown() {
    HWND list = ListWindow();
    return list && ::IsWindowVisible(list);
  }

  TEdit* other = nullptr;
  TdxBar* bar = nullptr;
  TdxBarEdit* edit = nullptr;
  TdxBarCombo* combo = nullptr;
  std::vector<std::string> changes, combo_changes;
};

// Escape leaves the item's text alone; Enter writes it once; Tab writes it too.
TEST_F(InPlaceEditing, EscapeKeepsTheTextEnterAndTabWriteIt) {
  Show();
  ClickValue(0);
  Key(VK_END);
  Type({'A', 'B', 'C'});
  PauseForShot();
  EXPECT_EQ(EditorText(0), "Startabc");
  EXPECT_EQ(edit->CurText(), "Startabc");
  Key(VK_ESCAPE);
  EXPECT_FALSE(Control(0)->Focused());
  EXPECT_EQ(edit->Text(), "Start");
  EXPECT_TRUE(changes.empty());

  ClickValue(0);
  Key(VK_END);
  Type({'X', 'Y'});
  Key(VK_RETURN);
  EXPECT_FALSE(Control(0)->Focused());
  EXPECT_EQ(edit->Text(), "Startxy");
  EXPECT_EQ(changes, (std::vector<std::string>{"Startxy"}));

  ClickValue(0);
  Key(VK_END);
  Type({'Z'});
  Key(VK_TAB);
  EXPECT_EQ(edit->Text(), "Startxyz");
  EXPECT_EQ(changes.size(), 2u);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A click into a field's value starts editing with its whole text selected (the press is
// not handed on to the editor, which would put the caret there); typing replaces it.
TEST_F(InPlaceEditing, AClickIntoAFieldSelectsItsWholeText) {
  Show();
  ClickValue(0);
  TdxBarWinControl* control = Control(0);
  ASSERT_NE(control, nullptr);
  DWORD start = 1, end = 0;
  ::SendMessageW(control->EditWindow(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);
  Type({'N', 'E', 'U'});
  Key(VK_RETURN);
  EXPECT_EQ(edit->Text(), "neu");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Losing the focus writes the text only with AlwaysSaveText, and never on Escape.
TEST_F(InPlaceEditing, LosingTheFocusWritesOnlyWithAlwaysSaveText) {
  Show();
  ClickValue(0);
  Key(VK_END);
  Type({'A'});
  guidriver::ClickClient(other->Handle(), POINT{10, 10});
  ASSERT_TRUE(PumpUntil([&] { return !Control(0)->Focused(); }, 3000));
  EXPECT_EQ(edit->Text(), "Start");

  manager->AlwaysSaveText = true;
  ClickValue(0);
  Key(VK_END);
  Type({'B'});
  guidriver::ClickClient(other->Handle(), POINT{10, 10});
  ASSERT_TRUE(PumpUntil([&] { return !Control(0)->Focused(); }, 3000));
  EXPECT_EQ(edit->Text(), "Startb");

  ClickValue(0);
  Key(VK_END);
  Type({'C'});
  Key(VK_ESCAPE);
  EXPECT_EQ(edit->Text(), "Startb");
  EXPECT_EQ(changes, (std::vector<std::string>{"Startb"}));
}

// A text longer than 255 characters comes back whole (the item has no MaxLength).
TEST_F(InPlaceEditing, ALongTextSurvivesTheEditor) {
  std::string long_text;
  for (int i = 0; i < 300; ++i) long_text += static_cast<char>('a' + i % 26);
  edit->SetText(long_text);
  Show();
  ClickValue(0);
  Key(VK_END);
  Type({'1'});
  Key(VK_RETURN);
  EXPECT_EQ(edit->Text().size(), 301u);
  EXPECT_EQ(edit->Text(), long_text + "1");
}

// An editor that goes with its item or form writes nothing back, even with AlwaysSaveText,
// and fires no OnChange on the dying item.
TEST_F(InPlaceEditing, AnEditorDestroyedWhileEditingWritesNothing) {
  manager->AlwaysSaveText = true;
  Show();
  ClickValue(0);
  Key(VK_END);
  Type({'A'});
  delete edit;
  edit = nullptr;
  PumpFor(50);
  EXPECT_TRUE(changes.empty());

  ClickValue(0, 20);  // the combo moved to the first place
  Key(VK_END);
  Type({'B'});
  // Hiding the bar ends the editing of a living item: AlwaysSaveText keeps the typing.
  bar->SetVisible(false);
  PumpFor(50);
  EXPECT_EQ(combo->Text(), "Alphab");
  EXPECT_EQ(combo_changes, (std::vector<std::string>{"Alphab"}));

  bar->SetVisible(true);
  PumpFor(50);
  ClickValue(0, 20);
  Type({'C'});
  form.reset();
  PumpFor(50);
  EXPECT_EQ(combo_changes.size(), 1u);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A key that OnKeyDown clears never reaches the editor; OnKeyPress may replace a character.
TEST_F(InPlaceEditing, KeyEventsFilterTheTyping) {
  edit->OnKeyDown = TKeyEvent::FromCallable([](TObject*, uint16_t& key, TShiftState) {
    if (key == VK_HOME) key = 0;
  });
  edit->OnKeyPress = TKeyPressEvent::FromCallable([](TObject*, char& key) {
    if (key == 'q') key = 'Q';
  });
  Show();
  ClickValue(0);
  Key(VK_END);
  Key(VK_HOME);
  Type({'Q', 'W'});
  EXPECT_EQ(EditorText(0), "StartQw");
  Key(VK_RETURN);
  EXPECT_EQ(edit->Text(), "StartQw");
}

// Alt with a letter does not type into the editor; the editor keeps working afterwards.
TEST_F(InPlaceEditing, AltKeysDoNotReachTheEditor) {
  Show();
  ClickValue(0);
  Key(VK_END);
  Key('K', {VK_MENU});
  EXPECT_EQ(EditorText(0), "Start");
  if (!Control(0)->Focused()) ClickValue(0);
  Key(VK_END);
  Type({'M'});
  Key(VK_RETURN);
  EXPECT_EQ(edit->Text(), "Startm");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// F4 opens and closes the list, Alt+Down opens it.
TEST_F(InPlaceEditing, ComboListOpensWithF4AndAltDown) {
  Show();
  ClickValue(1, 40);
  auto* control = dynamic_cast<TCustomdxBarComboControl*>(Control(1));
  ASSERT_NE(control, nullptr);
  Key(VK_F4);
  EXPECT_TRUE(control->DroppedDown());
  EXPECT_TRUE(ListShown());
  Key(VK_F4);
  EXPECT_FALSE(control->DroppedDown());
  EXPECT_FALSE(ListShown());
  Key(VK_DOWN, {VK_MENU});
  EXPECT_TRUE(control->DroppedDown());
  EXPECT_TRUE(ListShown());
  Key(VK_ESCAPE);
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// A press on the drop button opens the list; a press on it again closes it.
TEST_F(InPlaceEditing, ComboDropButtonOpensAndClosesTheList) {
  Show();
  TCustomdxBarComboControl* control = ComboControl();
  ASSERT_NE(control, nullptr);
  HWND window = bar->Control()->Handle();
  POINT middle = DropButtonMiddle(control);
  guidriver::ClickClient(window, middle);
  ASSERT_TRUE(PumpUntil([&] { return ListShown(); }, 3000));
  EXPECT_TRUE(control->Focused());
  PumpFor(600);  // not a double click
  guidriver::ClickClient(window, middle);
  ASSERT_TRUE(PumpUntil([&] { return !ListShown(); }, 3000));
  EXPECT_FALSE(control->DroppedDown());
  EXPECT_TRUE(control->Focused());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Pressed on the drop button, dragged over an entry and released outside the list: the
// entry selected last is taken. Released without having come into the list, nothing is.
TEST_F(InPlaceEditing, ADragThroughTheOpenListTakesItsSelectedEntryWhereverItIsReleased) {
  Show();
  TCustomdxBarComboControl* control = ComboControl();
  ASSERT_NE(control, nullptr);
  POINT press = DropButtonMiddle(control);
  ::ClientToScreen(bar->Control()->Handle(), &press);
  for (bool into_list : {false, true}) {
    SCOPED_TRACE(into_list ? "through the list" : "never in the list");
    combo->SetItemIndex(0);
    bool opened = false;
    guidriver::DragMouse(press, press, 1, [&] {
      opened = PumpUntil([&] { return ListShown(); }, 3000);
      if (!opened || !into_list) return;
      HWND list = combo->ListBox().ListHandle();
      RECT entry{};
      ::SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&entry));
      guidriver::MoveMouseToClient(list, POINT{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
      PumpFor(100);
      RECT shown;
      ::GetWindowRect(ListWindow(), &shown);
      guidriver::MoveMouseTo(POINT{shown.right + 30, (shown.top + shown.bottom) / 2});
      PumpFor(100);
    });
    ASSERT_TRUE(opened);
    PumpFor(200);
    if (into_list) {
      ASSERT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 2; }, 3000)) << combo->ItemIndex();
      EXPECT_FALSE(ListShown());
    } else {
      EXPECT_EQ(combo->ItemIndex(), 0);
      EXPECT_TRUE(ListShown());
      Key(VK_ESCAPE);
      ASSERT_TRUE(PumpUntil([&] { return !ListShown(); }, 3000));
    }
    PumpFor(600);  // the next press is no double click
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Up and Down without the list step through the entries without wrapping; the item's
// ItemIndex follows only on Enter.
TEST_F(InPlaceEditing, ComboStepsThroughItsEntriesAndTakesThemOnEnter) {
  Show();
  ClickValue(1, 40);
  auto* control = dynamic_cast<TdxBarComboControl*>(Control(1));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(EditorText(1), "Alpha");
  Key(VK_UP);
  EXPECT_EQ(EditorText(1), "Alpha");
  Key(VK_DOWN);
  Key(VK_DOWN);
  EXPECT_EQ(EditorText(1), "Gamma");
  Key(VK_DOWN);
  EXPECT_EQ(EditorText(1), "Gamma");
  EXPECT_EQ(combo->ItemIndex(), 0);
  EXPECT_EQ(combo->Text(), "Alpha");
  Key(VK_RETURN);
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(combo->Text(), "Gamma");
  EXPECT_EQ(combo_changes, (std::vector<std::string>{"Gamma"}));
}

// Down moves the open list's selection into the editor; Enter takes the entry shown.
TEST_F(InPlaceEditing, ComboListEntriesAreSteppedAndTaken) {
  Show();
  ClickValue(1, 40);
  Key(VK_F4);
  ASSERT_TRUE(PumpUntil([&] { return ListShown(); }, 5000));
  Key(VK_DOWN);
  PauseForShot();
  ASSERT_TRUE(PumpUntil([&] { return EditorText(1) == "Beta"; }, 5000)) << EditorText(1);
  Key(VK_DOWN);
  ASSERT_TRUE(PumpUntil([&] { return EditorText(1) == "Gamma"; }, 5000)) << EditorText(1);
  EXPECT_EQ(combo->ListBox().ItemIndex(), 2);
  Key(VK_RETURN);
  ASSERT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 2; }, 5000));
  EXPECT_EQ(combo->Text(), "Gamma");
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// Typing the start of an entry makes the open list select it.
TEST_F(InPlaceEditing, TypingSelectsTheMatchingEntryOfTheOpenList) {
  Show();
  ClickValue(1, 40);
  Key(VK_F4);
  ASSERT_TRUE(ListShown());
  Key(VK_END);
  Key(VK_HOME, {VK_SHIFT});
  Type({'G', 'A', 'M', 'M', 'A'});
  EXPECT_EQ(combo->ListBox().ItemIndex(), 2);
  auto* control = dynamic_cast<TdxBarComboControl*>(Control(1));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->ItemIndex(), 2);
  Key(VK_RETURN);
  EXPECT_EQ(combo->Text(), "gamma");
}

// A read-only combo never drops down and its editor refuses typing.
TEST_F(InPlaceEditing, AReadOnlyComboNeverDropsDown) {
  combo->ReadOnly = true;
  Show();
  ClickValue(1, 40);
  EXPECT_NE(::GetWindowLongW(Control(1)->EditWindow(), GWL_STYLE) & ES_READONLY, 0);
  Key(VK_F4);
  Key(VK_DOWN, {VK_MENU});
  EXPECT_FALSE(ListShown());
  Type({'Q'});
  EXPECT_EQ(EditorText(1), "Alpha");
}

// A click on an entry of the open list takes it, on a tool bar and in a menu (the menus'
// mouse hook counts the list as part of the open chain).
TEST_F(InPlaceEditing, ComboListEntriesAreClickedOnAToolBarAndInAMenu) {
  Show();
  for (bool in_menu : {false, true}) {
    SCOPED_TRACE(in_menu ? "in a menu" : "on a tool bar");
    combo->SetItemIndex(0);
    TdxBarPopupMenu* popup = nullptr;
    TdxBarItemLink* link = bar->ItemLinks().Items(1);
    if (in_menu) {
      popup = new TdxBarPopupMenu(form.get());
      popup->NoWait = true;
      auto* first = new TdxBarButton(form.get());
      first->SetCaption("Erster");
      popup->ItemLinks().Add()->SetItem(first);
      link = popup->ItemLinks().Add();
      link->SetItem(combo);
      RECT form_rect;
      ::GetWindowRect(form->Handle(), &form_rect);
      popup->Popup(form_rect.left + 40, form_rect.top + 80);
      PumpFor(50);
    }
    TCustomdxBarControl* window = link->Links()->BarControl();
    ASSERT_NE(window, nullptr);
    RECT r = link->ItemRect;
    guidriver::ClickClient(window->Handle(), POINT{r.right - 40, (r.top + r.bottom) / 2});
    auto* control = dynamic_cast<TdxBarComboControl*>(link->Control());
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return control->Focused(); }, 3000));
    Key(VK_F4);
    ASSERT_TRUE(PumpUntil([&] { return ListShown(); }, 3000));
    if (in_menu) SaveFormShot("combo_list_in_menu");
    HWND list = combo->ListBox().ListHandle();
    RECT entry{};
    ::SendMessageW(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&entry));
    guidriver::ClickClient(list, POINT{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
    ASSERT_TRUE(PumpUntil([&] { return combo->ItemIndex() == 2; }, 5000)) << combo->ItemIndex();
    EXPECT_EQ(combo->Text(), "Gamma");
    EXPECT_FALSE(ListShown());
    if (popup) {
      PumpUntil([&] { return popup->ItemLinks().BarControl() == nullptr; }, 3000);
      delete popup;
    }
    PumpFor(600);  // the next click is no double click
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// An editor in a bar's keyboard menu mode: the hook leaves Alt+letter to the editor, which
// ends the menu mode and hands the key to the manager's keys: the short-cut runs once.
TEST_F(InPlaceEditing, AltLetterInAnEditorOfTheMenuModeRunsTheShortCut) {
  auto* command = new TdxBarButton(form.get());
  command->SetCaption("Befehl");
  command->SetShortCut(static_cast<TShortCut>(0x8000 | 'K'));
  int runs = 0;
  command->OnClick = TNotifyEvent::FromCallable([&runs](TObject*) { ++runs; });
  bar->ItemLinks().Add()->SetItem(command);
  Show();
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  window->EnterMenuMode(Control(0));
  ASSERT_EQ(manager->KeyboardMenuBar(), window);
  RECT r = bar->ItemLinks().Items(0)->ItemRect;
  guidriver::ClickClient(window->Handle(), POINT{r.right - 30, (r.top + r.bottom) / 2});
  ASSERT_TRUE(PumpUntil([&] { return Control(0) && Control(0)->Focused(); }, 3000));
  ASSERT_EQ(manager->KeyboardMenuBar(), window);
  Key('K', {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return runs > 0; }, 3000));
  PumpFor(100);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(manager->KeyboardMenuBar(), nullptr);
  EXPECT_EQ(EditorText(0), "Start");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// An edit item in a popup menu: clicked, typed into, Enter writes and closes the menu.
TEST_F(InPlaceEditing, AnEditItemInAMenu) {
  Show();
  auto* popup = new TdxBarPopupMenu(form.get());
  popup->NoWait = true;
  auto* first = new TdxBarButton(form.get());
  first->SetCaption("Erster");
  popup->ItemLinks().Add()->SetItem(first);
  popup->ItemLinks().Add()->SetItem(edit);
  RECT form_rect;
  ::GetWindowRect(form->Handle(), &form_rect);
  popup->Popup(form_rect.left + 40, form_rect.top + 80);
  auto* menu = static_cast<TdxBarSubMenuControl*>(popup->ItemLinks().BarControl());
  ASSERT_NE(menu, nullptr);
  PumpFor(50);
  RECT r = popup->ItemLinks().Items(1)->ItemRect;
  guidriver::ClickClient(menu->Handle(), POINT{r.right - 20, (r.top + r.bottom) / 2});
  auto* control = dynamic_cast<TdxBarWinControl*>(popup->ItemLinks().Items(1)->Control());
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return control->Focused(); }, 3000));
  Key(VK_END);
  Type({'M', 'E', 'N', 'U'});
  PauseForShot();
  Key(VK_RETURN);
  EXPECT_EQ(edit->Text(), "Startmenu");
  ASSERT_TRUE(PumpUntil([&] { return popup->ItemLinks().BarControl() == nullptr; }, 3000));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
