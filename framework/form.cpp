/*
 * Implements top-level windows: styling, first placement, showing, focus memory, closing and the
 * modal loop. Window messages enter through Dispatch, which turns WM_CLOSE into Close, CM_RELEASE
 * into deletion and dialog commands into button clicks. Constructor and destructor keep a shared
 * list of live forms, and a global pointer marks the main form, whose closing ends the program. A
 * form starts hidden; showing it creates the window if needed and places it once before it
 * appears. While ShowModal runs, Close merely sets the modal result, and the loop there asks
 * CloseQuery and runs DoClose.
 */
#include "form.h"

#include <algorithm>

#include "application.h"
#include "form_reader.h"
#include "stdctrls.h"
#include "strings.h"

namespace {
const wchar_t kFormWindowClass[] = L"ParloxForm";
TCustomForm* g_main_form = nullptr;

std::vector<TCustomForm*>& Forms() {
  static std::vector<TCustomForm*> forms;
  return forms;
}

// The first focusable control in tab order, depth first.
TWinControl* FirstTabStop(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    auto* win = dynamic_cast<TWinControl*>(parent->Controls(i));
    // A hidden or disabled container is skipped together with everything inside it.
    if (!win || !win->Visible() || !win->Enabled()) continue;
    if (win->TabStop() && win->CanFocus()) return win;
    if (TWinControl* inner = FirstTabStop(win)) return inner;
  }
  return nullptr;
}

template <class Pred>
TButton* FindButton(TWinControl* parent, Pred pred) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* button = dynamic_cast<TButton*>(c); button && pred(button) && button->Visible() && button->Enabled())
      return button;
    if (auto* win = dynamic_cast<TWinControl*>(c)) {
      if (TButton* inner = FindButton(win, pred)) return inner;
    }
  }
  return nullptr;
}
}  // namespace

TCustomForm* MainForm() { return g_main_form; }
void SetMainForm(TCustomForm* form) { g_main_form = form; }
std::vector<TCustomForm*> ExistingForms() { return Forms(); }

const std::any* THandlerTable::Find(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  SetVisible(false);
  left_ = CW_USEDEFAULT;
  top_ = CW_USEDEFAULT;
  width_ = 320;
  height_ = 240;
  Forms().push_back(this);
}

TCustomForm::~TCustomForm() {
  Destroying();
  RememberActive(nullptr);
  // The form leaves the list before OnDestroy runs, so a handler that calls ExistingForms does not
  // find the dying form.
  Forms().erase(std::remove(Forms().begin(), Forms().end(), this), Forms().end());
  DoDestroy();
  if (hwnd_ && Application) Application->RemoveDialogWindow(hwnd_);
  if (g_main_form == this) g_main_form = nullptr;
}

void TCustomForm::DoDestroy() {
  // The event is cleared before the call, so when a derived destructor has already run this, the
  // base destructor's call does nothing. The call goes through ExceptionBarrier because an
  // exception leaving a destructor would terminate the program.
  TNotifyEvent handler = OnDestroy;
  OnDestroy = nullptr;
  if (handler) ExceptionBarrier(this, [&] { handler(this); });
}

void TCustomForm::CreateParams(TCreateParams& params) {
  RegisterFrameworkWindowClass(kFormWindowClass, CS_DBLCLKS);
  params.class_name = kFormWindowClass;
  params.caption = ToWide(text_);
  params.style = WS_CLIPCHILDREN;
  params.ex_style = WS_EX_CONTROLPARENT;
  if (!Enabled()) params.style |= WS_DISABLED;
  switch (border_style_) {
    case TFormBorderStyle::bsNone:
      params.style |= WS_POPUP;
      break;
    case TFormBorderStyle::bsSingle:
      params.style |= WS_CAPTION | WS_BORDER;
      break;
    case TFormBorderStyle::bsSizeable:
      params.style |= WS_CAPTION | WS_THICKFRAME;
      break;
    case TFormBorderStyle::bsDialog:
      params.style |= WS_POPUP | WS_CAPTION;
      params.ex_style |= WS_EX_DLGMODALFRAME;
      break;
    case TFormBorderStyle::bsToolWindow:
      params.style |= WS_CAPTION;
      params.ex_style |= WS_EX_TOOLWINDOW;
      break;
    case TFormBorderStyle::bsSizeToolWin:
      params.style |= WS_CAPTION | WS_THICKFRAME;
      params.ex_style |= WS_EX_TOOLWINDOW;
      break;
  }
  // Windows shows the minimise and maximise boxes only beside a system menu, so they are
  // considered inside this branch; dialogs and tool windows go without them.
  if (border_style_ != TFormBorderStyle::bsNone && (border_icons_ & biSystemMenu)) {
    params.style |= WS_SYSMENU;
    bool dialog = border_style_ == TFormBorderStyle::bsDialog || border_style_ == TFormBorderStyle::bsToolWindow ||
                  border_style_ == TFormBorderStyle::bsSizeToolWin;
    if (!dialog && (border_icons_ & biMinimize)) params.style |= WS_MINIMIZEBOX;
    if (!dialog && (border_icons_ & biMaximize)) params.style |= WS_MAXIMIZEBOX;
  }
  if (FormStyle == TFormStyle::fsStayOnTop) params.ex_style |= WS_EX_TOPMOST;
  params.x = left_;
  params.y = top_;
  params.width = width_;
  params.height = height_;
  // For a window without WS_CHILD the parent acts as owner: Windows keeps the form above the main
  // form and hides it while the main form is minimised.
  if (g_main_form && g_main_form != this && g_main_form->HandleAllocated()) params.parent = g_main_form->Handle();
}

