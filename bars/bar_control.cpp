/*
 * Runs the window common to tool bars and menus: it creates the controls of its item links,
 * measures and paints them, and turns mouse and keyboard input into selection, activation and
 * execution. Windows opened from one another are joined through parent_bar_, and menu mode means
 * being on the path from the active bar control up to its root. Input enters at Dispatch, which
 * filters it and picks a handler; changes of selection end in SetSelected. Activating,
 * deactivating or executing a control can destroy windows, so handlers take a Watch beforehand and
 * test it before they use members again.
 */
#include "bars/bar_control.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar.h"
#include "bars/button_control.h"
#include "bars/customizing_hooks.h"
#include "bars/drawing.h"
#include "bars/sub_items.h"
#include "bars/hints.h"
#include "bars/inplace_edit.h"
#include "bars/item_drag.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/popup_menu.h"
#include "bars/quick_customizing.h"
#include "bars/submenu_control.h"
#include "bars/subitem_control.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/handles.h"
#include "framework/hint.h"
#include "framework/strings.h"

namespace {

const wchar_t kBarWindowClass[] = L"ParloxBarControl";

// WM_MOUSELEAVE lies in neither range, so DropsMouseOutsideChain lets it through and a window
// outside the chain can still drop its hot item.
bool IsMouseMessage(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK);
}

// The coordinates are read as signed values: under mouse capture the point can lie left of or
// above the client area, where an unsigned read would turn -1 into 65535.
POINT MessagePoint(const TMessage& message) { return POINT{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)}; }

}  // namespace

// ---- the chain -----------------------------------------------------------------------

TCustomdxBarControl* ActiveBarWindow() { return dxBarActiveBarControl(); }

bool IsInMenuMode(const TCustomdxBarControl* window) { return window && window->InActiveChain(); }

// Starts at the active end, because CloseChain works from a window up to its parents and not down
// to its children.
void CloseActiveChain() {
  if (TCustomdxBarControl* active = ActiveBarWindow()) active->CloseChain();
}

// Climbs by ParentBar and, for a submenu without one, by the bar that holds its owner control. The
// climb stops at a window that is being destroyed and returns that window, so the result need not
// be the real root during teardown. Null gives null.
TCustomdxBarControl* dxBarRootBarControl(TCustomdxBarControl* control) {
  TCustomdxBarControl* current = control;
  while (current && !current->IsDestroyingWindow()) {
    if (current->ParentBar()) {
      current = current->ParentBar();
      continue;
    }
    auto* menu = dynamic_cast<TdxBarSubMenuControl*>(current);
    if (menu && menu->OwnerControl() && menu->OwnerControl()->BarControl()) {
      current = menu->OwnerControl()->BarControl();
      continue;
    }
    break;
  }
  return current;
}

// A chain that begins with a popup menu has a menu window as its root and therefore gives nullptr
// here.
TCustomdxBarControl* dxBarRootToolbar(TCustomdxBarControl* control) {
  TCustomdxBarControl* root = dxBarRootBarControl(control);
  return root && !root->IsMenuWindow() ? root : nullptr;
}

TCustomdxBarControl* dxBarItemControlRoot(TdxBarItemControl* control) {
  return control ? dxBarRootBarControl(control->BarControl()) : nullptr;
}

TCustomdxBarControl* dxBarItemControlRootToolbar(TdxBarItemControl* control) {
  return control ? dxBarRootToolbar(control->BarControl()) : nullptr;
}

// The cast fails for null and for windows that are not a TdxBarControl, such as menus, so those
// count as not vertical.
bool dxBarIsVertical(const TCustomdxBarControl* control) {
  auto* bar = dynamic_cast<const TdxBarControl*>(control);
  return bar && (bar->DockingStyle() == TdxBarDockingStyle::dsLeft || bar->DockingStyle() == TdxBarDockingStyle::dsRight);
}

// dxBarIsVertical is tested first: it is true only if the same cast succeeds, so bar cannot be
// null when Bar() is read.
bool dxBarIsRotated(const TCustomdxBarControl* control) {
  auto* bar = dynamic_cast<const TdxBarControl*>(control);
  return dxBarIsVertical(control) && bar->Bar() && bar->Bar()->RotateWhenVertical();
}

// ---- creation and destruction --------------------------------------------------------

TCustomdxBarControl::TCustomdxBarControl(TdxBarManager* manager) : TCustomControl(nullptr), manager_(manager) {
  dxBarAddBarControl(this);
  color_ = clBtnFace;
  SetVisible(false);
  SetBounds(100, 100, 50, 30);
}

// Cuts the references others hold to this window before its handle goes. The manager's selected
// item must be tested before DestroyControls, because OwnsControl looks through the controls that
// the links still hold.
TCustomdxBarControl::~TCustomdxBarControl() {
  destroying_ = true;
  if (manager_ && manager_->SelectedItem() && OwnsControl(manager_->SelectedItem())) manager_->SetSelectedItem(nullptr);
  if (manager_ && manager_->KeyboardMenuBar() == this) manager_->SetKeyboardMenuBar(nullptr);
  if (dxBarActiveBarControl() == this) dxBarSetActiveBarControl(nullptr);
  // A neighbour in the chain is changed only if it still points back here, so a connection it has
  // since made to another window survives. The links' BarControl is treated the same way below.
  if (child_bar_ && child_bar_->parent_bar_ == this) child_bar_->parent_bar_ = nullptr;
  if (parent_bar_ && parent_bar_->child_bar_ == this) parent_bar_->child_bar_ = nullptr;
  DestroyControls();
  if (item_links_ && item_links_->BarControl() == this) item_links_->SetBarControl(nullptr);
  dxBarRemoveBarControl(this);
  DestroyWindowHandle();
}

void TCustomdxBarControl::SetItemLinks(TdxBarItemLinks* links) {
  item_links_ = links;
  if (links) links->SetBarControl(this);
}

