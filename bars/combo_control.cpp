/*
 * Runs the in-place combo boxes of bars and menus: drawing the drop button, opening and closing
 * the drop-down window, and routing keys and mouse presses between editor and list. Opening and
 * closing go through SetDroppedDown, whose flag the painting and key handling read. Painting also
 * stores the rectangles that later presses are tested against. The list combo keeps its own
 * current index while focused and hands it to the item on Enter or Tab. Calls into the combo item
 * can destroy the control, so methods take a watch and test it before touching members again.
 */
#include "bars/combo_control.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/dropdown_list_box.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/toolbar_control.h"
#include "framework/handles.h"
#include "framework/strings.h"

namespace {

// GetKeyState sets the high bit of its short result while the key is down, which makes the value
// negative.
bool IsKeyDown(int key) { return ::GetKeyState(key) < 0; }

// Draws the drop button's downward triangle: corners (x, y), (x + w - 1, y) and
// (x + w div 2, y + w div 2).
void DrawTriangle(HDC dc, const RECT& button, COLORREF color, int shift) {
  // The width is forced odd, and to at least 3, so the tip falls on a middle pixel. A button from
  // 0 to 11 gives w = 5 and x = 3: corners at 3 and 7, tip at 5 and two pixels lower.
  int w = std::max(3, static_cast<int>((button.right - button.left) / 2) | 1);
  int x = (button.left + button.right - w) / 2 + shift;
  int y = (button.top + button.bottom - w / 2) / 2 + shift;
  POINT points[3] = {{x, y}, {x + w - 1, y}, {x + w / 2, y + w / 2}};
  GdiObjectHandle pen(::CreatePen(PS_SOLID, 1, color));
  GdiObjectHandle brush(::CreateSolidBrush(color));
  // The old objects are selected back before the handles go out of scope, because GDI cannot
  // properly delete a pen or brush still selected into a device context.
  HGDIOBJ old_pen = ::SelectObject(dc, pen.get());
  HGDIOBJ old_brush = ::SelectObject(dc, brush.get());
  ::Polygon(dc, points, 3);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
}

}  // namespace

// ---- TCustomdxBarComboControl ----------------------------------------------------------

TCustomdxBarComboControl::~TCustomdxBarComboControl() {
  // The window is hidden directly; SetDroppedDown would also repaint the control and run CloseUp
  // during destruction.
  if (dropped_down_) {
    dropped_down_ = false;
    if (TCustomdxBarCombo* combo = Combo(); combo && !Dying()) {
      if (HWND window = combo->GetDropDownWindow()) ::ShowWindow(window, SW_HIDE);
    }
  }
}

TCustomdxBarCombo* TCustomdxBarComboControl::Combo() const { return dynamic_cast<TCustomdxBarCombo*>(Item()); }

int TCustomdxBarComboControl::ComboButtonWidth() const {
  TCustomdxBarControl* bar = BarControl();
  // The button is as wide as a digit of the bar's font but at least 9 pixels; without a bar it is
  // 11.
  return bar ? std::max(bar->DigitWidth(), 9) : 11;
}

void TCustomdxBarComboControl::SetDroppedDown(bool value) {
  TCustomdxBarCombo* combo = Combo();
  if (value == dropped_down_ || !combo || combo->ReadOnly) return;
  TdxBarWatch self = Watch();
  // The flag changes before CloseUp or DropDown runs, so a nested call with the same value returns
  // at the first test.
  dropped_down_ = value;
  Repaint();
  if (!value) {
    combo->CloseUp();
    return;
  }
  TCustomdxBarControl* bar = BarControl();
  TdxBarItemLink* link = ItemLink();
  if (!bar || !bar->HandleAllocated() || !link) return;
  POINT anchor;
  // In menus and vertical bars the window opens beside the item, at its top right corner;
  // otherwise below it, starting where the caption ends.
  if (IsMenu() || IsVerticalBar()) {
    anchor = POINT{link->ItemRect.right, link->ItemRect.top};
  } else {
    anchor = POINT{link->ItemRect.left + CaptionWidth(), link->ItemRect.bottom};
  }
  ::ClientToScreen(bar->Handle(), &anchor);
  combo->DropDown(anchor.x, anchor.y);
  // DropDown may have closed the window again, moved the focus or destroyed the control, so each
  // is tested before the editor takes the keyboard back.
  if (Alive(self) && dropped_down_ && Focused() && EditWindow()) ::SetFocus(EditWindow());
}

void TCustomdxBarComboControl::ChooseEntry(int index) {
  (void)index;
  SetDroppedDown(false);
}

