// Messages to a control of this thread by a direct call of its window procedure. A
// message sent with SendMessage first runs the thread's WH_CALLWNDPROC hooks (the command
// bars keep one), and under Wine each hooked message costs a round trip to the window
// server: a control filled with tens of thousands of items took seconds. For messages no
// hook needs to see, such as the items of a list, combo box or tree.
#pragma once

#include <windows.h>

inline LRESULT SendItemMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  if (procedure == nullptr || ::GetWindowThreadProcessId(hwnd, nullptr) != ::GetCurrentThreadId()) {
    return ::SendMessageW(hwnd, message, wparam, lparam);
  }
  return ::CallWindowProcW(procedure, hwnd, message, wparam, lparam);
}
