// Message pumping for tests that wait on socket and window events.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/application.h"

// Pumps messages until done() holds or the time is up; returns done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 15000) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeout_ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  return true;
}

// Dispatches one message at a time and looks after each, until done() holds or the time
// is up; returns done(). What a single message shows is seen also while messages keep
// coming (a timer whose handler takes longer than its interval): such a queue never runs
// empty, and PumpUntil, which empties it before it looks, would see only the last state.
inline bool PumpEachUntil(const std::function<bool()>& done, DWORD timeout_ms = 15000) {
  const DWORD start = ::GetTickCount();
  MSG msg;
  while (!done()) {
    if (::GetTickCount() - start > timeout_ms) return false;
    if (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

// Pumps messages for the given time.
inline void PumpFor(DWORD ms) {
  const DWORD start = ::GetTickCount();
  PumpUntil([&] { return ::GetTickCount() - start >= ms; }, ms + 1000);
}
