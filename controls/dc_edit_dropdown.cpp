// The edit control's drop-down: opening it under (or above) the control within the
// monitor's work area, the thread mouse hook that closes it on a click outside, the
// scroll timer, closing it; and the hover timer of the flat look.
#include <windowsx.h>

#include <algorithm>

#include "controls/dc_edit.h"
#include "controls/dc_popup_list.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/strings.h"

namespace {

constexpr UINT_PTR kHoverTimer = 1;
constexpr UINT_PTR kScrollTimer = 2;
// Both times are in milliseconds. The timer identifiers above must equal those in
// dc_edit_wndproc.cpp, where WM_TIMER is matched against them.
constexpr UINT kHoverDelay = 10;
constexpr UINT kScrollInterval = 20;

// The one drop-down open in the process, and its hook.
TCustomDCEdit* g_current_drop_down = nullptr;
// Set by DropDown and cleared by RemoveDropDownHooks; the hook procedure finds its control through
// g_current_drop_down.
HHOOK g_mouse_hook = nullptr;

RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  HMONITOR monitor = ::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
  if (monitor && ::GetMonitorInfoW(monitor, &info)) return info.rcWork;
  // Filled with the full screen size first, so the rectangle is usable even if the query below
  // fails.
  RECT work{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return work;
}

}  // namespace

TCustomDCEdit* TCustomDCEdit::CurrentDropDown() { return g_current_drop_down; }

