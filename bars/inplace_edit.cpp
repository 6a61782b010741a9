/*
 * Puts a child window over a bar item for as long as its text is edited and paints the value
 * itself the rest of the time. SetFocused is the centre: it creates, fills, places and focuses the
 * window, and on the way out hides it, hands the focus back and may store the text. EditorProc
 * routes the subclassed window's messages to WndProc, where the item's events run before the
 * default handling. Painting records the rectangle that the window is later placed on. Item events
 * and bar calls can destroy the control, so a watch is tested after them before members are
 * touched.
 */
#include "bars/inplace_edit.h"

#include <windowsx.h>

#include <algorithm>

#include "bars/bar_control.h"
#include "bars/button_items.h"
#include "bars/hooks.h"
#include "bars/item_links.h"
#include "bars/manager.h"
#include "bars/toolbar_control.h"
#include "bars/unit_routines.h"
#include "framework/application.h"
#include "framework/form.h"
#include "framework/strings.h"

namespace {

// Window property holding the control's pointer; EditorProc finds its object through it, so it
// must be present exactly as long as the window is subclassed.
const wchar_t kControlProperty[] = L"ParloxBarEditor";

// The high bit of GetKeyState means "down", which makes the returned SHORT negative.
bool IsKeyDown(int key) { return ::GetKeyState(key) < 0; }

}  // namespace

// Empty until someone assigns it, so SetFocused tests it before calling.
std::function<void(TdxBarManager*, bool)>& dxBarCustomizingTopmostHook() {
  static std::function<void(TdxBarManager*, bool)> hook;
  return hook;
}
// Returned by reference and therefore replaceable; the default ignores the manager argument and
// forwards to the keyboard hook's code.
std::function<bool(TdxBarManager*, WPARAM, LPARAM)>& dxBarEditorMenuKeyHook() {
  static std::function<bool(TdxBarManager*, WPARAM, LPARAM)> hook = [](TdxBarManager*, WPARAM key, LPARAM data) {
    return dxBarEditorMenuKey(key, data);
  };
  return hook;
}

// ---- TdxBarWinControl ----------------------------------------------------------------

TdxBarWinControl::TdxBarWinControl(TdxBarItemLink* link) : TdxBarItemControl(link) {}

// The window must go before the object does, as its property still points here.
TdxBarWinControl::~TdxBarWinControl() { DestroyEditWindow(); }

TdxBarWindowItem* TdxBarWinControl::WindowItem() const { return dynamic_cast<TdxBarWindowItem*>(Item()); }

bool TdxBarWinControl::HidesEditor() const {
  TdxBarWindowItem* item = WindowItem();
  return item && item->HideEditor;
}

// True also when the item or the manager is missing; a manager without an owner form does not
// count as dying. While true, no item events are raised, the focus is not handed back and no text
// is stored.
bool TdxBarWinControl::Dying() const {
  if (dying_) return true;
  TdxBarItem* item = Item();
  TdxBarManager* manager = BarManager();
  if (!item || item->IsDestroying() || !manager || manager->IsDestroying()) return true;
  TCustomForm* form = manager->OwnerForm();
  return form && form->IsDestroying();
}

// Where the edit window belongs in the bar's client area. A hidden editor gets zero width but
// keeps its place: {50, 2, 150, 20} becomes {50, 2, 50, 20}, so the window can still take the
// focus and keys while the bar paints the value.
RECT TdxBarWinControl::EditorRect() const {
  if (!Enabled()) return RECT{0, 0, 0, 0};
  RECT r = edit_rect_;
  if (HidesEditor()) r.right = r.left;
  return r;
}

// Only subclasses a window that exists already; a derived class creates it, stores the handle and
// then calls this.
void TdxBarWinControl::CreateEditWindow() { Subclass(); }

// The property is set before the procedure is swapped, so EditorProc finds its control from the
// first message on.
void TdxBarWinControl::Subclass() {
  if (!edit_) return;
  ::SetPropW(edit_, kControlProperty, this);
  previous_proc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TdxBarWinControl::EditorProc)));
}

void TdxBarWinControl::Unsubclass() {
  if (!edit_) return;
  if (previous_proc_) ::SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc_));
  ::RemovePropW(edit_, kControlProperty);
  previous_proc_ = nullptr;
}

