// Test double of the keyboard-monitor library "DFSKbMon.dll": remembers the windows that
// register, counts the windows it is told to forget only after they were destroyed, and,
// when the test asks it to, sends them the lock-key notice a real monitor would send
// (virtual-key code in wParam, toggle state in bit 0 of lParam).
#include <windows.h>

#include <algorithm>
#include <vector>

namespace {
std::vector<HWND> g_windows;
int g_gone_when_deregistered = 0;
UINT Notice() { return ::RegisterWindowMessageW(L"ParloxKeyboardMonitorDoubleNotice"); }
}  // namespace

extern "C" {

__declspec(dllexport) UINT WINAPI RegisterKeyboardHook(HWND window) {
  g_windows.push_back(window);
  return Notice();
}

__declspec(dllexport) void WINAPI DeregisterKeyboardHook(HWND window) {
  if (!::IsWindow(window)) ++g_gone_when_deregistered;
  g_windows.erase(std::remove(g_windows.begin(), g_windows.end(), window), g_windows.end());
}

// For the tests: how many windows are registered, and a notice sent to each of them.
__declspec(dllexport) int WINAPI KbMonDoubleWindowCount() { return static_cast<int>(g_windows.size()); }
__declspec(dllexport) int WINAPI KbMonDoubleGoneWhenDeregistered() { return g_gone_when_deregistered; }

__declspec(dllexport) void WINAPI KbMonDoubleNotify(WPARAM key, LPARAM state) {
  for (HWND window : g_windows) ::SendMessageW(window, Notice(), key, state);
}
}
