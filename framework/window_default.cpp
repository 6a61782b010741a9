/*
 * Keeps a per-thread stack of message dispatches through which default handling finds the window
 * for DefWindowProcW.
 */
#include "framework/window_default.h"

namespace {

thread_local WindowDispatchScope* innermost = nullptr;

}  // namespace

WindowDispatchScope::WindowDispatchScope(HWND hwnd, TMessage& message)
    : hwnd_(hwnd), message_(message), outer_(innermost) {
  innermost = this;
}

WindowDispatchScope::~WindowDispatchScope() { innermost = outer_; }

void DefaultWindowHandling(TMessage& message) {
  WindowDispatchScope* scope = innermost;
  // Messages match by address, so a copy with equal fields gets nothing.
  if (!scope || &scope->message_ != &message) return;
  message.Result = ::DefWindowProcW(scope->hwnd_, message.Msg, message.WParam, message.LParam);
}