void TCustomForm::InitializeWnd() {
  if (menu_) ::SetMenu(hwnd_, menu_);
  if (Application) Application->AddDialogWindow(hwnd_);
}

RECT TCustomForm::ClientRect() const {
  RECT r{0, 0, 0, 0};
  if (hwnd_) {
    ::GetClientRect(hwnd_, &r);
    return r;
  }
  // Without a window the client size is worked out from the styles it would get. Adjusting an
  // empty rectangle yields the frame alone: with 8 pixels on each side, a width of 320 leaves 304.
  TCreateParams params;
  const_cast<TCustomForm*>(this)->CreateParams(params);
  ::AdjustWindowRectEx(&r, params.style, menu_ != nullptr, params.ex_style);
  return RECT{0, 0, std::max(0L, width_ - (r.right - r.left)), std::max(0L, height_ - (r.bottom - r.top))};
}

bool TCustomForm::Showing() const { return hwnd_ && ::IsWindowVisible(hwnd_); }

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == border_style_) return;
  border_style_ = style;
  UpdateStyles();
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
  if (icons == border_icons_) return;
  border_icons_ = icons;
  UpdateStyles();
}

void TCustomForm::UpdateStyles() {
  if (!hwnd_) return;
  // Keep the client size while the frame changes.
  RECT client = ClientRect();
  TCreateParams params;
  CreateParams(params);
  // CreateParams describes the window without WS_VISIBLE, so the current bit is carried over;
  // writing the style without it would mark a shown form as hidden.
  DWORD visible = ::GetWindowLongW(hwnd_, GWL_STYLE) & WS_VISIBLE;
  ::SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(params.style | visible));
  ::SetWindowLongW(hwnd_, GWL_EXSTYLE, static_cast<LONG>(params.ex_style));
  ::SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetClientSize(client.right, client.bottom);
}

TWindowState TCustomForm::WindowState() const {
  if (hwnd_) {
    if (::IsIconic(hwnd_)) return TWindowState::wsMinimized;
    if (::IsZoomed(hwnd_)) return TWindowState::wsMaximized;
    return TWindowState::wsNormal;
  }
  return window_state_;
}

void TCustomForm::SetWindowState(TWindowState state) {
  // Stored even while the form is hidden or has no window; VisibleChanged applies it at the next
  // show.
  window_state_ = state;
  if (!hwnd_ || !Visible()) return;
  static constexpr int kShow[] = {SW_RESTORE, SW_MINIMIZE, SW_MAXIMIZE};
  ::ShowWindow(hwnd_, kShow[static_cast<int>(state)]);
}

void TCustomForm::RememberActive(TWinControl* control) {
  if (control == active_control_) return;
  ReplaceLink(active_control_, control);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  // The remembered control can be freed before the form, and clearing the pointer here keeps later
  // focus code from touching a dead object.
  if (operation == TOperation::opRemove && component == active_control_) active_control_ = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  RememberActive(control);
  // Focus moves at once only in the active window. Otherwise the control is just remembered, and
  // WM_ACTIVATE focuses it later.
  if (control && hwnd_ && ::GetActiveWindow() == hwnd_ && control->CanFocus()) control->SetFocus();
}

void TCustomForm::SetMenuHandle(HMENU menu) {
  // Read before menu_ changes, because a menu bar takes its height from the client area; the
  // window is then resized to give that height back.
  RECT client = ClientRect();
  menu_ = menu;
  if (hwnd_) {
    ::SetMenu(hwnd_, menu);
    ::DrawMenuBar(hwnd_);
  }
  SetClientSize(client.right, client.bottom);
}

void TCustomForm::AddShortCutHandler(IShortCutHandler* handler) { shortcut_handlers_.push_back(handler); }
void TCustomForm::RemoveShortCutHandler(IShortCutHandler* handler) {
  shortcut_handlers_.erase(std::remove(shortcut_handlers_.begin(), shortcut_handlers_.end(), handler),
                           shortcut_handlers_.end());
}
bool TCustomForm::IsShortCut(uint16_t key, TShiftState shift) {
  // Loops over a copy, since a handler may run a command that adds or removes handlers.
  for (IShortCutHandler* handler : std::vector<IShortCutHandler*>(shortcut_handlers_)) {
    if (handler->IsShortCut(key, shift)) return true;
  }
  return false;
}