// CS_DBLCLKS is what makes Windows send double-click messages; DoubleClickAsPress turns them back
// into presses where they are not wanted. The style is assigned and not added to, so nothing of
// the base class's style remains.
void TCustomdxBarControl::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kBarWindowClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  TCustomControl::CreateParams(params);
  params.class_name = kBarWindowClass;
  params.style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

// The order matters: CalcMetrics measures text with the current font, and the controls come last,
// when the heights and the digit width are known.
void TCustomdxBarControl::InitializeWnd() {
  ApplyFont();
  CalcMetrics();
  CreateControls();
}

// The controls hear of the end while the handle still exists, and only then are they destroyed.
// WM_DESTROY gives the same notice, which covers a window destroyed without passing through here.
void TCustomdxBarControl::DestroyWnd() {
  if (HandleAllocated()) dxBarCancelTrackMouseLeave(Handle());
  for (int i = 0; item_links_ && i < item_links_->Count(); ++i) {
    if (TdxBarItemControl* control = item_links_->Items(i)->Control()) control->WindowDestroying();
  }
  DestroyControls();
}

bool TCustomdxBarControl::IsFlat() const { return manager_ && manager_->IsFlat(); }

bool TCustomdxBarControl::IsFloatingFlat() const {
  return IsFlat() && docking_style_ == TdxBarDockingStyle::dsNone && !IsMenuWindow();
}

// ---- controls ------------------------------------------------------------------------

void TCustomdxBarControl::CreateControls() {
  if (!item_links_) return;
  for (int i = 0; i < item_links_->VisibleItemCount(); ++i) item_links_->VisibleItems(i)->CreateControl();
}

// Goes through all links, though CreateControls serves just the visible ones, because a link may
// have been hidden after its control was made. locked_ keeps RepaintControl from drawing while
// controls disappear; its old value is put back, so a call made under an outer lock does not end
// that lock.
void TCustomdxBarControl::DestroyControls() {
  if (!item_links_) return;
  bool locked = locked_;
  locked_ = true;
  for (int i = 0; i < item_links_->Count(); ++i) item_links_->Items(i)->DestroyControl();
  selected_control_ = nullptr;
  captured_control_ = nullptr;
  locked_ = locked;
}

// The selection is remembered by its link, since the control object itself is replaced. It is
// restored only while customizing and by plain assignment, so neither the manager nor the hint
// hears of a change; otherwise the selection is lost.
void TCustomdxBarControl::RecreateControls() {
  TdxBarItemLink* selected_link = selected_control_ ? selected_control_->ItemLink() : nullptr;
  bool keep = selected_link && IsCustomizing();
  DestroyControls();
  if (HandleAllocated()) CreateControls();
  if (keep && selected_link->Control()) selected_control_ = selected_link->Control();
}

// Compares the pointer with those the links hold now and never follows it. That lets handlers ask
// about a control that may have been destroyed by a call just made.
bool TCustomdxBarControl::OwnsControl(const TdxBarItemControl* control) const {
  if (!control || !item_links_) return false;
  for (int i = 0; i < item_links_->Count(); ++i) {
    if (item_links_->Items(i)->Control() == control) return true;
  }
  return false;
}

// Drops the references to a control that is going away: selection, status hint, mouse capture and
// the manager's selected item. It does not go through SetSelected, which would repaint the old
// control.
void TCustomdxBarControl::ForgetControl(TdxBarItemControl* control) {
  if (selected_control_ == control) {
    selected_control_ = nullptr;
    status_hint_.clear();
  }
  if (captured_control_ == control) {
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED
    // straight back into Dispatch.
    captured_control_ = nullptr;
    if (HandleAllocated() && ::GetCapture() == Handle()) ::ReleaseCapture();
  }
  if (manager_ && manager_->SelectedItem() == control) manager_->SetSelectedItem(nullptr);
}

// ---- metrics -------------------------------------------------------------------------

SIZE TCustomdxBarControl::TextExtent(const std::string& text) const {
  // Measuring in a memory DC works before the bar has a window and leaves a DC in use for painting
  // untouched. The old font is selected back before the DC is deleted, so PaintFont is never held
  // by a dead DC.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, PaintFont());
  std::wstring wide = ToWide(text);
  SIZE size{0, 0};
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  return size;
}

// Derives the sizes from the character 0. With a text height of 13, bar_item_height_ is 19 and
// row_unit_ is max(4, 19 / 5) = 4; with a height of 24 they are 30 and 6.
void TCustomdxBarControl::CalcMetrics() {
  int h0 = TextExtent("0").cy;
  bar_item_height_ = h0 + 6;
  row_unit_ = std::max(4, (h0 + 6) / 5);
  // Menu sizes are measured with FontHandle, which may differ from the PaintFont that TextExtent
  // uses, so the measuring is done separately. A digit 6 wide and 13 high gives a digit_width_ of
  // 11 and a menu_item_height_ of 19, or 20 in the flat style.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, FontHandle());
  SIZE zero{0, 0};
  ::GetTextExtentPoint32W(dc, L"0", 1, &zero);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
  menu_item_height_ = zero.cy + 6 + (IsFlat() ? 1 : 0);
  digit_width_ = 2 * zero.cx - 1;
}

HFONT TCustomdxBarControl::FontHandle() const { return manager_ ? manager_->MenuFontHandle() : nullptr; }

bool TCustomdxBarControl::CustomizingAllowed() const { return manager_ && manager_->IsDesigning(); }

// Wider than CustomizingAllowed above, which holds only while designing; ControlAt depends on the
// difference.
bool TCustomdxBarControl::IsCustomizing() const { return manager_ && manager_->IsCustomizingOrDesigning(); }

RECT TCustomdxBarControl::GetItemRect(const TdxBarItemControl* control) const {
  return control && control->ItemLink() ? control->ItemLink()->ItemRect : RECT{0, 0, 0, 0};
}

RECT TCustomdxBarControl::GetControlRect(const TdxBarItemControl* control, int) const { return GetItemRect(control); }

// The caller owns the region and must delete it; ControlAtPos does so through GdiObjectHandle.
HRGN TCustomdxBarControl::GetControlRegion(const TdxBarItemControl* control) const {
  RECT r = GetControlRect(control, 1);
  return ::CreateRectRgnIndirect(&r);
}