// Setting dying_ makes SetFocused(false) merely hide the window, without moving the focus or
// storing text. The window is unsubclassed while edit_ is still known and destroyed last, so its
// final messages go to the original procedure and not to this object.
void TdxBarWinControl::DestroyEditWindow() {
  if (!edit_) return;
  bool was_dying = dying_;
  dying_ = true;
  SetFocused(false);
  HWND edit = edit_;
  Unsubclass();
  edit_ = nullptr;
  ::DestroyWindow(edit);
  dying_ = was_dying;
}

void TdxBarWinControl::WindowDestroying() { DestroyEditWindow(); }

std::string TdxBarWinControl::GetText() const {
  if (!edit_) return std::string();
  // The whole text: an edit item without MaxLength holds more than 255 characters.
  auto length = static_cast<int>(::SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0));
  if (length <= 0) return std::string();
  // One element more for the terminator, which WM_GETTEXT writes but does not count: 5 characters
  // need a buffer of 6, 5 is returned and the string is cut back to 5.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  auto got = static_cast<int>(::SendMessageW(edit_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<size_t>(std::clamp(got, 0, length)));
  return FromWide(text);
}

// Leaves text untouched and returns false unless editing is in progress; the caller then has to
// use the item's own value.
bool TdxBarWinControl::EditorText(std::string& text) const {
  if (!edit_ || !focused_) return false;
  text = GetText();
  return true;
}

void TdxBarWinControl::SetEditText(const std::string& text) {
  if (edit_) ::SetWindowTextW(edit_, ToWide(text).c_str());
  // A zero-width editor shows nothing, so the bar has to paint the new text.
  if (HidesEditor()) Repaint();
}

// Changes the text without raising CurChange: the edit's change notification is ignored while
// guard_ is set. The former value is put back, not false, so that nested calls keep the outer
// guard.
void TdxBarWinControl::SetEditTextGuarded(const std::string& text) {
  bool saved = guard_;
  guard_ = true;
  try {
    SetEditText(text);
  } catch (...) {
    guard_ = saved;
    throw;
  }
  guard_ = saved;
}

// Starts or ends editing. Nothing happens when the state is already the wanted one, which also
// stops the recursion through the focus messages sent from here. On failure to get a window,
// focused_ stays false.
void TdxBarWinControl::SetFocused(bool value) {
  if (value == focused_) return;
  TCustomdxBarControl* bar = BarControl();
  TdxBarManager* manager = BarManager();
  TdxBarWatch self = Watch();
  if (value) {
    if (!bar || !bar->HandleAllocated()) return;
    // The bar window may have been recreated or the control moved to another one; an editor under
    // the old parent is of no use and is made anew.
    if (edit_ && ::GetParent(edit_) != bar->Handle()) DestroyEditWindow();
    if (!edit_) CreateEditWindow();
    if (!edit_) return;
    focused_ = true;
    previous_focus_ = ::GetFocus();
    // Without a visible window to return to, the owner form takes that role, or none if it has no
    // handle.
    if (!previous_focus_ || !::IsWindowVisible(previous_focus_)) {
      TCustomForm* form = manager ? manager->OwnerForm() : nullptr;
      previous_focus_ = form && form->HandleAllocated() ? form->Handle() : nullptr;
    }
    ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(bar->PaintFont()), FALSE);
    PrepareEditor();
    if (!Active()) Activate(true);
    RECT r = EditorRect();
    ::SetWindowPos(edit_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Loading the item's text is not a user's change, so the guard covers it and the focus change.
    // Both can run foreign code, hence guard_ is restored only if the control survived.
    bool saved = guard_;
    guard_ = true;
    try {
      if (TdxBarWindowItem* item = WindowItem()) SetEditText(item->Text());
      if (Alive(self) && edit_) ::SetFocus(edit_);
    } catch (...) {
      if (Alive(self)) guard_ = saved;
      throw;
    }
    if (Alive(self)) guard_ = saved;
    return;
  }
  // Cleared before the window is hidden and the focus moves, so the WM_KILLFOCUS that follows
  // takes the branch for an editor that is no longer focused.
  focused_ = false;
  if (edit_) ::ShowWindow(edit_, SW_HIDE);
  bool dying = Dying();
  // During the manager's activation the focus is left where it is.
  if (!dying && !(manager && manager->InActivation)) {
    const auto& topmost = dxBarCustomizingTopmostHook();
    if (topmost && manager && manager->IsCustomizing()) topmost(manager, true);
    RestoreFocus();
    if (topmost && manager && manager->IsCustomizing()) topmost(manager, false);
  }
  previous_focus_ = nullptr;
  // From here on the item's text is stored, and only if the manager asks for that. RestoreFocus
  // may have run foreign code, so the watch is tested first.
  if (dying || !Alive(self) || !manager || !manager->AlwaysSaveText) return;
  // Esc alone abandons the text; with Ctrl or Alt held it is a different key combination and the
  // text is still stored.
  if (IsKeyDown(VK_ESCAPE) && !IsKeyDown(VK_CONTROL) && !IsKeyDown(VK_MENU)) return;
  if (TdxBarWindowItem* item = WindowItem()) item->SetText(GetText());
}

