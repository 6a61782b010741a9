// Edit and combo controls as numbers: the caption part, the widths the layout asks for,
// and the editor rectangle the painting leaves for the system edit window.
#include <gtest/gtest.h>

#include "bars/button_control.h"
#include "bars/combo_control.h"
#include "bars/dock_control.h"
#include "bars/inplace_edit.h"
#include "bars/item_links.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "bars_fixture.h"
#include "tests/engine_support/pump.h"

namespace {

class EditControls : public BarsTest {
 protected:
  TdxBarEditControl* ShowEdit(TdxBarEdit* item, TdxBarManagerStyle style) {
    manager->SetStyle(style);
    form->SetBounds(100, 100, 600, 200);
    TdxBar* bar = AddBar("Edits");
    Link(bar->ItemLinks(), item);
    bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
    bar->SetVisible(true);
    form->Show();
    PumpFor(30);
    return dynamic_cast<TdxBarEditControl*>(bar->ItemLinks().Items(0)->Control());
  }
};

TEST_F(EditControls, CaptionPartAndWidthsFollowTheStyle) {
  struct Case {
    TdxBarManagerStyle style;
    bool show_caption;
    int extra;  // added to the caption's text width
  } cases[] = {
      {TdxBarManagerStyle::bmsFlat, true, 11},
      {TdxBarManagerStyle::bmsStandard, true, 6},
      {TdxBarManagerStyle::bmsFlat, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style) * 10 + c.show_caption);
    TearDown();
    SetUp();
    auto* edit = new TdxBarEdit(form.get());
    edit->SetCaption("&Name:");
    edit->SetShowCaption(c.show_caption);
    edit->SetWidth(150);
    TdxBarEditControl* control = ShowEdit(edit, c.style);
    ASSERT_NE(control, nullptr);
    int caption = c.show_caption ? control->BarControl()->TextExtent("Name:").cx + c.extra : 0;
    EXPECT_EQ(control->CaptionWidth(), caption);
    EXPECT_EQ(control->Width(), caption + 150);
    EXPECT_EQ(control->ClientMinWidth(), caption + 20);
    EXPECT_EQ(control->Height(), control->BarControl()->TextRowHeight());
    RECT item = edit->Links(0)->ItemRect;
    RECT editor = control->EditorRect();
    // The editor lies in the value area, right of the caption, inside the frame.
    EXPECT_GE(editor.left, item.left + caption + 1);
    EXPECT_LE(editor.right, item.right - 1);
    EXPECT_GT(editor.right - editor.left, 100);
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(EditControls, ComboLeavesItsDropButtonOutOfTheEditor) {
  auto* combo = new TdxBarCombo(form.get());
  combo->SetWidth(120);
  combo->Items().Add("Eins");
  auto* control = dynamic_cast<TdxBarComboControl*>(ShowEdit(combo, TdxBarManagerStyle::bmsFlat));
  ASSERT_NE(control, nullptr);
  RECT editor = control->EditorRect();
  RECT button = control->DropButtonRect();
  EXPECT_EQ(button.right - button.left, control->ComboButtonWidth());
  EXPECT_LT(editor.right, button.left);
  EXPECT_EQ(editor.top, button.top);
  // A hidden editor leaves a rectangle of no width; a disabled control none at all.
  combo->SetShowEditor(false);
  PumpFor(30);
  auto* again = dynamic_cast<TdxBarComboControl*>(combo->Links(0)->Control());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->EditorRect().right, again->EditorRect().left);
  combo->SetEnabled(false);
  PumpFor(30);
  again = dynamic_cast<TdxBarComboControl*>(combo->Links(0)->Control());
  ASSERT_NE(again, nullptr);
  RECT none = again->EditorRect();
  EXPECT_TRUE(::IsRectEmpty(&none));
}

// The whole text comes back from the editor, beyond 255 characters.
TEST_F(EditControls, TheEditorGivesBackItsWholeText) {
  auto* edit = new TdxBarEdit(form.get());
  std::string text(1000, 'x');
  text += "Ende";
  edit->SetText(text);
  TdxBarEditControl* control = ShowEdit(edit, TdxBarManagerStyle::bmsFlat);
  ASSERT_NE(control, nullptr);
  ASSERT_NE(control->EditWindow(), nullptr);
  EXPECT_EQ(control->GetText(), text);
}

}  // namespace