// The brushes from GetSysColorBrush belong to the system, so callers must not delete what the
// brush methods here return.
HBRUSH TCustomdxBarControl::BkBrush() const {
  return IsFlat() && manager_ ? manager_->FlatBackgroundBrush() : ::GetSysColorBrush(COLOR_BTNFACE);
}
HBRUSH TCustomdxBarControl::SubBrush() const {
  return IsFlat() && manager_ ? manager_->FlatSecondBrush() : dxBarCheckerBrush();
}
HBRUSH TCustomdxBarControl::FaceBrush() const {
  return IsFlat() && manager_ ? manager_->FlatThirdBrush() : ::GetSysColorBrush(COLOR_BTNFACE);
}
HBRUSH TCustomdxBarControl::SelectedBrush() const {
  return IsFlat() && manager_ ? manager_->FlatSelectionBrush() : ::GetSysColorBrush(COLOR_HIGHLIGHT);
}

// A window counts as its own ancestor; null has none, so the answer is then false.
bool TCustomdxBarControl::IsAncestorOf(const TCustomdxBarControl* window) const {
  for (const TCustomdxBarControl* w = window; w; w = w->parent_bar_) {
    if (w == this) return true;
  }
  return false;
}

// Looks from the active window upward only. If bar A opened menu B and B opened C, all three are
// in the chain while C is active, but C is not while B is active.
bool TCustomdxBarControl::InActiveChain() const {
  for (const TCustomdxBarControl* w = dxBarActiveBarControl(); w; w = w->parent_bar_) {
    if (w == this) return true;
  }
  return false;
}

// Follows parent_bar_ alone, whereas dxBarRootBarControl also climbs through a submenu's owner
// control, so the two can give different windows.
TCustomdxBarControl* TCustomdxBarControl::ChainRoot() {
  TCustomdxBarControl* w = this;
  while (w->parent_bar_) w = w->parent_bar_;
  return w;
}

bool TCustomdxBarControl::CursorOverWindow() {
  if (!HandleAllocated()) return false;
  POINT cursor;
  ::GetCursorPos(&cursor);
  return dxBarWindowFromPoint(cursor) == Handle();
}

// Finds the first shown control whose region holds the point and tells on which side of it the
// point lies. Unlike ControlAt, it tests the larger control region, and outside_inner reports a
// point that is in the region but not in the item's own rectangle.
TCustomdxBarControl::ControlHit TCustomdxBarControl::ControlAtPos(POINT client_point) const {
  ControlHit hit;
  if (!item_links_) return hit;
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemControl* control = item_links_->ShownItems(i)->Control();
    if (!control) continue;
    RECT r = GetControlRect(control, 1);
    if (::IsRectEmpty(&r)) continue;
    GdiObjectHandle region(GetControlRegion(control));
    if (!region || !::PtInRegion(static_cast<HRGN>(region.get()), client_point.x, client_point.y)) continue;
    hit.control = control;
    RECT inner = GetItemRect(control);
    hit.outside_inner = !::PtInRect(&inner, client_point);
    // On a horizontal bar a point above the item's rectangle is also judged vertically. With top
    // 10 and bottom 30, y = 8 gives -2 < 22, so near_start is true; y = 20, the exact middle,
    // gives 10 < 10 and counts as the far half.
    hit.vertical = IsMenuWindow() || dxBarIsVertical(this) || client_point.y < inner.top;
    if (hit.vertical) {
      hit.near_start = client_point.y - inner.top < inner.bottom - client_point.y;
    } else {
      hit.near_start = client_point.x - inner.left < inner.right - client_point.x;
    }
    return hit;
  }
  return hit;
}

TdxBarItemControl* TCustomdxBarControl::ControlAt(POINT client_point) const {
  if (!item_links_) return nullptr;
  // A window that is being customized but does not allow it reports no control, so the customizing
  // hooks get a null control with the point.
  if (IsCustomizing() && !CustomizingAllowed()) return nullptr;
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (link->Control() && ::PtInRect(&link->ItemRect, client_point)) return link->Control();
  }
  return nullptr;
}

// Windows also sends WM_MOUSEMOVE when the mouse has not moved, for instance after a window
// appears under it; such messages must not change the selection. While customizing the answer is
// always true, which turns hot tracking off.
bool TCustomdxBarControl::SameMousePos(POINT screen_point) const {
  if (IsCustomizing()) return true;
  return screen_point.x == last_mouse_pos_.x && screen_point.y == last_mouse_pos_.y;
}

// ---- painting ------------------------------------------------------------------------

void TCustomdxBarControl::Paint() {
  // While paint_dc_ is set, a RepaintControl called during painting draws into this same DC. The
  // former value is restored on both ways out, by return and by exception, so no stale DC is left
  // behind.
  HDC dc = Canvas().Handle();
  HDC saved = paint_dc_;
  paint_dc_ = dc;
  HGDIOBJ old_font = ::SelectObject(dc, PaintFont());
  try {
    PaintBar();
  } catch (...) {
    ::SelectObject(dc, old_font);
    paint_dc_ = saved;
    throw;
  }
  ::SelectObject(dc, old_font);
  paint_dc_ = saved;
}

void TCustomdxBarControl::DrawControl(TdxBarItemControl*) { current_brush_ = BkBrush(); }