void TCustomForm::PlaceOnFirstShow() {
  if (placed_) return;
  placed_ = true;
  RECT work;
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT bounds = BoundsRect();
  int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  RECT around = work;
  switch (Position) {
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter:
      // If there is no other main form on screen, around stays the work area and the form is
      // centred there instead.
      if (g_main_form && g_main_form != this && g_main_form->HandleAllocated() && g_main_form->Showing()) {
        ::GetWindowRect(g_main_form->Handle(), &around);
      }
      [[fallthrough]];
    case TPosition::poScreenCenter:
    case TPosition::poDesktopCenter:
      // In a 1920 by 1040 work area starting at 0, 0, a 320 by 240 form lands at 800, 400.
      SetBounds(around.left + (around.right - around.left - w) / 2, around.top + (around.bottom - around.top - h) / 2, w, h);
      break;
    default:
      if (left_ == CW_USEDEFAULT || top_ == CW_USEDEFAULT) SetBounds(work.left + 40, work.top + 40, w, h);
      break;
  }
}

void TCustomForm::SetVisible(bool visible) {
  // While the form is loading, no window is created or placed. Afterwards both happen before the
  // base class marks the form visible, so it first appears at its final position.
  if (visible && !IsLoading()) {
    HandleNeeded();
    PlaceOnFirstShow();
  }
  TWinControl::SetVisible(visible);
}

void TCustomForm::VisibleChanged() {
  if (!hwnd_) return;
  if (Visible()) {
    static constexpr int kShow[] = {SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    ::ShowWindow(hwnd_, kShow[static_cast<int>(window_state_)]);
    ::SetForegroundWindow(hwnd_);
    // Runs before the focus is chosen, so the handler can still set the active control or enable
    // controls.
    if (OnShow) OnShow(this);
    TWinControl* focus = active_control_ && active_control_->CanFocus() ? active_control_ : FirstTabStop(this);
    if (focus) ::SetFocus(focus->Handle());
  } else {
    ::ShowWindow(hwnd_, SW_HIDE);
    if (OnHide) OnHide(this);
  }
}

void TCustomForm::BringToFront() {
  if (!hwnd_) return;
  ::SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd_);
}

namespace {

void InitiateClientActions(TWinControl& container) {
  if (!container.Showing()) return;
  // An action may change the controls: the count is read again at each step.
  for (int i = 0; i < container.ControlCount(); ++i) {
    TControl* control = container.Controls(i);
    if (control->ActionClient && control->Visible()) control->InitiateAction();
    // The action may have removed, freed or moved the control. The pointer is compared with the
    // list before it is used again, and on a mismatch this position is left until the next idle
    // pass.
    if (i >= container.ControlCount() || container.Controls(i) != control) continue;
    if (auto* child = dynamic_cast<TWinControl*>(control); child && child->ControlCount() > 0) {
      InitiateClientActions(*child);
    }
  }
}

}  // namespace

void TCustomForm::UpdateActions() {
  if (!Showing()) return;
  InitiateAction();
  InitiateClientActions(*this);
}

