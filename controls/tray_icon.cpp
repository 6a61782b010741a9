#include "tray_icon.h"

#include <shellapi.h>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/strings.h"
#include "framework/timer.h"
#include "framework/utility_window.h"

namespace {
const wchar_t kTrayProperty[] = L"ParloxTrayIcon";
constexpr UINT kIconId = 2;
TStCustomTrayIcon* g_tray_icon = nullptr;
}  // namespace

TStCustomTrayIcon::TStCustomTrayIcon(TComponent* owner) : TStShellComponent(owner) {
  if (g_tray_icon) RaiseStError<EStTrayIconError>(stscTrayIconDuplicate);
  g_tray_icon = this;
  builtin_menu_ = new TPopupMenu(this);
  auto* close = new TMenuItem(this);
  close->SetCaption(StMessage(stscTrayIconClose));
  close->OnClick = TNotifyEvent(this, &TStCustomTrayIcon::CloseClick);
  auto* restore = new TMenuItem(this);
  restore->SetCaption(StMessage(stscTrayIconRestore));
  restore->OnClick = TNotifyEvent(this, &TStCustomTrayIcon::RestoreClick);
  builtin_menu_->Items().Add(close);
  builtin_menu_->Items().Add(restore);
  popup_menu_ = builtin_menu_;
  window_ = std::make_unique<TUtilityWindow>(this);
}

TStCustomTrayIcon::~TStCustomTrayIcon() {
  RemoveIcon();
  ReleaseOwner();
  window_.reset();
  if (g_tray_icon == this) g_tray_icon = nullptr;
}

TCustomForm* TStCustomTrayIcon::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

HWND TStCustomTrayIcon::CallbackWindow() const { return window_ ? window_->Handle() : nullptr; }

void TStCustomTrayIcon::Loaded() {
  TStShellComponent::Loaded();
  if (!active_) return;
  // No notification area (a bare desktop): the icon stays not added and a later
  // activation or minimise tries again; the owner form is not harmed.
  try {
    AddIcon();
  } catch (const EStTrayIconError&) {
  }
}

void TStCustomTrayIcon::Notification(TComponent* component, TOperation operation) {
  TStShellComponent::Notification(component, operation);
  if (operation != TOperation::opRemove) return;
  if (component == popup_menu_) popup_menu_ = component == builtin_menu_ ? nullptr : builtin_menu_;
  if (component == images_) images_ = nullptr;
  if (component == timer_) timer_ = nullptr;
}

HICON TStCustomTrayIcon::ShownIcon() const {
  if (!icon_.Empty()) return icon_.Handle();
  if (!frame_.Empty()) return frame_.Handle();
  HICON app = ::LoadIconW(::GetModuleHandleW(nullptr), L"MAINICON");
  return app ? app : ::LoadIconW(nullptr, MAKEINTRESOURCEW(32512));  // IDI_APPLICATION
}

std::string TStCustomTrayIcon::TipText() const { return hint_.substr(0, std::min<size_t>(hint_.size(), 63)); }

bool TStCustomTrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = CallbackWindow();
  data.uID = kIconId;
  data.uFlags = NIF_MESSAGE | NIF_ICON | (show_hint_ ? NIF_TIP : 0);
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = ShownIcon();
  std::wstring tip = ToWide(TipText());
  tip.resize(std::min<size_t>(tip.size(), 63));
  std::copy(tip.begin(), tip.end(), data.szTip);
  data.szTip[tip.size()] = L'\0';
  return ::Shell_NotifyIconW(action, &data) != FALSE;
}

void TStCustomTrayIcon::AddIcon() {
  if (added_) return;
  SubclassOwner();
  if (!Notify(NIM_ADD)) {
    added_ = false;
    RaiseStError<EStTrayIconError>(stscAddIconFailed);
  }
  added_ = true;
}

void TStCustomTrayIcon::RemoveIcon() {
  if (!added_) return;
  Notify(NIM_DELETE);
  added_ = false;
}

void TStCustomTrayIcon::UpdateIcon() {
  if (added_ && !Notify(NIM_MODIFY)) RaiseStError<EStTrayIconError>(stscTrayIconError);
}

void TStCustomTrayIcon::SetActive(bool value) {
  if (value == active_) return;
  active_ = value;
  if (IsLoading()) return;
  if (!value) {
    resume_animation_ = animate_;
    if (timer_) timer_->SetEnabled(false);
    RemoveIcon();
  } else {
    AddIcon();
    if (resume_animation_) SetAnimate(true);
  }
}