void TdxBarWinControl::RestoreFocus() {
  HWND target = previous_focus_;
  if (target && (!::IsWindow(target) || !::IsWindowVisible(target))) target = nullptr;
  if (!target) {
    TdxBarManager* manager = BarManager();
    TCustomForm* form = manager ? manager->OwnerForm() : nullptr;
    if (form && form->HandleAllocated()) {
      // When the form is not visible, the window below it in the Z order is taken.
      target = ::IsWindowVisible(form->Handle()) ? form->Handle() : ::GetWindow(form->Handle(), GW_HWNDNEXT);
    }
  }
  // Only while the editor still holds the focus (a click elsewhere already moved it).
  if (target && edit_ && ::GetFocus() == edit_) ::SetFocus(target);
}

// TranslateMessage has already posted the WM_CHAR of a key by the time its WM_KEYDOWN is handled.
// Removing it keeps Tab, Enter or Esc from arriving as a character after the key was used up here.
void TdxBarWinControl::DiscardPendingChars() {
  if (!edit_) return;
  MSG msg;
  while (::PeekMessageW(&msg, edit_, WM_CHAR, WM_CHAR, PM_REMOVE)) {
  }
}

bool TdxBarWinControl::CanExecute() const { return IsVerticalBar() && IsRotated(); }

void TdxBarWinControl::Deactivate(bool immediately) {
  TdxBarItemControl::Deactivate(immediately);
  SetFocused(false);
}

// The focus is set before the inherited activation, so that one already finds the editor running;
// Deactivate goes the other way round.
void TdxBarWinControl::ControlActivate(bool by_mouse) {
  SetFocused(true);
  TdxBarItemControl::ControlActivate(by_mouse);
}

void TdxBarWinControl::DoubleClick() {
  if (focused_ || !Enabled()) return;
  ControlActivate(true);
}

