/*
 * Implements the bar items a user presses or types into: setters store a property and, unless the
 * form is still loading, tell the controls of the item's links to repaint or lay out again.
 * Buttons with a shared group index act as a radio group, resolved by searching the manager's
 * items. Opening a combo runs a fixed sequence: the event handler, the window lookup, filling and
 * sizing the list, placing it, showing it, then the after-step. The stored text and item index of
 * a combo are kept in step from both sides, while a control being edited has its own text and
 * index, reached through CurItemLink.
 */
#include "bars/button_items.h"

#include <algorithm>

#include "bars/bar.h"
#include "bars/bar_control.h"
#include "bars/button_control.h"
#include "bars/combo_control.h"
#include "bars/dropdown_list_box.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/form.h"
#include "framework/strings.h"

namespace {

// The buttons of the manager with the same group index (checked style) except `button`.
std::vector<TdxBarButton*> GroupOf(const TdxBarButton* button) {
  std::vector<TdxBarButton*> group;
  TdxBarManager* manager = button->BarManager();
  // Index 0 means ungrouped, so buttons with 0 never count as partners; without a manager there is
  // nothing to search. Both cases give an empty group.
  if (!manager || button->GroupIndex() == 0) return group;
  for (int i = 0; i < manager->ItemCount(); ++i) {
    auto* other = dynamic_cast<TdxBarButton*>(manager->Items(i));
    if (other && other != button && other->GroupIndex() == button->GroupIndex() &&
        other->ButtonStyle() == TdxBarButtonStyle::bsChecked) {
      group.push_back(other);
    }
  }
  return group;
}

// Calls one parameterless method on the control of each link. Links without a control, or with one
// of another class, fail the cast and are passed over.
template <class Control>
void ForEachControl(TdxBarItem* item, void (Control::*operation)()) {
  for (int i = 0; i < item->LinkCount(); ++i) {
    if (auto* control = dynamic_cast<Control*>(item->Links(i)->Control())) (control->*operation)();
  }
}

}  // namespace

// ---- buttons -------------------------------------------------------------------------

void TdxBarButton::SetAllowAllUp(bool value) {
  if (value == allow_all_up_) return;
  allow_all_up_ = value;
  TdxBarManager* manager = BarManager();
  // An ungrouped button keeps the setting to itself. Otherwise the loop writes the fields
  // directly, since calling the setter on each member would start the same walk again.
  if (group_index_ == 0 || !manager) return;
  // Every button of the group follows, also one not checked now.
  for (int i = 0; i < manager->ItemCount(); ++i) {
    auto* other = dynamic_cast<TdxBarButton*>(manager->Items(i));
    if (other && other->group_index_ == group_index_) other->allow_all_up_ = value;
  }
}

void TdxBarButton::SetButtonStyle(TdxBarButtonStyle value) {
  if (value == button_style_) return;
  // Done while the old style is still set, so a pressed button is released with the usual
  // DownChanged notice. A group that must keep one button down can refuse this, which is why down_
  // is cleared again below.
  SetDown(false);
  button_style_ = value;
  down_ = false;
  if (!IsLoading()) ButtonStyleChanged();
  if (BarManager()) BarManager()->ItemChanged(this);
}

void TdxBarButton::SetDropDownEnabled(bool value) {
  if (value == drop_down_enabled_) return;
  drop_down_enabled_ = value;
  if (!IsLoading()) DropDownEnabledChanged();
}

void TdxBarButton::SetGroupIndex(int value) {
  // Only checked buttons can belong to a group; for other styles any index becomes 0. The style
  // therefore has to be set before the group index.
  if (button_style_ != TdxBarButtonStyle::bsChecked) value = 0;
  if (value == group_index_) return;
  group_index_ = value;
  // Runs with the new index in place, so the new group's rule decides: a pressed button comes up
  // if the index is 0, if all may be up, or if another member is down. Otherwise it stays down as
  // the group's pressed button.
  SetDown(false);
}

