/*
 * Builds, fills, paints and closes the popup window that hangs from a tool bar's mark.
 * dxBarOpenQuickCustomizing makes the window, whose constructor copies the owner bar's links
 * without room onto a hidden bar, and ShowAt places it. When its sub-item pops up, Fill makes a
 * row for each usable owner link, and a click on such a row toggles that link. One static
 * QuickState holds the window, a watch on it and two timers; the timers, the rows and the free
 * functions reach the window through OpenWindow. A close asked for while messages are being
 * handled goes through CloseSoon, other closes free the window at once.
 */
#include "bars/quick_customizing.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar.h"
#include "bars/button_items.h"
#include "bars/customizing_mode.h"
#include "bars/drawing.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/sub_items.h"
#include "bars/submenu_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/resstrings.h"

namespace {

constexpr unsigned kAddOrRemoveButtons = 39301;
constexpr unsigned kResetToolbar = 39303;
const wchar_t kQuickClass[] = L"ParloxBarQuickControl";

// The window pointer counts only while the watch is alive, so read it through OpenWindow. A timer
// id of 0 means that no timer is pending, which is the test that keeps a second one from starting.
struct QuickState {
  TdxBarQuickControl* window = nullptr;
  TdxBarWatch alive;
  UINT_PTR selection_timer = 0;
  UINT_PTR close_timer = 0;
};

QuickState& State() {
  static QuickState state;
  return state;
}

// Tests the watch before handing out the pointer, so a stale address left in the state reads as no
// window.
TdxBarQuickControl* OpenWindow() {
  QuickState& s = State();
  return s.window && Alive(s.alive) ? s.window : nullptr;
}

// A timer set without a window is killed by the id SetTimer returned. Zeroing the field lets the
// next request start a new one.
void KillSelectionTimer() {
  QuickState& s = State();
  if (s.selection_timer) ::KillTimer(nullptr, s.selection_timer);
  s.selection_timer = 0;
}

void KillCloseTimer() {
  QuickState& s = State();
  if (s.close_timer) ::KillTimer(nullptr, s.close_timer);
  s.close_timer = 0;
}

void CALLBACK SelectionTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // SetTimer timers repeat until killed, so the timer goes first, before the window is looked up
  // or an exception can end the work.
  KillSelectionTimer();
  // An exception must not travel through the system code that called this procedure, so the
  // barrier wraps the whole body.
  ExceptionBarrier(nullptr, [] {
    TdxBarQuickControl* quick = OpenWindow();
    if (!quick) return;
    TdxBarManager* manager = quick->BarManager();
    TdxBarItemControl* selected = manager ? manager->SelectedItem() : nullptr;
    // The selection is read when the timer fires, not when it was started. With nothing selected,
    // or with a selection whose root is the quick window, the window stays open.
    if (!selected || dxBarItemControlRootToolbar(selected) == quick) return;
    dxBarCancelQuickCustomizing();
  });
}

void CALLBACK CloseTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  KillCloseTimer();
  ExceptionBarrier(nullptr, [] { dxBarCancelQuickCustomizing(); });
}

// The window is closed once the messages now being handled are done: a click in its own
// menus may be what closes it.
void CloseSoon() {
  QuickState& s = State();
  // One pending timer serves all requests that arrive before it fires, for example the hide in
  // SetActive and the WM_WINDOWPOSCHANGED that follows from it.
  if (s.close_timer || !OpenWindow()) return;
  // Windows raises the interval of 0 to its minimum and delivers timer messages after other posted
  // messages and input, which gives the wanted delay.
  s.close_timer = ::SetTimer(nullptr, 0, 0, &CloseTimerProc);
}

// Compares addresses without dereferencing the link, so a pointer kept in a row's Data can be
// tested even after its link was deleted.
bool LinkOf(TdxBar* bar, const TdxBarItemLink* link) {
  if (!bar || !link) return false;
  TdxBarItemLinks& links = bar->ItemLinks();
  for (int i = 0; i < links.Count(); ++i) {
    if (links.Items(i) == link) return true;
  }
  return false;
}