// Draws at once instead of invalidating. Inside Paint it borrows paint_dc_; otherwise it gets its
// own DC, and only that one is released at the end.
void TCustomdxBarControl::RepaintControl(TdxBarItemControl* control) {
  if (locked_ || destroying_ || !HandleAllocated() || !::IsWindowVisible(Handle())) return;
  HDC own = nullptr;
  HDC dc = paint_dc_;
  if (!dc) dc = own = ::GetDC(Handle());
  HDC saved = paint_dc_;
  paint_dc_ = dc;
  HGDIOBJ old_font = ::SelectObject(dc, PaintFont());
  auto draw = [&](TdxBarItemControl* c, bool with_separator) {
    // Ownership is tested before the control is used, since the selected control or the one passed
    // in may no longer belong to this window.
    if (!c || !OwnsControl(c)) return;
    TdxBarItem* item = c->Item();
    if (item && item->IsDestroying()) return;
    if (with_separator) DrawSeparator(c);
    DrawControl(c);
  };
  try {
    draw(control, true);
    // The selected control is drawn again last, so its edges lie over whatever the first drawing
    // put there.
    if (selected_control_ != control) draw(selected_control_, false);
  } catch (...) {
    ::SelectObject(dc, old_font);
    paint_dc_ = saved;
    if (own) ::ReleaseDC(Handle(), own);
    throw;
  }
  ::SelectObject(dc, old_font);
  paint_dc_ = saved;
  if (own) ::ReleaseDC(Handle(), own);
}

void TCustomdxBarControl::UpdateFont() {
  ApplyFont();
  CalcMetrics();
  Relayout();
}

// Font and sizes follow the new style, but the window is not laid out again here, in contrast to
// UpdateFont.
void TCustomdxBarControl::SetDockingStyle(TdxBarDockingStyle style) {
  docking_style_ = style;
  ApplyFont();
  CalcMetrics();
}

// ---- menu mode -----------------------------------------------------------------------

void TCustomdxBarControl::SetActive(bool value) {
  // Enters or leaves menu mode. Entering remembers the window that was active before, and leaving
  // gives the role back to it, which lets CloseChain go on from a submenu to its parent.
  CancelHint(manager_);
  if (value == active_) return;
  if (value) {
    // Whether menus show expanded is decided only when a chain begins; a submenu that joins an
    // active chain keeps the state already set.
    if (!dxBarActiveBarControl()) dxBarSetMenusExpanded(IsCustomizing());
    previous_active_ = dxBarActiveBarControl();
    active_ = true;
    dxBarSetActiveBarControl(this);
    if (!IsCustomizing() && item_links_) item_links_->UpdateActions();
    return;
  }
  // While customizing the selection is simply dropped; SelectControl would also deactivate the
  // selected control.
  if (IsCustomizing()) {
    selected_control_ = nullptr;
  } else {
    SelectControl(nullptr);
  }
  active_ = false;
  if (dxBarActiveBarControl() == this) {
    TCustomdxBarControl* previous = previous_active_;
    // The remembered window may have been destroyed in the meantime, so it is looked up as a bar
    // control before its active_ is read.
    bool keep = dxBarIsBarControl(previous) && previous->active_;
    dxBarSetActiveBarControl(keep ? previous : nullptr);
  }
  previous_active_ = nullptr;
  TCustomdxBarControl* active = dxBarActiveBarControl();
  if (active && (!active->active_ || !dxBarIsBarControl(active))) dxBarSetActiveBarControl(nullptr);
}

// Selection by keyboard or program: the old control is fully deactivated and the new one is not
// opened, even in menu mode. HotTrack is the mouse's counterpart, which marks the control Hot and
// opens its submenu.
void TCustomdxBarControl::SelectControl(TdxBarItemControl* control) {
  if (control == selected_control_) return;
  TdxBarWatch self = Watch();
  if (selected_control_ && selected_control_->Active()) selected_control_->Deactivate(true);
  if (!Alive(self)) return;
  if (control && InActiveChain()) {
    if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control)) sub->HandOver = false;
    control->Hot = false;
  }
  SetSelected(control);
}

void TCustomdxBarControl::HotTrack(TdxBarItemControl* control) {
  if (!HandleAllocated() || control == selected_control_) return;
  TdxBarWatch self = Watch();
  // An in-place editor in use keeps the selection while the mouse passes over other items.
  if (selected_control_ && selected_control_->HasOwnWindow() && selected_control_->Editing()) return;
  if (selected_control_ && selected_control_->Active()) selected_control_->Deactivate(false);
  if (!Alive(self)) return;
  if (control) control->Hot = true;
  SetSelected(control);
  if (!Alive(self)) return;
  if (InActiveChain()) {
    if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(selected_control_)) {
      auto* sub_item = dynamic_cast<TCustomdxBarSubItem*>(sub->Item());
      // A sub-item can be contained in its own menu. Opening it from there would open the same
      // menu again without end, so it is selected but not activated.
      bool recursive = sub_item && item_links_ && dynamic_cast<TCustomdxBarSubItem*>(item_links_->Owner()) == sub_item;
      if (!recursive) sub->Activate(false);
    }
  }
}

// The one place where a selection takes full effect: manager, repaint, cursor and hints. It
// neither activates nor deactivates controls; SelectControl and HotTrack do that around it.
void TCustomdxBarControl::SetSelected(TdxBarItemControl* control) {
  if (control == selected_control_) return;
  TdxBarItemControl* old = selected_control_;
  selected_control_ = control;
  if (IsCustomizing()) {
    // While customizing outside the active chain only the pointer changes; nothing is repainted
    // and no hint is started.
    if (!InActiveChain()) return;
  } else if (manager_) {
    manager_->SetSelectedItem(control);
    if (control) dxBarQuickCustomizingSelection(this);
  }
  TdxBarWatch self = Watch();
  if (old) RepaintControl(old);
  if (!Alive(self)) return;
  // The cursor position is stored after this repaint, so a mouse message without real movement
  // does not take a selection made by keyboard away again.
  if (control) RepaintControl(control);
  ::GetCursorPos(&last_mouse_pos_);
  if (!control && HandleAllocated()) ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  // The hint is restarted except when a tool bar loses its selection while mark_state_ is not 0.
  if (!(!control && !IsMenuWindow() && mark_state_ != 0)) RestartHint(manager_);
  bool show_long = control && (control->Enabled() || (manager_ && manager_->ShowHintForDisabledItems));
  status_hint_ = show_long ? GetLongHint(control->GetHint()) : std::string();
  // The caller of a popup menu waits in the menu's loop, where nothing else sets the
  // application's status hint: it follows the selection there.
  if (Application && InWaitingPopupChain()) Application->SetHint(status_hint_);
}