// Changes the pressed state under the group's rule. Example: A and B share index 1, all-up is not
// allowed and A is down. SetDown(false) on A returns with no change, as no other member is down;
// SetDown(true) on B finds A, presses B and then releases A.
void TdxBarButton::SetDown(bool value) {
  if (value == down_) return;
  // Only a check button is ever down, also as read from a form.
  if (value && button_style_ != TdxBarButtonStyle::bsChecked) return;
  // While the form loads, the value is stored as read: other members may not have their properties
  // yet, so neither the group rule nor a repaint is applied.
  if (IsLoading()) {
    down_ = value;
    return;
  }
  TdxBarButton* release = nullptr;
  if (group_index_ != 0) {
    std::vector<TdxBarButton*> group = GroupOf(this);
    if (!value) {
      bool other_down = std::any_of(group.begin(), group.end(), [](TdxBarButton* b) { return b->Down(); });
      if (!allow_all_up_ && !other_down) return;
    } else {
      auto it = std::find_if(group.begin(), group.end(), [](TdxBarButton* b) { return b->Down(); });
      if (it != group.end()) release = *it;
    }
  }
  // The new button goes down before the old one comes up, so the group is at no moment without a
  // pressed button. During this first DownChanged both buttons report Down.
  down_ = value;
  DownChanged();
  if (release) {
    // Written directly rather than through SetDown, as the choice is already made and needs no
    // second group search.
    release->down_ = false;
    release->DownChanged();
  }
}

void TdxBarButton::SetDropDownMenu(TdxBarPopupMenu* menu) { ReplaceLink(drop_down_menu_, menu); }

void TdxBarButton::SetLowered(bool value) {
  if (value == lowered_) return;
  lowered_ = value;
  if (!IsLoading()) RelayoutBars();
}

void TdxBarButton::SetPaintStyle(TdxBarPaintStyle value) {
  if (value == paint_style_) return;
  paint_style_ = value;
  if (!IsLoading()) PaintStyleChanged();
}

void TdxBarButton::ButtonStyleChanged() { ForEachControl<TdxBarButtonControl>(this, &TdxBarButtonControl::ButtonStyleChanged); }
void TdxBarButton::DownChanged() { ForEachControl<TdxBarButtonControl>(this, &TdxBarButtonControl::DownChanged); }
void TdxBarButton::DropDownEnabledChanged() {
  ForEachControl<TdxBarButtonControl>(this, &TdxBarButtonControl::DropDownEnabledChanged);
}

void TdxBarButton::PaintStyleChanged() {
  for (int i = 0; i < LinkCount(); ++i) {
    TdxBarItemLink* link = Links(i);
    // A link with its own paint style does not follow the item's, so its control has nothing to
    // update.
    if (link->UserDefine() & udPaintStyle) continue;
    if (auto* control = dynamic_cast<TdxBarButtonControl*>(link->Control())) control->PaintStyleChanged();
  }
}

// Tells whether the accelerator key counts for a link. In a tool bar it does only if the caption,
// and with it the underlined letter, is visible; without a link or outside a tool bar an enabled
// button always has it.
bool TdxBarButton::HasAccel(const TdxBarItemLink* link) const {
  if (!Enabled()) return false;
  if (!link || !dynamic_cast<TdxBar*>(link->Links()->Owner())) return true;
  TdxBarPaintStyle style = link->PaintStyle();
  if (style == TdxBarPaintStyle::psCaption || style == TdxBarPaintStyle::psCaptionGlyph) return true;
  // The stored style alone does not settle it: a standard button without glyph still shows its
  // caption, which only the control can tell.
  if (auto* control = dynamic_cast<TdxBarButtonControl*>(link->Control())) {
    TdxBarPaintStyle effective = control->EffectivePaintStyle();
    return effective == TdxBarPaintStyle::psCaption || effective == TdxBarPaintStyle::psCaptionGlyph;
  }
  return false;
}