// The check area of the rows: a square as wide as a menu row is high.
int CheckArea(const TdxBarItemControl& control) {
  auto* menu = dynamic_cast<TdxBarSubMenuControl*>(control.BarControl());
  if (!menu) return 0;
  // A glyph column of 20 gives 20, or 22 in flat style. A control that is not in a submenu gets 0
  // above and is not widened.
  return menu->GlyphColumnWidth() + (control.IsFlat() ? 2 : 0);
}

}  // namespace

// ---- the window ----------------------------------------------------------------------

TdxBarQuickControl::TdxBarQuickControl(TdxBarManager* manager, TdxBarControl* owner_window)
    : TdxBarControl(manager, manager->Bars().Add()), owner_window_(owner_window), owner_alive_(owner_window->Watch()) {
  // This sweep comes before add_remove_ is registered as a temporary item below, so it cannot meet
  // the new item.
  dxBarFreeTemporaryItems();
  QuickState& s = State();
  // From here on OpenWindow returns this window, although it has neither links nor a handle yet.
  s.window = this;
  s.alive = Watch();
  // The base constructor was given a bar newly added to the manager's bars. The window owns that
  // bar and deletes it in its destructor.
  own_bar_ = Bar();
  TdxBar* owner_bar = owner_window->Bar();
  own_bar_->SetHidden(true);
  own_bar_->SetAllowQuickCustomizing(false);
  own_bar_->SetAllowClose(false);
  if (owner_bar) {
    // Takes the font in force for the owner bar: its own when it uses one, otherwise the
    // manager's.
    own_bar_->Font().Assign(owner_bar->UseOwnFont() ? owner_bar->Font() : manager->Font());
    own_bar_->SetUseOwnFont(owner_bar->UseOwnFont());
  }
  add_remove_ = new TdxBarSubItem(nullptr);
  dxBarAddTemporaryItem(add_remove_);
  add_remove_->ItemLinks().SetBarManager(manager);
  add_remove_->SetCaption(LoadResString(kAddOrRemoveButtons));
  add_remove_->SetEnabled(owner_bar && owner_bar->AllowQuickCustomizing());
  // No rows are made here. Fill runs when the submenu pops up, so the rows show the owner bar's
  // links as they are at that moment.
  add_remove_->OnPopup = TNotifyEvent(this, &TdxBarQuickControl::Fill);
  TdxBarItemLinks& own_links = own_bar_->ItemLinks();
  if (TdxBarItemLinks* owner_links = owner_window->ItemLinks()) {
    // The links the window holds controls for that found no room: those cut off at its
    // end and those its recent items left out.
    for (int i = 0; i < owner_links->VisibleItemCount(); ++i) {
      TdxBarItemLink* link = owner_links->VisibleItems(i);
      bool no_room = link->Control() && ::IsRectEmpty(&link->ItemRect);
      // A link is copied when it has a control but an empty rectangle, or when its Index is
      // negative. With links 0, 1 and 2 on the bar and an empty rectangle for link 2 alone, one
      // copy is made.
      if (!no_room && link->Index() >= 0) continue;
      TdxBarItemLink* copy = own_links.Add();
      copy->Assign(*link);
      // Set after Assign, so the copy refers to the owner's link whatever Assign did with the
      // origin.
      copy->SetOriginLink(link);
    }
  }
  TdxBarItemLink* sub = own_links.Add();
  sub->SetItem(add_remove_);
  sub->SetBeginGroup(true);
  SetItemLinks(&own_links);
  SetFloating();
}

TdxBarQuickControl::~TdxBarQuickControl() {
  QuickState& s = State();
  // If another window has registered itself meanwhile, the state and its timers belong to that one
  // and must stay. Otherwise the state is emptied first, so code reached from the steps below
  // finds no open window.
  if (s.window == this) {
    KillSelectionTimer();
    KillCloseTimer();
    s.window = nullptr;
    s.alive.reset();
  }
  destroying_ = true;
  if (InActiveChain()) {
    // Another active window of the chain, such as an open submenu, is deactivated before this
    // window.
    TCustomdxBarControl* active = dxBarActiveBarControl();
    if (active && active != this) active->SetActive(false);
    SetActive(false);
  }
  DestroyControls();
  DestroyWindowHandle();
  TdxBarItemLinks& links = own_bar_->ItemLinks();
  // The hidden bar's links still name this window as their bar control. They are unhooked before
  // the bar is deleted, so that the deletion cannot reach a window half taken apart.
  if (links.BarControl() == this) links.SetBarControl(nullptr);
  // Points into own_bar_, which is deleted below; cleared, it cannot lead the base destructor to
  // freed links.
  item_links_ = nullptr;
  // The rows' shared item is owned by this window. add_remove_ is not deleted here because it was
  // handed to the temporary items.
  delete quick_item_;
  quick_item_ = nullptr;
  delete own_bar_;
}