// The cast gives null when a tool bar is the root, so only a chain started by a popup menu that is
// still running counts.
bool TCustomdxBarControl::InWaitingPopupChain() {
  auto* first = dynamic_cast<TdxBarSubMenuControl*>(ChainRoot());
  TdxBarPopupMenu* popup = first ? first->PopupMenuOwner() : nullptr;
  return popup && popup->Running();
}

// Membership and parent are read first, because SetActive(false) changes the chain and may destroy
// windows. It hands the active role back to the previous window, so the parent finds itself in the
// chain and goes on closing upward. A window outside the chain closes only itself.
void TCustomdxBarControl::CloseChain() {
  bool in_chain = InActiveChain();
  TCustomdxBarControl* parent = parent_bar_;
  TdxBarWatch parent_alive = parent ? parent->Watch() : TdxBarWatch();
  SetActive(false);
  if (in_chain && parent && Alive(parent_alive)) parent->CloseChain();
}

void TCustomdxBarControl::PassFocusToCustomizingDialog() {
  const auto& dialog = dxBarCustomizingHooks().customizing_dialog;
  HWND target = dialog ? dialog() : nullptr;
  if (!target) return;
  // The dialog stays in front of the bars while it takes the focus.
  auto& topmost = dxBarCustomizingTopmostHook();
  if (topmost) topmost(manager_, true);
  ::SetFocus(target);
  if (topmost) topmost(manager_, false);
}

// Nothing of this window is read after KeyDown, which may have closed it; KeyDownMessage likewise
// returns at once on true.
bool TCustomdxBarControl::KeyToSelected(uint16_t key) {
  if (!selected_control_ || !selected_control_->Enabled() || !selected_control_->WantsKey(key)) return false;
  selected_control_->KeyDown(key);
  return true;
}

// ---- messages ------------------------------------------------------------------------

bool TCustomdxBarControl::DropsMouseOutsideChain(UINT msg) const {
  // While a chain is active, mouse messages to bar windows outside it are swallowed. Without an
  // active chain nothing is dropped.
  if (!IsMouseMessage(msg)) return false;
  TCustomdxBarControl* active = dxBarActiveBarControl();
  return active && !InActiveChain();
}

bool TCustomdxBarControl::TakesDoubleClicks() const {
  return !manager_ || manager_->Style() != TdxBarManagerStyle::bmsStandard || IsCustomizing();
}

void TCustomdxBarControl::DoubleClickAsPress(TMessage& message) const {
  if (TakesDoubleClicks()) return;
  switch (message.Msg) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // The distance between double click and press is the same for the three buttons: 0x203 -
      // 0x201 = 2, so the right button's 0x206 becomes 0x204 and the middle button's 0x209 becomes
      // 0x207.
      message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      break;
    default:
      break;
  }
}

// Double clicks are rewritten in the message itself before anything else looks at it, so the
// switch and the base class see an ordinary press.
void TCustomdxBarControl::Dispatch(TMessage& message) {
  DoubleClickAsPress(message);
  if (DropsMouseOutsideChain(message.Msg)) {
    message.Result = 0;
    return;
  }
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      if (!locked_) MouseMoveMessage(message);
      return;
    case WM_MOUSELEAVE:
      MouseLeaveMessage(message);
      return;
    case WM_LBUTTONDOWN:
      LeftButtonDown(message);
      return;
    case WM_LBUTTONUP:
      LeftButtonUp(message);
      return;
    case WM_LBUTTONDBLCLK:
      LeftButtonDoubleClick(message);
      return;
    case WM_RBUTTONUP:
      RightButtonUp(message);
      return;
    case WM_MOUSEACTIVATE:
      // The click is still delivered, but the bar does not take the activation from the form.
      message.Result = MA_NOACTIVATE;
      return;
    case WM_COMMAND:
      // An in-place editor's notification goes back to its control.
      if (HWND child = reinterpret_cast<HWND>(message.LParam); child && ::GetParent(child) == Handle() &&
                                                             !TWinControl::FromHandle(child)) {
        // In a notification LParam is the child's handle; menus and accelerators send 0. A child
        // the framework knows by its handle is left to the base class.
        message.Result = ::SendMessageW(child, WM_DXBAR_EDITCOMMAND, message.WParam, message.LParam);
        return;
      }
      break;
    case WM_SETCURSOR:
      if (LOWORD(message.LParam) == HTCLIENT) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::ScreenToClient(Handle(), &cursor);
        // The message carries no position, so the cursor is looked up. Only the inner rectangle of
        // a control with its own window gets the other cursor, and not while customizing.
        TdxBarItemControl* under = ControlAt(cursor);
        RECT inner = under && under->HasOwnWindow() ? under->InnerRect() : RECT{0, 0, 0, 0};
        bool text = !IsCustomizing() && ::PtInRect(&inner, cursor);
        ::SetCursor(::LoadCursorW(nullptr, text ? MAKEINTRESOURCEW(32513) : MAKEINTRESOURCEW(32512)));
        message.Result = TRUE;
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Arrives however the capture was lost, also from the ReleaseCapture calls in this file.
      // Code that needs captured_control_ must therefore read it before releasing.
      drag_armed_ = false;
      dxBarForgetDraggedItem();
      captured_control_ = nullptr;
      message.Result = 0;
      return;
    case WM_KEYDOWN:
      KeyDownMessage(message);
      message.Result = 0;
      return;
    case WM_SETFOCUS: {
      // A control with its own window leaves the focus to the base class. Otherwise the bar does
      // not keep it: it goes to the customizing dialog, or to the owner form, or to the next
      // window in the z-order when that form is hidden.
      if (selected_control_ && selected_control_->HasOwnWindow()) break;
      if (IsCustomizing()) {
        PassFocusToCustomizingDialog();
        message.Result = 0;
        return;
      }
      TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
      if (form && form->HandleAllocated()) {
        HWND target = ::IsWindowVisible(form->Handle()) ? form->Handle() : ::GetWindow(form->Handle(), GW_HWNDNEXT);
        if (target) ::SetFocus(target);
      }
      message.Result = 0;
      return;
    }
    case WM_KILLFOCUS:
      // WParam is the window that receives the focus. Only when none is named does the chain
      // close, so moving into a bar's own in-place editor leaves it open.
      if (message.WParam == 0) CloseChain();
      message.Result = 0;
      return;
    case WM_NCACTIVATE:
      // Passes activation up to the parents; WParam is then forced to TRUE, so the frame is drawn
      // as active whatever Windows asked for.
      if (message.WParam && parent_bar_ && parent_bar_->HandleAllocated() && !IsCustomizing()) {
        ::SendMessageW(parent_bar_->Handle(), WM_NCACTIVATE, TRUE, 0);
      }
      message.WParam = TRUE;
      DefaultHandler(message);
      return;
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(message.WParam);
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      message.Result = reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
      return;
    }
    case WM_ERASEBKGND:
      // Only a bar without shown items is filled here. Otherwise the background is left to
      // painting, which avoids flicker, and the result 1 tells Windows that erasing is done.
      if (!item_links_ || item_links_->ShownItemCount() == 0) {
        RECT r;
        ::GetClientRect(Handle(), &r);
        ::FillRect(reinterpret_cast<HDC>(message.WParam), &r, BkBrush());
      }
      message.Result = 1;
      return;
    case WM_WINDOWPOSCHANGING:
      // A bar window is never activated.
      reinterpret_cast<WINDOWPOS*>(message.LParam)->flags |= SWP_NOACTIVATE;
      break;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      // A window region is relative to the window's own corner, so a mere move does not affect it.
      if (pos && !(pos->flags & SWP_NOSIZE)) UpdateShadowRegion();
      break;
    }
    case WM_DXBAR_RELAYOUT:
      Relayout();
      message.Result = 0;
      return;
    case WM_DESTROY:
      if (HandleAllocated()) dxBarCancelTrackMouseLeave(Handle());
      mark_state_ = 0;
      for (int i = 0; item_links_ && i < item_links_->Count(); ++i) {
        if (TdxBarItemControl* control = item_links_->Items(i)->Control()) control->WindowDestroying();
      }
      DefaultHandler(message);
      return;
    case WM_NCHITTEST:
      DefaultHandler(message);
      // Once the mouse is over the frame, leave tracking is ended; the next move in the client
      // area starts it again.
      if (message.Result != HTCLIENT && HandleAllocated()) dxBarCancelTrackMouseLeave(Handle());
      return;
    default:
      break;
  }
  TCustomControl::Dispatch(message);
}