void TStCustomTrayIcon::SetAnimate(bool value) {
  if (value == animate_ && !(value && resume_animation_)) return;
  animate_ = value;
  resume_animation_ = false;
  if (!active_ || IsLoading()) return;
  if (value) {
    if (!timer_) {
      timer_ = new TTimer(this);
      timer_->SetOnTimer(TNotifyEvent(this, &TStCustomTrayIcon::Tick));
    }
    timer_->SetInterval(static_cast<unsigned>(interval_ == 0 ? 200 : interval_));
    timer_->SetEnabled(true);
  } else {
    if (timer_) timer_->SetEnabled(false);
    if (icon_.Empty() && images_ && image_index_ < images_->Count()) {
      frame_.SetHandle(ImageList_GetIcon(images_->Handle(), image_index_, ILD_NORMAL));
    }
    UpdateIcon();
  }
}

void TStCustomTrayIcon::Tick(TObject*) {
  if (!images_ || !added_ || images_->Count() == 0) return;
  if (frame_index_ >= images_->Count()) frame_index_ = 0;
  frame_.SetHandle(ImageList_GetIcon(images_->Handle(), frame_index_, ILD_NORMAL));
  UpdateIcon();
  if (++frame_index_ >= images_->Count()) frame_index_ = 0;
}

void TStCustomTrayIcon::SetHint(const std::string& value) {
  if (value == hint_) return;
  hint_ = value;
  if (show_hint_ && added_) UpdateIcon();
}

void TStCustomTrayIcon::SetShowHint(bool value) {
  show_hint_ = value;
  if (added_) UpdateIcon();
}

void TStCustomTrayIcon::SetIcon(HICON icon) {
  icon_.CopyHandle(icon);
  UpdateIcon();
}

void TStCustomTrayIcon::SetImages(TImageList* images) {
  ReplaceLink(images_, images);
  if (!IsLoading() && icon_.Empty() && images_ && image_index_ < images_->Count()) {
    frame_.SetHandle(ImageList_GetIcon(images_->Handle(), image_index_, ILD_NORMAL));
    UpdateIcon();
  }
}

void TStCustomTrayIcon::SetImageIndex(int index) {
  image_index_ = index;
  if (!added_) return;
  if (!images_) RaiseStError<EStTrayIconError>(stscImageListInvalid);
  if (index >= 0 && index < images_->Count()) {
    frame_.SetHandle(ImageList_GetIcon(images_->Handle(), index, ILD_NORMAL));
    UpdateIcon();
  }
}

void TStCustomTrayIcon::SetInterval(int value) {
  interval_ = value;
  if (timer_) timer_->SetInterval(static_cast<unsigned>(value == 0 ? 200 : value));
}

void TStCustomTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  if (popup_menu_ && popup_menu_ != builtin_menu_) popup_menu_->RemoveFreeNotification(this);
  popup_menu_ = menu;
  if (menu) menu->FreeNotification(this);
}

// ---- the callback window -------------------------------------------------------------

void TStCustomTrayIcon::Dispatch(TMessage& message) {
  ExceptionBarrier(this, [&] {
    // Only the icon's own callback message carries a mouse message in lParam.
    if (message.Msg == kTrayCallbackMessage) {
      TShiftState shift = KeyboardShiftState();
      switch (static_cast<UINT>(message.LParam)) {
        case WM_LBUTTONDOWN:
          if (OnClick) OnClick(this, TMouseButton::mbLeft, shift);
          break;
        case WM_LBUTTONDBLCLK:
          DoubleClick(TMouseButton::mbLeft, shift);
          break;
        case WM_RBUTTONDOWN:
          if (popup_menu_) {
            TCustomForm* form = OwnerForm();
            if (form && form->HandleAllocated()) ::SetForegroundWindow(form->Handle());
            if (Application) Application->ProcessMessages();
            POINT p;
            ::GetCursorPos(&p);
            popup_menu_->PopupComponent = Owner();
            popup_menu_->Popup(p.x, p.y);
          }
          break;
        case WM_RBUTTONDBLCLK:
          DoubleClick(TMouseButton::mbRight, shift);
          break;
        case WM_MBUTTONDOWN:
          if (OnClick) OnClick(this, TMouseButton::mbMiddle, shift);
          break;
        case WM_MBUTTONDBLCLK:
          DoubleClick(TMouseButton::mbMiddle, shift);
          break;
        default:
          break;
      }
    }
  });
  if (message.Msg == WM_QUERYENDSESSION) {
    message.Result = 1;
    return;
  }
  TStShellComponent::Dispatch(message);
}