// The owner may be freed while this window is open, so callers must expect nullptr and must not
// read owner_window_ directly.
TdxBarControl* TdxBarQuickControl::OwnerWindow() const { return Alive(owner_alive_) ? owner_window_ : nullptr; }

TdxBar* TdxBarQuickControl::OwnerBar() const {
  TdxBarControl* owner = OwnerWindow();
  return owner ? owner->Bar() : nullptr;
}

void TdxBarQuickControl::CreateParams(TCreateParams& params) {
  TdxBarControl::CreateParams(params);
  RegisterFrameworkWindowClass(kQuickClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS);
  params.class_name = kQuickClass;
  params.caption.clear();
  // The style is replaced, not extended: without a caption or system border, the frame comes from
  // WM_NCCALCSIZE and PaintFrame alone.
  params.style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

// The shadow takes 2 pixels at the right and bottom. WindowSize, PaintFrame and WM_NCCALCSIZE must
// all count it alike, or the frame and the client area no longer meet.
bool TdxBarQuickControl::HasFlatShadow() const {
  TdxBarControl* owner = OwnerWindow();
  return IsFlat() && owner && owner->IsFloating();
}

HBRUSH TdxBarQuickControl::BkBrush() const {
  return IsFlat() ? ::GetSysColorBrush(COLOR_WINDOW) : TdxBarControl::BkBrush();
}

int TdxBarQuickControl::FrameWidth() const { return manager_ ? manager_->FloatFrameWidth() : 3; }
int TdxBarQuickControl::FrameHeight() const { return manager_ ? manager_->FloatFrameHeight() : 3; }

// Content of 100 by 50 with a frame of 3 gives 106 by 56, and 108 by 58 with the flat shadow.
// WM_NCCALCSIZE takes the same amounts off again.
SIZE TdxBarQuickControl::WindowSize() {
  SIZE size = GetSize(TdxBarDockingStyle::dsNone, 30000);
  size.cx += 2 * FrameWidth();
  size.cy += 2 * FrameHeight();
  if (HasFlatShadow()) {
    size.cx += 2;
    size.cy += 2;
  }
  return size;
}

// Beside a vertical owner the window opens to the right of the mark with the tops level. Under a
// flat floating owner the left edges line up, otherwise the right edges do: a mark ending at x 500
// and a window 120 wide give x 380.
POINT TdxBarQuickControl::CornerFor(const RECT& mark, SIZE size) const {
  TdxBarControl* owner = OwnerWindow();
  if (owner && dxBarIsVertical(owner)) return POINT{mark.right, mark.top};
  if (owner && owner->IsFloating() && IsFlat()) return POINT{mark.left, mark.bottom};
  return POINT{mark.right - size.cx, mark.bottom};
}

RECT TdxBarQuickControl::PlaceFor(const RECT& mark, SIZE size, const RECT& area) const {
  TdxBarControl* owner = OwnerWindow();
  bool vertical = owner && dxBarIsVertical(owner);
  POINT corner = CornerFor(mark, size);
  if (vertical) {
    // Beside a vertical bar the window flips to the other side of the mark when it does not fit,
    // and is then shifted up or down into the work area.
    if (corner.x + size.cx > area.right) corner.x = mark.left - size.cx;
    if (corner.y < area.top) corner.y = area.top;
    // Tested after the top, so the bottom edge wins when the window is taller than the area: a
    // height of 700 in an area from 0 to 600 gives y -100.
    if (corner.y + size.cy > area.bottom) corner.y = area.bottom - size.cy;
  } else {
    if (corner.x < area.left) corner.x = area.left;
    if (corner.x + size.cx > area.right) corner.x = area.right - size.cx;
    // Below a horizontal bar the sideways fit is a shift, but the vertical one is a flip, which
    // keeps the mark uncovered. With a mark from 570 to 590, a height of 100 and an area ending at
    // 600, the bottom would be 690, so the window starts at 470.
    if (corner.y + size.cy > area.bottom) corner.y = mark.top - size.cy;
  }
  return RECT{corner.x, corner.y, corner.x + size.cx, corner.y + size.cy};
}

// Needs the links in place, because WindowSize measures them. When this throws,
// dxBarOpenQuickCustomizing deletes the window.
void TdxBarQuickControl::ShowAt(const RECT& mark) {
  SIZE size = WindowSize();
  RECT place = PlaceFor(mark, size, dxBarGetWorkArea(CornerFor(mark, size)));
  SetBounds(place.left, place.top, size.cx, size.cy);
  // Made visible before its window exists: created, it shows without being activated.
  SetVisible(true);
  HandleNeeded();
  ::SetWindowPos(Handle(), HWND_TOP, place.left, place.top, size.cx, size.cy, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // Comes last, when the window has its handle and its final size.
  UpdateShadowRegion();
}

// "&Add or Remove Buttons" opens: one row per link of the owner bar, then the reset row
// and "&Customize...".
void TdxBarQuickControl::Fill(TObject*) {
  dxBarFreeTemporaryItems();
  TdxBarItemLinks& rows = add_remove_->ItemLinks();
  while (rows.Count() > 0) delete rows.Items(rows.Count() - 1);
  // The old rows share this item, so it is replaced after they are gone. The new rows share the
  // new one and differ by their Data alone.
  delete quick_item_;
  quick_item_ = new TdxBarQuickCustItem(nullptr);
  TdxBar* owner_bar = OwnerBar();
  // With the owner bar gone the menu stays empty: no rows, no reset and no customize entry.
  if (!owner_bar) return;
  TdxBarItemLinks& links = owner_bar->ItemLinks();
  for (int i = 0; i < links.Count(); ++i) {
    TdxBarItemLink* link = links.Items(i);
    if (!link->Item() || (link->Control() && !link->Control()->BelongsToManager())) continue;
    TdxBarItemLink* row = rows.Add();
    row->SetItem(quick_item_);
    // Data holds the bare address of the owner's link, which may be deleted while the row is still
    // there. BarLink therefore looks it up in the owner bar before using it.
    row->Data = reinterpret_cast<intptr_t>(link);
  }
  bool reset_row = manager_ && manager_->AllowReset && owner_bar->CanReset();
  if (reset_row) {
    auto* reset = new TdxBarQuickCustExtButton(nullptr);
    dxBarAddTemporaryItem(reset);
    reset->SetCaption(LoadResString(kResetToolbar));
    TdxBarManager* manager = manager_;
    // Captures the manager and the bar by value instead of this window, because the cancel in the
    // handler deletes the window before the bars are searched.
    reset->OnClick = TNotifyEvent::FromCallable([manager, owner_bar](TObject*) {
      // The window's copies refer to the bar's links, which the reset makes anew.
      dxBarCancelQuickCustomizing();
      for (int i = 0; i < manager->Bars().Count(); ++i) {
        // The bar is found again by address in the manager's list, so Reset runs on it only if it
        // is still there after the cancel.
        if (manager->Bars().Items(i) == owner_bar) owner_bar->Reset();
      }
    });
    TdxBarItemLink* link = rows.Add();
    link->SetItem(reset);
    link->SetBeginGroup(true);
  }
  if (manager_) AddCustomizeEntry(manager_, rows, !reset_row);
}

void TdxBarQuickControl::SetActive(bool value) {
  // Read before the base call, which may change both active_ and the manager's keyboard menu bar.
  bool leaving = !value && active_ && manager_ && manager_->KeyboardMenuBar() == this;
  TdxBarWatch self = Watch();
  TdxBarControl::SetActive(value);
  // The base call can free this window, hence the watch is tested before members are touched. The
  // steps below are for a window that was the keyboard menu bar and has just lost that role.
  if (!Alive(self) || !leaving || IsDestroyingWindow()) return;
  TdxBarControl* owner = OwnerWindow();
  if (owner && owner->HandleAllocated() && dxBarLeftButtonPressed()) {
    POINT cursor;
    ::GetCursorPos(&cursor);
    ::ScreenToClient(owner->Handle(), &cursor);
    RECT mark = owner->MarkRect();
    // A left press on the owner's mark may be what ends the menu mode. It is noted in the owner,
    // since this window is hidden from here on.
    if (::PtInRect(&mark, cursor)) owner->MarkClicked = true;
  }
  if (HandleAllocated()) ::ShowWindow(Handle(), SW_HIDE);
  // Hidden at once but freed later, because callers of this method are still running on the
  // window.
  CloseSoon();
}

void TdxBarQuickControl::PaintFrame() {
  if (!HandleAllocated()) return;
  HWND hwnd = Handle();
  HDC dc = ::GetWindowDC(hwnd);
  if (!dc) return;
  RECT window;
  ::GetWindowRect(hwnd, &window);
  // A window DC has its origin at the window's corner, not the client's, so the rectangle is moved
  // to 0, 0.
  RECT r{0, 0, window.right - window.left, window.bottom - window.top};
  if (HasFlatShadow()) {
    PaintFlatShadow(dc, r);
    r.right -= 2;
    r.bottom -= 2;
  }
  RECT inner = r;
  ::InflateRect(&inner, -FrameWidth(), -FrameHeight());
  // Fills just the ring between the outer edge and the client area. For a window of 108 by 58 with
  // a shadow and a frame of 3, the ring lies between (0, 0, 106, 56) and (3, 3, 103, 53), which
  // leaves the 100 by 50 client area alone.
  HRGN frame = ::CreateRectRgnIndirect(&r);
  HRGN hole = ::CreateRectRgnIndirect(&inner);
  ::CombineRgn(frame, frame, hole, RGN_DIFF);
  ::FillRgn(dc, frame, BkBrush());
  ::DeleteObject(hole);
  ::DeleteObject(frame);
  if (IsFlat()) {
    ::FrameRect(dc, &r, ::GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    ::DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
  }
  ::ReleaseDC(hwnd, dc);
}

void TdxBarQuickControl::Dispatch(TMessage& message) {
  DoubleClickAsPress(message);
  switch (message.Msg) {
    case WM_NCCALCSIZE: {
      // LParam leads to a RECT in both forms of this message, as the larger record begins with
      // one.
      RECT* r = reinterpret_cast<RECT*>(message.LParam);
      ::InflateRect(r, -FrameWidth(), -FrameHeight());
      if (HasFlatShadow()) {
        r->right -= 2;
        r->bottom -= 2;
      }
      // A window smaller than its frame would give an inverted rectangle; it becomes an empty one
      // instead.
      if (r->right < r->left) r->right = r->left;
      if (r->bottom < r->top) r->bottom = r->top;
      message.Result = 0;
      return;
    }
    case WM_NCPAINT:
      PaintFrame();
      message.Result = 0;
      return;
    case WM_NCACTIVATE:
      PaintFrame();
      // TRUE lets the change of activation go on, while skipping the default handler keeps the
      // system from drawing a frame of its own.
      message.Result = TRUE;
      return;
    case WM_NCHITTEST: {
      // The macros keep the sign, which matters on monitors left of or above the primary one,
      // where screen coordinates are negative.
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      ::ScreenToClient(Handle(), &p);
      RECT client{0, 0, ClientWidth(), ClientHeight()};
      message.Result = ::PtInRect(&client, p) ? HTCLIENT : HTBORDER;
      if (message.Result != HTCLIENT) dxBarCancelTrackMouseLeave(Handle());
      return;
    }
    case WM_RBUTTONDOWN:
      // A right press passes by the tool bar handling of TdxBarControl.
      DefaultHandler(message);
      return;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
      TCustomdxBarControl::Dispatch(message);
      // A hide ends in a delayed free whoever asked for it. Hiding during destruction is left out,
      // as the window is already on its way.
      if (pos && (pos->flags & SWP_HIDEWINDOW) && !IsDestroyingWindow()) CloseSoon();
      return;
    }
    default:
      break;
  }
  TdxBarControl::Dispatch(message);
}

// ---- the rows ------------------------------------------------------------------------

TdxBarItemControl* CreateQuickCustItemControl(TdxBarItemLink* link) { return new TdxBarQuickCustItemControl(link); }
TdxBarItemControl* CreateQuickCustExtButtonControl(TdxBarItemLink* link) {
  return new TdxBarQuickCustExtButtonControl(link);
}

// The getters below go through this test, so a row whose link is gone shows an empty caption and
// hint, image -1, no glyph and shortcut 0.
TdxBarItemLink* TdxBarQuickCustItemControl::BarLink() const {
  TdxBarItemLink* row = ItemLink();
  TdxBarQuickControl* quick = OpenWindow();
  if (!row || !quick) return nullptr;
  auto* link = reinterpret_cast<TdxBarItemLink*>(row->Data);
  return LinkOf(quick->OwnerBar(), link) ? link : nullptr;
}

std::string TdxBarQuickCustItemControl::GetCaption() const {
  TdxBarItemLink* link = BarLink();
  return link ? link->Caption() : std::string();
}

int TdxBarQuickCustItemControl::ImageIndex() const {
  TdxBarItemLink* link = BarLink();
  return link && link->Item() ? link->Item()->ImageIndex() : -1;
}

TBitmap* TdxBarQuickCustItemControl::GetGlyph() const {
  TdxBarItemLink* link = BarLink();
  return link ? link->Glyph() : nullptr;
}

std::string TdxBarQuickCustItemControl::GetHint() const {
  TdxBarItemLink* link = BarLink();
  return link && link->Item() ? link->Item()->Hint : std::string();
}

TShortCut TdxBarQuickCustItemControl::ShortCut() const {
  TdxBarItemLink* link = BarLink();
  return link && link->Item() ? link->Item()->ShortCut() : 0;
}

// The extra width is for the check column that Paint puts before the button.
int TdxBarQuickCustItemControl::Width() const { return TdxBarButtonControl::Width() + CheckArea(*this); }

// Both the base call and the change of visibility may free this control, so the watch is tested
// after each. The link is looked up after the base call for the same reason. The menu stays open
// on such a click, so the row must repaint to show its new mark.
void TdxBarQuickCustItemControl::Execute() {
  TdxBarWatch self = Watch();
  TdxBarButtonControl::Execute();
  if (!Alive(self)) return;
  if (TdxBarItemLink* link = BarLink()) link->SetVisible(!link->Visible());
  if (Alive(self)) Repaint();
}

void TdxBarQuickCustItemControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  TdxBarManager* manager = BarManager();
  if (!dc || !manager || ::IsRectEmpty(&rect)) return;
  bool flat = IsFlat();
  bool selected = IsSelected();
  // The check column is as wide as the row is high: a row 22 high has its column from 0 to 22, and
  // the button's own painting starts at 22.
  int square = rect.bottom - rect.top;
  RECT check{rect.left, rect.top, rect.left + square, rect.bottom};
  ::FillRect(dc, &check, flat ? manager->FlatGlyphColumnBrush() : BarBrush());
  RECT mark = check;
  if (flat && !selected) ::FrameRect(dc, &check, manager->FlatThirdBrush());
  // Keeps the mark inside the one-pixel border that an unselected flat row has round its column.
  if (flat) ::InflateRect(&mark, -1, -1);
  TdxBarItemLink* link = BarLink();
  if (link && link->Visible()) {
    if (!flat) ::DrawEdge(dc, &mark, BDR_SUNKENOUTER, BF_RECT);
    DrawCheckMark(dc, mark, Enabled());
  }
  RECT rest = rect;
  rest.left += square;
  TdxBarButtonControl::Paint(rest, kind);
  // Drawn after the button, whose painting would cover part of it: a frame round the whole row,
  // then a strip over the first 2 pixels right of the column, kept one pixel off the frame's top
  // and bottom.
  if (flat && selected) {
    dxBarFrameRect(dc, rect);
    RECT strip{check.right, rect.top + 1, check.right + 2, rect.bottom - 1};
    ::FillRect(dc, &strip, manager->FlatGlyphColumnBrush());
  }
}

int TdxBarQuickCustExtButtonControl::Width() const { return TdxBarButtonControl::Width() + CheckArea(*this); }
int TdxBarQuickCustExtButtonControl::Height() const { return TdxBarButtonControl::Height() + CheckArea(*this); }

void TdxBarQuickCustExtButtonControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  TdxBarManager* manager = BarManager();
  if (!dc || !manager || ::IsRectEmpty(&rect)) return;
  bool flat = IsFlat();
  // The column the row is wider by (the check area).
  int square = std::min<int>(CheckArea(*this), rect.right - rect.left);
  // The column is limited to the row's width: with a check area of 22 and a row 15 wide it is 15,
  // and the rest is empty instead of inverted.
  RECT column{rect.left, rect.top, rect.left + square, rect.bottom};
  HBRUSH brush = !flat       ? ::GetSysColorBrush(COLOR_BTNSHADOW)
                 : IsSelected() ? manager->FlatGlyphColumnBrush()
                                : manager->FlatBackgroundBrush();
  ::FillRect(dc, &column, brush);
  RECT rest = rect;
  rest.left += square;
  TdxBarButtonControl::Paint(rest, kind);
}

