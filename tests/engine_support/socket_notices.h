// Holding back a socket control's WinSock notices, for tests that need the notices of
// what a peer did at once to be queued before the program handles the first of them.
#pragma once

#include <windows.h>
#include <winsock2.h>

#include <vector>

#include "net/sock_control.h"

// Waits, without handling any message, until WinSock has queued a notice of `event`
// (FD_READ, FD_CLOSE, ...) for the control's window; then puts every notice taken back
// in its order. False when none came in time.
inline bool WaitForQueuedNotice(const TIpSockControl& control, int event, DWORD timeout_ms = 10000) {
  std::vector<MSG> taken;
  bool seen = false;
  const DWORD start = ::GetTickCount();
  while (!seen && ::GetTickCount() - start < timeout_ms) {
    MSG message;
    while (::PeekMessageW(&message, control.WindowHandle(), kIpMsgSocketNotice, kIpMsgSocketNotice, PM_REMOVE)) {
      taken.push_back(message);
      if (LOWORD(message.lParam) == event) seen = true;
    }
    if (!seen) ::Sleep(5);
  }
  for (const MSG& message : taken) ::PostMessageW(message.hwnd, message.message, message.wParam, message.lParam);
  return seen;
}
