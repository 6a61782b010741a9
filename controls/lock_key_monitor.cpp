/*
 * Offers two separate ways to notice lock keys, both kept in the one LockKeyState. Registered
 * panels are repainted from a keyboard hook that exists while panels are listed. The monitor
 * library must be loaded before a window can register with it, and the registered windows are
 * remembered so that unloading can deregister them first.
 */
#include "controls/lock_key_monitor.h"

#include <algorithm>
#include <vector>

#include "controls/status_bar.h"
#include "framework/application.h"
#include "framework/strings.h"

// Read at each LoadMonitorDLL, so a new name takes effect with the next load.
std::string MonitorDLLName = "DFSKbMon.dll";

namespace {

using RegisterKeyboardHookProc = UINT(WINAPI*)(HWND);
using DeregisterKeyboardHookProc = void(WINAPI*)(HWND);

// The panels are not owned: each must be deregistered before it is destroyed, because KeyboardProc
// calls through these pointers.
struct KeyboardHook {
  HHOOK hook = nullptr;
  std::vector<TdfsStatusPanel*> panels;
  bool refresh = false;
};

struct MonitorLibrary {
  HMODULE module = nullptr;
  bool loaded = false;
  RegisterKeyboardHookProc register_window = nullptr;
  DeregisterKeyboardHookProc deregister_window = nullptr;
  std::vector<HWND> windows;
};

// Left behind at program end, the hook is removed and the library unloaded.
struct LockKeyState {
  KeyboardHook keyboard;
  MonitorLibrary library;
  ~LockKeyState() {
    if (keyboard.hook) ::UnhookWindowsHookEx(keyboard.hook);
    keyboard.hook = nullptr;
    if (library.module) ::FreeLibrary(library.module);
  }
};

LockKeyState& State() {
  static LockKeyState state;
  return state;
}

// Any key other than Num Lock and Scroll Lock answers Caps Lock, so callers must first make sure
// it is a lock key.
TdfsStatusPanelType PanelTypeOfKey(WPARAM key) {
  switch (key) {
    case VK_NUMLOCK:
      return TdfsStatusPanelType::sptNumLock;
    case VK_SCROLL:
      return TdfsStatusPanelType::sptScrollLock;
    default:
      return TdfsStatusPanelType::sptCapsLock;
  }
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wparam, LPARAM lparam) {
  if (code >= 0) {
    // A return inside the lambda leaves just the lambda, so the event still reaches
    // CallNextHookEx.
    ExceptionBarrier(nullptr, [&] {
      KeyboardHook& keyboard = State().keyboard;
      // A copy: a repaint may change the list.
      std::vector<TdfsStatusPanel*> panels = keyboard.panels;
      // A requested refresh is served by whatever key event comes next, press or release, and
      // needs no key check since it repaints every panel.
      if (keyboard.refresh) {
        keyboard.refresh = false;
        for (TdfsStatusPanel* panel : panels) panel->Invalidate();
        return;
      }
      bool lock_key = wparam == VK_CAPITAL || wparam == VK_NUMLOCK || wparam == VK_SCROLL;
      // Bits 31 and 30 clear: the key goes down and was up (no auto-repeat).
      bool fresh_press = (static_cast<uint64_t>(lparam) & 0xC0000000u) == 0;
      // With a repeat count of 1, the low bits aside, a first press has top bits 00 and passes; a
      // held key has 01 and a release 11, and both stop here.
      if (!lock_key || !fresh_press) return;
      for (TdfsStatusPanel* panel : panels) {
        if (panel->PanelType() == PanelTypeOfKey(wparam)) panel->Invalidate();
      }
    });
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

void RegisterLockPanelWithHook(TdfsStatusPanel* panel) {
  KeyboardHook& keyboard = State().keyboard;
  // The hook sees just the calling thread's keys, so this belongs on the GUI thread. If installing
  // fails, the panel is listed anyway and the next registration tries again.
  if (!keyboard.hook) {
    keyboard.hook = ::SetWindowsHookExW(WH_KEYBOARD, &KeyboardProc, nullptr, ::GetCurrentThreadId());
  }
  if (std::find(keyboard.panels.begin(), keyboard.panels.end(), panel) == keyboard.panels.end()) {
    keyboard.panels.push_back(panel);
  }
}

void DeregisterLockPanelFromHook(TdfsStatusPanel* panel) {
  KeyboardHook& keyboard = State().keyboard;
  keyboard.panels.erase(std::remove(keyboard.panels.begin(), keyboard.panels.end(), panel), keyboard.panels.end());
  if (keyboard.panels.empty() && keyboard.hook) {
    ::UnhookWindowsHookEx(keyboard.hook);
    keyboard.hook = nullptr;
  }
}

bool LockKeyboardHookInstalled() { return State().keyboard.hook != nullptr; }
int LockPanelsOnHook() { return static_cast<int>(State().keyboard.panels.size()); }
// Without a hook the request stays pending until one is installed and a key event arrives.
void RequestLockPanelRefresh() { State().keyboard.refresh = true; }

bool LoadMonitorDLL() {
  MonitorLibrary& library = State().library;
  // Drops the earlier load first, so repeated calls do not pile up library references.
  if (library.module) UnloadMonitorDLL();
  UINT old_mode = ::SetErrorMode(SEM_NOOPENFILEERRORBOX);
  library.module = ::LoadLibraryW(ToWide(MonitorDLLName).c_str());
  ::SetErrorMode(old_mode);
  library.loaded = library.module != nullptr;
  if (!library.loaded) return false;
  // A missing entry point leaves a null pointer, which the register and deregister functions test
  // before calling.
  library.register_window = reinterpret_cast<RegisterKeyboardHookProc>(
      reinterpret_cast<void (*)()>(::GetProcAddress(library.module, "RegisterKeyboardHook")));
  library.deregister_window = reinterpret_cast<DeregisterKeyboardHookProc>(
      reinterpret_cast<void (*)()>(::GetProcAddress(library.module, "DeregisterKeyboardHook")));
  return true;
}

// Windows are deregistered while the library's code is still mapped. Each DeregisterMonitorWindow
// call removes an entry, which ends the loop.
void UnloadMonitorDLL() {
  MonitorLibrary& library = State().library;
  if (!library.module) return;
  while (!library.windows.empty()) DeregisterMonitorWindow(library.windows.back());
  if (::FreeLibrary(library.module)) {
    library.module = nullptr;
    library.loaded = false;
    library.register_window = nullptr;
    library.deregister_window = nullptr;
  }
}

bool MonitorDLLLoaded() { return State().library.loaded; }

UINT RegisterMonitorWindow(HWND window) {
  MonitorLibrary& library = State().library;
  if (!library.register_window) return 0;
  // Recorded whatever the library answers, so unloading deregisters this window too.
  library.windows.push_back(window);
  return library.register_window(window);
}

void DeregisterMonitorWindow(HWND window) {
  MonitorLibrary& library = State().library;
  auto it = std::find(library.windows.begin(), library.windows.end(), window);
  if (it != library.windows.end()) library.windows.erase(it);
  if (library.deregister_window) library.deregister_window(window);
}