// Without a window or a former procedure the message is dropped and Result keeps its value.
void TdxBarWinControl::DefaultHandler(TMessage& message) {
  if (!edit_ || !previous_proc_) return;
  message.Result = ::CallWindowProcW(previous_proc_, edit_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TdxBarWinControl::EditorProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* control = static_cast<TdxBarWinControl*>(::GetPropW(hwnd, kControlProperty));
  if (!control) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  TMessage message;
  message.Msg = msg;
  message.WParam = wparam;
  message.LParam = lparam;
  if (msg == WM_NCDESTROY) {
    // The window goes without DestroyEditWindow (its bar window was destroyed).
    WNDPROC previous = control->previous_proc_;
    // Unsubclass clears previous_proc_, so the procedure was copied first; it still has to receive
    // this last message of the window.
    control->Unsubclass();
    control->edit_ = nullptr;
    control->focused_ = false;
    return previous ? ::CallWindowProcW(previous, hwnd, msg, wparam, lparam) : 0;
  }
  TdxBarWatch alive = control->Watch();
  ExceptionBarrier(control, [&] { control->WndProc(message); });
  (void)alive;
  // The message is a local of this function, so its result can be returned even if handling it
  // destroyed the control.
  return message.Result;
}

void TdxBarWinControl::WndProc(TMessage& message) {
  TdxBarWatch self = Watch();
  TdxBarWindowItem* item = WindowItem();
  // Decided once per message: a dying item gets no events, but the window still gets its default
  // handling.
  bool events = item && !Dying();
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      auto key = static_cast<uint16_t>(message.WParam);
      if (events) {
        TShiftState shift = KeyboardShiftState();
        if (message.Msg == WM_KEYDOWN) {
          item->KeyDown(key, shift);
        } else {
          item->KeyUp(key, shift);
        }
        if (!Alive(self)) return;
      }
      // Neither a swallowed key nor the release of Alt reaches the edit window.
      if (key == 0 || (message.Msg == WM_KEYUP && key == VK_MENU)) {
        message.Result = 0;
        return;
      }
      // A handler may have replaced the key; the steps below act on the replacement.
      message.WParam = key;
      break;
    }
    case WM_CHAR: {
      std::string text = FromWide(std::wstring(1, static_cast<wchar_t>(message.WParam)));
      char ch = text.empty() ? '\0' : text[0];
      if (events) {
        item->KeyPress(ch);
        if (!Alive(self)) return;
      }
      // A zero character after KeyPress means the handler swallowed it, as with key 0 above.
      if (ch == '\0') {
        message.Result = 0;
        return;
      }
      std::wstring wide = ToWide(std::string(1, ch));
      if (!wide.empty()) message.WParam = wide[0];
      break;
    }
    case WM_SETFOCUS:
      if (events) {
        item->Enter();
        if (!Alive(self)) return;
      }
      DefaultHandler(message);
      return;
    case WM_KILLFOCUS:
      KillFocusMessage(message);
      return;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      SysKeyMessage(message);
      return;
    case WM_RBUTTONDOWN:
      // Passed on to the bar window, converted to its client coordinates, so a right press on the
      // editor acts like one on the bar; the edit window never sees it.
      if (TCustomdxBarControl* bar = BarControl(); bar && bar->HandleAllocated()) {
        POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
        ::MapWindowPoints(edit_, bar->Handle(), &p, 1);
        ::SendMessageW(bar->Handle(), WM_RBUTTONDOWN, message.WParam, MAKELPARAM(p.x, p.y));
      }
      message.Result = 0;
      return;
    // Reached when the window is destroyed from outside; DestroyEditWindow has unsubclassed it by
    // then. As there, dying_ keeps the end of editing from moving the focus or storing text.
    case WM_DESTROY: {
      bool was_dying = dying_;
      dying_ = true;
      SetFocused(false);
      DefaultHandler(message);
      dying_ = was_dying;
      return;
    }
    default:
      break;
  }
  if (message.Msg == WM_KEYDOWN) {
    KeyDownAfterEvents(message);
    return;
  }
  if (message.Msg == WM_LBUTTONUP) {
    // The editor took the mouse with the press: the tool bar never sees the release.
    if (auto* toolbar = dynamic_cast<TdxBarControl*>(BarControl())) toolbar->ClearMousePressedOnControl();
  }
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSEWHEEL && edit_) {
    TCustomdxBarControl* bar = BarControl();
    TdxBarItemLink* link = ItemLink();
    if (bar && bar->HandleAllocated() && link) {
      POINT p{GET_X_LPARAM(message.LParam), GET_Y_LPARAM(message.LParam)};
      // The wheel's point is on the screen, the others' in the editor.
      if (message.Msg == WM_MOUSEWHEEL) {
        ::ScreenToClient(bar->Handle(), &p);
      } else {
        ::MapWindowPoints(edit_, bar->Handle(), &p, 1);
      }
      RECT editor = EditorRect();
      // A point inside the item but outside the editor, such as its caption, can arrive here while
      // the edit window has the mouse captured. It is swallowed. With a hidden editor this holds
      // for every point of the item, as its rectangle is empty.
      if (::PtInRect(&link->ItemRect, p) && !::PtInRect(&editor, p)) {
        message.Result = 0;
        return;
      }
    }
  }
  DefaultHandler(message);
}