void TdxBarButton::DoClick() {
  // The toggle comes before the inherited click handling, so code run from there sees the new
  // state. The click goes on even if the group refused the toggle.
  if (Enabled() && button_style_ == TdxBarButtonStyle::bsChecked) SetDown(!down_);
  TdxBarItem::DoClick();
}

void TdxBarButton::DropDown(int x, int y, bool by_mouse) {
  if (!drop_down_menu_) return;
  TdxBarItemLink* link = CurItemLink();
  TdxBarItemControl* control = link ? link->Control() : nullptr;
  // The size of the button the menu must not cover. In a menu window or vertical bar the menu
  // opens beside the button, so its width counts; in a horizontal bar it opens above or below, so
  // its height counts. Without a control on a bar both stay 0.
  int avoid_width = 0, avoid_height = 0;
  if (control && control->BarControl()) {
    RECT r = control->ItemLink()->ItemRect;
    TCustomdxBarControl* bar = control->BarControl();
    if (bar->IsMenuWindow() || dxBarIsVertical(bar)) {
      avoid_width = r.right - r.left;
    } else {
      avoid_height = r.bottom - r.top;
    }
  }
  drop_down_menu_->SetDroppedFromButton(control, !by_mouse);
  drop_down_menu_->PopupEx(x, y, 1, avoid_height, avoid_width);
}

void TdxBarButton::Notification(TComponent* component, TOperation operation) {
  TdxBarItem::Notification(component, operation);
  // A menu being destroyed announces itself with opRemove; the pointer must be dropped then, or
  // the next DropDown would use a dead menu.
  if (operation == TOperation::opRemove) DropLink(drop_down_menu_, component);
}

// ---- edit items ----------------------------------------------------------------------

void TdxBarEdit::SetShowCaption(bool value) {
  if (value == show_caption_) return;
  show_caption_ = value;
  if (!IsLoading()) RelayoutBars();
}

void TdxBarEdit::SetWidth(int value) {
  ClampItemWidth(value);
  if (value == width_) return;
  width_ = value;
  if (!IsLoading()) WidthChanged();
}

void TdxBarEdit::WidthChanged() {
  for (int i = 0; i < LinkCount(); ++i) {
    TdxBarItemLink* link = Links(i);
    // Links with a width of their own keep it, so only controls that use the item's width are
    // told.
    if (!(link->UserDefine() & udWidth) && link->Control()) link->Control()->WidthChanged();
  }
}

bool TdxBarEdit::HasAccel(const TdxBarItemLink* link) const {
  return Enabled() && (show_caption_ || !link || !dynamic_cast<TdxBar*>(link->Links()->Owner()));
}

void TdxBarEdit::DrawValue(TCanvas& canvas, RECT rect, TdxBarItemLink* link) {
  canvas.FillRect(rect);
  rect.left += 2;
  rect.right -= 2;
  if (IsOwnerFlat()) rect.top += 2;
  // Only the link being edited shows the text in progress; the item's other links keep showing the
  // stored text.
  std::string text = link && link == CurItemLink() ? CurText() : Text();
  int old_mode = ::SetBkMode(canvas.Handle(), TRANSPARENT);
  // DT_NOPREFIX draws an ampersand in the text as it is instead of underlining the next letter.
  canvas.DrawText(text, rect, DT_NOPREFIX);
  ::SetBkMode(canvas.Handle(), old_mode);
}

// ---- combos --------------------------------------------------------------------------

void TCustomdxBarCombo::SetShowEditor(bool value) {
  if (value == !HideEditor) return;
  HideEditor = !value;
  if (!IsLoading()) RelayoutBars();
}