void TCustomdxBarControl::MouseMoveMessage(TMessage& message) {
  POINT p = MessagePoint(message);
  // During a captured press only entering and leaving the pressed control counts, and it is
  // repainted just when that changes. No other item becomes hot.
  if (captured_control_) {
    bool inside = ControlAt(p) == captured_control_;
    if (inside != pressed_inside_) {
      pressed_inside_ = inside;
      RepaintControl(captured_control_);
    }
    return;
  }
  POINT screen = p;
  ::ClientToScreen(Handle(), &screen);
  if (SameMousePos(screen)) return;
  last_mouse_pos_ = screen;
  TdxBarItemControl* control = ControlAtPos(p).control;
  // Tracking has to be requested anew after each leave; without it WM_MOUSELEAVE would not arrive
  // and the last item would stay hot.
  if (!dxBarIsTrackingMouse(Handle())) {
    TrackMouseLeave(Handle());
    // The mouse comes (back) onto the window: a selected button under it shows so again.
    if (control && control == selected_control_ && dynamic_cast<TdxBarButtonControl*>(control)) {
      RepaintControl(control);
    }
  }
  if (control && !control->CanSelect()) control = nullptr;
  // Over an empty place, a tool bar in menu mode keeps its selection, and so does any window whose
  // selected item has its submenu open; otherwise crossing a gap would close the menu.
  if (!control && !IsMenuWindow() && InActiveChain() && selected_control_) return;
  if (!control && selected_control_ && selected_control_->OpensSubMenu()) {
    auto* sub = dynamic_cast<TdxBarSubItemControl*>(selected_control_);
    if (sub && sub->SubMenuControl()) return;
  }
  HotTrack(control);
}

void TCustomdxBarControl::MouseLeaveMessage(TMessage&) {
  if (mark_state_ == 1) SetMarkState(0);
  // With a submenu open the mouse has probably moved into it, so the selection stays; the same
  // goes for a button that is dropped down.
  if (child_bar_ || IsCustomizing()) return;
  auto* button = dynamic_cast<TdxBarButtonControl*>(selected_control_);
  if (button && button->DroppedDown()) return;
  HotTrack(nullptr);
}

void TCustomdxBarControl::LeftButtonDown(TMessage& message) {
  // Set while a press is already dealt with elsewhere: presses are ignored until LeftButtonUp has
  // consumed the matching release and cleared the flag.
  if (SwallowNextButtonUp) return;
  if (!item_links_ || item_links_->ShownItemCount() == 0) return;
  if (IsCustomizing()) {
    POINT at = MessagePoint(message);
    if (const auto& press = dxBarCustomizingHooks().customizing_press) press(this, ControlAt(at), at);
    return;
  }
  POINT p = MessagePoint(message);
  TdxBarItemControl* control = ControlAt(p);
  if (!control || !control->Enabled() || !(control->CanSelect() || control->CanExecute())) return;
  // Selecting and activating both run code that can destroy the window or the control, so both are
  // watched and tested after each step.
  TdxBarWatch self = Watch();
  TdxBarWatch control_alive = control->Watch();
  if (selected_control_ != control) SetSelected(control);
  if (!Alive(self) || !Alive(control_alive)) return;
  auto* button = dynamic_cast<TdxBarButtonControl*>(control);
  if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control)) sub->HandOver = false;
  control->ControlActivate(true);
  if (!Alive(self) || !Alive(control_alive) || !OwnsControl(control)) return;
  if (button) button->SetPressed(false);
  // Only tool bars capture the mouse, and only if activation left the control selected.
  // MouseMoveMessage then follows the press and LeftButtonUp ends it.
  if (!IsMenuWindow() && selected_control_ == control && control->WantsCapture()) {
    captured_control_ = control;
    pressed_inside_ = true;
    ::SetCapture(Handle());
  }
  PassOutsideInner(control, message, WM_LBUTTONDOWN);
}