void TCustomDCEdit::PlacePopup() {
  RECT window;
  ::GetWindowRect(hwnd_, &window);
  POINT origin = ClientToScreen(POINT{0, 0});
  RECT client = ClientRect();
  int x = origin.x - (use_frame_border_ ? 0 : 2);
  int y = origin.y + client.bottom;
  int width = popup_->Width(), height = popup_->Height();
  // A popup wider than the control moves left until the right edges line up: 150 against a client
  // width of 100 shifts x by 50. A narrower one is widened to the client width.
  if (width > client.right) {
    x -= width - client.right;
  } else if (width < client.right) {
    width = client.right;
  }
  RECT work = WorkAreaOf(hwnd_);
  // With a work area ending at 1040, y 1000 and height 200 do not fit, so the popup goes above the
  // control. If there is no room there either, it moves up just far enough to fit, but not past
  // the top.
  if (y + height > work.bottom) {
    int above = window.top - height;
    y = above >= work.top ? above : std::max<int>(work.top, work.bottom - height);
  }
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires; a popup wider than the work area starts at its left edge.
  x = std::clamp<int>(x, work.left, std::max<int>(work.left, work.right - width));
  HWND popup = popup_->Handle();
  HWND root = ::GetAncestor(hwnd_, GA_ROOT);
  // For a top-level window this index sets the owner, not the parent, and an owned window stays
  // above its owner.
  if (reinterpret_cast<HWND>(::GetWindowLongPtrW(popup, GWLP_HWNDPARENT)) != root) {
    ::SetWindowLongPtrW(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(root));
  }
  popup_->SetBounds(x, y, width, height);
  ::SetWindowPos(popup, HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TCustomDCEdit::DropDown() {
  if (!popup_ || dynamic_cast<TDummyPopup*>(popup_) || dropped_down_ || !hwnd_) return;
  if (g_current_drop_down && g_current_drop_down != this) g_current_drop_down->CloseUp(false);
  // The width is set before OnDropDown runs, so the handler can still change it; PlacePopup reads
  // the result afterwards.
  popup_->SetWidth(ClientWidth());
  if (OnDropDown) OnDropDown(this);
  TextToPopup();
  if (CanFocus()) SetFocus();
  PlacePopup();
  popup_->SetVisible(true);
  g_current_drop_down = this;
  if (!g_mouse_hook) {
    // A null module with the current thread's id limits the hook to mouse messages of this thread.
    g_mouse_hook = ::SetWindowsHookExW(WH_MOUSE, &TCustomDCEdit::MouseHookProc, nullptr, ::GetCurrentThreadId());
  }
  ::SetTimer(hwnd_, kScrollTimer, kScrollInterval, nullptr);
  dropped_down_ = true;
}

// The hook is shared, so only the control that is currently dropped down may remove it. The scroll
// timer belongs to this control's own window and is stopped in either case.
void TCustomDCEdit::RemoveDropDownHooks() {
  if (g_current_drop_down == this) {
    if (g_mouse_hook) ::UnhookWindowsHookEx(g_mouse_hook);
    g_mouse_hook = nullptr;
    g_current_drop_down = nullptr;
  }
  if (hwnd_) ::KillTimer(hwnd_, kScrollTimer);
}

void TCustomDCEdit::CloseUp(bool accept) {
  if (!dropped_down_ || closing_up_) return;
  // The WM_CANCELMODE sent below can reach Dispatch, which calls CloseUp again; this flag makes
  // that nested call return at once.
  closing_up_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_up_};
  if (HWND capture = ::GetCapture()) {
    ::SendMessageW(capture, WM_CANCELMODE, 0, 0);
    if (::GetCapture() == capture) ::ReleaseCapture();
  }
  RemoveDropDownHooks();
  if (popup_ && popup_->HandleAllocated()) {
    ::SetWindowPos(popup_->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  }
  if (popup_) popup_->SetVisible(false);
  TCustomForm* form = ParentForm();
  // Focus is taken back only while the form is the active window, so closing because the user went
  // to another window does not pull the focus back.
  if (!IsDestroying() && form && form->HandleAllocated() && ::GetActiveWindow() == form->Handle() && CanFocus()) {
    SetFocus();
  }
  if (accept && !IsDestroying()) {
    TextFromPopup();
    if (edit_source_) {
      edit_source_->SetValue(GetText());
      // The value is read back after being stored, so the edit shows what the source kept if that
      // differs from the text entered.
      std::string value;
      edit_source_->GetValue(value);
      if (value != GetText()) SetText(value);
    }
  }
  if (popup_) popup_->SetTabStop(false);
  // Cleared only now, so a DropDown call made during the steps above is ignored.
  dropped_down_ = false;
  if (!IsDestroying()) SelectAll();
}

void TCustomDCEdit::TextToPopup() {
  if (!popup_) return;
  std::wstring text = ToWide(GetText());
  ::SendMessageW(popup_->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TCustomDCEdit::TextFromPopup() {
  if (!popup_ || !popup_->HandleAllocated()) return;
  HWND popup = popup_->Handle();
  auto length = static_cast<size_t>(::SendMessageW(popup, WM_GETTEXTLENGTH, 0, 0));
  // One extra character leaves room for the terminating null. The text is then cut to the count
  // actually copied, since WM_GETTEXTLENGTH may report more than that.
  std::wstring text(length + 1, L'\0');
  auto got = static_cast<size_t>(::SendMessageW(popup, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data())));
  text.resize(std::min(got, length));
  std::string value = FromWide(text);
  // An empty popup text leaves the edit's text as it was.
  if (!value.empty() && value != GetText()) SetText(value);
}

LRESULT CALLBACK TCustomDCEdit::MouseHookProc(int code, WPARAM wparam, LPARAM lparam) {
  // Copied first, because HookMouse may close the drop-down and clear the global before
  // CallNextHookEx needs it.
  HHOOK hook = g_mouse_hook;
  if (code == HC_ACTION && g_current_drop_down) {
    TCustomDCEdit* edit = g_current_drop_down;
    POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lparam)->pt;
    bool eat = ExceptionBarrier(edit, false, [&] { return edit->HookMouse(static_cast<UINT>(wparam), point); });
    // A nonzero result keeps the message from reaching its target window.
    if (eat) return 1;
  }
  return ::CallNextHookEx(hook, code, wparam, lparam);
}

bool TCustomDCEdit::HookMouse(UINT message, POINT screen_point) {
  if (!popup_ || !popup_->HandleAllocated() || !hwnd_) return false;
  HWND popup = popup_->Handle();
  RECT popup_rect, control_rect;
  ::GetWindowRect(popup, &popup_rect);
  ::GetWindowRect(hwnd_, &control_rect);
  // The visible buttons' widths are added to the control's rectangle, so a press on a button is
  // not taken for one outside.
  if (button1_ && button1_->Visible()) control_rect.right += button1_->Width();
  if (button2_ && button2_->Visible()) control_rect.right += button2_->Width();
  bool inside = ::PtInRect(&popup_rect, screen_point) || ::PtInRect(&control_rect, screen_point);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (!inside) {
        if (auto* list = dynamic_cast<TPopupListBox*>(popup_)) {
          list->CloseOwner(false);
        } else {
          CloseUp(false);
        }
        return false;
      }
      // With the capture set, moves keep going to the popup while the button is held, even beyond
      // its edges.
      if (message == WM_LBUTTONDOWN && ::PtInRect(&popup_rect, screen_point)) ::SetCapture(popup);
      return false;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      if (::GetCapture() == popup) {
        POINT p = screen_point;
        ::ScreenToClient(popup, &p);
        ::SendMessageW(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        // The popup has already received this move in its own coordinates, so the original is
        // swallowed outside both rectangles.
        if (!inside) return true;
      }
      return false;
    default:
      return false;
  }
}

// Repeats the last mouse position to the popup while it holds the capture, so it keeps getting
// moves when the pointer rests, for instance beyond its edge.
void TCustomDCEdit::ScrollTimerTick() {
  if (!popup_ || !popup_->HandleAllocated()) return;
  HWND popup = popup_->Handle();
  if (::GetCapture() != popup) return;
  POINT p;
  ::GetCursorPos(&p);
  ::ScreenToClient(popup, &p);
  ::SendMessageW(popup, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
}

// ---- hover ---------------------------------------------------------------------------

void TCustomDCEdit::NoteMouseMove(HWND window) {
  if (mouse_outside_) MouseEntered();
  TRACKMOUSEEVENT track{};
  // A leave request is used up once WM_MOUSELEAVE is delivered, so it is renewed on each move.
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = window;
  ::TrackMouseEvent(&track);
}

void TCustomDCEdit::NoteMouseLeave() {
  POINT p;
  ::GetCursorPos(&p);
  // Passing from one of the control's own windows to another does not count as leaving.
  if (!IsOwnWindow(::WindowFromPoint(p))) MouseLeft();
}

void TCustomDCEdit::MouseEntered() {
  mouse_outside_ = false;
  UpdateFlatState();
}

// The flag changes at once but the repaint waits for the timer. If the pointer returns within the
// delay, MouseEntered clears the flag and the tick finds nothing to redraw, which avoids flicker.
void TCustomDCEdit::MouseLeft() {
  mouse_outside_ = true;
  if (hover_timer_pending_ || !hwnd_) return;
  hover_timer_pending_ = true;
  ::SetTimer(hwnd_, kHoverTimer, kHoverDelay, nullptr);
}

void TCustomDCEdit::HoverTimerTick() {
  hover_timer_pending_ = false;
  // Window timers repeat until killed; this makes the hover timer fire once per leave.
  if (hwnd_) ::KillTimer(hwnd_, kHoverTimer);
  UpdateFlatState();
}