void TCustomdxBarComboControl::Deactivate(bool immediately) {
  // Closing runs CloseUp, after which this control may be gone.
  TdxBarWatch self = Watch();
  SetDroppedDown(false);
  if (!Alive(self)) return;
  TdxBarEditControl::Deactivate(immediately);
}

void TCustomdxBarComboControl::WndProc(TMessage& message) {
  TdxBarWatch self = Watch();
  TCustomdxBarCombo* combo = Combo();
  UINT msg = message.Msg;
  if (msg == WM_KEYDOWN && message.WParam == VK_F4) {
    SetDroppedDown(!dropped_down_);
    message.Result = 0;
    return;
  }
  // A list combo's list takes only key strokes: a typed "(" has the code of Down.
  bool list_combo = dynamic_cast<TdxBarCustomCombo*>(combo) != nullptr;
  if (dropped_down_ && combo && (msg == WM_KEYDOWN || msg == WM_KEYUP || (msg == WM_CHAR && !list_combo))) {
    HWND window = combo->GetDropDownWindow();
    // Only keys the combo accepts go to the drop-down window; the rest carry on to the editor.
    if (window && combo->CheckKeyForDropDownWindow(static_cast<uint16_t>(message.WParam), KeyboardShiftState())) {
      message.Result = ::SendMessageW(window, msg, message.WParam, message.LParam);
      return;
    }
    if (!Alive(self)) return;
  }
  if ((msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP) && (message.WParam == VK_UP || message.WParam == VK_DOWN) &&
      IsKeyDown(VK_MENU)) {
    // The key press toggles the window. The release is swallowed as well, so the editor sees
    // neither.
    if (msg == WM_SYSKEYDOWN) SetDroppedDown(!dropped_down_);
    message.Result = 0;
    return;
  }
  // The editor handles the message first, so MouseAfterEdit sees the focus state that a press
  // leaves behind.
  TdxBarEditControl::WndProc(message);
  if (!Alive(self)) return;
  MouseAfterEdit(message);
}

void TCustomdxBarComboControl::MouseAfterEdit(TMessage& message) {
  if (message.Msg != WM_LBUTTONDOWN && message.Msg != WM_LBUTTONUP) return;
  if (!EditWindow() || !Focused()) return;
  bool press = message.Msg == WM_LBUTTONDOWN;
  if (press) dropped_at_press_ = dropped_down_;
  // With the editor hidden, the whole value area acts as the button. Both rectangles are in bar
  // coordinates and are mapped to the edit window, which the message's point refers to.
  RECT button = HidesEditor() ? value_rect_ : drop_button_rect_;
  TCustomdxBarControl* bar = BarControl();
  if (!bar || !bar->HandleAllocated()) return;
  ::MapWindowPoints(bar->Handle(), EditWindow(), reinterpret_cast<POINT*>(&button), 2);
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (!::PtInRect(&button, p)) return;
  if (!press) return;
  // The release goes to the list (or the editor), never to the tool bar.
  if (auto* toolbar = dynamic_cast<TdxBarControl*>(bar)) toolbar->ClearMousePressedOnControl();
  // The press opens a closed list; a press on the button of an open list closes it.
  SetDroppedDown(!dropped_at_press_);
}