bool TCustomdxBarControl::PassOutsideInner(TdxBarItemControl* control, const TMessage& message, UINT as) {
  // Inside the inner rectangle the control's window lies itself (or comes up there, with
  // its text selected, when the press activated it); outside it, on its caption or its
  // drop button, the window gets the press passed on.
  if (!control->HasOwnWindow() || !control->OwnWindow()) return false;
  POINT p = MessagePoint(message);
  RECT inner = control->InnerRect();
  if (::PtInRect(&inner, p)) return false;
  // The point is converted to the child's client coordinates. It lies outside the child's inner
  // rectangle, so a press on a caption to its left gives a negative x.
  POINT q = p;
  ::MapWindowPoints(Handle(), control->OwnWindow(), &q, 1);
  ::SendMessageW(control->OwnWindow(), as, message.WParam, MAKELPARAM(q.x, q.y));
  return true;
}

void TCustomdxBarControl::LeftButtonUp(TMessage& message) {
  if (SwallowNextButtonUp) {
    SwallowNextButtonUp = false;
    return;
  }
  bool was_captured = captured_control_ != nullptr;
  // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back at once; was_captured keeps
  // the fact for the end of this method.
  captured_control_ = nullptr;
  if (was_captured && ::GetCapture() == Handle()) ::ReleaseCapture();
  POINT p = MessagePoint(message);
  TdxBarItemControl* control = ControlAt(p);
  TdxBarWatch self = Watch();
  // A release executes only the control that is still selected in an active window, so pressing an
  // item and letting go elsewhere runs nothing.
  if (control && active_ && control->Enabled() && control->CanExecute() && control == selected_control_) {
    if (control->HasOwnWindow() && control->OwnWindow()) {
      // The control's own window ends its press first.
      TdxBarWatch control_alive = control->Watch();
      POINT q = p;
      ::MapWindowPoints(Handle(), control->OwnWindow(), &q, 1);
      ::SendMessageW(control->OwnWindow(), WM_LBUTTONUP, message.WParam, MAKELPARAM(q.x, q.y));
      if (!Alive(self) || !Alive(control_alive) || !OwnsControl(control)) return;
    }
    // Has to be the last step, as executing an item can close and destroy this window.
    control->Execute();
    return;
  }
  if (!Alive(self)) return;
  // On a tool bar, releasing over another, disabled item ends menu mode, unless the selected
  // button has its menu dropped down.
  if (control && !control->Enabled() && control != selected_control_ && !IsMenuWindow()) {
    auto* button = dynamic_cast<TdxBarButtonControl*>(selected_control_);
    if (!(button && button->DroppedDown())) {
      CloseChain();
      return;
    }
  }
  // A captured press that executed nothing ends menu mode too, with the same exception for a
  // dropped-down button.
  if (was_captured && InActiveChain()) {
    auto* button = dynamic_cast<TdxBarButtonControl*>(selected_control_);
    if (!(button && button->DroppedDown())) CloseChain();
  }
}

void TCustomdxBarControl::LeftButtonDoubleClick(TMessage& message) {
  POINT p = MessagePoint(message);
  TdxBarItemControl* control = ControlAt(p);
  // A double click that lands on a control other than the selected one is taken as a first press
  // on it.
  if (!control || control != selected_control_) {
    LeftButtonDown(message);
    return;
  }
  if (PassOutsideInner(control, message, WM_LBUTTONDBLCLK)) return;
  // Only controls that open a menu make something of a double click; on any other it is
  // a second press.
  bool takes = (manager_ && manager_->IsDesigning()) || control->OpensSubMenu();
  if (!takes) {
    LeftButtonDown(message);
    return;
  }
  DoubleClick(control);
}

void TCustomdxBarControl::DoubleClick(TdxBarItemControl* control) {
  if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control)) {
    TdxBarSubMenuControl* menu = sub->SubMenuControl();
    // An open submenu that still has its mark is expanded by the double click, with the same mark
    // state 2 that Accelerator uses; the control's own double click then does not run.
    if (menu && menu->MarkExists()) {
      menu->SetMarkState(2);
      return;
    }
  }
  control->DoubleClick();
}

void TCustomdxBarControl::RightButtonUp(TMessage& message) {
  if (!IsCustomizing()) return;
  // A menu opened by an earlier customizing click closes before the customizing menu opens.
  if (selected_control_ && selected_control_->Active()) {
    TdxBarWatch self = Watch();
    selected_control_->Deactivate(true);
    if (!Alive(self)) return;
  }
  POINT at = MessagePoint(message);
  POINT screen = at;
  ::ClientToScreen(Handle(), &screen);
  if (const auto& right_click = dxBarCustomizingHooks().customizing_right_click) right_click(this, ControlAt(at), screen);
}

// ---- keyboard ------------------------------------------------------------------------

bool TCustomdxBarControl::NavigationKey(uint16_t key) {
  // Returns true when the key was one for moving, even if there is no target, so that
  // KeyDownMessage does not try it as an accelerator.
  if (!item_links_) return false;
  bool menu = IsMenuWindow();
  uint16_t original = key;
  // Items in a menu lie one below another, so Up and Down are mapped to Left and Right and share
  // one switch. The real Left and Right keys are refused there.
  if (menu && key == VK_UP) key = VK_LEFT;
  else if (menu && key == VK_DOWN) key = VK_RIGHT;
  else if (menu && (key == VK_LEFT || key == VK_RIGHT)) return false;
  if (key == VK_TAB) key = (::GetKeyState(VK_SHIFT) < 0) ? VK_LEFT : VK_RIGHT;
  TdxBarItemLink* current = selected_control_ ? selected_control_->ItemLink() : nullptr;
  TdxBarItemLink* target = nullptr;
  switch (key) {
    case VK_RIGHT:
      target = current ? item_links_->Next(current) : item_links_->First();
      break;
    case VK_LEFT:
      // Without a selection, Left begins at the first item just as Right does, not at the last.
      target = current ? item_links_->Prev(current) : item_links_->First();
      break;
    case VK_HOME:
      target = item_links_->First();
      break;
    case VK_END:
      target = item_links_->Last();
      break;
    default:
      return false;
  }
  if (target && target->Control()) {
    SelectControl(target->Control());
    // Tab also clicks a control that has its own window; the arrow keys only select it. The
    // original key is compared because key was replaced above.
    if (original == VK_TAB && selected_control_ && selected_control_->HasOwnWindow()) selected_control_->Click(false);
  }
  return true;
}

