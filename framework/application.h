// The application object: message loop, pumping, termination and the
// application-wide exception handler.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "classes.h"

using TExceptionEvent = TEvent<TObject*, const Exception&>;
struct THintInfo;
// The hint text, whether it may show, and the hint information (hint.h).
using TShowHintEvent = TEvent<std::string&, bool&, THintInfo&>;

class TApplication : public TComponent {
 public:
  explicit TApplication(TComponent* owner = nullptr);
  ~TApplication() override;

  std::string Title;
  // Receives every exception that reached a callback boundary. When unset, the
  // exception is shown in a message box (ShowException).
  TExceptionEvent OnException;
  // Runs when the queue is empty, after the shown forms' idle pass (their action clients
  // update their commands, TCustomForm::UpdateActions).
  TNotifyEvent OnIdle;
  // Sees every message the loop takes from the queue before it is dispatched; setting
  // the flag to true marks it handled (keyboard shortcuts, hints).
  TEvent<MSG&, bool&> OnMessage;

  // Handles the exception currently being handled (call it inside a catch block):
  // non-framework exceptions are wrapped in an Exception with their what() text;
  // EAbort is swallowed. Never throws. An exception thrown by OnException itself is
  // shown with ShowException.
  void HandleException(TObject* sender) noexcept;
  // A message box with the application's title and the message, ended with "." when
  // it does not end in punctuation.
  void ShowException(const Exception& e);

  // Dispatches every pending message, then returns.
  void ProcessMessages();
  // Waits for one message and dispatches it; false when WM_QUIT was received.
  bool HandleMessage();
  // Runs the message loop until Terminate or WM_QUIT.
  void Run();
  // Marks the application terminated at once and posts WM_QUIT to end the loop.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Messages for the application's hidden window (tray callbacks, hints) go to the handler
  // last installed; windows register their dialog handles for IsDialogMessage.
  void AddDialogWindow(HWND hwnd);
  void RemoveDialogWindow(HWND hwnd);

  std::string ExeName() const;
  HINSTANCE Instance() const;

  int HintPause = 500;  // ms before a tool-tip shows
  // Tool-tips of commands show their shortcut too, as " (Ctrl+O)".
  bool HintShortCuts = false;
  // Sees every hint before it shows: may change its text, colour, position and maximum
  // width, or refuse it.
  TShowHintEvent OnShowHint;

  // The help file and its topics: a context shows that topic (false and nothing shown
  // without a help file or for context 0); a popup shows it at the last position given.
  std::string HelpFile;
  bool HelpContext(int context);
  bool HelpPopup(HWND window, int context, const POINT* at);

  // The status hint: the long hint of what the mouse is over (OnHint fires on a change).
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  TNotifyEvent OnHint;

 private:
  bool DispatchOne(MSG& msg);
  void Idle();
  bool terminated_ = false;
  std::string hint_;
  struct DialogWindows;
  DialogWindows* dialogs_;
};

// The program's application object; it exists from start-up (before any other code
// runs) to the end of the program.
extern TApplication* Application;

// Runs f; any exception goes to Application->HandleException and `on_error` is
// returned. Every Win32 callback (window procedure, timer, hook) goes through this.
template <class R, class F>
R ExceptionBarrier(TObject* sender, R on_error, F&& f) noexcept {
  try {
    return f();
  } catch (...) {
    if (Application) Application->HandleException(sender);
    return on_error;
  }
}
template <class F>
void ExceptionBarrier(TObject* sender, F&& f) noexcept {
  try {
    f();
  } catch (...) {
    if (Application) Application->HandleException(sender);
  }
}