// A text item's current link is its active link only while that link's editor has the
// focus; an active control without it is no current link.
TEST_F(EditControls, ATextItemsCurrentLinkIsTheOneItEditsIn) {
  auto* edit = new TdxBarEdit(form.get());
  edit->SetWidth(150);
  edit->SetText("Anfang");
  TdxBarEditControl* control = ShowEdit(edit, TdxBarManagerStyle::bmsFlat);
  ASSERT_NE(control, nullptr);
  control->Activate(true);
  ASSERT_TRUE(control->Active());
  EXPECT_EQ(edit->CurItemLink(), nullptr);
  EXPECT_EQ(edit->TdxBarItem::CurItemLink(), edit->Links(0));
  control->SetFocused(true);
  PumpFor(30);
  ASSERT_TRUE(control->Focused());
  EXPECT_EQ(edit->CurItemLink(), edit->Links(0));
  control->SetFocused(false);
}

// Outside the flat style the focused editor keeps 2 pixels of margin at each side, also
// after it took the bar's font (which gives an edit window its font's own margins).
TEST_F(EditControls, AFocusedEditorHasTwoPixelMarginsOutsideTheFlatStyle) {
  for (TdxBarManagerStyle style : {TdxBarManagerStyle::bmsStandard, TdxBarManagerStyle::bmsEnhanced}) {
    SCOPED_TRACE(static_cast<int>(style));
    TearDown();
    SetUp();
    auto* edit = new TdxBarEdit(form.get());
    edit->SetWidth(150);
    TdxBarEditControl* control = ShowEdit(edit, style);
    ASSERT_NE(control, nullptr);
    control->SetFocused(true);
    PumpFor(30);
    ASSERT_TRUE(control->Focused());
    ASSERT_NE(control->EditWindow(), nullptr);
    auto margins = static_cast<DWORD>(::SendMessageW(control->EditWindow(), EM_GETMARGINS, 0, 0));
    EXPECT_EQ(LOWORD(margins), 2);
    EXPECT_EQ(HIWORD(margins), 2);
    control->SetFocused(false);
    EXPECT_TRUE(errors.empty());
  }
}

// A tool bar docked at the left or right shows edit and combo items as plain buttons: no
// editor window, and a click runs the item's command; turned horizontal again (its dock
// site given another edge) it shows them as edit and combo controls. A vertical bar that
// rotates its controls and one that does not are alike here.
TEST_F(EditControls, AVerticalBarShowsEditAndComboItemsAsButtons) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  form->SetBounds(100, 100, 600, 300);
  auto* site = new TdxBarDockControl(form.get());
  site->SetParent(form.get());
  site->SetManager(manager);
  TdxBar* bar = AddBar("Edits");
  auto* edit = new TdxBarEdit(form.get());
  edit->SetName("Name");
  edit->SetCaption("Name");
  auto* combo = new TdxBarCombo(form.get());
  combo->SetName("Wahl");
  combo->SetCaption("Wahl");
  std::vector<std::string> clicks;
  for (TdxBarItem* item : std::initializer_list<TdxBarItem*>{edit, combo}) {
    item->OnClick = TNotifyEvent::FromCallable(
        [&clicks](TObject* sender) { clicks.push_back(static_cast<TComponent*>(sender)->Name()); });
    Link(bar->ItemLinks(), item);
  }
  bar->SetDockControl(site);
  bar->SetVisible(true);
  form->Show();
  ::SetForegroundWindow(form->Handle());
  ::SetActiveWindow(form->Handle());
  PumpFor(30);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  auto control = [&](int i) { return bar->ItemLinks().Items(i)->Control(); };
  ASSERT_NE(dynamic_cast<TdxBarEditControl*>(control(0)), nullptr);
  ASSERT_NE(dynamic_cast<TCustomdxBarComboControl*>(control(1)), nullptr);
  for (bool rotate : {true, false}) {
    SCOPED_TRACE(rotate ? "rotating" : "not rotating");
    bar->SetRotateWhenVertical(rotate);
    site->SetDockAlign(TdxBarDockAlign::dalLeft);
    ASSERT_EQ(bar->Control(), window);
    ASSERT_TRUE(window->IsVertical());
    clicks.clear();
    for (int i = 0; i < 2; ++i) {
      ASSERT_NE(control(i), nullptr) << i;
      EXPECT_NE(dynamic_cast<TdxBarButtonControl*>(control(i)), nullptr) << i;
      EXPECT_EQ(dynamic_cast<TdxBarWinControl*>(control(i)), nullptr) << i;
      RECT r = bar->ItemLinks().Items(i)->ItemRect;
      ASSERT_FALSE(::IsRectEmpty(&r)) << i;
      LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      ::SendMessageW(window->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(window->Handle(), WM_LBUTTONUP, 0, at);
      PumpFor(10);
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"Name", "Wahl"}));
    site->SetDockAlign(TdxBarDockAlign::dalTop);
    ASSERT_EQ(bar->Control(), window);
    EXPECT_NE(dynamic_cast<TdxBarEditControl*>(control(0)), nullptr);
    EXPECT_NE(dynamic_cast<TCustomdxBarComboControl*>(control(1)), nullptr);
    ASSERT_NE(control(0), nullptr);
    EXPECT_FALSE(control(0)->CanExecute());
  }
  EXPECT_TRUE(errors.empty());
}