bool TCustomdxBarCombo::CheckKeyForDropDownWindow(uint16_t key, TShiftState shift) {
  // By default the drop-down window gets each key except Escape, Enter and Tab. The handler
  // receives the result by reference and can turn it either way.
  bool result = key != VK_ESCAPE && key != VK_RETURN && key != VK_TAB;
  if (OnCheckKeyForDropDownWindow) OnCheckKeyForDropDownWindow(this, key, shift, result);
  return result;
}

HWND TCustomdxBarCombo::GetDropDownWindow() {
  HWND window = nullptr;
  if (OnGetDropDownWindow) OnGetDropDownWindow(this, window);
  return window;
}

void TCustomdxBarCombo::CloseUp() {
  if (HWND window = GetDropDownWindow()) ::ShowWindow(window, SW_HIDE);
  if (OnCloseUp) OnCloseUp(this);
}

// Flips or shifts the window to fit. Example for a horizontal bar: work area 0,0 to 1024,768,
// wanted 950,700, window 200x150, control 100x22. Since 1150 > 1024, x becomes 824; since 850 >
// 768 and the 68 below is less than the 678 above the control, y becomes 700 - 22 - 150 = 528.
// With more room below than above it does not flip. A vertical bar swaps the roles of the axes.
POINT dxBarAdjustDropDownPosition(POINT wanted, SIZE window, SIZE control, bool horizontal_bar, const RECT& work_area) {
  POINT p = wanted;
  if (horizontal_bar) {
    if (p.x + window.cx > work_area.right) p.x = work_area.right - window.cx;
    if (p.y + window.cy > work_area.bottom && work_area.bottom - p.y < p.y - control.cy - work_area.top) {
      p.y = p.y - control.cy - window.cy;
    }
  } else {
    if (p.x + window.cx > work_area.right && work_area.right - p.x < p.x - control.cx - work_area.left) {
      p.x = p.x - control.cx - window.cx;
    }
    if (p.y + window.cy > work_area.bottom) p.y = work_area.bottom - window.cy;
  }
  // Kept on the monitor's work area (a monitor may lie left of or above the primary).
  p.x = std::max(p.x, work_area.left);
  // The top-left clamp comes last and wins: a window larger than the work area runs over the right
  // or bottom edge, so its start stays visible.
  p.y = std::max(p.y, work_area.top);
  return p;
}

void TCustomdxBarCombo::DropDown(int x, int y) {
  // The handler runs before the window is looked up and sized, so entries it adds are already
  // counted in the list's size.
  if (OnDropDown) OnDropDown(this);
  HWND window = GetDropDownWindow();
  if (!window) return;
  UpdateDropDownWindow();
  RECT r;
  ::GetWindowRect(window, &r);
  // The size is read after UpdateDropDownWindow, which may have changed it. The window is then
  // moved while still hidden and shown by a second call, so it does not flash at its old place.
  SIZE size{r.right - r.left, r.bottom - r.top};
  SIZE control_size{0, 0};
  bool horizontal = true;
  if (TdxBarItemLink* link = CurItemLink()) {
    control_size = SIZE{link->ItemRect.right - link->ItemRect.left, link->ItemRect.bottom - link->ItemRect.top};
    // A combo in a menu window or vertical bar drops sideways. Without a link or bar the
    // horizontal case applies, with a control size of 0.
    if (TCustomdxBarControl* bar = link->BarControl()) horizontal = !bar->IsMenuWindow() && !dxBarIsVertical(bar);
  }
  POINT p = dxBarAdjustDropDownPosition(POINT{x, y}, size, control_size, horizontal, dxBarGetWorkArea(POINT{x, y}));
  ::SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  AfterDropDown();
}

TdxBarCustomCombo::TdxBarCustomCombo(TComponent* owner) : TCustomdxBarCombo(owner) {
  items_.OnChange = TNotifyEvent(this, &TdxBarCustomCombo::ItemsChanged);
}

TdxBarCustomCombo::~TdxBarCustomCombo() {
  // Unhooked first, so that no change notice reaches an object being torn down. The list box goes
  // next, while the item it was created with still exists.
  items_.OnChange = nullptr;
  list_box_.reset();
}

