/*
 * Keeps one notification-area icon for the application and ties it to the owner form. The icon's
 * mouse messages arrive in Dispatch, which raises the click events, opens the popup menu or
 * restores the form. The owner's window procedure is replaced as well, so that OwnerMessage can
 * turn minimise and close commands into hiding the form. Whatever picture is current sits in
 * shown_, and Notify sends it with the tip to the shell; until added_ is set, changes are only
 * stored and go out with the next AddIcon.
 */
#include "tray_icon.h"

#include <shellapi.h>

#include <map>

#include "framework/application.h"
#include "framework/form.h"
#include "framework/imagelist.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "framework/timer.h"
#include "framework/utility_window.h"

namespace {
// The shell knows the icon by this id together with the callback window, so adding, changing and
// deleting must all pass the same pair.
constexpr UINT kIconId = 2;

// The owner windows the subclass sits in: the procedure under it, and the tray icon it
// serves (none after a release under another subclass: it then only passes messages on).
struct TOwnerSubclass {
  WNDPROC previous = nullptr;
  TStCustomTrayIcon* tray = nullptr;
};
std::map<HWND, TOwnerSubclass>& OwnerSubclasses() {
  static auto* subclasses = new std::map<HWND, TOwnerSubclass>;  // windows may outlive statics
  return *subclasses;
}
TStCustomTrayIcon* g_tray_icon = nullptr;
}  // namespace

TStCustomTrayIcon::TStCustomTrayIcon(TComponent* owner) : TStShellComponent(owner) {
  // Checked before anything is made. When it raises, the destructor does not run and the first
  // icon keeps its claim.
  if (g_tray_icon) RaiseStError<EStTrayIconError>(stscTrayIconDuplicate);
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
  // Only a whole icon counts: one whose making failed leaves no claim behind.
  g_tray_icon = this;
}

// The icon is removed while window_ still exists, because Notify names the icon by that window's
// handle.
TStCustomTrayIcon::~TStCustomTrayIcon() {
  RemoveIcon();
  ReleaseOwner();
  window_.reset();
  if (g_tray_icon == this) g_tray_icon = nullptr;
}

TCustomForm* TStCustomTrayIcon::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

HWND TStCustomTrayIcon::CallbackWindow() const { return window_ ? window_->Handle() : nullptr; }

// ShowOwnIcon runs before AddIcon, so the icon is added with the right picture at once.
void TStCustomTrayIcon::Loaded() {
  TStShellComponent::Loaded();
  // Without an icon of its own it shows the chosen frame of its images.
  ShowOwnIcon();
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
  // These are separate tests because one component can match two fields: popup_menu_ is the
  // built-in menu until another is set, and then both pointers must be cleared.
  if (component == popup_menu_) popup_menu_ = nullptr;
  if (component == builtin_menu_) builtin_menu_ = nullptr;
  if (component == images_) images_ = nullptr;
  if (component == timer_) timer_ = nullptr;
}

HICON TStCustomTrayIcon::ShownIcon() const {
  if (!shown_.Empty()) return shown_.Handle();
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
  // With at most 63 characters copied, the terminating zero lands at index 63 at the latest.
  tip.resize(std::min<size_t>(tip.size(), 63));
  std::copy(tip.begin(), tip.end(), data.szTip);
  data.szTip[tip.size()] = L'\0';
  return ::Shell_NotifyIconW(action, &data) != FALSE;
}

void TStCustomTrayIcon::AddIcon() {
  if (added_) return;
  // The owner is subclassed before the shell is asked. If the shell refuses, a later minimise
  // still reaches OwnerMessage, which calls AddIcon again.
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

// While loading only the flag is stored, and Loaded acts on it. Switching off leaves animate_ as
// it was and notes in resume_animation_ whether to start again.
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
  // After a deactivation animate_ is still true, so SetAnimate(true) would look like no change.
  // The resume flag lets that call through to restart the timer.
  if (value == animate_ && !(value && resume_animation_)) return;
  animate_ = value;
  resume_animation_ = false;
  // Also while loading: the timer then ticks once Loaded has added the icon.
  if (!active_) return;
  if (value) {
    if (!timer_) {
      timer_ = new TTimer(this);
      timer_->SetOnTimer(TNotifyEvent(this, &TStCustomTrayIcon::Tick));
    }
    // An interval of 0 is taken as 200, the same rule as in SetInterval.
    timer_->SetInterval(static_cast<unsigned>(interval_ == 0 ? 200 : interval_));
    timer_->SetEnabled(true);
  } else {
    if (timer_) timer_->SetEnabled(false);
    // Stopping goes back to the component's own picture instead of leaving the last animation
    // frame in the tray.
    ShowOwnIcon();
    UpdateIcon();
  }
}