// ---- opening and closing -------------------------------------------------------------

TdxBarQuickControl* dxBarQuickControl() { return OpenWindow(); }

bool dxBarOpenQuickCustomizing(TdxBarControl* owner_window, const RECT& mark) {
  if (!owner_window || !owner_window->BarManager() || !owner_window->Bar()) return false;
  if (TdxBarQuickControl* open = OpenWindow()) {
    // Another living owner gives up its window by way of its mark, whose return to 0 also leaves
    // that bar in its normal state. With the same owner, or none left, the window is deleted
    // directly.
    if (TdxBarControl* other = open->OwnerWindow(); other && other != owner_window) {
      other->SetMarkState(0);
    } else {
      delete open;
    }
  }
  auto* quick = new TdxBarQuickControl(owner_window->BarManager(), owner_window);
  // Showing the window sends messages whose handlers may free it, so both the cleanup after an
  // exception and the result rely on the watch.
  TdxBarWatch alive = quick->Watch();
  try {
    quick->ShowAt(mark);
  } catch (...) {
    if (Alive(alive)) delete quick;
    throw;
  }
  return Alive(alive);
}

void dxBarCloseQuickCustomizing(TdxBarControl* owner_window) {
  TdxBarQuickControl* quick = OpenWindow();
  // A window whose owner is gone is freed for whichever bar asks, while one that belongs to
  // another living owner is left alone.
  if (quick && (quick->OwnerWindow() == owner_window || !quick->OwnerWindow())) delete quick;
}