// Creates the list on first use; one list serves all links of the item. The callbacks look up the
// current link on each call instead of keeping a control, as the active control changes between
// openings.
TdxBarDropDownListBox& TdxBarCustomCombo::ListBox() {
  if (!list_box_) {
    list_box_ = std::make_unique<TdxBarDropDownListBox>(this);
    list_box_->OnSelect = [this](int index) {
      TdxBarItemLink* link = CurItemLink();
      if (auto* control = link ? dynamic_cast<TCustomdxBarComboControl*>(link->Control()) : nullptr) {
        control->SelectEntry(index);
      }
    };
    list_box_->OnChoose = [this](int index) {
      TdxBarItemLink* link = CurItemLink();
      if (auto* control = link ? dynamic_cast<TCustomdxBarComboControl*>(link->Control()) : nullptr) {
        control->ChooseEntry(index);
      }
    };
  }
  return *list_box_;
}

TCanvas* TdxBarCustomCombo::GetCanvas() { return canvas_ ? canvas_ : &ListBox().ListCanvas(); }

HWND TdxBarCustomCombo::GetDropDownWindow() {
  // A window supplied by the event handler takes precedence; the built-in list is used only when
  // there is none.
  HWND window = TCustomdxBarCombo::GetDropDownWindow();
  if (window) return window;
  return ListBox().Handle();
}