void TStCustomTrayIcon::Tick(TObject*) {
  if (!images_ || !added_ || images_->Count() == 0) return;
  // The image list may have become shorter since the last tick.
  if (frame_index_ >= images_->Count()) frame_index_ = 0;
  ShowImageFrame(frame_index_);
  UpdateIcon();
  // Points to the frame for the next tick: with three images the order is 0, 1, 2, 0.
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
  // The icon is kept twice: animation frames replace shown_ only, so ShowOwnIcon can bring back
  // icon_ later.
  icon_.CopyHandle(icon);
  shown_.CopyHandle(icon);
  UpdateIcon();
}

void TStCustomTrayIcon::LoadIconData(const std::string& bytes) {
  TStringStream stream(bytes);
  TIcon icon;
  icon.LoadFromStream(stream);
  SetIcon(icon.Handle());
}

bool TStCustomTrayIcon::ShowImageFrame(int index) {
  if (!images_ || index < 0 || index >= images_->Count()) return false;
  // ImageList_GetIcon creates a new icon that the caller owns, so it is handed over with
  // SetHandle, while handles held elsewhere go through CopyHandle.
  shown_.SetHandle(ImageList_GetIcon(images_->Handle(), index, ILD_NORMAL));
  return true;
}

void TStCustomTrayIcon::ShowOwnIcon() {
  if (icon_.Empty()) {
    ShowImageFrame(image_index_);
  } else {
    shown_.CopyHandle(icon_.Handle());
  }
}

void TStCustomTrayIcon::SetImages(TImageList* images) {
  ReplaceLink(images_, images);
  // A new image list changes the picture only when no own icon is set. During loading this is left
  // to Loaded.
  if (!IsLoading() && icon_.Empty() && ShowImageFrame(image_index_)) UpdateIcon();
}

void TStCustomTrayIcon::SetImageIndex(int index) {
  // The index is stored even when the icon is not added yet; ShowOwnIcon uses it later. An index
  // outside the list leaves the shown picture as it is.
  image_index_ = index;
  if (!added_) return;
  if (!images_) RaiseStError<EStTrayIconError>(stscImageListInvalid);
  if (ShowImageFrame(index)) UpdateIcon();
}

void TStCustomTrayIcon::SetInterval(int value) {
  interval_ = value;
  if (timer_) timer_->SetInterval(static_cast<unsigned>(value == 0 ? 200 : value));
}

void TStCustomTrayIcon::SetPopupMenu(TPopupMenu* menu) {
  // The built-in menu keeps its notification link, since Notification must still clear
  // builtin_menu_ if that menu is destroyed.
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
            // Windows closes a tray menu on a click elsewhere only if the program's window is in
            // the foreground when the menu opens.
            if (form && form->HandleAllocated()) ::SetForegroundWindow(form->Handle());
            // Lets the pending activation messages be handled before the menu starts its own loop.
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
  // A result of 1 tells Windows that this window does not object to the session ending.
  if (message.Msg == WM_QUERYENDSESSION) {
    message.Result = 1;
    return;
  }
  TStShellComponent::Dispatch(message);
}

void TStCustomTrayIcon::DoubleClick(TMouseButton button, TShiftState shift) {
  // Restoring is the default; an OnDblClick handler can prevent it by setting the variable to
  // false.
  bool restore = true;
  if (OnDblClick) OnDblClick(this, button, shift, restore);
  if (restore) Restore();
}