// Runs after the item's KeyDown, with the key that handler left. Tab goes to the bar window, Enter
// and Esc end the editing, the rest is for the edit window.
void TdxBarWinControl::KeyDownAfterEvents(TMessage& message) {
  TCustomdxBarControl* bar = BarControl();
  TdxBarWatch self = Watch();
  switch (message.WParam) {
    case VK_TAB:
      DiscardPendingChars();
      if (bar && bar->HandleAllocated()) ::SendMessageW(bar->Handle(), WM_KEYDOWN, message.WParam, message.LParam);
      message.Result = 0;
      return;
    case VK_RETURN:
    case VK_ESCAPE: {
      bool escape = message.WParam == VK_ESCAPE;
      TdxBarWatch bar_alive = bar ? bar->Watch() : TdxBarWatch();
      // Deselecting may end the editing and may destroy this control or the bar, so both watches
      // are tested before the next steps.
      if (bar) bar->SelectControl(nullptr);
      // A tool bar outside menu mode keeps its selection: editing ends here then.
      if (Alive(self) && focused_) SetFocused(false);
      if (Alive(self)) DiscardPendingChars();
      if (!Alive(bar_alive) || !dxBarIsBarControl(bar)) return;
      // Esc leaves the item selected without its editor; Enter closes the whole chain.
      if (escape) {
        if (Alive(self) && bar->OwnsControl(this)) bar->SetSelected(this);
      } else {
        bar->CloseChain();
      }
      message.Result = 0;
      return;
    }
    default:
      DefaultHandler(message);
      return;
  }
}

// Still focused means the focus was taken from outside, so the editing ends here. Otherwise
// SetFocused(false) came first and only the chain may need closing. Exit is raised last, unless
// the control is gone or was dying before or after these steps.
void TdxBarWinControl::KillFocusMessage(TMessage& message) {
  TdxBarWatch self = Watch();
  TCustomdxBarControl* bar = BarControl();
  TdxBarWatch bar_alive = bar ? bar->Watch() : TdxBarWatch();
  bool dying = Dying();
  if (focused_) {
    DefaultHandler(message);
    if (!dying && Alive(bar_alive)) {
      bar->CloseChain();
      // Outside menu mode the tool bar has no chain to close: the editing ends here.
      if (Alive(self) && focused_ && Alive(bar_alive) && bar->SelectedControl() == this) bar->SelectControl(nullptr);
      if (Alive(self) && focused_) SetFocused(false);
    }
  } else if (dynamic_cast<TdxBarControl*>(bar)) {
    // WParam is the window receiving the focus, possibly null. The bar itself, its child, or a
    // grandchild whose parent is no tool bar counts as inside.
    HWND taking = reinterpret_cast<HWND>(message.WParam);
    HWND owner = taking;
    if (owner && owner != bar->Handle()) {
      owner = ::GetParent(owner);
      if (owner && !dynamic_cast<TdxBarControl*>(TWinControl::FromHandle(owner))) owner = ::GetParent(owner);
    }
    // The focus left the bar, so its chain closes; a move to another editor in the same bar keeps
    // it open.
    if (owner != bar->Handle()) {
      DefaultHandler(message);
      if (Alive(self)) DiscardPendingChars();
      if (!dying && Alive(bar_alive)) bar->CloseChain();
    } else {
      DefaultHandler(message);
    }
  } else {
    DefaultHandler(message);
  }
  if (!Alive(self) || dying || Dying()) return;
  if (TdxBarWindowItem* item = WindowItem()) item->Exit();
}

// Alt going down only raises the count. Alt+F then closes the chain, passes F to the manager's
// menu keys and resets the count to 0, so the releases that follow find 0 and are dropped. Alt
// pressed and released alone reaches the menu keys with its release.
void TdxBarWinControl::SysKeyMessage(TMessage& message) {
  if (message.Msg == WM_SYSKEYDOWN) {
    ++pending_alt_downs_;
  } else {
    // No press was seen here, for example because Alt went down before the editor had the focus.
    if (pending_alt_downs_ == 0) {
      message.Result = 0;
      return;
    }
    --pending_alt_downs_;
  }
  // Alt alone stays here: the system's default handling would enter the form's own menu
  // loop when Alt goes up.
  if (message.Msg == WM_SYSKEYDOWN && message.WParam == VK_MENU) {
    message.Result = 0;
    return;
  }
  // Held keys repeat their press, so the count can be above 1; it is reset rather than
  // decremented, and before the calls that may destroy the control.
  pending_alt_downs_ = 0;
  TdxBarWatch self = Watch();
  TdxBarManager* manager = BarManager();
  TCustomdxBarControl* bar = BarControl();
  if (bar) bar->CloseChain();
  message.Result = 0;
  if (!Alive(self)) return;
  // Shift+F10 closes the chain but is not handed to the menu keys.
  if (message.WParam == VK_F10 && IsKeyDown(VK_SHIFT)) return;
  const auto& menu_keys = dxBarEditorMenuKeyHook();
  if (menu_keys && manager) menu_keys(manager, message.WParam, message.LParam);
}