void TdxBarCustomCombo::UpdateDropDownWindow() {
  TdxBarDropDownListBox& list = ListBox();
  std::vector<std::string> entries;
  for (int i = 0; i < items_.Count(); ++i) entries.push_back(items_.Strings(i));
  list.HandleNeeded();
  TdxBarItemLink* shown = CurItemLink();
  TdxBarItemControl* shown_control = shown ? shown->Control() : nullptr;
  TCustomdxBarControl* bar = shown_control ? shown_control->BarControl() : nullptr;
  // The font must be set before the width and height are computed below, because entries are
  // measured with the list's font.
  list.TakeFont(bar ? bar->FontHandle() : nullptr);
  list.SetItems(entries);
  int control_width = 0, caption_width = 0;
  if (TdxBarItemLink* link = CurItemLink()) {
    control_width = link->ItemRect.right - link->ItemRect.left;
    if (auto* control = dynamic_cast<TdxBarEditControl*>(link->Control())) caption_width = control->CaptionWidth();
  }
  int width = GetDropDownWidth(control_width, caption_width);
  int height = DropDownListHeight();
  ::SetWindowPos(list.Handle(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TdxBarCustomCombo::DropDown(int x, int y) {
  TdxBarManager* manager = BarManager();
  TCustomForm* form = manager ? manager->OwnerForm() : nullptr;
  // Set before the inherited call shows the list, so it appears with the form as owner. A form
  // without a window handle gives no owner.
  ListBox().SetOwnerWindow(form && form->HandleAllocated() ? form->Handle() : nullptr);
  TCustomdxBarCombo::DropDown(x, y);
  TdxBarItemLink* link = CurItemLink();
  if (auto* control = link ? dynamic_cast<TCustomdxBarComboControl*>(link->Control()) : nullptr) {
    control->SyncCurrentText();
  }
}

void TdxBarCustomCombo::AfterDropDown() {
  TdxBarDropDownListBox& list = ListBox();
  list.CapturedAfterDropDown = false;
  // GetAsyncKeyState reports physical buttons, so with swapped buttons the primary one is the
  // right. A negative result means it is still held: the list then captures the mouse, and the
  // user can drag from the control into the list and release there.
  int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
  if (::GetAsyncKeyState(button) < 0) list.CaptureMouse();
}

void TdxBarCustomCombo::CloseUp() {
  TCustomdxBarCombo::CloseUp();
  if (list_box_) {
    // Capture is released only if the list holds it, so that another window's capture is left
    // alone.
    if (list_box_->HandleAllocated() && ::GetCapture() == list_box_->Handle()) ::ReleaseCapture();
    list_box_->SetOwnerWindow(nullptr);
  }
}

void TdxBarCustomCombo::ItemsChanged(TObject*) {
  if (item_index_ >= items_.Count()) {
    item_index_ = -1;
  } else {
    RepaintControls();
  }
}

void TdxBarCustomCombo::SetItemIndex(int value) { item_index_ = value; }

void TdxBarCustomCombo::SetSorted(bool value) {
  if (value == items_.Sorted()) return;
  items_.SetSorted(value);
  item_index_ = items_.IndexOf(Text());
  // IndexOf can return an entry that differs from the text, for instance in case. The scan then
  // looks for an exact match, and the IndexOf result stays if there is none.
  if (item_index_ >= 0 && items_.Strings(item_index_) != Text()) {
    for (int i = 0; i < items_.Count(); ++i) {
      if (items_.Strings(i) == Text()) item_index_ = i;
    }
  }
}

void TdxBarCustomCombo::SetText(const std::string& value) {
  // An index that already names this text is kept. With duplicates at 1 and 4 and index 4 chosen,
  // a plain search would jump back to 1. Otherwise the first exact match is taken, or -1 for text
  // not in the list.
  if (!(item_index_ >= 0 && item_index_ < items_.Count() && items_.Strings(item_index_) == value)) {
    item_index_ = -1;
    for (int i = 0; i < items_.Count(); ++i) {
      if (items_.Strings(i) == value) {
        item_index_ = i;
        break;
      }
    }
  }
  TCustomdxBarCombo::SetText(value);
}

bool TdxBarCustomCombo::CheckKeyForDropDownWindow(uint16_t key, TShiftState shift) {
  // Only the unmodified arrow and page keys go to the list; the rest, and any combination with
  // Shift, Ctrl or Alt, stay with the edit field.
  return shift == 0 && (key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT);
}

void TdxBarCustomCombo::MeasureItem(int index, int& height) {
  // The height comes from a fixed ItemHeight, else from the canvas being painted on, else from the
  // list's font on a temporary screen DC. OnMeasureItem has the last word in each case.
  if (ItemHeight >= 1) {
    height = ItemHeight;
  } else {
    TCanvas* canvas = canvas_;
    if (canvas) {
      height = canvas->TextHeight("Qq");
    } else {
      HDC screen = ::GetDC(nullptr);
      measure_canvas_.SetHandle(screen);
      measure_canvas_.Font.Assign(ListBox().ListFont());
      height = measure_canvas_.TextHeight("Qq");
      // The canvas must let go of the DC before it is released, or it would keep an invalid
      // handle.
      measure_canvas_.SetHandle(nullptr);
      ::ReleaseDC(nullptr, screen);
    }
  }
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TdxBarCustomCombo::MeasureItemWidth(int index, int& width) {
  HDC screen = ::GetDC(nullptr);
  measure_canvas_.SetHandle(screen);
  measure_canvas_.Font.Assign(ListBox().ListFont());
  // The extra 2 matches the left margin DrawItem leaves before the text. An index outside the list
  // measures the item's own text.
  width = measure_canvas_.TextWidth(index >= 0 && index < items_.Count() ? items_.Strings(index) : Text()) + 2;
  measure_canvas_.SetHandle(nullptr);
  ::ReleaseDC(nullptr, screen);
}

int TdxBarCustomCombo::DropDownListHeight() {
  int height = 4;
  int count = std::min(items_.Count(), DropDownCount);
  for (int i = 0; i < count; ++i) {
    int h = 0;
    MeasureItem(i, h);
    height += h;
  }
  return height;
}

int TdxBarCustomCombo::GetDropDownWidth(int control_width, int caption_width) {
  if (DropDownWidth >= 1) return DropDownWidth;
  int scroll = items_.Count() > DropDownCount ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  // The list is at least as wide as the control without its caption. Example without scroll bar:
  // control 150 and caption 40 give 106; a widest entry of 120 raises that, and the result is 120
  // + 4 = 124. The scroll bar's width is set aside only when there are more entries than
  // DropDownCount.
  int width = control_width - caption_width - 4 - scroll;
  for (int i = 0; i < items_.Count(); ++i) {
    int w = 0;
    MeasureItemWidth(i, w);
    width = std::max(width, w);
  }
  return width + 4 + scroll;
}

void TdxBarCustomCombo::DrawItem(int index, RECT rect, unsigned state) {
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  TCanvas* canvas = GetCanvas();
  canvas->FillRect(rect);
  std::string text = index >= 0 && index < items_.Count() ? items_.Strings(index) : Text();
  // canvas_ is set only while a control's field is painted, so the flat style's 2 pixel shift
  // applies there and not to rows of the list.
  int top = rect.top + (IsOwnerFlat() && canvas_ ? 2 : 0);
  canvas->TextOut(rect.left + 2, top, text);
  if (state & ODS_FOCUS) canvas->DrawFocusRect(rect);
}

void TdxBarCustomCombo::DrawValue(TCanvas& canvas, RECT rect, TdxBarItemLink* link) {
  TCanvas* saved = canvas_;
  // Redirects DrawItem to the control's canvas for this call. The old value is put back on an
  // exception too, or later list drawing would go to a canvas that may be gone.
  canvas_ = &canvas;
  int index = item_index_;
  auto* control = link && link == CurItemLink() ? dynamic_cast<TdxBarComboControl*>(link->Control()) : nullptr;
  // The control being edited can stand on another entry than the item, so its own index is drawn.
  if (control) index = control->ItemIndex();
  try {
    DrawItem(index, rect, 0);
  } catch (...) {
    canvas_ = saved;
    throw;
  }
  canvas_ = saved;
}

// Example: for "arial b", "Arial" agrees in 5 characters and "Arial Black" in all 7, so the latter
// wins and the search ends. On a tie the earlier entry stays; empty text gives -1.
int TdxBarCustomCombo::FindPrefix(const std::string& text) const {
  std::string wanted = AnsiUpperCase(text);
  int best = -1;
  size_t best_length = 0;
  for (int i = 0; i < items_.Count(); ++i) {
    std::string entry = AnsiUpperCase(items_.Strings(i));
    size_t common = 0;
    while (common < entry.size() && common < wanted.size() && entry[common] == wanted[common]) ++common;
    if (common > best_length) {
      best = i;
      best_length = common;
      if (common == wanted.size()) break;
    }
  }
  return best;
}

void TdxBarCustomCombo::CurChange() {
  // Handlers run by the inherited call may destroy this item, so the watch is taken first and
  // checked before any member is used again.
  TdxBarWatch alive = Watch();
  TCustomdxBarCombo::CurChange();
  if (!Alive(alive)) return;
  // The active control's own index and the open list follow the text being typed.
  TdxBarItemLink* link = CurItemLink();
  if (auto* control = link ? dynamic_cast<TCustomdxBarComboControl*>(link->Control()) : nullptr) {
    control->SyncCurrentText();
  }
}

void TdxBarCombo::SetItemIndex(int value) {
  if (value < 0 || value >= Items().Count()) value = -1;
  // The index is stored before the text, so that SetText finds it already fitting and keeps it,
  // even if an earlier entry has the same text.
  TdxBarCustomCombo::SetItemIndex(value);
  std::string text = value >= 0 ? Items().Strings(value) : std::string();
  // The text does not change here, for instance between two equal entries, so SetText is not
  // called and the repaint and the change notice are made directly.
  if (text == Text()) {
    RepaintControls();
    Change();
    RepaintControls();
  } else {
    SetText(text);
  }
}