bool TCustomForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Close() {
  if (modal_) {
    // Any result other than mrNone wakes the check in ShowModal, which runs CloseQuery and DoClose
    // itself; doing so here would ask twice.
    modal_result_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = g_main_form == this ? TCloseAction::caFree : TCloseAction::caHide;
  DoClose(action);
  if (action == TCloseAction::caNone) return;
  // For the main form every action except caNone ends the program, even caHide or caMinimize set
  // by an OnClose handler.
  if (g_main_form == this) {
    Hide();
    if (Application) Application->Terminate();
    ::PostQuitMessage(0);
    return;
  }
  switch (action) {
    case TCloseAction::caHide:
      Hide();
      break;
    case TCloseAction::caMinimize:
      SetWindowState(TWindowState::wsMinimized);
      break;
    case TCloseAction::caFree:
      Release();
      break;
    default:
      break;
  }
}

void TCustomForm::Release() {
  // A second CM_RELEASE would arrive after the first had deleted the form, so repeated calls are
  // ignored.
  if (releasing_) return;
  releasing_ = true;
  Hide();
  ::PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  if (::GetCapture()) ::ReleaseCapture();
  HWND previous = ::GetActiveWindow();
  HandleNeeded();
  // Disable every other enabled top-level window of the thread while the form is shown.
  struct Disabled {
    HWND self;
    std::vector<HWND> windows;
  } disabled{hwnd_, {}};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto* d = reinterpret_cast<Disabled*>(param);
        // Only windows that were enabled are recorded. With nested modal forms, those the outer
        // one disabled stay disabled when the inner one ends.
        if (hwnd != d->self && ::IsWindowVisible(hwnd) && ::IsWindowEnabled(hwnd)) {
          ::EnableWindow(hwnd, FALSE);
          d->windows.push_back(hwnd);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&disabled));
  auto restore = [&] {
    for (HWND hwnd : disabled.windows) {
      if (::IsWindow(hwnd)) ::EnableWindow(hwnd, TRUE);
    }
    disabled.windows.clear();
  };
  modal_ = true;
  modal_result_ = mrNone;
  try {
    Show();
    for (;;) {
      if (modal_result_ != mrNone) {
        // A refused close, by CloseQuery or by caNone, resets the result and the loop goes on, so
        // the button that set it can be pressed again.
        if (CloseQuery()) {
          TCloseAction action = TCloseAction::caHide;
          DoClose(action);
          if (action != TCloseAction::caNone) break;
        }
        modal_result_ = mrNone;
      }
      if (Application && Application->Terminated()) {
        modal_result_ = mrCancel;
        break;
      }
      if (!Application || !Application->HandleMessage()) {
        ::PostQuitMessage(0);  // let the outer loop see the quit message too
        modal_result_ = mrCancel;
        break;
      }
    }
  } catch (...) {
    restore();
    modal_ = false;
    Hide();
    throw;
  }
  // The other windows are enabled before the form hides; with all of them still disabled, Windows
  // would activate a window of another program.
  restore();
  modal_ = false;
  Hide();
  if (previous && ::IsWindow(previous)) ::SetActiveWindow(previous);
  return modal_result_;
}

void TCustomForm::ClickDialogButton(bool ok) {
  TButton* button = ok ? FindButton(this, [](TButton* b) { return b->Default(); })
                       : FindButton(this, [](TButton* b) { return b->Cancel; });
  if (button) button->Click();
}

void TCustomForm::InitInheritedComponent(const std::string& class_name) {
  // The handler and field tables must be filled before this call, because reading the resource
  // looks names up in them.
  ReadFormResource(*this, class_name);
  DoCreate();
}

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::DoCreate() {
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::Dispatch(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE:
      Close();
      message.Result = 0;
      return;
    case CM_RELEASE:
      // Nothing may touch a member after this, hence the direct return.
      delete this;
      return;
    case WM_COMMAND:
      // A zero LParam means no control sent the command. Windows' dialog key handling sends IDOK
      // for Enter and IDCANCEL for Esc, and these become clicks on the default or cancel button.
      if (message.LParam == 0 && (LOWORD(message.WParam) == IDOK || LOWORD(message.WParam) == IDCANCEL) &&
          HIWORD(message.WParam) == 0) {
        ClickDialogButton(LOWORD(message.WParam) == IDOK);
        message.Result = 0;
        return;
      }
      break;
    // Dialog key handling asks this to learn which button Enter presses; a result of 0 means there
    // is none.
    case DM_GETDEFID: {
      TButton* button = FindButton(this, [](TButton* b) { return b->Default(); });
      if (button && button->HandleAllocated()) {
        message.Result = MAKELONG(::GetDlgCtrlID(button->Handle()), DC_HASDEFID);
        return;
      }
      message.Result = 0;
      return;
    }
    case WM_GETMINMAXINFO: {
      TWinControl::Dispatch(message);
      auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
      // Zero means no limit, so the value already in the structure stays.
      if (Constraints.MinWidth > 0) info->ptMinTrackSize.x = Constraints.MinWidth;
      if (Constraints.MinHeight > 0) info->ptMinTrackSize.y = Constraints.MinHeight;
      if (Constraints.MaxWidth > 0) info->ptMaxTrackSize.x = Constraints.MaxWidth;
      if (Constraints.MaxHeight > 0) info->ptMaxTrackSize.y = Constraints.MaxHeight;
      message.Result = 0;
      return;
    }
    case WM_ACTIVATE:
      TWinControl::Dispatch(message);
      if (LOWORD(message.WParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate(this);
        TWinControl* focus = active_control_ && active_control_->CanFocus() && ContainsControl(active_control_)
                                 ? active_control_
                                 : FirstTabStop(this);
        if (focus && !::IsIconic(hwnd_)) ::SetFocus(focus->Handle());
      } else {
        // The focus is noted while it is still inside the form, so the next activation returns to
        // the same control.
        TWinControl* focused = TWinControl::FromHandle(::GetFocus());
        if (focused && ContainsControl(focused)) RememberActive(focused);
        if (OnDeactivate) OnDeactivate(this);
      }
      return;
    default:
      break;
  }
  TWinControl::Dispatch(message);
}
