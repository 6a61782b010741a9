// Hidden (message-only) windows whose messages are dispatched to an object:
// target->Dispatch(TMessage&), behind an exception barrier. Messages the object
// leaves alone (DefaultHandler) go to DefWindowProc.
#pragma once

#include <windows.h>

#include "classes.h"
#include "handles.h"

class TUtilityWindow {
 public:
  explicit TUtilityWindow(TObject* target);
  ~TUtilityWindow();
  TUtilityWindow(const TUtilityWindow&) = delete;
  TUtilityWindow& operator=(const TUtilityWindow&) = delete;

  HWND Handle() const { return window_.get(); }
  bool Post(UINT msg, WPARAM wparam, LPARAM lparam) const {
    return ::PostMessageW(Handle(), msg, wparam, lparam) != 0;
  }
  LRESULT Send(UINT msg, WPARAM wparam, LPARAM lparam) const {
    return ::SendMessageW(Handle(), msg, wparam, lparam);
  }

  // The default handling for the target's DefaultHandler to call.
  static LRESULT DefaultProc(HWND hwnd, const TMessage& message);

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
  TObject* target_;
  WindowHandle window_;
};
