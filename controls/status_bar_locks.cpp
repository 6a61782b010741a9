// The status bar's lock panels: which mechanism each one follows (the keyboard hook with
// the main window's activation changes, or the keyboard-monitor library), and the
// library's notices.
#include "controls/status_bar.h"

#include <commctrl.h>

#include <algorithm>

#include "controls/lock_key_monitor.h"
#include "framework/application.h"
#include "framework/form.h"

// Brings each panel's registration in line with its type, its enabled state and use_monitor_dll_.
// It can be called after any change to these, because a panel whose mechanism is already right is
// left alone.
void TdfsStatusBar::UpdateLockRegistrations() {
  for (int i = 0; i < panels_.Count(); ++i) {
    TdfsStatusPanel* panel = panels_.Items(i);
    using Mechanism = TdfsStatusPanel::LockMechanism;
    Mechanism wanted = !panel->IsLockPanel() || !panel->Enabled() ? Mechanism::kNone
                       : use_monitor_dll_                         ? Mechanism::kLibrary
                                                                  : Mechanism::kHook;
    if (wanted == panel->lock_mechanism_) continue;
    // The old mechanism goes before the new one comes, since a panel records only one and
    // DeregisterLock reads that record to know what to undo.
    DeregisterLock(panel);
    if (wanted != Mechanism::kNone) RegisterLock(panel, wanted);
  }
}

void TdfsStatusBar::RegisterLock(TdfsStatusPanel* panel, TdfsStatusPanel::LockMechanism mechanism) {
  panel->lock_mechanism_ = mechanism;
  if (mechanism == TdfsStatusPanel::LockMechanism::kHook) {
    RegisterLockPanelWithHook(panel);
    main_hook_panels_.push_back(panel);
    UpdateMainWindowHook();
    return;
  }
  // The count goes up for every library panel, but only the first one loads the library and
  // registers the bar's window. Without a window yet, no message number is fetched here.
  if (monitor_users_++ == 0) {
    if (!MonitorDLLLoaded()) LoadMonitorDLL();
    if (HandleAllocated()) monitor_message_ = RegisterMonitorWindow(hwnd_);
  }
  // The low bit of GetKeyState is the toggle state. It gives the panel a starting value, as
  // MonitorNotice writes lock_state_ only when a notice arrives.
  panel->lock_state_ = (::GetKeyState(panel->LockKey()) & 1) != 0;
}

void TdfsStatusBar::DeregisterLock(TdfsStatusPanel* panel) {
  switch (panel->lock_mechanism_) {
    case TdfsStatusPanel::LockMechanism::kHook:
      DeregisterLockPanelFromHook(panel);
      // The panel leaves the list before UpdateMainWindowHook runs, because an empty list is what
      // makes that method take the hook off.
      main_hook_panels_.erase(std::remove(main_hook_panels_.begin(), main_hook_panels_.end(), panel),
                              main_hook_panels_.end());
      UpdateMainWindowHook();
      break;
    case TdfsStatusPanel::LockMechanism::kLibrary:
      // The last library panel deregisters the window first and unloads the library after, as the
      // deregistration still needs it loaded.
      if (--monitor_users_ < 1) {
        if (MonitorDLLLoaded() && HandleAllocated()) DeregisterMonitorWindow(hwnd_);
        monitor_users_ = 0;
        monitor_message_ = 0;
        UnloadMonitorDLL();
      }
      break;
    case TdfsStatusPanel::LockMechanism::kNone:
      break;
  }
  panel->lock_mechanism_ = TdfsStatusPanel::LockMechanism::kNone;
}

void TdfsStatusBar::SetUseMonitorDLL(bool value) {
  if (value == use_monitor_dll_) return;
  // UpdateLockRegistrations chooses the mechanism from this flag, so it must hold its final value
  // before the call below. If loading fails it is false again, and panels already on the hook are
  // skipped there.
  use_monitor_dll_ = value;
  if (value && !MonitorDLLLoaded()) LoadMonitorDLL();
  if (value && !MonitorDLLLoaded()) use_monitor_dll_ = false;  // no library: the panels stay on the hook
  UpdateLockRegistrations();
}

void TdfsStatusBar::MonitorNotice(WPARAM key, LPARAM state) {
  if (key > 255) return;
  TdfsStatusPanelType type = key == VK_NUMLOCK  ? TdfsStatusPanelType::sptNumLock
                             : key == VK_SCROLL ? TdfsStatusPanelType::sptScrollLock
                                                : TdfsStatusPanelType::sptCapsLock;
  // Several panels may show the same key, so the loop does not stop at the first match.
  for (int i = 0; i < panels_.Count(); ++i) {
    TdfsStatusPanel* panel = panels_.Items(i);
    if (panel->PanelType() != type) continue;
    panel->lock_state_ = (state & 1) != 0;
    panel->Invalidate();
  }
}

void TdfsStatusBar::RefreshLockPanels() {
  panels_.BeginUpdate();
  for (int i = 0; i < panels_.Count(); ++i) {
    if (panels_.Items(i)->IsLockPanel()) panels_.Items(i)->Invalidate();
  }
  panels_.EndUpdate();
}

// The application's main window tells the bar when the application is switched: the lock
// keys may have changed meanwhile.
void TdfsStatusBar::UpdateMainWindowHook() {
  // A null target means that no hook is wanted: no panel follows the keyboard hook, or the bar has
  // no window.
  HWND target = nullptr;
  if (!main_hook_panels_.empty() && HandleAllocated()) {
    TCustomForm* main = MainForm();
    // Without a main form window the bar's own top-level window is watched instead.
    target = main && main->HandleAllocated() ? main->Handle() : ::GetAncestor(hwnd_, GA_ROOT);
  }
  if (target == main_hook_window_) return;
  if (main_hook_window_) {
    ::RemoveWindowSubclass(main_hook_window_, &TdfsStatusBar::MainWindowHookProc, reinterpret_cast<UINT_PTR>(this));
  }
  main_hook_window_ = nullptr;
  // The bar's address serves as subclass id, so several bars can hook the same window without
  // replacing each other. The window is recorded only on success, which lets a later call try
  // again.
  if (target && ::SetWindowSubclass(target, &TdfsStatusBar::MainWindowHookProc, reinterpret_cast<UINT_PTR>(this),
                                    reinterpret_cast<DWORD_PTR>(this))) {
    main_hook_window_ = target;
  }
}

LRESULT CALLBACK TdfsStatusBar::MainWindowHookProc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                                   DWORD_PTR data) {
  auto* bar = reinterpret_cast<TdfsStatusBar*>(data);
  if (msg == WM_ACTIVATEAPP && !bar->use_monitor_dll_) {
    ExceptionBarrier(bar, [&] {
      // A zero wParam means the application is being deactivated.
      if (wparam == 0) RequestLockPanelRefresh();
      if (bar->HandleAllocated()) ::PostMessageW(bar->hwnd_, WM_REFRESHLOCKPANELS, 0, 0);
    });
  }
  // The subclass must be off before the window is gone. With the field cleared, a later
  // UpdateMainWindowHook can hook another window.
  if (msg == WM_NCDESTROY) {
    ::RemoveWindowSubclass(window, &TdfsStatusBar::MainWindowHookProc, id);
    bar->main_hook_window_ = nullptr;
  }
  return ::DefSubclassProc(window, msg, wparam, lparam);
}