// ---- TdxBarEditControl ---------------------------------------------------------------

TdxBarEditControl::TdxBarEditControl(TdxBarItemLink* link) : TdxBarWinControl(link) {
  TCustomdxBarControl* bar = BarControl();
  auto* toolbar = dynamic_cast<TdxBarControl*>(bar);
  // Created early only if the bar has a window and is not a tool bar being dragged; otherwise the
  // first enabled paint or SetFocused does it.
  if (bar && bar->HandleAllocated() && !(toolbar && toolbar->IsDragging())) CreateEditWindow();
}

// Repeated here so the window goes while this class's part of the object still exists; the base
// destructor then finds no window.
TdxBarEditControl::~TdxBarEditControl() { DestroyEditWindow(); }

TdxBarEdit* TdxBarEditControl::Edit() const { return dynamic_cast<TdxBarEdit*>(Item()); }

void TdxBarEditControl::CreateEditWindow() {
  TCustomdxBarControl* bar = BarControl();
  TdxBarEdit* edit = Edit();
  // A second call with a window in place does nothing, so Paint and SetFocused may both ask for
  // one.
  if (EditWindow() || !bar || !bar->HandleAllocated() || !edit) return;
  // Created without WS_VISIBLE and with a provisional size: SetFocused places and shows it.
  DWORD style = WS_CHILD | ES_AUTOHSCROLL;
  // The flat style sets the text rectangle, which only a multi-line edit honours.
  if (IsFlat()) style |= ES_MULTILINE;
  HWND hwnd = ::CreateWindowExW(0, L"EDIT", L"", style, 0, 0, 100, 100, bar->Handle(), nullptr,
                                ::GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return;
  // Set before the subclassing: the first text needs no CurChange.
  ::SetWindowTextW(hwnd, ToWide(edit->Text()).c_str());
  ::SendMessageW(hwnd, EM_LIMITTEXT, static_cast<WPARAM>(edit->MaxLength()), 0);
  // The handle has to be stored first, as the inherited method subclasses the stored window.
  SetEditWindowHandle(hwnd);
  TdxBarWinControl::CreateEditWindow();
}

// A multi-line edit can hold line breaks, for example from pasted text; the item's value is a
// single line.
std::string TdxBarEditControl::GetText() const {
  std::string text = TdxBarWinControl::GetText();
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }), text.end());
  return text;
}

void TdxBarEditControl::SetFocused(bool value) {
  TdxBarWinControl::SetFocused(value);
  if (value && Focused() && EditWindow() && IsFlat()) {
    RECT r = EditorRect();
    // Relative to the edit window, 2 pixels in on each side: an editor of 100 by 20 gets {2, 2,
    // 98, 18}. The inherited call has already given the window its size.
    RECT text{2, 2, r.right - r.left - 2, r.bottom - r.top - 2};
    ::SendMessageW(EditWindow(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&text));
  }
  if (value && Focused() && EditWindow()) ::SendMessageW(EditWindow(), EM_SETSEL, 0, -1);
}

