// The link between TObject::DefaultHandler and the window a message came through:
// a window procedure that dispatches a message to an object registers it here for
// the time of the dispatch, so the object's default handling is the window's.
#pragma once

#include <windows.h>

#include "framework/classes.h"

class WindowDispatchScope {
 public:
  WindowDispatchScope(HWND hwnd, TMessage& message);
  ~WindowDispatchScope();
  WindowDispatchScope(const WindowDispatchScope&) = delete;
  WindowDispatchScope& operator=(const WindowDispatchScope&) = delete;

 private:
  friend void DefaultWindowHandling(TMessage& message);
  HWND hwnd_;
  TMessage& message_;
  WindowDispatchScope* outer_;
};

// Gives message DefWindowProc's handling when it is the one being dispatched by the
// innermost window procedure; does nothing for any other message.
void DefaultWindowHandling(TMessage& message);