void dxBarCancelQuickCustomizing() {
  TdxBarQuickControl* quick = OpenWindow();
  if (!quick) return;
  TdxBarControl* owner = quick->OwnerWindow();
  if (owner && owner->MarkState() == 2) {
    owner->SetMarkState(0);
  }
  // Looked up again instead of deleting quick, because the change of the mark may already have
  // freed the window.
  if (TdxBarQuickControl* still = OpenWindow()) delete still;
}

void dxBarQuickCustomizingMouse(UINT message, POINT screen_point) {
  // The buttons' messages and the wheel (0x201-0x20A), and the non-client buttons'.
  bool button = (message >= WM_LBUTTONDOWN && message <= WM_MOUSEWHEEL) ||
                (message >= WM_NCLBUTTONDOWN && message <= WM_NCMBUTTONDBLCLK);
  TdxBarQuickControl* quick = OpenWindow();
  if (!button || !quick || quick->IsActive() || !quick->HandleAllocated()) return;
  RECT window;
  ::GetWindowRect(quick->Handle(), &window);
  if (::PtInRect(&window, screen_point)) return;
  TdxBarControl* owner = quick->OwnerWindow();
  if (owner && owner->HandleAllocated() && message != WM_RBUTTONDOWN) {
    // MarkRect is in the owner's client coordinates, so the screen point is converted first.
    POINT client = screen_point;
    ::ScreenToClient(owner->Handle(), &client);
    RECT mark = owner->MarkRect();
    if (::PtInRect(&mark, client)) return;
  }
  ::ShowWindow(quick->Handle(), SW_HIDE);
  CloseSoon();
}

void dxBarQuickCustomizingSelection(TCustomdxBarControl* window) {
  TdxBarQuickControl* quick = OpenWindow();
  // A running timer is not started anew, so the delay counts from the first selection: selections
  // at 0 and 150 ms are judged together at about 200 ms.
  if (!quick || window == quick || State().selection_timer) return;
  State().selection_timer = ::SetTimer(nullptr, 0, 200, &SelectionTimerProc);
}