// Finds the item for a letter or digit, starting from the selection so that repeated presses step
// through items with the same letter. A unique match is executed; with several matches the found
// one is only selected.
void TCustomdxBarControl::Accelerator(uint16_t key) {
  if (!item_links_) return;
  // The mask removes the high bit, by which MapVirtualKeyW marks a dead key, and leaves the
  // character.
  UINT ch = ::MapVirtualKeyW(key, MAPVK_VK_TO_CHAR) & 0xFFFF;
  bool letter = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
  if (!letter) return;
  TShiftState shift = KeyboardShiftState();
  TdxBarItemLink* start = selected_control_ ? selected_control_->ItemLink() : nullptr;
  TdxBarItemLink* found = item_links_->FindAccelerator(key, shift, start);
  if (!found || !found->Item() || !found->Item()->Enabled()) return;
  bool unique = true;
  bool hidden_end = false;
  // Goes round the matches until the search returns to the first. The loop can stop at a hidden
  // one, since both facts needed below are then known.
  for (TdxBarItemLink* match = item_links_->FindAccelerator(key, shift, found); match && match != found;
       match = item_links_->FindAccelerator(key, shift, match)) {
    unique = false;
    if (match->ShownIndex() < 0) {
      hidden_end = true;
      break;
    }
  }
  if (IsMenuWindow() && manager_ && manager_->Style() != TdxBarManagerStyle::bmsStandard) {
    // Expands the menu in two cases: a further match is hidden, or the only match is hidden and
    // executing it would not close the menus.
    bool found_hidden = found->ShownIndex() < 0;
    bool closes = found->Control() ? found->Control()->ClosesMenusOnExecute() : true;
    if ((!unique && hidden_end) || (unique && found_hidden && !closes)) {
      // The expanded menu shows the hidden entries: the choice goes on there.
      TdxBarWatch self = Watch();
      TdxBarWatch found_alive = found->Watch();
      SetMarkState(2);
      if (!Alive(self) || !Alive(found_alive)) return;
    }
  }
  // A hidden item may have no control if the menu was not expanded, and then it can be neither
  // selected nor executed.
  if (!found->Control()) return;
  SelectControl(found->Control());
  // Sending Return through Dispatch runs the item just as the user's own key would, by way of
  // KeyToSelected. It comes last because it may destroy the window.
  if (unique && HandleAllocated()) ::SendMessageW(Handle(), WM_KEYDOWN, VK_RETURN, 0);
}

// The order gives priority: first the selected control, then movement, then the keys that close
// the chain, and accelerators last. Keys are ignored outside the active chain.
void TCustomdxBarControl::KeyDownMessage(TMessage& message) {
  auto key = static_cast<uint16_t>(message.WParam);
  if (!InActiveChain()) return;
  TdxBarWatch self = Watch();
  if (KeyToSelected(key)) return;
  if (!Alive(self)) return;
  if (NavigationKey(key)) return;
  if (key == VK_MENU || (key == VK_F10 && manager_ && manager_->UseF10ForMenu)) {
    CloseChain();
    return;
  }
  // These keys have been refused by the selected control and by NavigationKey, so they are dropped
  // before the accelerator search.
  if (key == VK_ESCAPE || key == VK_RETURN || key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
    return;
  }
  Accelerator(key);
}

// ---- flat shadow ---------------------------------------------------------------------

bool TCustomdxBarControl::HasFlatShadow() const { return IsFloatingFlat(); }

void TCustomdxBarControl::UpdateShadowRegion() {
  if (!HandleAllocated()) return;
  // Setting a null region also removes one left from an earlier state, for instance after the bar
  // was docked.
  if (!HasFlatShadow() || no_region_) {
    ::SetWindowRgn(Handle(), nullptr, TRUE);
    return;
  }
  RECT r;
  ::GetWindowRect(Handle(), &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Cuts the two corners where the 2-pixel shadow does not reach. For a window of 100 by 60, the
  // squares (98,0)-(100,2) and (0,58)-(2,60) are taken out; deleting corner does not affect the
  // combined region.
  HRGN region = ::CreateRectRgn(0, 0, w, h);
  HRGN corner = ::CreateRectRgn(w - 2, 0, w, 2);
  ::CombineRgn(region, region, corner, RGN_DIFF);
  ::DeleteObject(corner);
  corner = ::CreateRectRgn(0, h - 2, 2, h);
  ::CombineRgn(region, region, corner, RGN_DIFF);
  ::DeleteObject(corner);
  ::SetWindowRgn(Handle(), region, TRUE);  // the window owns the region now
}

// Fills the strips that the window region leaves for the shadow, so the number 2 must agree with
// UpdateShadowRegion. For 100 by 60 they are (98,2)-(100,60) and (2,58)-(100,60). The DC must have
// its origin at the window's corner, not at the client area's.
void TCustomdxBarControl::PaintFlatShadow(HDC window_dc, const RECT& window_rect) {
  if (!HasFlatShadow() || !manager_) return;
  int w = window_rect.right - window_rect.left, h = window_rect.bottom - window_rect.top;
  RECT right{w - 2, 2, w, h};
  RECT bottom{2, h - 2, w, h};
  ::FillRect(window_dc, &right, manager_->FlatShadowBrush());
  ::FillRect(window_dc, &bottom, manager_->FlatShadowBrush());
}