void TStCustomTrayIcon::DoubleClick(TMouseButton button, TShiftState shift) {
  bool restore = true;
  if (OnDblClick) OnDblClick(this, button, shift, restore);
  if (restore) Restore();
}

void TStCustomTrayIcon::Restore() {
  if (OnRestore) OnRestore(this);
  TCustomForm* form = OwnerForm();
  if (form) {
    if (form->WindowState() == TWindowState::wsMinimized && start_counter_ >= 2) {
      form->SetWindowState(TWindowState::wsNormal);
    }
    form->Show();
    HWND hwnd = form->Handle();
    ::ShowWindow(hwnd, ::IsIconic(hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    ::BringWindowToTop(hwnd);
  }
  if (HideOnRestore) RemoveIcon();
}

void TStCustomTrayIcon::CloseClick(TObject*) {
  // Through the owner's close query: the program does not end while the owner refuses.
  TCustomForm* form = OwnerForm();
  if (form && form->HandleAllocated()) {
    ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  } else {
    ::PostQuitMessage(0);
  }
}

void TStCustomTrayIcon::RestoreClick(TObject*) { Restore(); }

// ---- the owner subclass --------------------------------------------------------------

void TStCustomTrayIcon::SubclassOwner() {
  if (owner_previous_ || IsDestroying()) return;
  TCustomForm* form = OwnerForm();
  if (!form) return;
  owner_window_ = form->Handle();
  ::SetPropW(owner_window_, kTrayProperty, this);
  owner_previous_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(owner_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStCustomTrayIcon::OwnerProc)));
}

void TStCustomTrayIcon::ReleaseOwner() {
  if (!owner_previous_) return;
  if (::IsWindow(owner_window_) &&
      ::GetWindowLongPtrW(owner_window_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TStCustomTrayIcon::OwnerProc)) {
    ::SetWindowLongPtrW(owner_window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(owner_previous_));
    ::RemovePropW(owner_window_, kTrayProperty);
  }
  owner_previous_ = nullptr;
  owner_window_ = nullptr;
}

LRESULT CALLBACK TStCustomTrayIcon::OwnerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* tray = static_cast<TStCustomTrayIcon*>(::GetPropW(hwnd, kTrayProperty));
  if (!tray || !tray->owner_previous_) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  WNDPROC previous = tray->owner_previous_;
  if (msg == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
    ::RemovePropW(hwnd, kTrayProperty);
    tray->owner_previous_ = nullptr;
    tray->owner_window_ = nullptr;
    return ::CallWindowProcW(previous, hwnd, msg, wparam, lparam);
  }
  return tray->OwnerMessage(hwnd, msg, wparam, lparam);
}

void TStCustomTrayIcon::HideOwner() {
  if (TCustomForm* form = OwnerForm()) {
    ::ShowWindow(form->Handle(), SW_HIDE);
  }
}

LRESULT TStCustomTrayIcon::OwnerMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WNDPROC previous = owner_previous_;
  if (msg == WM_WINDOWPOSCHANGED && start_counter_ < 2) {
    // A form that starts minimised is hidden to the tray on its first two position changes.
    try {
      if (::IsIconic(hwnd)) {
        HideOwner();
        ++start_counter_;
      } else {
        start_counter_ = 2;
      }
    } catch (...) {
    }
  }
  if (msg == WM_SYSCOMMAND) {
    WPARAM command = wparam & 0xFFF0;
    if (command == SC_MINIMIZE && OnMinimize) ExceptionBarrier(this, [&] { OnMinimize(this); });
    if (((command == SC_MINIMIZE && MinimizeToTray) || (command == SC_CLOSE && CloseToTray)) && active_) {
      bool hidden = false;
      ExceptionBarrier(this, [&] {
        AddIcon();
        HideOwner();
        hidden = true;
      });
      // Without an icon there would be no way back: then the command goes on as usual.
      if (hidden) return 0;
    }
  }
  return ::CallWindowProcW(previous, hwnd, msg, wparam, lparam);
}
