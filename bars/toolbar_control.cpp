// The tool-bar window: creation in its docked and floating forms, the non-client frame,
// painting, hit tests, mouse, keys, menu mode, and the switch between docked and floating.
#include "bars/toolbar_control.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar.h"
#include "bars/button_control.h"
#include "bars/customizing_hooks.h"
#include "bars/dock_control.h"
#include "bars/drawing.h"
#include "bars/hints.h"
#include "bars/hooks.h"
#include "bars/item_control.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/mdi_menus.h"
#include "bars/startup.h"
#include "bars/subitem_control.h"
#include "bars/unit_routines.h"
#include "framework/cursors.h"
#include "framework/form.h"
#include "framework/handles.h"
#include "framework/resstrings.h"
#include "framework/strings.h"

namespace {

// CreateParams registers the class under this name and then asks for it, so both uses must stay
// the same.
const wchar_t kToolBarClass[] = L"ParloxBarWindow";
// Dispatch answers WM_TIMER only for this id and passes other timers on to the base class.
constexpr UINT_PTR kMarkTimer = 1;
// The room the mark takes at the end of a docked row: PaintSeparators stops a separator that runs
// across the row this many pixels short of the client width.
constexpr int kMark = 11;

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
  GdiObjectHandle brush(::CreateSolidBrush(color));
  ::FillRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
  GdiObjectHandle brush(::CreateSolidBrush(color));
  ::FrameRect(dc, &r, static_cast<HBRUSH>(brush.get()));
}

// The foreground window is one of this program's.
bool ApplicationActive() {
  // No window may be in the foreground while activation passes from one to another. The process id
  // then stays 0 and the answer is false.
  HWND foreground = ::GetForegroundWindow();
  DWORD process = 0;
  if (foreground) ::GetWindowThreadProcessId(foreground, &process);
  return foreground && process == ::GetCurrentProcessId();
}

}  // namespace

// ---- creation and destruction --------------------------------------------------------

TdxBarControl::TdxBarControl(TdxBarManager* manager, TdxBar* bar) : TCustomdxBarControl(manager), bar_(bar) {
  caption_button_size_ = SIZE{::GetSystemMetrics(SM_CXMENUSIZE) - 2, ::GetSystemMetrics(SM_CYMENUSIZE) - 4};
}

// Tears down in an order that lets the outside world let go first: the active chain, the manager's
// keyboard bar, the held button, the customizing window and the dock control. The window handles
// and controls go after that. `destroying_` is set first because Relayout returns on it, so none
// of these steps can lay the bar out again.
TdxBarControl::~TdxBarControl() {
  destroying_ = true;
  if (InActiveChain()) {
    TCustomdxBarControl* active = dxBarActiveBarControl();
    // The bar that is active deeper in the chain is closed before this one, since its menus may
    // have been opened from here.
    if (active && active != this) active->SetActive(false);
    SetActive(false);
  }
  if (manager_ && manager_->KeyboardMenuBar() == this) manager_->SetKeyboardMenuBar(nullptr);
  StopMarkTimer();
  // Also clears the program-wide held flag; left set, it would go on dropping typed keys after the
  // bar is gone.
  if (pressed_caption_button_ >= 0) HoldCaptionButton(-1);
  if (mark_state_ == 2 && dxBarCustomizingHooks().close_quick_customizing) {
    // Zeroed before the hook runs, so a SetMarkState(0) coming back from it finds the state
    // unchanged and returns.
    mark_state_ = 0;
    dxBarCustomizingHooks().close_quick_customizing(this);
  }
  if (dock_control_) dock_control_->Undock(this, false);
  // Tells the WM_DESTROY case that the bar destroys its window itself and must not be noted as a
  // bar to show again later.
  own_destroy_ = true;
  for (HWND* kept : {&kept_docked_, &kept_floating_}) {
    if (*kept) ::DestroyWindow(*kept);
    *kept = nullptr;
  }
  DestroyControls();
  DestroyWindowHandle();
  if (rotated_font_) ::DeleteObject(rotated_font_);
}

// The form of the window is fixed at creation. A floating bar is a popup owned by the form's
// window, a docked one a child of its dock control. SetFloating and SetDocked therefore set style
// and dock control before a window can be made.
void TdxBarControl::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kToolBarClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  TCustomdxBarControl::CreateParams(params);
  params.class_name = kToolBarClass;
  params.caption = ToWide(bar_ ? bar_->Caption() : std::string());
  if (IsFloating()) {
    params.style = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
    // For a popup this is the owner, not a parent: the system keeps the bar above the form and
    // destroys it together with the form's window, which the WM_DESTROY case has to deal with.
    params.parent = form ? form->Handle() : nullptr;
  } else {
    params.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    params.parent = dock_control_ ? dock_control_->Handle() : nullptr;
    if (Visible()) params.style |= WS_VISIBLE;
  }
  // A popup created visible would be activated: it is shown once created, without activation.
}