void TStCustomTrayIcon::Restore() {
  if (OnRestore) OnRestore(this);
  TCustomForm* form = OwnerForm();
  if (form) {
    // The state is set to normal only once the start-up phase counted in OwnerMessage is over.
    // Before that, the calls below alone bring the window up.
    if (form->WindowState() == TWindowState::wsMinimized && start_counter_ >= 2) {
      form->SetWindowState(TWindowState::wsNormal);
    }
    form->Show();
    HWND hwnd = form->Handle();
    ::ShowWindow(hwnd, ::IsIconic(hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
    ::SetForegroundWindow(hwnd);
    ::BringWindowToTop(hwnd);
  }
  // The icon comes back at the next minimise or close to the tray, where OwnerMessage calls
  // AddIcon.
  if (HideOnRestore) RemoveIcon();
}

void TStCustomTrayIcon::CloseClick(TObject*) {
  // Through the owner's close query: the program does not end while the owner refuses.
  TCustomForm* form = OwnerForm();
  // WM_CLOSE is posted directly and not as a system command, so CloseToTray, which looks for
  // SC_CLOSE, does not catch it. Without an owner window the message loop is ended instead.
  if (form && form->HandleAllocated()) {
    ::PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  } else {
    ::PostQuitMessage(0);
  }
}

void TStCustomTrayIcon::RestoreClick(TObject*) { Restore(); }

// ---- the owner subclass --------------------------------------------------------------

// The owner's procedure comes back when the subclass is on top of the chain. Under another
// subclass (the status bar's hook) it cannot be taken out: it stays and passes every
// message on, never reaching a freed tray icon, and a later tray icon uses it again.
void TStCustomTrayIcon::SubclassOwner() {
  if (owner_window_ || IsDestroying()) return;
  TCustomForm* form = OwnerForm();
  if (!form) return;
  HWND window = form->Handle();
  auto& subclasses = OwnerSubclasses();
  auto it = subclasses.find(window);
  // An existing entry means OwnerProc is still in this window's chain. Installing it again could
  // make it its own predecessor and send messages round in a circle.
  if (it == subclasses.end()) {
    auto previous = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TStCustomTrayIcon::OwnerProc)));
    it = subclasses.emplace(window, TOwnerSubclass{previous, nullptr}).first;
  }
  it->second.tray = this;
  owner_window_ = window;
}

void TStCustomTrayIcon::ReleaseOwner() {
  if (!owner_window_) return;
  HWND window = owner_window_;
  owner_window_ = nullptr;
  auto& subclasses = OwnerSubclasses();
  auto it = subclasses.find(window);
  if (it == subclasses.end()) return;
  it->second.tray = nullptr;
  if (::GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TStCustomTrayIcon::OwnerProc)) {
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
    subclasses.erase(it);
  }
}

LRESULT CALLBACK TStCustomTrayIcon::OwnerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto& subclasses = OwnerSubclasses();
  auto it = subclasses.find(hwnd);
  if (it == subclasses.end()) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  // Taken as a copy, because the entry may be erased below or by code that the message sets off,
  // while the previous procedure is still needed.
  const TOwnerSubclass subclass = it->second;
  if (msg == WM_NCDESTROY) {
    if (::GetWindowLongPtrW(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&TStCustomTrayIcon::OwnerProc))
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass.previous));
    subclasses.erase(it);
    // The window is going away, so the tray icon must forget it; SubclassOwner can then take a new
    // one.
    if (subclass.tray) subclass.tray->owner_window_ = nullptr;
    return ::CallWindowProcW(subclass.previous, hwnd, msg, wparam, lparam);
  }
  if (!subclass.tray) return ::CallWindowProcW(subclass.previous, hwnd, msg, wparam, lparam);
  return subclass.tray->OwnerMessage(hwnd, msg, wparam, lparam, subclass.previous);
}

void TStCustomTrayIcon::HideOwner() {
  if (TCustomForm* form = OwnerForm()) {
    ::ShowWindow(form->Handle(), SW_HIDE);
  }
}

LRESULT TStCustomTrayIcon::OwnerMessage(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, WNDPROC previous) {
  if (msg == WM_WINDOWPOSCHANGED && start_counter_ < 2) {
    // A form that starts minimised is hidden to the tray on its first two position changes.
    try {
      if (::IsIconic(hwnd)) {
        HideOwner();
        // A minimised start counts 1, then 2, and the hiding ends there. A start in any other
        // state goes straight to 2.
        ++start_counter_;
      } else {
        start_counter_ = 2;
      }
    } catch (...) {
    }
  }
  if (msg == WM_SYSCOMMAND) {
    // Windows uses the low four bits of this value itself, so they are masked off: 0xF022 becomes
    // 0xF020, which is SC_MINIMIZE.
    WPARAM command = wparam & 0xFFF0;
    if (command == SC_MINIMIZE && OnMinimize) ExceptionBarrier(this, [&] { OnMinimize(this); });
    if (((command == SC_MINIMIZE && MinimizeToTray) || (command == SC_CLOSE && CloseToTray)) && active_) {
      bool hidden = false;
      ExceptionBarrier(this, [&] {
        // The icon comes first: if adding it raises, the form is not hidden and the flag stays
        // false.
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