void TCustomdxBarComboControl::PaintButtonPart(HDC dc, const RECT& area, bool selected) {
  bool flat = IsFlat();
  bool enabled = Enabled();
  RECT r = area;
  // MouseAfterEdit tests presses against these two rectangles, so they must follow the last
  // painted layout. Without a link the value area is empty and no press can hit it.
  drop_button_rect_ = area;
  value_rect_ = RECT{0, 0, 0, 0};
  if (TdxBarItemLink* link = ItemLink()) {
    value_rect_ = link->ItemRect;
    value_rect_.left += CaptionWidth();
    ::InflateRect(&value_rect_, flat ? -1 : -2, flat ? -1 : -2);
  }
  TCustomdxBarControl* bar = BarControl();
  COLORREF text = ::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (flat && selected) {
    ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    RECT inside = r;
    ::InflateRect(&inside, -1, -1);
    ::FillRect(dc, &inside, bar ? bar->SelectedBrush() : BarBrush());
  } else if (!flat && enabled && selected) {
    ::FillRect(dc, &r, BarBrush());
    RECT edge = r;
    ::DrawEdge(dc, &edge, dropped_down_ ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    ::FillRect(dc, &r, BarBrush());
    ::FrameRect(dc, &r, enabled ? BarBrush() : ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  }
  // Outside the flat style the triangle shifts one pixel right and down while the list is open, to
  // look pressed.
  DrawTriangle(dc, r, text, dropped_down_ && !flat ? 1 : 0);
}

// ---- TdxBarComboControl --------------------------------------------------------------

TdxBarCustomCombo* TdxBarComboControl::ListCombo() const { return dynamic_cast<TdxBarCustomCombo*>(Item()); }

void TdxBarComboControl::ShowEntry(int index) {
  TdxBarCustomCombo* combo = ListCombo();
  if (!combo) return;
  std::string text = index >= 0 && index < combo->Items().Count() ? combo->Items().Strings(index) : combo->Text();
  SetEditTextGuarded(text);
  // Selecting the whole text lets the next typed character replace it.
  if (EditWindow() && Focused()) ::SendMessageW(EditWindow(), EM_SETSEL, 0, -1);
  if (HidesEditor()) Repaint();
}

void TdxBarComboControl::SetFocused(bool value) {
  if (value && !Focused()) {
    // Browsing starts from the item's index and then changes only item_index_, so the item keeps
    // its value until Enter or Tab.
    if (TdxBarCustomCombo* combo = ListCombo()) item_index_ = combo->ItemIndex();
  }
  TCustomdxBarComboControl::SetFocused(value);
}

void TdxBarComboControl::SelectEntry(int index) {
  // A negative index means no entry and leaves the editor as it is.
  if (index < 0) return;
  item_index_ = index;
  ShowEntry(index);
}

void TdxBarComboControl::ChooseEntry(int index) {
  TdxBarWatch self = Watch();
  // The order matters: the entry's text must be in the editor and the list closed before Enter is
  // sent, because WndProc commits only when the text equals the entry.
  SelectEntry(index);
  TCustomdxBarComboControl::ChooseEntry(index);
  // Taking an entry from the list confirms it as Enter would.
  if (Alive(self) && Focused() && EditWindow()) ::SendMessageW(EditWindow(), WM_KEYDOWN, VK_RETURN, 0);
}

void TdxBarComboControl::SyncCurrentText() {
  TdxBarCustomCombo* combo = ListCombo();
  if (!combo || !Focused()) return;
  std::string text = GetText();
  int count = combo->Items().Count();
  // An index whose entry still equals the text is kept, so with duplicate entries the selection
  // does not jump to another one.
  if (!(item_index_ >= 0 && item_index_ < count && combo->Items().Strings(item_index_) == text)) {
    item_index_ = combo->FindPrefix(text);
  }
  if (!DroppedDown()) return;
  TdxBarDropDownListBox& list = combo->ListBox();
  // Only a full match, ignoring case, is highlighted. If "Gr" leads FindPrefix to "Green", the
  // list scrolls there with nothing selected.
  if (item_index_ >= 0 && item_index_ < count && AnsiCompareText(combo->Items().Strings(item_index_), text) == 0) {
    list.SetItemIndex(item_index_);
  } else {
    list.SetItemIndex(-1);
    if (item_index_ >= 0) list.SetTopIndex(item_index_);
  }
}

void TdxBarComboControl::WndProc(TMessage& message) {
  TdxBarWatch self = Watch();
  TdxBarCustomCombo* combo = ListCombo();
  if (message.Msg == WM_KEYDOWN && combo && Focused()) {
    bool plain = !IsKeyDown(VK_SHIFT) && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU);
    if ((message.WParam == VK_UP || message.WParam == VK_DOWN) && plain && !DroppedDown()) {
      int count = combo->Items().Count();
      // From -1, Down gives 0 and Up gives -2, which is refused. At either end the entry stays,
      // but the key is still consumed.
      int index = item_index_ + (message.WParam == VK_DOWN ? 1 : -1);
      if (count > 0 && index >= 0 && index < count) {
        item_index_ = index;
        ShowEntry(index);
      }
      message.Result = 0;
      return;
    }
    // Text that differs from the entry is not committed here; the key then goes to the base class
    // like any other.
    if ((message.WParam == VK_RETURN || message.WParam == VK_TAB) && item_index_ != -1 &&
        item_index_ < combo->Items().Count() && GetText() == combo->Items().Strings(item_index_)) {
      combo->SetItemIndex(item_index_);
      if (!Alive(self)) return;
      // Setting the index may have closed the editor, and then the key must not reach it.
      if (!EditWindow() || !::IsWindowVisible(EditWindow())) return;
    }
  }
  TCustomdxBarComboControl::WndProc(message);
}

TdxBarItemControl* CreateComboControl(TdxBarItemLink* link) { return new TCustomdxBarComboControl(link); }
TdxBarItemControl* CreateListComboControl(TdxBarItemLink* link) { return new TdxBarComboControl(link); }
