// The edit control with buttons and the directory edit field without real input:
// construction, layout, the text path, parts, the drop-down list and form resources.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/dc_dir_edit.h"
#include "controls/dc_inner_edit.h"
#include "controls/dc_popup_list.h"
#include "dc_test_support.h"
#include "framework/form.h"
#include "framework/form_reader.h"
#include "framework/stdctrls.h"

namespace {

RECT ChildRect(TWinControl& parent, TWinControl& child) {
  // A RECT is laid out as two POINTs, so one call with a count of 2 converts both corners from
  // screen coordinates to the parent's client coordinates. The results compare directly with
  // ClientWidth and ClientHeight.
  RECT r;
  ::GetWindowRect(child.Handle(), &r);
  ::MapWindowPoints(nullptr, parent.Handle(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The bitmap's content does not matter here; the tests use only its size, which decides how wide a
// button becomes.
std::unique_ptr<TBitmap> Glyph(int width, int height) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(width, height);
  return bitmap;
}

// The form is declared first because the edit is created with it as owner. The form also deletes
// the edit, so the pointer is good for as long as this struct lives.
struct EditOnForm {
  TForm form{nullptr};
  TCustomDCEdit* edit = nullptr;
  explicit EditOnForm(TCustomDCEdit* e = nullptr) {
    edit = e ? e : new TCustomDCEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(10, 10, 200, 21);
    // The handles are created after parent and bounds are set, so the tests find real windows of
    // the final size without showing the form.
    form.HandleNeeded();
  }
};

// The control lives on the stack without owner or parent, so what is checked is the state the
// constructor leaves before any window exists.
TEST(DCEdit, NewControlHasADropDownButtonAndAHiddenDotsButton) {
  TCustomDCEdit edit(nullptr);
  EXPECT_EQ(edit.Button1().Kind(), TButtonKind::bkDropDown);
  EXPECT_TRUE(edit.Button1().Visible());
  EXPECT_EQ(edit.Button2().Kind(), TButtonKind::bkDots);
  EXPECT_FALSE(edit.Button2().Visible());
  // The count covers visible buttons only; the hidden dots button exists but does not add to it.
  EXPECT_EQ(edit.ButtonCount(), 1);
  EXPECT_EQ(edit.Width(), 121);
  EXPECT_EQ(edit.Height(), 21);
  EXPECT_EQ(edit.Button1().Glyph().Width(), 7);  // DCEDIT_DROPDOWN
  EXPECT_EQ(edit.Button2().Glyph().Width(), 10);  // DCEDIT_DOTS
  EXPECT_EQ(edit.Editor(), nullptr);  // the parts come with a parent
  // The popup and the edit source start as placeholders, not as null. Only the editor is missing
  // until there is a parent.
  EXPECT_EQ(edit.Popup()->ClassName(), "TDummyPopup");
  EXPECT_EQ(edit.EditSource()->ClassName(), "TDummyEditSource");
}

TEST(DCEdit, PartsAreMadeWhenTheControlGetsAParent) {
  EditOnForm f;
  ASSERT_NE(f.edit->Editor(), nullptr);
  EXPECT_EQ(f.edit->Editor()->ClassName(), "TDCSimpleEdit");
  EXPECT_EQ(f.edit->Popup()->ClassName(), "TPopupListBox");
  EXPECT_EQ(f.edit->EditClassName(), "TDCSimpleEdit");
  EXPECT_EQ(f.edit->PopupClassName(), "TPopupListBox");
  HWND editor = f.edit->Editor()->Handle();
  EXPECT_EQ(::GetParent(editor), f.edit->Handle());
  LONG style = ::GetWindowLongW(editor, GWL_STYLE), ex_style = ::GetWindowLongW(editor, GWL_EXSTYLE);
  // The frame and the tab stop belong to the outer window. An inner editor with its own would show
  // a second frame and make Tab stop twice in one field.
  EXPECT_EQ(style & (WS_BORDER | WS_TABSTOP), 0);
  EXPECT_EQ(ex_style & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(::GetWindowLongW(f.edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  EXPECT_NE(::GetWindowLongW(f.edit->Handle(), GWL_STYLE) & WS_TABSTOP, 0);
}

TEST(DCEdit, ButtonsAndEditorAreLaidOutFromTheRight) {
  EditOnForm f;
  TCustomDCEdit& edit = *f.edit;
  int client_width = edit.ClientWidth(), client_height = edit.ClientHeight();
  // The built-in button kinds are as wide as a vertical scroll bar, so the expected widths depend
  // on the system setting and are not written as numbers.
  int scroll = ::GetSystemMetrics(SM_CXVSCROLL);
  RECT button1 = ChildRect(edit, *static_cast<TWinControl*>(&edit.Button1().Button()));
  EXPECT_EQ(button1.right, client_width);
  EXPECT_EQ(button1.right - button1.left, scroll);
  EXPECT_EQ(button1.top, 0);
  EXPECT_EQ(button1.bottom, client_height);

  // A 12-pixel glyph of its own with Width 0 makes the button 16 wide.
  edit.Button1().SetGlyph(*Glyph(12, 11));
  EXPECT_EQ(edit.Button1().Kind(), TButtonKind::bkCustom);
  // The width is the glyph's plus 4: 12 + 4 = 16. Setting a glyph also turned the button's kind
  // into bkCustom, which is what makes this rule apply.
  EXPECT_EQ(edit.Button1().Button().Width(), 16);
  RECT editor = ChildRect(edit, *edit.Editor());
  EXPECT_EQ(editor.left, 0);
  EXPECT_EQ(editor.top, 1);
  EXPECT_EQ(editor.right, client_width - 16);
  // The editor starts one pixel down and reaches the bottom. With a client height of 17 it runs
  // from 1 to 17 and is 16 high.
  EXPECT_EQ(editor.bottom - editor.top, client_height - 1);

  // The second button goes to the far right, the first left of it.
  edit.Button2().SetVisible(true);
  EXPECT_EQ(edit.ButtonCount(), 2);
  RECT b1 = ChildRect(edit, edit.Button1().Button()), b2 = ChildRect(edit, edit.Button2().Button());
  EXPECT_EQ(b2.right, client_width);
  EXPECT_EQ(b1.right, b2.left);
  // The editor gets what both buttons leave. For a client width of 196 and a scroll bar width of
  // 17 its right edge is at 196 - 16 - 17 = 163.
  EXPECT_EQ(ChildRect(edit, *edit.Editor()).right, client_width - 16 - scroll);

  // A width of its own; 0 gives a built-in kind a scroll bar's width again.
  edit.Button2().SetWidth(30);
  EXPECT_EQ(edit.Button2().Button().Width(), 30);
  edit.Button2().SetWidth(0);
  EXPECT_EQ(edit.Button2().Button().Width(), scroll);

  // Flat: a one-pixel edge around the buttons and the editor inset.
  edit.SetFlat(true);
  // The client size is taken again because the values below are relative to the client area of the
  // flat field, not to the one measured at the start.
  client_width = edit.ClientWidth();
  client_height = edit.ClientHeight();
  b2 = ChildRect(edit, edit.Button2().Button());
  EXPECT_EQ(b2.right, client_width - 1);
  EXPECT_EQ(b2.top, 1);
  editor = ChildRect(edit, *edit.Editor());
  EXPECT_EQ(editor.left, 2);
  EXPECT_EQ(editor.top, 3);
  // The editor starts at 3 and is 5 shorter than the client area, so it ends 2 above the bottom:
  // for a height of 21 it covers 3 to 19.
  EXPECT_EQ(editor.bottom - editor.top, client_height - 5);
}

TEST(DCEdit, HeightFollowsTheFont) {
  EditOnForm f;
  EXPECT_EQ(f.edit->Height(), 21);
  // A negative font height means the height of the characters without internal leading, so the
  // full line height has to be measured from the font.
  f.edit->Font().SetHeight(-20);
  TEXTMETRICW metrics{};
  // The expected height is measured on the screen's device context with the same font. The old
  // font is selected back before the context is released.
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, f.edit->Font().Handle());
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // The field adds eight border heights to the line height. A 13-pixel line with a 1-pixel border
  // gives 13 + 8 = 21, the height the field starts with.
  EXPECT_EQ(f.edit->Height(), metrics.tmHeight + 8 * ::GetSystemMetrics(SM_CYBORDER));
  f.edit->SetAutoSize(false);
  f.edit->Font().SetHeight(-11);
  // The metrics are still those of the larger font, so this shows that the height stays where it
  // was when the font shrinks with AutoSize off.
  EXPECT_EQ(f.edit->Height(), metrics.tmHeight + 8 * ::GetSystemMetrics(SM_CYBORDER));
}

TEST(DCEdit, ButtonCountShowsTheButtons) {
  TCustomDCEdit edit(nullptr);
  edit.SetButtonCount(2);
  EXPECT_TRUE(edit.Button2().Visible());
  edit.SetButtonCount(3);  // ignored
  EXPECT_EQ(edit.ButtonCount(), 2);
  edit.SetButtonCount(0);
  // Setting the count changes the visibility of both buttons, and in the other direction the count
  // is read from what is visible, as the next step shows.
  EXPECT_FALSE(edit.Button1().Visible());
  EXPECT_FALSE(edit.Button2().Visible());
  edit.Button1().SetVisible(true);
  EXPECT_EQ(edit.ButtonCount(), 1);
}

TEST(DCEdit, OnChangeOnlyWhenTheTextDiffers) {
  EditOnForm f;
  int changes = 0;
  f.edit->OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  f.edit->SetText("C:\\spool");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(f.edit->Text(), "C:\\spool");
  // The text is also read from the editor's own window, so a value kept only in the control would
  // not pass.
  wchar_t text[64] = L"";
  ::GetWindowTextW(f.edit->Editor()->Handle(), text, 64);
  EXPECT_STREQ(text, L"C:\\spool");
  f.edit->SetText("C:\\spool");
  EXPECT_EQ(changes, 1);
}

// A text set before the editor exists is kept, read back, and shown once it exists.
TEST(DCEdit, TextSetBeforeTheEditorExistsIsKept) {
  TForm form(nullptr);
  // The form owns the field but is not its parent yet, so there is no editor and the text has to
  // be held by the control itself.
  auto* edit = new TDCDirectoryEdit(&form);
  edit->SetText("C:\\");
  EXPECT_EQ(edit->Text(), "C:\\");
  // Getting the parent creates the editor, which must take over the stored text and not overwrite
  // it with its own empty one.
  edit->SetParent(&form);
  form.HandleNeeded();
  EXPECT_EQ(edit->Text(), "C:\\");
  wchar_t text[16] = L"";
  ::GetWindowTextW(edit->Editor()->Handle(), text, 16);
  EXPECT_STREQ(text, L"C:\\");
}

// Typed text survives the re-creation of the control's window (a style change).
TEST(DCEdit, TextSurvivesWindowRecreation) {
  EditOnForm f;
  ::SetWindowTextW(f.edit->Editor()->Handle(), L"typed");
  f.edit->SetBorderStyle(TEditBorderStyle::bsNone);
  // The text went straight into the editor's window and not through SetText, so the control must
  // fetch it from there before the old window goes.
  EXPECT_EQ(f.edit->Text(), "typed");
  EXPECT_EQ(::GetWindowLongW(f.edit->Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
}

TEST(DCEdit, CaptionIsTheOuterWindowsText) {
  EditOnForm f;
  // The caption goes to the outer window unaltered, with its ampersand, and the text to the inner
  // editor. Neither may overwrite the other.
  f.edit->SetCaption("&Spool");
  f.edit->SetText("x");
  wchar_t text[16] = L"";
  ::GetWindowTextW(f.edit->Handle(), text, 16);
  EXPECT_STREQ(text, L"&Spool");
  EXPECT_EQ(f.edit->Text(), "x");
}

TEST(DCEdit, ReadOnlyReachesTheEditor) {
  EditOnForm f;
  f.edit->SetReadOnly(true);
  // The style bit is looked up in the editor's window, since that is where typing is accepted or
  // refused; the outer control's property alone would not stop it.
  EXPECT_NE(::GetWindowLongW(f.edit->Editor()->Handle(), GWL_STYLE) & ES_READONLY, 0);
  EXPECT_TRUE(f.edit->ReadOnly());
  f.edit->SetReadOnly(false);
  EXPECT_EQ(::GetWindowLongW(f.edit->Editor()->Handle(), GWL_STYLE) & ES_READONLY, 0);
}

TEST(DCEdit, AButtonWithAHandlerNeverDropsTheListDown) {
  EditOnForm f;
  auto* list = static_cast<TPopupListBox*>(f.edit->Popup());
  list->Items().Add("one");
  // The form has to be shown, because the visibility of the list is checked through its real
  // window.
  f.form.Show();
  f.edit->Button1().Button().Click();  // no handler: toggles the list
  EXPECT_TRUE(f.edit->DroppedDown());
  EXPECT_TRUE(::IsWindowVisible(list->Handle()));
  // The static pointer names the one field whose list is open and returns to null when it closes;
  // the fixture of the driven tests relies on it for cleaning up.
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), f.edit);
  f.edit->Button1().Button().Click();
  EXPECT_FALSE(f.edit->DroppedDown());
  EXPECT_FALSE(::IsWindowVisible(list->Handle()));
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), nullptr);

  int clicks = 0;
  f.edit->OnButton2Click = TNotifyEvent::FromCallable([&](TObject*) { ++clicks; });
  f.edit->Button2().SetVisible(true);
  // With a handler assigned, the click goes to the handler and the list is not toggled.
  f.edit->Button2().Button().Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(f.edit->DroppedDown());
}

// The control's click runs its own OnClick and is passed on to the editor.
TEST(DCEdit, ItsClickReachesTheEditor) {
  EditOnForm f;
  std::vector<TObject*> clicks;
  // One handler serves both controls and notes the sender, so the vector shows who was clicked and
  // in which order: first the field, then its editor.
  auto note = TNotifyEvent::FromCallable([&](TObject* sender) { clicks.push_back(sender); });
  f.edit->OnClick = note;
  f.edit->Editor()->OnClick = note;
  f.edit->Click();
  EXPECT_EQ(clicks, (std::vector<TObject*>{f.edit, f.edit->Editor()}));
}

// The line styles draw their two lines along the bottom, then the frame: the top and
// left edges in the first colour, the bottom and right edges in the second.
TEST(DCEdit, TheLineStylesDrawTheFrameBelowTheirLines) {
  struct Case {
    TFrameBorderStyle style;
    TColor first, second;
  };
  // The two styles are mirror images: the same places are checked with the shadow and highlight
  // colours exchanged.
  for (const Case& c : {Case{TFrameBorderStyle::fbsSunkenLine, clBtnShadow, clBtnHighlight},
                        Case{TFrameBorderStyle::fbsRaisedLine, clBtnHighlight, clBtnShadow}}) {
    SCOPED_TRACE(static_cast<int>(c.style));
    EditOnForm f;
    f.edit->SetUseFrameBorder(true);
    f.edit->SetFrameBorderStyle(c.style);
    ::ShowWindow(f.form.Handle(), SW_SHOWNOACTIVATE);
    ::RedrawWindow(f.edit->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Column 6 is clear of the left edge and half height is clear of the top and bottom ones, so
    // each sample meets only the line it is meant for.
    const int w = f.edit->ClientWidth(), h = f.edit->ClientHeight();
    // The pixels come from the window itself, so the field must be painted already; the forced
    // redraw with RDW_UPDATENOW has seen to that before this point.
    HDC dc = ::GetDC(f.edit->Handle());
    const COLORREF top = ::GetPixel(dc, 6, 0), left = ::GetPixel(dc, 0, h / 2), right = ::GetPixel(dc, w - 1, h / 2),
                   inner = ::GetPixel(dc, 6, h - 2), outer = ::GetPixel(dc, 6, h - 1);
    ::ReleaseDC(f.edit->Handle(), dc);
    EXPECT_EQ(top, ColorToRGB(c.first));
    EXPECT_EQ(left, ColorToRGB(c.first));
    EXPECT_EQ(right, ColorToRGB(c.second));
    // The two bottom rows differ: h - 2 holds the upper line in the first colour, and h - 1 the
    // lower line and the frame's bottom edge in the second.
    EXPECT_EQ(inner, ColorToRGB(c.first));
    EXPECT_EQ(outer, ColorToRGB(c.second));
  }
}

// A folder field never drops its list down, though a list is there to drop.
TEST(DirectoryEdit, NeverDropsItsListDown) {
  TForm form(nullptr);
  auto* edit = new TDCDirectoryEdit(&form);
  edit->SetParent(&form);
  // This makes sure that a real list is present. With the placeholder the test would pass for the
  // wrong reason.
  ASSERT_EQ(edit->Popup()->ClassName(), "TPopupListBox");
  form.Show();
  int drops = 0;
  edit->OnDropDown = TNotifyEvent::FromCallable([&](TObject*) { ++drops; });
  // Both ways of opening are tried, the property and the method, and neither may show the list or
  // raise OnDropDown.
  edit->SetDroppedDown(true);
  edit->DropDown();
  EXPECT_FALSE(edit->DroppedDown());
  EXPECT_FALSE(::IsWindowVisible(edit->Popup()->Handle()));
  EXPECT_EQ(TCustomDCEdit::CurrentDropDown(), nullptr);
  EXPECT_EQ(drops, 0);
}

TEST(DCEdit, ADummyPopupNeverDropsDown) {
  EditOnForm f;
  f.edit->SetPopupClassName("TDummyPopup");
  EXPECT_EQ(f.edit->Popup()->ClassName(), "TDummyPopup");
  f.edit->DropDown();
  EXPECT_FALSE(f.edit->DroppedDown());
  // A class the registries do not know as a drop-down is replaced by the placeholder;
  // a name nobody knows leaves the control without one.
  f.edit->SetPopupClassName("TPopupListBox");
  EXPECT_EQ(f.edit->Popup()->ClassName(), "TPopupListBox");
  // TButton is a known class but no drop-down, so the placeholder takes its place. The unknown
  // name further down leaves null instead, and callers of Popup have to expect that.
  f.edit->SetPopupClassName("TButton");
  EXPECT_EQ(f.edit->Popup()->ClassName(), "TDummyPopup");
  f.edit->SetPopupClassName("TNoSuchClass");
  EXPECT_EQ(f.edit->Popup(), nullptr);
  // There is no popup object at all now, so DropDown must return without touching it.
  f.edit->DropDown();
  EXPECT_FALSE(f.edit->DroppedDown());
  // Editors likewise: a registered editor class is taken, another one gives the default.
  f.edit->SetEditClassName("TDCMaskEdit");
  EXPECT_EQ(f.edit->Editor()->ClassName(), "TDCMaskEdit");
  f.edit->SetEditClassName("TMemo");
  EXPECT_EQ(f.edit->Editor()->ClassName(), "TDCSimpleEdit");
}

// A part named by its class is taken over from the control's own components when one of
// them has that class, as a stored form's children are; otherwise a new one is made.
TEST(DCEdit, PartsOfTheNamedClassAmongItsOwnComponentsAreTakenOver) {
  EditOnForm f;
  f.edit->SetText("kept");
  // Making the field the owner is enough to list the editor among its components. It has no parent
  // yet; the takeover has to supply that.
  auto* editor = new TDCMaskEdit(f.edit);
  f.edit->SetEditClassName("TDCMaskEdit");
  EXPECT_EQ(f.edit->Editor(), editor);
  EXPECT_EQ(f.edit->EditClassName(), "TDCMaskEdit");
  EXPECT_EQ(OwningEdit(editor), f.edit);
  EXPECT_EQ(editor->Parent(), f.edit);
  EXPECT_EQ(::GetParent(editor->Handle()), f.edit->Handle());
  // The text moves from the old editor to the new one when they are exchanged.
  EXPECT_EQ(f.edit->Text(), "kept");
  f.edit->SetText("typed");
  EXPECT_EQ(editor->Text(), "typed");

  // The field already has a source of the class tested next. The unknown name removes it first, so
  // the one created below is the one to be found.
  f.edit->SetEditSourceClassName("TNoSuchClass");
  ASSERT_EQ(f.edit->EditSource(), nullptr);
  auto* source = new TDummyEditSource(f.edit);
  f.edit->SetEditSourceClassName("TDummyEditSource");
  EXPECT_EQ(f.edit->EditSource(), source);
  EXPECT_EQ(f.edit->EditSourceClassName(), "TDummyEditSource");
  // The source was attached after the text was set. The change check hands it the current text,
  // which is why "typed" can be read from it.
  f.edit->CheckChange();
  std::string value;
  source->GetValue(value);
  EXPECT_EQ(value, "typed");

  auto* popup = new TDummyPopup(f.edit);
  f.edit->SetPopupClassName("TDummyPopup");
  EXPECT_EQ(f.edit->Popup(), popup);

  // Without such a component the part is made anew.
  f.edit->SetEditClassName("TDCSimpleEdit");
  ASSERT_NE(f.edit->Editor(), nullptr);
  EXPECT_EQ(f.edit->Editor()->ClassName(), "TDCSimpleEdit");
  // A part made anew belongs to the field, so it is freed with the field and can be found among
  // its components like the others.
  EXPECT_EQ(f.edit->Editor()->Owner(), f.edit);
}

TEST(DCEdit, EditSourceGetsTheTextOnTheChangeCheck) {
  EditOnForm f;
  f.edit->SetText("abc");
  f.form.Show();
  // The field needs the focus first, because the check runs when it loses it. The form must be
  // visible for the focus to be set at all.
  f.edit->SetFocus();
  ::SetFocus(f.form.Handle());  // the focus leaves: the change check runs
  std::string value;
  f.edit->EditSource()->GetValue(value);
  EXPECT_EQ(value, "abc");
}

// Each edit reaches the edit source as it is made, before any change check.
TEST(DCEdit, EditSourceFollowsEachEditAtOnce) {
  EditOnForm f;
  f.edit->SetText("abc");
  HWND editor = f.edit->Editor()->Handle();
  ::SendMessageW(editor, EM_SETSEL, 3, 3);
  std::string value;
  // The steps build on each other: "abc" plus d gives "abcd", Backspace over the selected first
  // letter leaves "bcd", and cutting the last letter leaves "bc". The selecting steps must not
  // change the value. WM_CUT also puts the letter on the clipboard.
  struct Step {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    const char* expected;
  } steps[] = {{WM_CHAR, 'd', 0, "abcd"},      {EM_SETSEL, 0, 1, "abcd"}, {WM_CHAR, VK_BACK, 0, "bcd"},
               {EM_SETSEL, 2, 3, "bcd"},       {WM_CUT, 0, 0, "bc"}};
  for (const Step& step : steps) {
    ::SendMessageW(editor, step.message, step.wparam, step.lparam);
    f.edit->EditSource()->GetValue(value);
    EXPECT_EQ(value, step.expected) << step.message;
  }
  EXPECT_EQ(f.edit->Text(), "bc");
}

TEST(PopupList, SetTextSelectsByPrefixAndSizesOneToSevenItems) {
  EditOnForm f;
  auto* list = static_cast<TPopupListBox*>(f.edit->Popup());
  // The item height comes from the list box itself, so the expected heights hold for whatever font
  // is in use.
  int item_height = static_cast<int>(::SendMessageW(list->Handle(), LB_GETITEMHEIGHT, 0, 0));
  ::SendMessageW(list->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  EXPECT_EQ(list->ClientHeight(), item_height);  // no items: one item high
  // "beta" stands before "betamax" so that the prefix "bet" fits two items and the first of them,
  // index 1, has to win.
  for (const char* item : {"alpha", "beta", "betamax", "gamma"}) list->Items().Add(item);
  ::SendMessageW(list->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"bet"));
  EXPECT_EQ(list->ItemIndex(), 1);
  wchar_t text[32] = L"";
  EXPECT_EQ(::SendMessageW(list->Handle(), WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text)), 4);
  EXPECT_STREQ(text, L"beta");
  EXPECT_EQ(list->ClientHeight(), 4 * item_height);
  // This brings the list to 20 items. Its height is checked after the next WM_SETTEXT, the message
  // on which it sizes itself, and has to stop at seven.
  for (int i = 0; i < 16; ++i) list->Items().Add("item" + std::to_string(i));
  ::SendMessageW(list->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"zzz"));
  // A text that fits no item clears the selection, and the list then reports an empty text instead
  // of the one it was sent.
  EXPECT_EQ(list->ItemIndex(), -1);
  EXPECT_EQ(::SendMessageW(list->Handle(), WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(list->ClientHeight(), 7 * item_height);
}

TEST(ColumnList, AutomaticColumnWidthsFollowTheWidestText) {
  TForm form(nullptr);
  auto* list = new TDCListBox(&form);
  list->SetParent(&form);
  // In column mode the bar splits an item into columns, so "a|b" fills columns 0 and 1.
  list->SetColumnMode(true);
  form.HandleNeeded();
  list->Items().Add("a|b");
  int narrow = list->AutoColumnWidth(0);
  list->Items().Add("a much longer first column|b");
  EXPECT_GT(list->AutoColumnWidth(0), narrow);
  int plain = list->AutoColumnWidth(0);
  // The tildes switch bold on and off and are not part of the text. Apart from them the item
  // equals the one before, so the extra width comes from the bold letters.
  list->Items().Add("a much longer ~first~ column|b");  // the bold stretch is wider
  EXPECT_GT(list->AutoColumnWidth(0), plain);
  // The later item is deleted first; removing index 1 before it would move it down to 1. With the
  // short item alone left, the width has to shrink back to its first value.
  list->Items().Delete(2);
  list->Items().Delete(1);
  EXPECT_EQ(list->AutoColumnWidth(0), narrow);
  EXPECT_GT(list->AutoColumnWidth(1), 0);
  // No item has a third column, so its width is 0.
  EXPECT_EQ(list->AutoColumnWidth(2), 0);
}

TEST(DirectoryEdit, TheDialogStartsAtTheLastFolderOfTheText) {
  // The start folder is whatever follows the last semicolon, even if that is nothing: "C:\a;"
  // gives an empty folder although an initial one is set. The initial folder is used only when the
  // whole text is empty.
  struct Case {
    const char* text;
    const char* initial_dir;
    const char* start;
  } cases[] = {{"C:\\a;D:\\b", "", "D:\\b"}, {"C:\\a", "E:\\i", "C:\\a"}, {"", "E:\\i", "E:\\i"},
               {"", "", ""},                 {"C:\\a;", "E:\\i", ""},    {";C:\\", "", "C:\\"}};
  for (const Case& c : cases) EXPECT_EQ(BrowseStartFolder(c.text, c.initial_dir), c.start) << c.text;
}

TEST(DirectoryEdit, OneFolderButtonSizedToItsGlyph) {
  TDCDirectoryEdit edit(nullptr);
  EXPECT_EQ(edit.ButtonCount(), 1);
  EXPECT_EQ(edit.Button1().Kind(), TButtonKind::bkCustom);
  EXPECT_EQ(edit.Button1().Glyph().Width(), 12);
  EXPECT_EQ(edit.Button1().Glyph().Height(), 11);
  // The folder glyph is 12 wide and the button has no width of its own, so it becomes 12 + 4 = 16
  // as with other custom glyphs. This holds before the field has a parent.
  EXPECT_EQ(edit.Button1().Button().Width(), 16);
  EXPECT_FALSE(edit.Button2().Visible());
  EXPECT_FALSE(edit.MultipleDirs);
  EXPECT_FALSE(edit.AcceptFiles());
}

// The form resource of a dialog with the three directory fields as the program stores
// them: the drop-down list is an unnamed child that the field takes over.
TEST(DirectoryEdit, ReadFromAFormResource) {
  const char* text = R"(object DirForm: TForm
  Caption = 'Ordner'
  object SpoolDir: TDCDirectoryEdit
    Left = 8
    Top = 8
    Width = 250
    Height = 21
    DialogText = 'Spool-Verzeichnis'
    MultipleDirs = False
    AcceptFiles = False
    Button1.Width = 0
    Button1.Cursor = crDefault
    Button1.Kind = bkCustom
    Button1.Glyph = 'DCDIRECTORYEDIT'
    Button1.NumGlyphs = 1
    Button1.ParentShowHint = True
    Button1.ShowHint = True
    Button1.Visible = True
    Button2.Width = 0
    Button2.Kind = bkDots
    Button2.NumGlyphs = 1
    Button2.Visible = False
    Flat = False
    ReadOnly = False
    ParentColor = False
    TabStop = True
    Hint = 'Verzeichnis, in das<br>CrossPoint seine Dateien legt'
    Text = 'C:\XP\SPOOL'
    object TPopupListBox
      Width = 121
      Height = 93
      ItemHeight = 13
    end
  end
end
)";
  TForm form(nullptr);
  ReadFormText(form, "TForm", text, nullptr, nullptr);
  // The cast gives null both for a missing name and for a component of another class, so the
  // ASSERT covers either case before the pointer is used.
  auto* edit = dynamic_cast<TDCDirectoryEdit*>(form.FindComponent("SpoolDir"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->Text(), "C:\\XP\\SPOOL");
  EXPECT_EQ(edit->DialogText, "Spool-Verzeichnis");
  // The resource stores a width of 0, which stands for automatic, so the width again follows the
  // 12-pixel glyph.
  EXPECT_EQ(edit->Button1().Button().Width(), 16);
  EXPECT_TRUE(edit->Button1().ShowHint());
  ASSERT_NE(edit->Popup(), nullptr);
  // A list the field makes for itself would belong to the field. The form as owner shows that the
  // stored child was used, and its parent is null because a drop-down is not placed inside the
  // field.
  EXPECT_EQ(edit->Popup()->Owner(), &form);  // the stored list, taken over
  EXPECT_EQ(edit->Popup()->Parent(), nullptr);
  EXPECT_EQ(edit->Popup()->ClassName(), "TPopupListBox");
  form.HandleNeeded();
  // The text is read a second time because creating the windows passes it on to the editor, where
  // it could be lost.
  EXPECT_EQ(edit->Text(), "C:\\XP\\SPOOL");
}

// A form that names the drag-and-drop and docking settings of a folder field and of its
// stored list loads them.
TEST(DirectoryEdit, DragAndDockSettingsAreReadFromAFormResource) {
  const char* text = R"(object DirForm: TForm
  object SpoolDir: TDCDirectoryEdit
    DragKind = dkDock
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    OnDragDrop = DragDropped
    OnDragOver = DraggedOver
    OnEndDock = DragEnded
    OnStartDock = DockStarted
    OnEndDrag = DragEnded
    OnStartDrag = DragStarted
    object TPopupListBox
      DragCursor = crNoDrop
      DragKind = dkDrag
      DragMode = dmManual
      OnDragDrop = DragDropped
      OnDragOver = DraggedOver
      OnEndDock = DragEnded
      OnStartDock = DockStarted
      OnEndDrag = DragEnded
      OnStartDrag = DragStarted
      OnEnter = Entered
      OnKeyDown = KeyPressedDown
      OnMeasureItem = Measured
    end
  end
end
)";
  std::vector<std::string> calls;
  // The reader resolves the names in the resource through this table, so the entries must exist
  // before the form is read. Each name is registered with the event type of the property that uses
  // it.
  THandlerTable h;
  h.Add("DragDropped", TDragDropEvent::FromCallable([&](TObject*, TObject*, int, int) { calls.push_back("drop"); }));
  h.Add("DraggedOver", TDragOverEvent::FromCallable(
                           [&](TObject*, TObject*, int, int, TDragState, bool&) { calls.push_back("over"); }));
  h.Add("DragEnded", TEndDragEvent::FromCallable([&](TObject*, TObject*, int, int) { calls.push_back("end"); }));
  h.Add("DockStarted", TStartDockEvent::FromCallable([&](TObject*, TDragDockObject*&) { calls.push_back("dock"); }));
  h.Add("DragStarted", TStartDragEvent::FromCallable([&](TObject*, TDragObject*&) { calls.push_back("drag"); }));
  h.Add("Measured", TMeasureItemEvent::FromCallable([&](TObject*, int, int&) { calls.push_back("measure"); }));
  h.Add("Entered", TNotifyEvent::FromCallable([&](TObject*) { calls.push_back("enter"); }));
  h.Add("KeyPressedDown", TKeyEvent::FromCallable([&](TObject*, uint16_t&, TShiftState) { calls.push_back("key"); }));
  TForm form(nullptr);
  ReadFormText(form, "TForm", text, &h, nullptr);
  auto* edit = dynamic_cast<TDCDirectoryEdit*>(form.FindComponent("SpoolDir"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->DragDock.DragKind, TDragKind::dkDock);
  EXPECT_EQ(edit->DragDock.DragCursor, crHandPoint);
  EXPECT_EQ(edit->DragDock.DragMode, TDragMode::dmAutomatic);
  auto* list = dynamic_cast<TPopupListBox*>(edit->Popup());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->DragDock.DragCursor, crNoDrop);
  EXPECT_EQ(list->DragDock.DragMode, TDragMode::dmManual);
  // The handlers are called directly, without a real drag, to show that each property is bound to
  // the handler the resource names. The field and its list have separate settings, so both are
  // walked.
  for (TDragDockSettings* settings : {&edit->DragDock, &list->DragDock}) {
    bool accept = false;
    TDragObject* drag = nullptr;
    TDragDockObject* dock = nullptr;
    // The order of these six calls fixes the expected list. DragEnded is bound to OnEndDock as
    // well as OnEndDrag, so "end" appears twice in each round: drop, over, end, dock, end, drag.
    settings->OnDragDrop(edit, list, 1, 2);
    settings->OnDragOver(edit, list, 1, 2, TDragState::dsDragMove, accept);
    settings->OnEndDock(edit, list, 1, 2);
    settings->OnStartDock(edit, dock);
    settings->OnEndDrag(edit, list, 1, 2);
    settings->OnStartDrag(edit, drag);
  }
  // These events belong to the list itself and not to its drag settings. They add two entries to
  // the twelve of the loop.
  list->OnEnter(list);
  int height = 0;
  list->OnMeasureItem(list, 0, height);
  EXPECT_EQ(calls, (std::vector<std::string>{"drop", "over", "end", "dock", "end", "drag", "drop", "over", "end", "dock",
                                             "end", "drag", "enter", "measure"}));
}

}  // namespace