// Called at each start of editing, so a changed ReadOnly takes effect then. A hidden editor is
// always read-only: it takes keys, but typing cannot alter its text.
void TdxBarEditControl::PrepareEditor() {
  TdxBarEdit* edit = Edit();
  if (!EditWindow() || !edit) return;
  ::SendMessageW(EditWindow(), EM_SETREADONLY, (edit->ReadOnly || HidesEditor()) ? TRUE : FALSE, 0);
  if (!IsFlat()) ::SendMessageW(EditWindow(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(2, 2));
}

void TdxBarEditControl::ControlActivate(bool by_mouse) {
  TdxBarWinControl::ControlActivate(by_mouse);
  if (Focused() && EditWindow()) ::SendMessageW(EditWindow(), EM_SETSEL, 0, -1);
}

// While the bars are being customized an edit never looks selected.
bool TdxBarEditControl::IsSelected() const {
  TCustomdxBarControl* bar = BarControl();
  return !(bar && bar->IsCustomizing()) && TdxBarWinControl::IsSelected();
}

void TdxBarEditControl::WidthChanged() {
  if (TCustomdxBarControl* bar = BarControl()) bar->Relayout();
}

void TdxBarEditControl::WndProc(TMessage& message) {
  TdxBarWatch self = Watch();
  // Enter and Tab store the text before the inherited handling ends the editing, and so before the
  // item's KeyDown event sees the key.
  if (message.Msg == WM_KEYDOWN && (message.WParam == VK_RETURN || message.WParam == VK_TAB) && Focused()) {
    TdxBarEdit* edit = Edit();
    if (edit && !Dying()) {
      if (message.WParam == VK_RETURN) {
        if (TdxBarItemLink* link = ItemLink()) link->OriginLink()->NoteUsed(true);
      }
      edit->SetText(GetText());
      if (!Alive(self)) return;
      // Storing the text may have closed the editor; the key then has nothing left to act on.
      if (!EditWindow() || !::IsWindowVisible(EditWindow())) return;
    }
  }
  if (message.Msg == WM_DXBAR_EDITCOMMAND) {
    // The notification code is in the high word, as in WM_COMMAND. Changes made by the control
    // itself, under guard_, raise no event.
    if (HIWORD(message.WParam) == EN_CHANGE && !guard_ && !Dying()) {
      if (TdxBarWindowItem* item = WindowItem()) item->CurChange();
    }
    message.Result = 0;
    return;
  }
  TdxBarWinControl::WndProc(message);
}

// ---- sizes -----------------------------------------------------------------------------

bool TdxBarEditControl::CaptionShown() const {
  if (IsMenu()) return true;
  TdxBarEdit* edit = Edit();
  return edit && edit->ShowCaption();
}

int TdxBarEditControl::CaptionWidth() const {
  if (!CaptionShown() || !BarControl()) return 0;
  // The ampersands that mark accelerators take no room. A caption 40 pixels wide gives 51 in the
  // flat style and 46 otherwise.
  return BarControl()->TextExtent(dxBarStripAmpersands(GetCaption())).cx + (IsFlat() ? 11 : 6);
}

int TdxBarEditControl::EditHeight() const { return BarControl() ? BarControl()->TextRowHeight() : 22; }

// A positive width of the link overrides the item's. The caption comes on top, so with a caption
// part of 46 and a width of 100 the result is 146.
int TdxBarEditControl::Width() const {
  TdxBarItemLink* link = ItemLink();
  int width = link ? link->Width() : 0;
  if (width <= 0 && Edit()) width = Edit()->Width();
  return CaptionWidth() + width;
}

// At least 20 pixels remain for the edit part beside the caption.
int TdxBarEditControl::ClientMinWidth() const { return CaptionWidth() + 20; }

int TdxBarEditControl::Height() const {
  int height = EditHeight();
  if (CaptionShown() && BarControl()) {
    // The caption can need more room than the edit: with a text row of 20 and a menu row of 24 the
    // height in a menu is 24.
    int row = IsMenu() ? BarControl()->MenuItemHeight() : BarControl()->TextRowHeight();
    height = std::max(height, row);
  }
  return height;
}

// ---- painting --------------------------------------------------------------------------

RECT TdxBarEditControl::PaintFrame(HDC dc, const RECT& rect, bool selected) {
  // Paints caption and border and returns what is left for the value. In the non-flat style a rect
  // from 0 to 150 with a caption part of 46 leaves 46 to 150, and after two border rings 48 to
  // 148; the flat style has one ring and leaves more.
  bool flat = IsFlat();
  bool enabled = Enabled();
  HBRUSH bar_brush = BarBrush();
  RECT area = rect;
  int caption = CaptionWidth();
  if (caption > 0) {
    RECT part{rect.left, rect.top, rect.left + caption, rect.bottom};
    area.left = part.right;
    bool menu_selected = selected && IsMenu();
    TCustomdxBarControl* bar = BarControl();
    if (menu_selected && bar) {
      ::FillRect(dc, &part, bar->SelectedBrush());
      if (flat) ::FrameRect(dc, &part, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    } else {
      ::FillRect(dc, &part, bar_brush);
    }
    RECT text = part;
    text.right -= flat ? 5 : 3;
    HGDIOBJ old_font = bar ? ::SelectObject(dc, bar->PaintFont()) : nullptr;
    DrawCaption(dc, text, GetCaption(), CaptionAlign::Right, menu_selected && !flat, enabled, TdxBarPaintKind::pkMenu);
    if (old_font) ::SelectObject(dc, old_font);
  }
  if (!selected) {
    bool shadow = !enabled || Pressed();
    if (flat) {
      ::FrameRect(dc, &area, shadow ? ::GetSysColorBrush(COLOR_BTNSHADOW) : bar_brush);
    } else {
      ::FrameRect(dc, &area, bar_brush);
    }
  } else if (flat) {
    ::FrameRect(dc, &area, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  } else {
    RECT edge = area;
    ::DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
  }
  ::InflateRect(&area, -1, -1);
  if (!flat) {
    ::FrameRect(dc, &area, enabled ? bar_brush : ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    ::InflateRect(&area, -1, -1);
  }
  return area;
}

void TdxBarEditControl::PaintValue(HDC dc, const RECT& area) {
  TdxBarEdit* edit = Edit();
  TCustomdxBarControl* bar = BarControl();
  if (!edit || !bar) return;
  bool enabled = Enabled();
  // A disabled edit outside the flat style shows no text at all, only the bar's background.
  if (!enabled && !IsFlat()) {
    ::FillRect(dc, &area, BarBrush());
    return;
  }
  TCanvas canvas;
  canvas.SetHandle(dc);
  int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  if (enabled) {
    canvas.Font.SetColor(static_cast<TColor>(::GetSysColor(COLOR_WINDOWTEXT)));
    canvas.Brush.SetColor(static_cast<TColor>(::GetSysColor(COLOR_WINDOW)));
  } else {
    // The canvas wants a colour, not a brush, so the bar brush's colour is read out for the
    // disabled background.
    LOGBRUSH brush{};
    ::GetObjectW(BarBrush(), sizeof(brush), &brush);
    canvas.Font.SetColor(static_cast<TColor>(::GetSysColor(COLOR_GRAYTEXT)));
    canvas.Brush.SetColor(static_cast<TColor>(brush.lbColor));
  }
  canvas.Font.SetHandle(bar->PaintFont());
  try {
    edit->DrawValue(canvas, area, ItemLink());
  } catch (...) {
    // Both ways out detach the canvas from the DC and then restore it, which also drops the
    // clipping; the DC belongs to the bar.
    canvas.SetHandle(nullptr);
    ::RestoreDC(dc, saved);
    throw;
  }
  canvas.SetHandle(nullptr);
  ::RestoreDC(dc, saved);
}

void TdxBarEditControl::Paint(const RECT& rect, TdxBarPaintKind kind) {
  (void)kind;
  if (::IsRectEmpty(&rect)) return;
  TCustomdxBarControl* bar = BarControl();
  HDC dc = bar ? bar->PaintDC() : nullptr;
  if (!dc) return;
  // An item being edited is framed as selected even if the bar has selected none.
  bool selected = IsSelected() || Focused();
  RECT area = PaintFrame(dc, rect, selected);
  int button = ButtonPartWidth();
  RECT value = area;
  if (button > 0) {
    RECT part{area.right - button, area.top, area.right, area.bottom};
    PaintButtonPart(dc, part, selected);
    // One pixel stays free between value and button: an area from 48 to 148 with a button of 12
    // gives the button 136 to 148, the value 48 to 135 and the gap 135 to 136.
    value.right = part.left - 1;
    RECT gap{value.right, area.top, part.left, area.bottom};
    ::FillRect(dc, &gap, Enabled() ? ::GetSysColorBrush(COLOR_WINDOW) : BarBrush());
  }
  if (Enabled()) {
    // EditorRect and through it SetFocused rely on this, so the rectangle is only as recent as the
    // last paint.
    edit_rect_ = value;
    // Made with the control; when the bar window did not exist yet, at the first paint.
    if (!EditWindow()) CreateEditWindow();
    // A running editor follows the item when the layout has moved it.
    if (EditWindow() && Focused()) {
      RECT r = EditorRect();
      ::SetWindowPos(EditWindow(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
  } else {
    edit_rect_ = RECT{0, 0, 0, 0};
  }
  // The visible edit window covers the value; a hidden one does not, so its value is still
  // painted.
  if (Enabled() && Focused() && !HidesEditor()) return;
  PaintValue(dc, value);
}

TdxBarItemControl* CreateEditControl(TdxBarItemLink* link) { return new TdxBarEditControl(link); }