void TdxBarControl::InitializeWnd() {
  TCustomdxBarControl::InitializeWnd();
  if (bar_) ::SetWindowTextW(Handle(), ToWide(bar_->Caption()).c_str());
  ::SendMessageW(Handle(), WM_NCACTIVATE, TRUE, 0);
  UpdateShadowRegion();
  // A docked bar got WS_VISIBLE in CreateParams; a floating one was created hidden and is shown
  // here with SWP_NOACTIVATE.
  if (IsFloating() && Visible()) {
    ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void TdxBarControl::DestroyWnd() {
  // Stopped while the handle still exists, since StopMarkTimer can kill the timer only through it.
  StopMarkTimer();
  TCustomdxBarControl::DestroyWnd();
}

// Layout may ask for the client area before there is a window. It is then worked out from the
// bounds less the frame the bar reports for its docking style: a width of 200 with a frame of 10
// gives 190. Bounds smaller than the frame give 0, not a negative size.
RECT TdxBarControl::ClientRect() const {
  if (HandleAllocated()) return TCustomdxBarControl::ClientRect();
  int w = bar_ ? bar_->NonClientWidth(docking_style_) : 0;
  int h = bar_ ? bar_->NonClientHeight(docking_style_) : 0;
  return RECT{0, 0, std::max(0, Width() - w), std::max(0, Height() - h)};
}

// ---- docked and floating -------------------------------------------------------------

void TdxBarControl::ChangeWindowMode(bool floating, TdxDockControl* site) {
  // Without a window there is nothing to change: the next creation takes its form from
  // CreateParams.
  if (!HandleAllocated()) return;
  HWND hwnd = Handle();
  // Read from the window itself, because the callers have already stored the new docking style;
  // the fields no longer tell what the existing window is.
  bool was_floating = (::GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) == 0;
  HWND wanted_parent = floating ? nullptr : (site ? site->Handle() : nullptr);
  // A docked window must also sit in the right dock control to be left alone. For a floating one
  // the parent is not compared.
  if (was_floating == floating && (floating || ::GetParent(hwnd) == wanted_parent)) return;
  if (dragging_) {
    // During a drag the bar may change form many times. The windows are exchanged and kept, so the
    // one that the drag began with is not destroyed under it.
    SwapHandle(floating);
  } else {
    // Outside a drag the old window is simply destroyed, and the new form is created when the
    // handle is next needed. The flag is set only around this call, so that a later destruction by
    // the owner window is still recognised in WM_DESTROY.
    own_destroy_ = true;
    DestroyWindowHandle();
    own_destroy_ = false;
  }
}

void TdxBarControl::ShowWithoutActivation() {
  // Set before the handle is made, because CreateParams and InitializeWnd both look at Visible().
  SetVisible(true);
  HandleNeeded();
  ::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TdxBarControl::SetFloating() {
  // Undocks while `dock_control_` still points to the dock control; the pointer is cleared only
  // afterwards.
  if (dock_control_) dock_control_->Undock(this, false);
  dock_control_ = nullptr;
  // Whether buttons are left out depends on the room the old docking had, so the flag does not
  // outlive a change of style. The layout that follows has to find it out again.
  if (docking_style_ != TdxBarDockingStyle::dsNone) hides_rest_ = false;
  TakeDockingStyle(TdxBarDockingStyle::dsNone);
  ChangeWindowMode(true, nullptr);
}

void TdxBarControl::SetDocked(TdxBarDockingStyle style, TdxDockControl* site) {
  if (docking_style_ != style) hides_rest_ = false;
  // Stored before ChangeWindowMode, since both CreateParams and SwapHandle take the parent window
  // from it.
  dock_control_ = site;
  TakeDockingStyle(style);
  ChangeWindowMode(false, site);
}

void TdxBarControl::SetDockingStyle(TdxBarDockingStyle style) {
  if (style != docking_style_) hides_rest_ = false;
  TakeDockingStyle(style);
}

void TdxBarControl::TakeDockingStyle(TdxBarDockingStyle style) {
  // Asked before and after the change: only a turn that alters the answer costs new controls, and
  // only when a window exists to hold them.
  bool as_buttons = ShowsWindowItemsAsButtons();
  TCustomdxBarControl::SetDockingStyle(style);
  // Turned between horizontal and vertical: edit and combo links get their other controls.
  if (as_buttons != ShowsWindowItemsAsButtons() && HandleAllocated()) RecreateControls();
}

// Exchanges the floating and the docked window while a drag runs. Dragging a floating bar onto a
// dock control hides the floating window and puts it in `kept_floating_`. The docked window comes
// from `kept_docked_`, or is created if there is none yet. Dragging it off again swaps the two
// back.
void TdxBarControl::SwapHandle(bool floating) {
  HWND current = DetachWindowHandle();
  if (current) {
    // Kept by what it is: a docked handle may go on to another site.
    ::ShowWindow(current, SW_HIDE);
    bool current_floating = (::GetWindowLongW(current, GWL_STYLE) & WS_CHILD) == 0;
    HWND& keep = current_floating ? kept_floating_ : kept_docked_;
    // Each slot holds one window. An older one still there is destroyed, as overwriting the slot
    // would lose the last reference to it.
    if (keep && keep != current) ::DestroyWindow(keep);
    keep = current;
  }
  HWND& reuse = floating ? kept_floating_ : kept_docked_;
  if (reuse) {
    HWND hwnd = reuse;
    // The slot is emptied before the window is attached, so EndDrag and the destructor cannot
    // destroy the window in use.
    reuse = nullptr;
    // The kept window may belong to the dock control the bar was in before, so it is moved to the
    // present one.
    if (!floating && dock_control_ && ::GetParent(hwnd) != dock_control_->Handle()) {
      ::SetParent(hwnd, dock_control_->Handle());
    }
    // After attaching, SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE again. The client area
    // is then worked out for the present style, not for the one the window was put away with.
    AttachWindowHandle(hwnd);
    ::SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
    ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    HandleNeeded();
  }
}

// From here to EndDrag, ChangeWindowMode swaps windows instead of destroying them and StorePlace
// saves nothing. The controls are told first, because the window they sit in may be exchanged at
// any step of the drag.
void TdxBarControl::BeginDrag() {
  dragging_ = true;
  for (int i = 0; item_links_ && i < item_links_->Count(); ++i) {
    if (TdxBarItemControl* control = item_links_->Items(i)->Control()) control->WindowDestroying();
  }
}

// Ends what BeginDrag began: the window not in use is destroyed and the final place is stored.
// `dragging_` must be off before StorePlace, which returns while it is set.
void TdxBarControl::EndDrag() {
  dragging_ = false;
  own_destroy_ = true;
  for (HWND* kept : {&kept_docked_, &kept_floating_}) {
    if (*kept) ::DestroyWindow(*kept);
    *kept = nullptr;
  }
  own_destroy_ = false;
  StorePlace();
}

POINT TdxBarControl::GrabPoint(TdxBarDockingStyle style) const {
  TdxBars* bars = bar_ ? bar_->Bars() : nullptr;
  if (!bars) return POINT{0, 0};
  // GrabOffset was taken when the bar had DragStartSize. Grabbed at x 40 of a bar 200 wide that is
  // now 100 wide, the point becomes 40 * 100 / 200 = 20, so the cursor stays over the bar after
  // its shape changed.
  POINT grab = bars->GrabOffset;
  SIZE start = bars->DragStartSize;
  SIZE now{Width(), Height()};
  (void)style;
  // The cursor keeps its proportional place; an old size of 0 keeps the offset.
  if (start.cx > 0 && now.cx != start.cx) grab.x = ::MulDiv(grab.x, now.cx, start.cx);
  if (start.cy > 0 && now.cy != start.cy) grab.y = ::MulDiv(grab.y, now.cy, start.cy);
  return grab;
}

// Copies the window's present place into the bar, from which a later docking or floating restores
// it. Floating stores the screen position and the client size; docked stores the style, the dock
// control, the row and the position in that dock control. Places passed through in a drag or set
// while loading are not stored.
void TdxBarControl::StorePlace() {
  if (!bar_ || !HandleAllocated() || dragging_) return;
  if (manager_ && manager_->IsLoading()) return;
  RECT window;
  ::GetWindowRect(Handle(), &window);
  if (IsFloating()) {
    RECT client;
    ::GetClientRect(Handle(), &client);
    bar_->SetFloatLeft(window.left);
    bar_->SetFloatTop(window.top);
    // The client size is stored, not the window size, so the value does not depend on the width of
    // the frame.
    bar_->SetFloatClientWidth(client.right);
    bar_->SetFloatClientHeight(client.bottom);
    return;
  }
  bar_->SetDockedDockingStyle(docking_style_);
  // An implicit dock control is stored as nullptr; ToggleFloating then looks up the one for the
  // docked style in the bar list.
  bar_->SetDockedDockControl(dock_control_ && !dock_control_->IsImplicit() ? dock_control_ : nullptr);
  if (dock_control_) {
    int row = -1, col = -1;
    // Row and OneOnRow are changed only when the dock control really lists this bar; otherwise the
    // former values stay.
    if (dock_control_->FindCol(this, &row, &col)) {
      bar_->SetRow(row);
      bar_->OneOnRow = dock_control_->Rows(row)->ColCount() == 1;
    }
    POINT p{window.left, window.top};
    if (dock_control_->HandleAllocated()) ::ScreenToClient(dock_control_->Handle(), &p);
    bar_->SetDockedLeft(p.x);
    bar_->SetDockedTop(p.y);
  }
}

void TdxBarControl::ToggleFloating() {
  // Kept in locals because hiding the bar frees this object; after SetVisible(false) no member may
  // be touched.
  TdxBar* bar = bar_;
  TdxBarManager* manager = manager_;
  if (!bar || !manager) return;
  if (IsFloating()) {
    TdxBarDockingStyle style = bar->DockedDockingStyle();
    // A bar with no stored docking style goes to the top.
    if (style == TdxBarDockingStyle::dsNone) style = TdxBarDockingStyle::dsTop;
    TdxDockControl* site = bar->DockedDockControl();
    if (!site && bar->Bars()) site = bar->Bars()->DockControls(style);
    // Checked before the bar is hidden, so that a refusal leaves the floating window as it was.
    if (!manager->CanDock(bar, style, site)) return;
    bar->SetVisible(false);  // frees this window
    bar->OneOnRow = true;
    // Rows count from 0, so RowCount() names the row after the last: with two rows in use the bar
    // goes to row 2, and OneOnRow keeps it alone there.
    bar->SetRow(site ? site->RowCount() : 0);
    bar->SetDocking(style, site);
    bar->SetVisible(true);
    return;
  }
  // The bar is hidden, changed and shown again, so its window is made anew in the floating form.
  // The first call frees this object, and only the local `bar` is used from there on.
  bar->SetVisible(false);
  bar->SetDockingStyle(TdxBarDockingStyle::dsNone);
  bar->SetVisible(true);
}

// ---- fonts and metrics ---------------------------------------------------------------

HFONT TdxBarControl::BarFontHandle() const {
  // The bar's own font counts only when it is both asked for and present; otherwise the font of
  // the base class is used.
  if (bar_ && bar_->UseOwnFont() && bar_->FontHandle()) return bar_->FontHandle();
  return TCustomdxBarControl::FontHandle();
}

HFONT TdxBarControl::FontHandle() const {
  // Floating bars ignore the bar's own font for their items, though PaintFloatCaption may still
  // take the face name of the caption from BarFontHandle().
  return IsFloating() ? TCustomdxBarControl::FontHandle() : BarFontHandle();
}

void TdxBarControl::ApplyFont() {
  // The rotated font belongs to this object. The old one is deleted on each call, and the field
  // stays nullptr while the bar is not rotated.
  if (rotated_font_) ::DeleteObject(rotated_font_);
  rotated_font_ = nullptr;
  if (dxBarIsRotated(this)) {
    LOGFONTW logical{};
    ::GetObjectW(BarFontHandle(), sizeof(logical), &logical);
    // Angles are in tenths of a degree, counter-clockwise: -900 turns the text a quarter
    // clockwise, so it reads from top to bottom. TrueType is demanded below because raster fonts
    // cannot be turned.
    logical.lfEscapement = -900;
    logical.lfOrientation = -900;
    logical.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    rotated_font_ = ::CreateFontIndirectW(&logical);
  }
}

void TdxBarControl::CalcMetrics() {
  TCustomdxBarControl::CalcMetrics();
  caption_button_size_ = SIZE{::GetSystemMetrics(SM_CXMENUSIZE) - 2, ::GetSystemMetrics(SM_CYMENUSIZE) - 4};
}

HBRUSH TdxBarControl::BkBrush() const {
  // A bottom bar without a border looks like a status bar. In the flat style it and the main menu
  // take the plain button-face colour instead of the brush of other bars.
  bool status_like = bar_ && bar_->BorderStyle() == TdxBarBorderStyle::bbsNone &&
                     docking_style_ == TdxBarDockingStyle::dsBottom;
  if (IsFlat() && ((bar_ && bar_->IsMainMenu()) || status_like)) return ::GetSysColorBrush(COLOR_BTNFACE);
  return TCustomdxBarControl::BkBrush();
}

void TdxBarControl::CaptionChanged() {
  if (!HandleAllocated() || !bar_) return;
  ::SetWindowTextW(Handle(), ToWide(bar_->Caption()).c_str());
  ::SendMessageW(Handle(), WM_NCPAINT, 1, 0);
}

// Makes the controls again, fits the bar to them, places them and repaints. A docked bar leaves
// its size to the dock control; a floating one keeps its client width and takes the height its
// controls need there. Nothing happens while the bar is locked, loading or being destroyed.
void TdxBarControl::Relayout() {
  if (locked_ || destroying_ || !manager_ || manager_->IsLoading()) return;
  if (bar_ && bar_->LockUpdate()) return;
  RecreateControls();
  if (!IsFloating()) {
    if (dock_control_) dock_control_->UpdateDock();
  } else if (HandleAllocated()) {
    SIZE size = GetSize(TdxBarDockingStyle::dsNone, ClientWidth());
    SetClientSize(size.cx, size.cy);
    UpdateShadowRegion();
  }
  CalcControlsPositions();
  if (HandleAllocated()) {
    ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

// ---- non-client area -----------------------------------------------------------------

RECT TdxBarControl::FloatCaptionRect() const {
  // In client coordinates: the caption lies above the client area.
  NONCLIENTMETRICSW metrics{};
  // The call fails unless the structure's size is filled in first. On failure the height stays the
  // system's small-caption metric.
  metrics.cbSize = sizeof(metrics);
  int height = ::GetSystemMetrics(SM_CYSMCAPTION);
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) height = metrics.iSmCaptionHeight;
  // Must agree with the room NcCalcSize leaves above the client area. With SM_CYSMCAPTION 20 and a
  // caption height of 19, the flat caption runs from -20 to -1; in the other styles, from -22 to
  // -3.
  int top = IsFlat() ? -::GetSystemMetrics(SM_CYSMCAPTION) : -(::GetSystemMetrics(SM_CYSMCAPTION) + 2);
  return RECT{0, top, ClientWidth(), top + height};
}

RECT TdxBarControl::CloseButtonRect() const {
  RECT caption = FloatCaptionRect();
  // A square as wide as the caption is high, at its right end. PaintFloatCaption draws the button
  // by the same rule, so painting and hit testing must be changed together.
  int h = caption.bottom - caption.top;
  return RECT{caption.right - h, caption.top, caption.right, caption.bottom};
}

void TdxBarControl::NcCalcSize(TMessage& message) {
  // Valid for both forms of the message: NCCALCSIZE_PARAMS begins with the proposed window
  // rectangle, which is also what the plain form passes.
  RECT* r = reinterpret_cast<RECT*>(message.LParam);
  // Decided afresh at each calculation; NcPaintTo and NcHitTest rely on the last result.
  shows_size_grip_ = false;
  if (IsFloating()) {
    // A flat window of 200 by 100 with a caption metric of 20 becomes 3,3 to 197,97, then top 23,
    // right 195 and bottom 95: a client area of 192 by 72. ClientRect and Sizing use the bar's
    // NonClientWidth and NonClientHeight, so other margins here need the same change there.
    if (IsFlat()) {
      ::InflateRect(r, -3, -3);
      r->top += ::GetSystemMetrics(SM_CYSMCAPTION);
      r->right -= 2;  // the shadow
      r->bottom -= 2;
    } else {
      int fx = ::GetSystemMetrics(SM_CXFRAME), fy = ::GetSystemMetrics(SM_CYFRAME);
      r->left += fx + 4;
      r->right -= fx + 4;
      r->top += fy + ::GetSystemMetrics(SM_CYSMCAPTION) + 2;
      r->bottom -= fy + 1;
    }
  } else if (bar_ && bar_->BorderStyle() == TdxBarBorderStyle::bbsSingle) {
    ::InflateRect(r, -2, -2);
    // The grip takes its zone at the top of a vertical bar and at the left of a horizontal one,
    // inside the border.
    int grip = manager_ ? manager_->GripZoneSize() : 0;
    if (IsVertical()) {
      r->top += grip;
    } else {
      r->left += grip;
    }
  } else if (docking_style_ == TdxBarDockingStyle::dsBottom) {
    r->top += 2;
    shows_size_grip_ = bar_ && bar_->SizeGripShown();
    if (shows_size_grip_) r->right -= ::GetSystemMetrics(SM_CXVSCROLL);
  }
  // A window smaller than its frame gets an empty client area rather than a reversed rectangle.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
  message.Result = 0;
}

void TdxBarControl::NcPaint() {
  if (!HandleAllocated()) return;
  HWND hwnd = Handle();
  HDC dc = ::GetWindowDC(hwnd);
  if (!dc) return;
  NcPaintTo(dc);
  ::ReleaseDC(hwnd, dc);
}

// Answers WM_PRINT with the same frame painting as on the screen. The client part is printed
// through WM_PRINTCLIENT, which draws from 0,0 of the client area. The origin is therefore moved
// by the frame's width and height for that call and put back after it.
void TdxBarControl::PrintWindow(HDC dc, LPARAM what) {
  if (what & PRF_NONCLIENT) NcPaintTo(dc);
  if (!(what & PRF_CLIENT)) return;
  RECT window;
  ::GetWindowRect(Handle(), &window);
  POINT client_origin{0, 0};
  ::ClientToScreen(Handle(), &client_origin);
  POINT old;
  ::OffsetViewportOrgEx(dc, client_origin.x - window.left, client_origin.y - window.top, &old);
  ::SendMessageW(Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), what);
  ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
}

// Paints the frame in window coordinates, where 0,0 is the corner of the window. NcPaint and
// PrintWindow share it, so it must draw only into the context it is given.
void TdxBarControl::NcPaintTo(HDC dc) {
  HWND hwnd = Handle();
  RECT window;
  ::GetWindowRect(hwnd, &window);
  POINT origin{window.left, window.top};
  ::OffsetRect(&window, -origin.x, -origin.y);
  RECT client;
  ::GetClientRect(hwnd, &client);
  POINT client_origin{0, 0};
  ::ClientToScreen(hwnd, &client_origin);
  ::OffsetRect(&client, client_origin.x - origin.x, client_origin.y - origin.y);
  // The client area is cut out of the clip region, since the fills below cover the whole window
  // and would wipe out the controls.
  int saved = ::SaveDC(dc);
  ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  bool flat = IsFlat();
  bool standard = manager_ && manager_->Style() == TdxBarManagerStyle::bmsStandard;
  HBRUSH background = BkBrush();
  if (IsFloating()) {
    RECT frame = window;
    if (flat) {
      // The last two pixels at the right and bottom belong to the shadow, as in NcCalcSize. The
      // frame itself is three rings: the dark outline, the highlight and the background, which
      // make up the 3 pixels taken off there.
      frame.right -= 2;
      frame.bottom -= 2;
      ::FillRect(dc, &frame, background);
      FrameSolid(dc, frame, ::GetSysColor(COLOR_WINDOWFRAME));
      ::InflateRect(&frame, -1, -1);
      FrameSolid(dc, frame, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      ::InflateRect(&frame, -1, -1);
      ::FrameRect(dc, &frame, background);
      RECT outside{window.right - 2, 0, window.right, 2};
      ::FillRect(dc, &outside, ::GetSysColorBrush(COLOR_BTNFACE));
      PaintFlatShadow(dc, window);
    } else {
      ::FillRect(dc, &frame, ::GetSysColorBrush(COLOR_BTNFACE));
      ::DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
    }
    PaintFloatCaption(dc, window);
  } else if (bar_ && bar_->BorderStyle() == TdxBarBorderStyle::bbsSingle) {
    RECT border = window;
    ::FillRect(dc, &border, background);
    if (flat) {
      FrameSolid(dc, border, ::GetSysColor(COLOR_BTNFACE));
      // One pixel inside each corner is given the colour of the outline, which makes the corners
      // look rounded.
      COLORREF face = ::GetSysColor(COLOR_BTNFACE);
      ::SetPixel(dc, border.left + 1, border.top + 1, face);
      ::SetPixel(dc, border.right - 2, border.top + 1, face);
      ::SetPixel(dc, border.left + 1, border.bottom - 2, face);
      ::SetPixel(dc, border.right - 2, border.bottom - 2, face);
    } else {
      ::DrawEdge(dc, &border, BDR_RAISEDINNER, BF_RECT);
    }
    // The grip.
    int offset = manager_ ? manager_->GripOffset() : 1;
    int shorten = flat ? 3 : (standard ? 0 : 1);
    // The standard style shows two raised bars side by side, the others a single grip.
    int grips = standard ? 2 : 1;
    for (int g = 0; g < grips; ++g) {
      RECT grip;
      if (IsVertical()) {
        // With an offset of 1 the first grip covers 3 to 6 and a second one 6 to 9, both inside
        // the zone that begins after the 2-pixel border.
        int top = 2 + offset + g * 3;
        grip = RECT{2 + shorten, top, window.right - 2 - shorten, top + 3};
      } else {
        int left = 2 + offset + g * 3;
        grip = RECT{left, 2 + shorten, left + 3, window.bottom - 2 - shorten};
      }
      if (flat) {
        COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
        LOGBRUSH logical{};
        ::GetObjectW(background, sizeof(logical), &logical);
        bool vertical = IsVertical();
        int length = vertical ? grip.right - grip.left : grip.bottom - grip.top;
        // The flat grip is a dotted line: even pixels in the shadow colour, odd ones in the colour
        // read out of the background brush.
        for (int i = 0; i < length; ++i) {
          COLORREF color = i % 2 == 0 ? shadow : logical.lbColor;
          if (vertical) {
            ::SetPixel(dc, grip.left + i, grip.top + 1, color);
          } else {
            ::SetPixel(dc, grip.left + 1, grip.top + i, color);
          }
        }
      } else {
        ::FillRect(dc, &grip, ::GetSysColorBrush(COLOR_BTNFACE));
        ::DrawEdge(dc, &grip, BDR_RAISEDINNER, BF_RECT);
        if (standard) ::SetPixel(dc, grip.left, grip.bottom - 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
      }
    }
  } else {
    ::FillRect(dc, &window, ::GetSysColorBrush(COLOR_BTNFACE));
    if (shows_size_grip_) {
      int w = ::GetSystemMetrics(SM_CXVSCROLL), h = ::GetSystemMetrics(SM_CYHSCROLL);
      RECT grip{window.right - w, window.bottom - h, window.right, window.bottom};
      ::DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
  }
  ::RestoreDC(dc, saved);
}

void TdxBarControl::PaintFloatCaption(HDC dc, const RECT& window_rect) {
  if (!bar_) return;
  RECT client;
  ::GetClientRect(Handle(), &client);
  POINT client_origin{0, 0};
  ::ClientToScreen(Handle(), &client_origin);
  RECT window;
  ::GetWindowRect(Handle(), &window);
  // FloatCaptionRect and MarkRect are in client coordinates, while this context starts at the
  // window's corner. dx and dy are the distance between the two origins.
  int dx = client_origin.x - window.left, dy = client_origin.y - window.top;
  (void)window_rect;
  RECT caption = FloatCaptionRect();
  ::OffsetRect(&caption, dx, dy);
  bool flat = IsFlat();
  COLORREF caption_color = ::GetSysColor(flat ? COLOR_INACTIVECAPTION : COLOR_ACTIVECAPTION);
  FillSolid(dc, caption, caption_color);
  int h = caption.bottom - caption.top;
  RECT text = caption;
  int text_x = caption.left + 2;
  if (bar_->CanClose()) {
    RECT close{caption.right - h, caption.top, caption.right, caption.bottom};
    text.right = close.left;
    if (flat) {
      if (close_button_state_ != 0) {
        ::FillRect(dc, &close, SelectedBrush());
        dxBarFrameRect(dc, close);
      }
      RECT x_rect = close;
      ::InflateRect(&x_rect, -3, -4);
      // The cross is dark only while the button is hot; held down it keeps the caption's ink.
      COLORREF ink = ::GetSysColor(close_button_state_ == 1 ? COLOR_BTNTEXT : COLOR_CAPTIONTEXT);
      GdiObjectHandle pen(::CreatePen(PS_SOLID, 2, ink));
      HGDIOBJ old = ::SelectObject(dc, pen.get());
      ::MoveToEx(dc, x_rect.left, x_rect.top, nullptr);
      ::LineTo(dc, x_rect.right, x_rect.bottom);
      ::MoveToEx(dc, x_rect.right, x_rect.top, nullptr);
      ::LineTo(dc, x_rect.left, x_rect.bottom);
      ::SelectObject(dc, old);
    } else {
      FrameSolid(dc, close, caption_color);
      RECT inner = close;
      ::InflateRect(&inner, -1, -1);
      ::DrawFrameControl(dc, &inner, DFC_CAPTION, DFCS_CAPTIONCLOSE | (close_button_state_ == 2 ? DFCS_PUSHED : 0));
    }
  }
  if (MarkExists()) {
    RECT mark = MarkRect();
    ::OffsetRect(&mark, dx, dy);
    // The mark stands at the right in the flat style and cuts the text short there. In the other
    // styles it stands at the left, and the text starts 3 pixels after it.
    if (flat) {
      text.right = std::min(text.right, mark.left);
    } else {
      text.left = mark.right;
      text_x = mark.right + 3;
    }
    COLORREF ink = ::GetSysColor(mark_state_ != 0 ? COLOR_BTNTEXT : COLOR_CAPTIONTEXT);
    int cx = (mark.left + mark.right) / 2, cy = (mark.top + mark.bottom) / 2;
    dxBarFillTriangle(dc, POINT{cx - 3, cy - 1}, POINT{cx + 2, cy - 1}, POINT{cx, cy + 2}, ink);
  }
  // The caption text, in the small-caption font.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  LOGFONTW logical{};
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) logical = metrics.lfSmCaptionFont;
  // Without the system font the caption takes the face of the bar's font. Negative heights are
  // character heights, so the minimum keeps the text at 11 pixels or more: -8 becomes -11, while
  // -16 stays.
  if (manager_ && !manager_->UseSystemFont()) {
    LOGFONTW bar_font{};
    ::GetObjectW(BarFontHandle(), sizeof(bar_font), &bar_font);
    std::copy(std::begin(bar_font.lfFaceName), std::end(bar_font.lfFaceName), std::begin(logical.lfFaceName));
    logical.lfHeight = std::min(bar_font.lfHeight, static_cast<LONG>(-11));
  }
  GdiObjectHandle font(::CreateFontIndirectW(&logical));
  // The old font is selected back at the end, because GDI does not delete a font that is still
  // selected into a context.
  HGDIOBJ old_font = ::SelectObject(dc, font.get());
  ::SetTextColor(dc, ::GetSysColor(COLOR_CAPTIONTEXT));
  ::SetBkColor(dc, caption_color);
  std::wstring wide = ToWide(bar_->Caption());
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  int y = (text.top + text.bottom - tm.tmHeight) / 2;
  RECT clip = text;
  ::ExtTextOutW(dc, text_x, y, ETO_CLIPPED | ETO_OPAQUE, &clip, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
  ::SelectObject(dc, old_font);
}

// Gives two answers: the return value is for the system, `nc_hit_code_` for LeftButtonDown and the
// double click. Empty area is reported as HTCLIENT but noted as HTCAPTION, so the press arrives as
// a client message and the bar starts its own drag instead of the system's window move.
LRESULT TdxBarControl::NcHitTest(POINT screen_point) {
  POINT p = screen_point;
  ::ScreenToClient(Handle(), &p);
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  bool standard = manager_ && manager_->Style() == TdxBarManagerStyle::bmsStandard;
  // On a control means on its own region: the rest of its row is empty area, by which
  // the bar is dragged.
  auto on_control = [&] { return TCustomdxBarControl::ControlAtPos(p).control != nullptr; };
  if (!IsFloating()) {
    if (::PtInRect(&client, p)) {
      if (on_control()) {
        nc_hit_code_ = HTCLIENT;
        return HTCLIENT;
      }
      for (int b = 0; b < (CaptionButtonsShown() ? 3 : 0); ++b) {
        RECT r = CaptionButtonRect(b);
        if (::PtInRect(&r, p)) {
          nc_hit_code_ = HTCLIENT;
          return HTCLIENT;
        }
      }
      // In the standard style the mark takes no clicks, so its place counts as empty area for
      // dragging.
      if (!standard && MarkExists()) {
        RECT mark = MarkRect();
        if (::PtInRect(&mark, p)) {
          nc_hit_code_ = HTCLIENT;
          return HTCLIENT;
        }
      }
    }
    if (shows_size_grip_) {
      RECT window;
      ::GetWindowRect(Handle(), &window);
      if (screen_point.x >= window.right - ::GetSystemMetrics(SM_CXVSCROLL) &&
          screen_point.y >= window.bottom - ::GetSystemMetrics(SM_CYHSCROLL)) {
        nc_hit_code_ = HTBOTTOMRIGHT;
        return HTBOTTOMRIGHT;
      }
    }
    nc_hit_code_ = HTCAPTION;
    return HTCLIENT;
  }
  // Floating: the caption with its close button and mark, the frame, the client.
  RECT caption = FloatCaptionRect();
  if (MarkExists()) {
    RECT mark = MarkRect();
    if (::PtInRect(&mark, p)) {
      nc_hit_code_ = HTCLIENT;
      return HTCLIENT;
    }
  }
  if (bar_ && bar_->CanClose()) {
    RECT close = CloseButtonRect();
    if (::PtInRect(&close, p)) {
      nc_hit_code_ = HTCLOSE;
      // In the flat style the button is reported as client area, so that mouse moves reach
      // MouseMoveMessage for the hot state and the press reaches LeftButtonDown. In the other
      // styles the press comes as WM_NCLBUTTONDOWN and goes to NcMouseDown.
      return IsFlat() ? HTCLIENT : HTCLOSE;
    }
  }
  // Caption and client area are tested as one rectangle: whatever in it is neither mark, close
  // button nor control drags the bar.
  RECT inner{client.left, caption.top, client.right, client.bottom};
  if (::PtInRect(&inner, p)) {
    if (::PtInRect(&client, p) && on_control()) {
      nc_hit_code_ = HTCLIENT;
      return HTCLIENT;
    }
    nc_hit_code_ = HTCAPTION;
    return HTCLIENT;
  }
  bool left = p.x < client.left, right = p.x >= client.right;
  bool top = p.y < caption.top, bottom = p.y >= client.bottom;
  RECT window;
  ::GetWindowRect(Handle(), &window);
  int border = IsFlat() ? 3 : ::GetSystemMetrics(SM_CYFRAME);
  LRESULT code = HTBORDER;
  // A left corner is divided between its two edges by the border width. With a border of 3, a
  // point 2 pixels below the window's top gives HTTOP, one 3 pixels below gives HTLEFT.
  if (top && left) code = screen_point.y - window.top < border ? HTTOP : HTLEFT;
  else if (bottom && left) code = window.bottom - screen_point.y <= border ? HTBOTTOM : HTLEFT;
  else if (top && right) code = HTTOPRIGHT;
  else if (bottom && right) code = HTBOTTOMRIGHT;
  else if (left) code = HTLEFT;
  else if (right) code = HTRIGHT;
  else if (top) code = HTTOP;
  else if (bottom) code = HTBOTTOM;
  nc_hit_code_ = static_cast<int>(code);
  return code;
}

// ---- client painting -----------------------------------------------------------------

void TdxBarControl::DrawControl(TdxBarItemControl* control) {
  current_brush_ = BkBrush();
  HDC dc = paint_dc_;
  if (!dc || !control || !control->ItemLink()) return;
  RECT item = control->ItemLink()->ItemRect;
  // An empty rectangle means that the layout found no room for the control, so it is not painted.
  if (::IsRectEmpty(&item)) return;
  RECT area = GetControlRect(control, 0);
  // The control may paint only inside its own area. The clip is lifted again before the
  // customizing frame is drawn, so the frame is not cut by it.
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  ::FillRect(dc, &area, current_brush_);
  control->Paint(item, control->PaintKind());
  ::RestoreDC(dc, saved);
  current_brush_ = nullptr;
  if (IsCustomizing()) {
    if (const auto& frame = dxBarCustomizingHooks().draw_customizing_frame) frame(this, control, dc);
  }
}

// Fills the gap before each link that begins a group and draws the line in it; with `only`, just
// that control's gap. The gap is remembered in SeparatorRect and taken out of the clip region,
// which is why PaintBar calls this before it paints the controls.
void TdxBarControl::PaintSeparators(HDC dc, const TdxBarItemControl* only) {
  if (!item_links_) return;
  int size = BeginGroupSize();
  bool flat = IsFlat();
  bool vertical = IsVertical();
  // Centres the line, which is 1 pixel thick when flat and 2 when etched: a gap of 7 gives (7 - 1)
  // / 2 = 3 flat, and (7 - 2) / 2 = 2 etched.
  int line = (size - (flat ? 1 : 2)) / 2;
  for (int i = 0; i < item_links_->ShownItemCount(); ++i) {
    TdxBarItemLink* link = item_links_->ShownItems(i);
    if (only && link->Control() != only) continue;
    // Cleared first, so a control that no longer has a separator does not keep the rectangle of an
    // earlier layout.
    if (link->Control()) link->Control()->SeparatorRect = RECT{0, 0, 0, 0};
    RECT r = link->ItemRect;
    // The first shown link has nothing before it to be separated from, and a link without room
    // gets no separator.
    if (i == 0 || !link->BeginGroup() || ::IsRectEmpty(&r) || !link->Control()) continue;
    RECT row = GetControlRect(link->Control(), 0);
    bool starts_row = link->Control()->StartsNewRow || (vertical ? r.top == 0 : r.left == 0);
    RECT gap;
    // Where the group starts a new row, the separator runs across the whole bar between the rows:
    // above the row when horizontal, to the right of it when vertical. A docked bar with a mark
    // leaves the mark's place free.
    if (starts_row && MultiLine()) {
      int width = vertical ? ClientHeight() : ClientWidth() - (MarkExists() && !IsFloating() ? kMark : 0);
      gap = vertical ? RECT{row.right, 0, row.right + size, width} : RECT{0, row.top - size, width, row.top};
      ::FillRect(dc, &gap, BkBrush());
      RECT edge = gap;
      if (vertical) {
        edge.left += line;
      } else {
        edge.top += line;
      }
      if (flat) {
        RECT shadow = vertical ? RECT{edge.left, edge.top, edge.left + 1, edge.bottom}
                               : RECT{edge.left, edge.top, edge.right, edge.top + 1};
        ::FillRect(dc, &shadow, ::GetSysColorBrush(COLOR_BTNSHADOW));
      } else {
        ::DrawEdge(dc, &edge, EDGE_ETCHED, vertical ? BF_LEFT : BF_TOP);
      }
    } else {
      gap = vertical ? RECT{row.left, r.top - size, row.right, r.top} : RECT{r.left - size, row.top, r.left, row.bottom};
      ::FillRect(dc, &gap, BkBrush());
      RECT edge = gap;
      if (vertical) {
        edge.top += line;
      } else {
        edge.left += line;
      }
      if (flat) {
        RECT shadow = vertical ? RECT{edge.left + 2, edge.top, edge.right - 2, edge.top + 1}
                               : RECT{edge.left, edge.top + 2, edge.left + 1, edge.bottom - 2};
        ::FillRect(dc, &shadow, ::GetSysColorBrush(COLOR_BTNSHADOW));
      } else {
        ::InflateRect(&edge, vertical ? -2 : 0, vertical ? 0 : -2);
        ::DrawEdge(dc, &edge, EDGE_ETCHED, vertical ? BF_TOP : BF_LEFT);
      }
    }
    // The gap is the control's from now on: what is painted after it leaves it alone.
    link->Control()->SeparatorRect = gap;
    ::ExcludeClipRect(dc, gap.left, gap.top, gap.right, gap.bottom);
  }
}

void TdxBarControl::DrawSeparator(TdxBarItemControl* control) {
  HDC dc = paint_dc_;
  if (!dc || !control) return;
  // PaintSeparators takes the gap out of the clip region; restoring the context afterwards keeps
  // that from affecting later painting.
  int saved = ::SaveDC(dc);
  PaintSeparators(dc, control);
  ::RestoreDC(dc, saved);
}

void TdxBarControl::PaintCaptionButtons(HDC dc) {
  if (!CaptionButtonsShown()) return;
  bool mdi = MDIButtonsShown();
  bool flat = IsFlat() || (!mdi && manager_ && manager_->FlatCloseButton());
  HMENU system_menu = mdi ? ::GetSystemMenu(manager_->ActiveMDIChild, FALSE) : nullptr;
  const UINT glyphs[] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  const UINT commands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
  // With a maximised MDI child all three buttons are drawn; otherwise only the close button, which
  // has index 2 in the tables above.
  for (int button = mdi ? 0 : 2; button <= 2; ++button) {
    RECT r = CaptionButtonRect(button);
    UINT state = glyphs[button];
    bool pushed = pressed_caption_button_ == button && caption_button_pushed_;
    if (pushed && !IsFlat()) state |= DFCS_PUSHED;
    if (flat) state |= DFCS_FLAT;
    // A command greyed in the child's system menu is drawn inactive. One missing from the menu
    // gives a state of all ones, which contains MF_GRAYED, and so is drawn inactive too.
    if (system_menu && (::GetMenuState(system_menu, commands[button], MF_BYCOMMAND) & MF_GRAYED)) state |= DFCS_INACTIVE;
    ::DrawFrameControl(dc, &r, DFC_CAPTION, state);
    if (flat) {
      if (IsFlat()) {
        ::FrameRect(dc, &r, SelectedBrush());
      } else {
        ::DrawEdge(dc, &r, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
      }
    }
  }
}

void TdxBarControl::PaintMark(HDC dc) {
  // The mark of a floating bar lies in the caption and is drawn by PaintFloatCaption.
  if (IsFloating() || !MarkExists()) return;
  RECT mark = MarkRect();
  bool standard = manager_ && manager_->Style() == TdxBarManagerStyle::bmsStandard;
  ::FillRect(dc, &mark, BkBrush());
  // In the standard style the mark has no button of its own and shows nothing unless some items
  // are hidden.
  if (standard && !hides_rest_) return;
  RECT inner = mark;
  if (!standard) {
    if (mark_state_ == 1 && !IsFlat()) ::DrawEdge(dc, &mark, BDR_RAISEDINNER, BF_RECT);
    if (mark_state_ == 2 && !IsFlat()) ::DrawEdge(dc, &mark, BDR_SUNKENOUTER, BF_RECT);
    if (mark_state_ != 0 && IsFlat()) dxBarFrameRect(dc, mark);
    ::InflateRect(&inner, -1, -1);
    if (mark_state_ != 0) ::FillRect(dc, &inner, IsFlat() ? SelectedBrush() : BkBrush());
  }
  COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
  bool vertical = IsVertical();
  int cx = (mark.left + mark.right) / 2;
  int bottom = mark.bottom - 4;
  if (!vertical) {
    if (!standard) dxBarFillTriangle(dc, POINT{cx - 2, bottom - 2}, POINT{cx + 2, bottom - 2}, POINT{cx, bottom}, ink);
  } else {
    int cy = (mark.top + mark.bottom) / 2;
    int left = mark.left + 3;
    if (!standard) dxBarFillTriangle(dc, POINT{left + 2, cy - 2}, POINT{left + 2, cy + 2}, POINT{left, cy}, ink);
  }
  if (!hides_rest_) return;
  // The double chevron: more buttons lie beyond the end; embossed in the standard style.
  auto chevron = [&](COLORREF color, int shift) {
    GdiObjectHandle pen(::CreatePen(PS_SOLID, 1, color));
    HGDIOBJ old = ::SelectObject(dc, pen.get());
    // Two arrows 4 pixels apart, each drawn twice one pixel on to make it thicker: with mark.left
    // 100 and no shift the strokes start at x 102, 103, 106 and 107. LineTo leaves out its end
    // point, so the second leg aims one pixel past the tip.
    for (int stroke = 0; stroke < 2; ++stroke) {
      for (int thick = 0; thick < 2; ++thick) {
        if (!vertical) {
          int x = mark.left + 2 + stroke * 4 + thick + shift, y = mark.top + 4 + shift;
          ::MoveToEx(dc, x, y, nullptr);
          ::LineTo(dc, x + 2, y + 2);
          ::LineTo(dc, x - 1, y + 5);
        } else {
          int x = mark.left + 3 + shift, y = mark.bottom - 9 + stroke * 4 + thick + shift;
          ::MoveToEx(dc, x, y, nullptr);
          ::LineTo(dc, x + 2, y + 2);
          ::LineTo(dc, x + 5, y - 1);
        }
      }
    }
    ::SelectObject(dc, old);
  };
  if (standard) {
    // The light copy goes first, one pixel down and right, and the dark one over it, which gives
    // the embossed look.
    chevron(::GetSysColor(COLOR_BTNHIGHLIGHT), 1);
    chevron(::GetSysColor(COLOR_BTNSHADOW), 0);
  } else {
    chevron(ink, 0);
  }
}

void TdxBarControl::PaintBar() {
  HDC dc = paint_dc_;
  if (!dc) return;
  // A locked bar is painted with the positions it has, without a new layout.
  if (!locked_) CalcControlsPositions();
  // An in-place window whose link is not shown, or found no room, goes out of sight.
  for (int i = 0; item_links_ && i < item_links_->Count(); ++i) {
    TdxBarItemLink* link = item_links_->Items(i);
    TdxBarItemControl* control = link->Control();
    // Controls such as edits may have a real child window, which painting cannot cover; it has to
    // be hidden explicitly.
    HWND own = control && control->HasOwnWindow() ? control->OwnWindow() : nullptr;
    if (own && ::IsWindowVisible(own) && (link->ShownIndex() < 0 || ::IsRectEmpty(&link->ItemRect))) {
      ::ShowWindow(own, SW_HIDE);
    }
  }
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  ::FillRect(dc, &client, BkBrush());
  if (manager_ && manager_->Style() != TdxBarManagerStyle::bmsStandard) NcPaint();
  // The separators come before the controls, because each takes its gap out of the clip region and
  // DrawControl must not paint over it.
  PaintSeparators(dc);
  PaintCaptionButtons(dc);
  PaintMark(dc);
  for (int i = 0; item_links_ && i < item_links_->ShownItemCount(); ++i) {
    if (TdxBarItemControl* control = item_links_->ShownItems(i)->Control()) DrawControl(control);
  }
}

// ---- mark ----------------------------------------------------------------------------

void TdxBarControl::StartMarkTimer() {
  if (HandleAllocated()) mark_timer_ = ::SetTimer(Handle(), kMarkTimer, 50, nullptr);
}

void TdxBarControl::StopMarkTimer() {
  // The timer is killed only while there is a window, but the field is cleared in any case, so it
  // never names the timer of a window that is gone.
  if (mark_timer_ && HandleAllocated()) ::KillTimer(Handle(), kMarkTimer);
  mark_timer_ = 0;
}

void TdxBarControl::MarkTimerTick() {
  POINT cursor;
  ::GetCursorPos(&cursor);
  ::ScreenToClient(Handle(), &cursor);
  RECT mark = MarkRect();
  // Looks at the real cursor position, so the mark also goes back to normal when the mouse left
  // without a message to this window.
  if (!::PtInRect(&mark, cursor) || !::IsWindowVisible(Handle())) SetMarkState(0);
}

// The states are 0 for normal, 1 for hot and 2 for the quick-customizing window being open. The
// new state is stored before painting and before any hook runs, so calls that come back in see it.
// Customizing mode freezes the mark.
void TdxBarControl::SetMarkState(int state) {
  if (IsCustomizing() || state == mark_state_) return;
  StopMarkTimer();
  int old_state = mark_state_;
  mark_state_ = state;
  if (HandleAllocated()) {
    if (IsFloating()) {
      NcPaint();
    } else {
      RECT mark = MarkRect();
      ::InvalidateRect(Handle(), &mark, FALSE);
    }
  }
  switch (state) {
    case 1:
      RequestHint(manager_, true, LoadResStringDef(dxbar_strings::kMoreButtons));
      // The mark of a floating bar lies outside the client area, so its hot state is watched by
      // the timer.
      if (IsFloating()) StartMarkTimer();
      break;
    case 2: {
      PlayMenuSound(TdxBarMenuSound::msMenuPopup);
      const auto& open = dxBarCustomizingHooks().open_quick_customizing;
      RECT mark = MarkRect();
      ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&mark), 2);
      // Without the quick-customizing window the mark goes back to normal at once.
      if (!open || !open(this, mark)) SetMarkState(0);
      break;
    }
    default:
      if (!selected_control_) RequestHint(manager_, false, "");
      break;
  }
  // Runs when state 2 is left by a click, by the timer or by a failed opening.
  if (old_state == 2 && state != 2 && dxBarCustomizingHooks().close_quick_customizing) {
    dxBarCustomizingHooks().close_quick_customizing(this);
  }
}

// ---- menu mode -----------------------------------------------------------------------

void TdxBarControl::EnterMenuMode(TdxBarItemControl* control) {
  // Turns the bar into the active menu: whatever holds the mouse capture is cancelled, the focus
  // is remembered for ExitMenuMode, and the bar becomes the manager's keyboard bar. Without a
  // control the first link's control is selected.
  POINT cursor;
  ::GetCursorPos(&cursor);
  HWND under = dxBarWindowFromPoint(cursor);
  if (under && under != Handle()) dxBarStopTrackMouseLeave(under);
  if (::GetCapture()) ::SendMessageW(::GetCapture(), WM_CANCELMODE, 0, 0);
  // Read before SetActive(true), which may move the focus.
  focus_before_menu_ = ::GetFocus();
  TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
  if (form && form->HandleAllocated() && !IsCustomizing()) {
    ::SetWindowPos(form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  TdxBarItemControl* target = control;
  if (!target && item_links_) {
    TdxBarItemLink* first = item_links_->First();
    target = first ? first->Control() : nullptr;
  }
  SetActive(true);
  if (manager_) manager_->SetKeyboardMenuBar(this);
  // The base version is named on purpose: the override in this class would also activate the
  // control and so open its menu.
  if (target) TCustomdxBarControl::SelectControl(target);
}

void TdxBarControl::ExitMenuMode() {
  // SetActive(false) calls this method whenever the bar is still the keyboard bar. Clearing that
  // entry first keeps the two from calling each other again.
  if (!manager_ || manager_->KeyboardMenuBar() != this) return;
  manager_->SetKeyboardMenuBar(nullptr);
  dropped_down_mode_ = false;
  SetSelected(nullptr);
  POINT cursor;
  ::GetCursorPos(&cursor);
  if (HWND under = dxBarWindowFromPoint(cursor)) {
    // MouseMoveMessage drops a move to the position it already knows. The window under the cursor
    // is made to forget it, so that the move posted below is taken as new and restores its hot
    // state.
    if (auto* bar = dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(under))) bar->ResetMousePos();
    POINT client = cursor;
    ::ScreenToClient(under, &client);
    ::PostMessageW(under, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y));
  }
  HWND focus = focus_before_menu_;
  focus_before_menu_ = nullptr;
  TCustomForm* form = manager_->OwnerForm();
  // The focus goes back only to a window that still exists and is visible, and only while the form
  // is the active window; otherwise it would be pulled away from where the user has gone.
  if (focus && ::IsWindow(focus) && ::IsWindowVisible(focus) && form && form->HandleAllocated() &&
      ::GetActiveWindow() == form->Handle()) {
    ::SetFocus(focus);
  }
}

void TdxBarControl::SetActive(bool value) {
  if (!value && active_) {
    if (IsCustomizing() && selected_control_) selected_control_->Hot = false;
    // A dropped-down button is closed before the base class ends the active state, while it is
    // still the selected control.
    if (auto* button = dynamic_cast<TdxBarButtonControl*>(selected_control_)) {
      if (button->DroppedDown()) button->Deactivate(true);
    }
  }
  // Closing a menu can free this bar, so no member is used after the base call until the watch
  // says it is alive.
  TdxBarWatch self = Watch();
  TCustomdxBarControl::SetActive(value);
  if (!Alive(self)) return;
  if (!value) {
    dropped_down_mode_ = false;
    MenuOpenedByPress = false;
    if (manager_ && manager_->KeyboardMenuBar() == this) ExitMenuMode();
  }
}

void TdxBarControl::SelectControl(TdxBarItemControl* control) {
  TdxBarWatch self = Watch();
  TCustomdxBarControl::SelectControl(control);
  // The base call may have freed the bar or selected something else. Only a control that really
  // became the selected one of an active, not customized bar is opened.
  if (!Alive(self) || !control || control != selected_control_ || IsCustomizing() || !InActiveChain()) return;
  if (auto* sub = dynamic_cast<TdxBarSubItemControl*>(control)) {
    // Set before Activate, so that it already holds while the menu opens.
    sub->HandOver = true;
    sub->Activate(true);
  } else {
    control->Activate(true);
  }
}

// ---- messages ------------------------------------------------------------------------

bool TdxBarControl::NcMouseDown(int code) {
  // Answers true for a caption press even when the bar may not be dragged, since otherwise
  // DefaultHandler would start the system's own window move. Open menus are closed before the drag
  // begins.
  if (code == HTCAPTION) {
    if (bar_ && bar_->Bars() && bar_->NotDocking != kAllDockingStyles) {
      if (active_) CloseChain();
      bar_->Bars()->DragBar(this);
    }
    return true;
  }
  if (code == HTCLOSE) {
    CloseButtonLoop();
    return true;
  }
  return false;
}

// Runs its own message loop until the mouse button is released, Escape is pressed or the capture
// is lost. State 2 shows the button pressed with the mouse over it, 1 with the mouse outside. The
// bar closes only on a release over the button.
void TdxBarControl::CloseButtonLoop() {
  HWND hwnd = Handle();
  TdxBarButtonHeldScope held;
  ::SetCapture(hwnd);
  close_button_state_ = 2;
  NcPaint();
  bool inside = true;
  bool released = false;
  TdxBarWatch self = Watch();
  MSG msg;
  for (;;) {
    // Tested before each wait, because a message dispatched in the last round may have freed the
    // bar.
    if (!Alive(self) || ::GetCapture() != hwnd) break;  // the capture went elsewhere: cancelled
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT was taken out of the queue here, so it is posted again for the program's main
      // loop.
      if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_MOUSEMOVE && msg.hwnd == hwnd) {
      POINT cursor;
      ::GetCursorPos(&cursor);
      POINT p = cursor;
      ::ScreenToClient(hwnd, &p);
      RECT close = CloseButtonRect();
      bool now = ::PtInRect(&close, p) != FALSE;
      if (now != inside) {
        inside = now;
        close_button_state_ = inside ? 2 : 1;
        NcPaint();
      }
      continue;
    }
    if (msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP) {
      released = true;
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // Ends the held state before the check below, so it is cleared even if the bar died in the loop;
  // `held` is a local and does not need the bar.
  held.End();
  if (!Alive(self)) return;
  if (::GetCapture() == hwnd) ::ReleaseCapture();
  close_button_state_ = 0;
  NcPaint();
  if (!released || !inside || !bar_) return;
  // Hiding the bar frees this object, so the manager is told through the local copies.
  TdxBar* bar = bar_;
  TdxBarManager* manager = manager_;
  bar->SetVisible(false);  // frees this window
  if (manager) manager->BarClose(bar);
}

// Tries the meanings of a press in turn: sizing an edit, dragging or closing, a control, a caption
// button, the mark. The drag test uses the code NcHitTest noted last. Most steps can free the bar,
// hence the checks of the watch between them.
void TdxBarControl::LeftButtonDown(TMessage& message) {
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (BeginEditSizing(p)) return;
  RECT client{0, 0, ClientWidth(), ClientHeight()};
  if (IsCustomizing() && ::PtInRect(&client, p) && !ControlAt(p)) {
    // Beside the controls the press selects none, before the bar is dragged by it.
    TdxBarWatch self = Watch();
    TCustomdxBarControl::LeftButtonDown(message);
    if (!Alive(self)) return;
  }
  int code = nc_hit_code_;
  if (code == HTCAPTION || code == HTCLOSE) {
    if (code == HTCLOSE && IsFloating() && IsFlat()) {
      CloseButtonLoop();
      return;
    }
    if (code == HTCAPTION) {
      // Both ways end in NcMouseDown: a floating bar calls it directly, a docked one through
      // WM_NCLBUTTONDOWN and Dispatch.
      if (IsFloating()) {
        NcMouseDown(HTCAPTION);
      } else {
        ::SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
      }
      return;
    }
  }
  TdxBarWatch self = Watch();
  TdxBarItemControl* control = ControlAt(p);
  bool customizing = IsCustomizing();
  if (control && (control->Enabled() || customizing)) {
    if (!customizing) {
      // The first press on a control enters menu mode, and one on another control only moves the
      // selection. One on the selected control closes the chain if the pressed flag is still set,
      // which LeftButtonUp clears; button controls are excepted.
      if (!active_) {
        MenuOpenedByPress = true;
        EnterMenuMode(control);
      } else if (control != selected_control_) {
        TCustomdxBarControl::SelectControl(control);
      } else if (mouse_pressed_on_control_ && !dynamic_cast<TdxBarButtonControl*>(control)) {
        mouse_pressed_on_control_ = false;
        CloseChain();
        return;
      }
      mouse_pressed_on_control_ = true;
    } else if (!active_) {
      EnterMenuMode(control);
    }
    if (!Alive(self)) return;
    TCustomdxBarControl::LeftButtonDown(message);
    return;
  }
  if (active_) CloseChain();
  if (!Alive(self)) return;
  for (int button = MDIButtonsShown() ? 0 : 2; CaptionButtonsShown() && button <= 2; ++button) {
    RECT r = CaptionButtonRect(button);
    if (::PtInRect(&r, p)) {
      // The capture taken next brings the release here even when the mouse has left the button, so
      // LeftButtonUp can tell a click from a cancelled one.
      HoldCaptionButton(button);
      ::SetCapture(Handle());
      ::InvalidateRect(Handle(), &r, FALSE);
      return;
    }
  }
  if (MarkExists() && manager_ && manager_->Style() != TdxBarManagerStyle::bmsStandard) {
    RECT mark = MarkRect();
    if (::PtInRect(&mark, p)) {
      // A set MarkClicked uses up one press without changing the mark. Otherwise the press
      // toggles: from 2 to 1, which closes the window, and from any other state to 2, which opens
      // it.
      if (MarkClicked) {
        MarkClicked = false;
      } else {
        SetMarkState(mark_state_ == 2 ? 1 : 2);
      }
    }
  }
}

// While a caption button is held, typed keys are dropped.
void TdxBarControl::HoldCaptionButton(int button) {
  pressed_caption_button_ = button;
  caption_button_pushed_ = button >= 0;
  dxBarSetBarButtonHeld(button >= 0);
}

// A held caption button whose capture went elsewhere comes up without its command.
void TdxBarControl::ReleaseCaptionButton() {
  if (pressed_caption_button_ < 0) return;
  // Read before the button is released, since HoldCaptionButton(-1) overwrites the index.
  RECT r = CaptionButtonRect(pressed_caption_button_);
  HoldCaptionButton(-1);
  if (HandleAllocated()) ::InvalidateRect(Handle(), &r, FALSE);
}

void TdxBarControl::LeftButtonUp(TMessage& message) {
  if (edit_sizing_.active) {
    EndEditSizing(true);
    return;
  }
  if (pressed_caption_button_ >= 0) {
    POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
    int button = pressed_caption_button_;
    // Released before the capture, because ReleaseCapture sends WM_CAPTURECHANGED at once. Its
    // handler then finds no held button and does nothing.
    HoldCaptionButton(-1);
    if (::GetCapture() == Handle()) ::ReleaseCapture();
    RECT r = CaptionButtonRect(button);
    ::InvalidateRect(Handle(), &r, FALSE);
    // A release beside the button cancels the click.
    if (!::PtInRect(&r, p) || !manager_) return;
    if (MDIButtonsShown()) {
      // The maximised MDI child's own commands.
      const WPARAM commands[] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};
      ::SendMessageW(manager_->ActiveMDIChild, WM_SYSCOMMAND, commands[button], 0);
    } else {
      manager_->CloseButtonClick();
    }
    return;
  }
  mouse_pressed_on_control_ = false;
  TCustomdxBarControl::LeftButtonUp(message);
}

void TdxBarControl::MouseMoveMessage(TMessage& message) {
  POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
  if (edit_sizing_.active) {
    TrackEditSizing(p);
    return;
  }
  POINT screen = p;
  ::ClientToScreen(Handle(), &screen);
  // The system also sends moves when only the windows changed and the mouse stood still; these
  // must not change the selection.
  if (SameMousePos(screen)) return;
  // A docked bar outside menu mode follows the mouse only while its own form or a bar of the same
  // manager is the active window. With an MDI frame it is enough that the program is in the
  // foreground.
  if (!IsFloating() && !active_) {
    TCustomForm* form = manager_ ? manager_->OwnerForm() : nullptr;
    HWND active = ::GetActiveWindow();
    bool mdi_frame = form && form->HandleAllocated() && dxBarMDIClientOf(form->Handle());
    bool ours = form && form->HandleAllocated() && active == form->Handle();
    if (mdi_frame) {
      if (!ApplicationActive()) return;
    } else if (!ours) {
      auto* bar = dynamic_cast<TCustomdxBarControl*>(TWinControl::FromHandle(active));
      if (!bar || bar->BarManager() != manager_) return;
    }
  }
  if (pressed_caption_button_ >= 0) {
    // The held button shows pushed while the mouse is over it.
    RECT r = CaptionButtonRect(pressed_caption_button_);
    bool over = ::PtInRect(&r, p) != FALSE;
    if (over != caption_button_pushed_) {
      caption_button_pushed_ = over;
      ::InvalidateRect(Handle(), &r, FALSE);
    }
    return;
  }
  if (MarkExists() && (!manager_ || manager_->Style() != TdxBarManagerStyle::bmsStandard)) {
    RECT mark = MarkRect();
    bool over = ::PtInRect(&mark, p) != FALSE;
    if (over && mark_state_ == 0) SetMarkState(1);
    if (!over && mark_state_ == 1) SetMarkState(0);
  }
  if (IsFloating() && IsFlat() && bar_ && bar_->CanClose()) {
    RECT close = CloseButtonRect();
    int state = ::PtInRect(&close, p) ? 1 : 0;
    if (state != close_button_state_) {
      close_button_state_ = state;
      NcPaint();
    }
  }
  TCustomdxBarControl::MouseMoveMessage(message);
}

void TdxBarControl::MouseLeaveMessage(TMessage& message) {
  if (InActiveChain()) {
    if (dynamic_cast<TdxBarButtonControl*>(selected_control_)) RepaintControl(selected_control_);
  } else if (close_button_state_ != 0) {
    close_button_state_ = 0;
    NcPaint();
  }
  TCustomdxBarControl::MouseLeaveMessage(message);
}

void TdxBarControl::KeyDownMessage(TMessage& message) {
  auto key = static_cast<uint16_t>(message.WParam);
  // Keys mean something only while the bar is part of the active chain.
  if (!InActiveChain()) return;
  TdxBarWatch self = Watch();
  if (key == VK_ESCAPE) {
    CloseChain();
    return;
  }
  if (key == VK_RETURN) {
    if (selected_control_) selected_control_->Click(false);
    return;
  }
  auto* sub = dynamic_cast<TdxBarSubItemControl*>(selected_control_);
  // Up and Down open the menu of the selected sub-item, with HandOver set before the click; a
  // disabled one falls through to the base class.
  if ((key == VK_UP || key == VK_DOWN) && sub && sub->Enabled()) {
    MenuOpenedByPress = true;
    sub->HandOver = true;
    sub->Click(false);
    return;
  }
  TCustomdxBarControl::KeyDownMessage(message);
}

void TdxBarControl::Sizing(TMessage& message) {
  RECT* r = reinterpret_cast<RECT*>(message.LParam);
  RECT window;
  ::GetWindowRect(Handle(), &window);
  int frame_w = bar_ ? bar_->NonClientWidth(TdxBarDockingStyle::dsNone) : 0;
  int frame_h = bar_ ? bar_->NonClientHeight(TdxBarDockingStyle::dsNone) : 0;
  // The edge follows the mouse from where the sizing began: the rectangle given may be
  // the one answered last time (the system adds each move to it).
  POINT cursor;
  ::GetCursorPos(&cursor);
  // Counted from the cursor and rectangle noted at WM_ENTERSIZEMOVE: an edge that began at 300
  // with the mouse 25 further on is at 325, whatever rectangle the system proposes.
  int dx = cursor.x - sizing_cursor_.x, dy = cursor.y - sizing_cursor_.y;
  if (sizing_) {
    switch (message.WParam) {
      case WMSZ_LEFT:
        r->left = sizing_rect_.left + dx;
        break;
      case WMSZ_RIGHT:
        r->right = sizing_rect_.right + dx;
        break;
      case WMSZ_TOP:
        r->top = sizing_rect_.top + dy;
        break;
      case WMSZ_BOTTOM:
        r->bottom = sizing_rect_.bottom + dy;
        break;
      default:
        break;
    }
  }
  switch (message.WParam) {
    case WMSZ_LEFT:
    case WMSZ_RIGHT: {
      // The bar cannot take just any size: GetSize answers what the controls need at the proposed
      // client width, and the frame is added back. Pulling the left edge with right at 500, a size
      // of 180 and a frame of 10 puts left at 310, so the right edge stays put.
      SIZE size = GetSize(TdxBarDockingStyle::dsNone, (r->right - r->left) - frame_w);
      if (message.WParam == WMSZ_LEFT) {
        r->left = r->right - (size.cx + frame_w);
      } else {
        r->right = r->left + size.cx + frame_w;
      }
      r->bottom = r->top + size.cy + frame_h;
      break;
    }
    case WMSZ_TOP:
    case WMSZ_BOTTOM: {
      // The same the other way round: the proposed height leads, and the width follows from it.
      SIZE size = GetSizeAcross(TdxBarDockingStyle::dsNone, (r->bottom - r->top) - frame_h);
      if (message.WParam == WMSZ_TOP) {
        r->top = r->bottom - (size.cy + frame_h);
      } else {
        r->bottom = r->top + size.cy + frame_h;
      }
      r->right = r->left + size.cx + frame_w;
      break;
    }
    default:
      *r = window;
      break;
  }
  // Keeps the top from going further up than -15 by moving the whole rectangle: a top of -40 is
  // shifted down by 25.
  if (r->top < -15) ::OffsetRect(r, 0, -15 - r->top);
  message.Result = TRUE;
}

void TdxBarControl::WindowPosChanging(TMessage& message) {
  auto* pos = reinterpret_cast<WINDOWPOS*>(message.LParam);
  // A bar window is never activated, not even by the system's sizing of it.
  pos->flags |= SWP_NOACTIVATE;
  // Docked bars are placed by their dock control, and a change without a move cannot take the bar
  // off the work area.
  if (!IsFloating() || (pos->flags & SWP_NOMOVE)) return;
  POINT cursor;
  ::GetCursorPos(&cursor);
  RECT area = dxBarGetWorkArea(cursor);
  int width = (pos->flags & SWP_NOSIZE) ? Width() : pos->cx;
  int height = (pos->flags & SWP_NOSIZE) ? Height() : pos->cy;
  // Only a bar wholly outside the work area is brought back. With a left edge of 0 and a width of
  // 200, x -200 becomes 0 while -199 stays. With a right edge of 1920, x 1920 becomes 1720.
  if (pos->x + width <= area.left) pos->x = area.left;
  if (pos->y + height <= area.top) pos->y = area.top;
  if (pos->x >= area.right) pos->x = area.right - width;
  if (pos->y >= area.bottom) pos->y = area.bottom - height;
}

void TdxBarControl::WindowPosChanged(TMessage&) {
  // Positions passed through in a drag of this or another bar, or set while loading, are not the
  // user's choice and are not stored.
  if (dragging_ || !bar_ || (manager_ && manager_->IsLoading())) return;
  if (bar_->Bars() && bar_->Bars()->Dragging) return;
  StorePlace();
}

void TdxBarControl::Dispatch(TMessage& message) {
  DoubleClickAsPress(message);
  switch (message.Msg) {
    case WM_NCCALCSIZE:
      NcCalcSize(message);
      return;
    case WM_NCPAINT:
      NcPaint();
      message.Result = 0;
      return;
    case WM_PRINT:
      PrintWindow(reinterpret_cast<HDC>(message.WParam), message.LParam);
      message.Result = 0;
      return;
    case WM_NCACTIVATE:
      // Answered without DefaultHandler, which would paint the system's own caption over the
      // frame.
      message.Result = TRUE;
      NcPaint();
      return;
    case WM_NCHITTEST: {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      message.Result = NcHitTest(p);
      if (message.Result != HTCLIENT && close_button_state_ == 0) dxBarCancelTrackMouseLeave(Handle());
      return;
    }
    case WM_NCLBUTTONDOWN:
      if (NcMouseDown(static_cast<int>(message.WParam))) {
        message.Result = 0;
        return;
      }
      DefaultHandler(message);
      return;
    case WM_LBUTTONDBLCLK:
      // NcHitTest reports empty area as client, so its double click comes as a client message and
      // is recognised by the noted code.
      if (nc_hit_code_ == HTCAPTION) {
        ToggleFloating();  // may free this window
        return;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (message.WParam == HTCAPTION) {
        ToggleFloating();
        return;
      }
      break;
    case WM_RBUTTONDOWN: {
      if (::GetCapture()) ::ReleaseCapture();
      if (IsCustomizing()) SetActive(false);
      // The base handling may free the bar or begin customizing; the popup of tool bars is shown
      // only if neither happened.
      TdxBarWatch self = Watch();
      TCustomdxBarControl::Dispatch(message);
      if (!Alive(self) || IsCustomizing() || !manager_) return;
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      ::ClientToScreen(Handle(), &p);
      manager_->ShowToolbarsPopupAt(p);
      message.Result = 0;
      return;
    }
    case WM_MOUSEACTIVATE:
      // Refusing activation keeps the focus in the form, but also keeps the system from raising
      // the window, so a floating bar is raised by hand.
      if (IsFloating() && !InActiveChain()) {
        ::SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      }
      message.Result = MA_NOACTIVATE;
      return;
    case WM_GETDLGCODE:
      // Keeps a dialog's key handling from taking the arrow keys, Tab and other keys away from the
      // bar.
      message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS;
      return;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      // Replaces the system's limits, which follow from the caption and the screen size, so a
      // floating bar can be made very narrow or very long.
      info->ptMinTrackSize = POINT{10, 10};
      info->ptMaxTrackSize = POINT{30000, 30000};
      info->ptMaxSize = POINT{30000, 30000};
      message.Result = 0;
      return;
    }
    case WM_SETCURSOR:
      if (LOWORD(message.LParam) == HTCLIENT && IsCustomizing()) {
        POINT cursor;
        ::GetCursorPos(&cursor);
        ::ScreenToClient(Handle(), &cursor);
        if (edit_sizing_.active || EditSizingSideAt(cursor) >= 0) {
          ::SetCursor(ScreenCursor(crdxBarEditSizing));
          message.Result = TRUE;
          return;
        }
      }
      break;
    case WM_CAPTURECHANGED:
      // With false the sizing is given up; LeftButtonUp passes true to take it over.
      EndEditSizing(false);
      ReleaseCaptionButton();
      break;
    case WM_ENTERSIZEMOVE:
      // The starting point from which Sizing counts; outside of a sizing loop it leaves the
      // proposed rectangle's edges as they are.
      sizing_ = true;
      ::GetCursorPos(&sizing_cursor_);
      ::GetWindowRect(Handle(), &sizing_rect_);
      break;
    case WM_EXITSIZEMOVE:
      sizing_ = false;
      break;
    case WM_SIZING:
      Sizing(message);
      return;
    case WM_WINDOWPOSCHANGING:
      WindowPosChanging(message);
      DefaultHandler(message);
      return;
    case WM_WINDOWPOSCHANGED:
      TCustomdxBarControl::Dispatch(message);
      WindowPosChanged(message);
      return;
    case WM_TIMER:
      if (message.WParam == kMarkTimer) {
        MarkTimerTick();
        message.Result = 0;
        return;
      }
      break;
    case WM_DESTROY:
      StopMarkTimer();
      // True only when the destruction came from outside while the bar is still shown in this
      // window. Destructions by the bar itself set one of the two flags first.
      if (!own_destroy_ && !destroying_ && bar_ && manager_ && bar_->Visible() && bar_->Control() == this) {
        TCustomForm* form = manager_->OwnerForm();
        if (form && !form->IsDestroying()) {
          // The window goes with its owner's (its form's window is made again): the bar
          // is noted to come back with the form's new window and is hidden meanwhile.
          auto& pending = manager_->PendingVisibleBars();
          if (std::find(pending.begin(), pending.end(), bar_) == pending.end()) pending.push_back(bar_);
          // The place is read from the window, so it must be stored before the handle is detached.
          StorePlace();
          TCustomdxBarControl::Dispatch(message);
          DetachWindowHandle();  // the system is destroying it
          bar_->SetVisible(false);  // frees this window object: nothing after it
          return;
        }
      }
      break;
    default:
      break;
  }
  TCustomdxBarControl::Dispatch(message);
}