namespace {

int bar_wheels = 0;
WNDPROC bar_proc = nullptr;

LRESULT CALLBACK CountingBarProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_MOUSEWHEEL) ++bar_wheels;
  return ::CallWindowProcW(bar_proc, hwnd, msg, wparam, lparam);
}

}  // namespace

// The editor drops every mouse message whose point lies on the control but off the
// editor, the wheel (whose point is on the screen) included: turned over the caption part
// it reaches nothing, over the editor it goes the editor's way (with Ctrl, to the bar).
TEST_F(EditControls, TheWheelOverTheCaptionPartIsDropped) {
  auto* edit = new TdxBarEdit(form.get());
  edit->SetCaption("Name:");
  edit->SetShowCaption(true);
  edit->SetWidth(150);
  TdxBarEditControl* control = ShowEdit(edit, TdxBarManagerStyle::bmsStandard);
  ASSERT_NE(control, nullptr);
  HWND editor = control->EditWindow();
  ASSERT_NE(editor, nullptr);
  HWND bar = control->BarControl()->Handle();
  bar_wheels = 0;
  bar_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingBarProc)));
  auto turn = [&](POINT at) {
    ::ClientToScreen(bar, &at);
    ::SendMessageW(editor, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WHEEL_DELTA), MAKELPARAM(at.x, at.y));
  };
  RECT item = edit->Links(0)->ItemRect;
  RECT inner = control->EditorRect();
  ASSERT_GT(inner.left, item.left + 2);
  turn(POINT{item.left + 2, (item.top + item.bottom) / 2});
  EXPECT_EQ(bar_wheels, 0) << "over the caption part";
  turn(POINT{(inner.left + inner.right) / 2, (inner.top + inner.bottom) / 2});
  EXPECT_EQ(bar_wheels, 1) << "over the editor";
  ::SetWindowLongPtrW(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(bar_proc));
  EXPECT_TRUE(errors.empty());
}

// An edit whose link finds no more room on its bar (the form grew narrower) takes its
// in-place window out of sight when the bar paints.
TEST_F(EditControls, AnEditLeftWithoutRoomHidesItsWindow) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  form->SetBounds(100, 100, 600, 200);
  TdxBar* bar = AddBar("Edits");
  Link(bar->ItemLinks(), Button("Eins"));
  auto* edit = new TdxBarEdit(form.get());
  edit->SetWidth(150);
  TdxBarItemLink* link = Link(bar->ItemLinks(), edit);
  bar->SetDockingStyle(TdxBarDockingStyle::dsTop);
  bar->SetVisible(true);
  form->Show();
  PumpFor(30);
  auto* control = dynamic_cast<TdxBarEditControl*>(link->Control());
  ASSERT_NE(control, nullptr);
  control->ControlActivate(true);
  HWND editor = control->OwnWindow();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(::IsWindowVisible(editor));
  form->SetBounds(100, 100, 90, 200);
  PumpFor(30);
  TdxBarControl* window = bar->Control();
  ASSERT_NE(window, nullptr);
  ::RedrawWindow(window->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(::IsRectEmpty(&link->ItemRect)) << "the edit still has room";
  EXPECT_FALSE(::IsWindowVisible(editor));
  EXPECT_TRUE(errors.empty());
}
