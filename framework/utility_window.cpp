// Message-only windows that hand their messages to an object.
#include "framework/utility_window.h"

#include "framework/application.h"
#include "framework/window_default.h"

namespace {

constexpr wchar_t kClassName[] = L"ParloxUtilityWindow";

void RegisterClassOnce(HINSTANCE instance, WNDPROC proc) {
  static const bool registered = [&] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError("RegisterClassExW");
    return true;
  }();
  (void)registered;
}

}  // namespace

TUtilityWindow::TUtilityWindow(TObject* target) : target_(target) {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterClassOnce(instance, &WindowProc);
  window_.reset(::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr));
  if (!window_) RaiseLastOSError("CreateWindowExW");
  // Attached only now: the target (often still being constructed) never sees the
  // creation messages.
  ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TUtilityWindow::~TUtilityWindow() {
  // Detached first: the target hears nothing of the window's own destruction.
  if (window_) ::SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

LRESULT TUtilityWindow::DefaultProc(HWND hwnd, const TMessage& message) {
  return ::DefWindowProcW(hwnd, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TUtilityWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = reinterpret_cast<TUtilityWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self || !self->target_) return ::DefWindowProcW(hwnd, msg, wparam, lparam);
  TObject* target = self->target_;
  TMessage message;
  message.Msg = msg;
  message.WParam = wparam;
  message.LParam = lparam;
  WindowDispatchScope scope(hwnd, message);
  // The target may free this window while handling the message: only locals from here.
  return ExceptionBarrier(target, LRESULT(0), [&] {
    target->Dispatch(message);
    return static_cast<LRESULT>(message.Result);
  });
}
