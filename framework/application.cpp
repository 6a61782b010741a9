// The application object: the message loop and the application-wide exception handler.
#include "framework/application.h"

#include <algorithm>
#include <vector>

#include "framework/actions.h"
#include "framework/files.h"
#include "framework/form.h"
#include "framework/pagecontrol.h"
#include "framework/strings.h"

struct TApplication::DialogWindows {
  std::vector<HWND> windows;
};

namespace {

TApplication default_application;

}  // namespace

// Constant-initialised: valid before any dynamic initialisation runs.
TApplication* Application = &default_application;

// The title defaults to the program's file name without folder and extension, so "app.exe" gives
// "app".
TApplication::TApplication(TComponent* owner) : TComponent(owner), dialogs_(new DialogWindows) {
  Title = ChangeFileExt(ExtractFileName(ParamStr0()), "");
}

TApplication::~TApplication() { delete dialogs_; }

// Rethrows the current exception to sort it by type, with the specific catch clauses before the
// general ones. Outside a catch block there is no current exception and nothing happens.
void TApplication::HandleException(TObject* sender) noexcept {
  try {
    std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
      std::rethrow_exception(current);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      if (OnException) {
        OnException(sender, e);
      } else {
        ShowException(e);
      }
    } catch (const std::exception& e) {
      Exception wrapped(e.what());
      if (OnException) {
        OnException(sender, wrapped);
      } else {
        ShowException(wrapped);
      }
    } catch (...) {
      Exception wrapped("Unknown exception");
      if (OnException) {
        OnException(sender, wrapped);
      } else {
        ShowException(wrapped);
      }
    }
  } catch (...) {
    // The handler failed in its turn: show that, and go no further.
    try {
      try {
        // Rethrows the failure of the handler to reach its text. The outer catch-all swallows
        // whatever ShowException throws, since leaving a noexcept function by an exception would
        // end the program.
        throw;
      } catch (const std::exception& e) {
        ShowException(Exception(e.what()));
      }
    } catch (...) {
    }
  }
}

void TApplication::ShowException(const Exception& e) {
  std::string text = e.Message();
  // Compares by character code: letters and digits lie above '.', so "File not found" gets a full
  // stop while "Stop!" does not. The cast keeps bytes from 0x80 up from counting as negative where
  // char is signed.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  ::MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(Title).c_str(), MB_OK | MB_ICONSTOP | MB_TASKMODAL);
}

// The order decides who gets a message first: OnMessage, the page control keys, the registered
// dialogs, and last the normal dispatch. If OnMessage throws before setting the flag, the message
// still goes on to the others.
bool TApplication::DispatchOne(MSG& msg) {
  bool handled = false;
  if (OnMessage) {
    ExceptionBarrier(this, [&] { OnMessage(msg, handled); });
  }
  if (handled) return true;
  if (HandlePageControlKey(msg)) return true;
  for (HWND dialog : dialogs_->windows) {
    // IsWindow passes over handles whose window is already gone.
    if (::IsWindow(dialog) && ::IsDialogMessageW(dialog, &msg)) return true;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
  return true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PM_REMOVE has taken WM_QUIT off the queue, so the flag is what tells Run to stop. The
      // messages still pending are dispatched first.
      terminated_ = true;
      continue;
    }
    DispatchOne(msg);
  }
}

// Each form has its own barrier, so one that fails does not keep the others or OnIdle from
// running.
void TApplication::Idle() {
  // The shown forms that take input let their commands update (enabled, checked ...).
  for (TCustomForm* form : ExistingForms()) {
    if (!form->HandleAllocated() || !::IsWindowVisible(form->Handle()) || !::IsWindowEnabled(form->Handle())) continue;
    ExceptionBarrier(this, [&] { form->UpdateActions(); });
  }
  if (OnIdle) ExceptionBarrier(this, [&] { OnIdle(this); });
}

bool TApplication::HandleMessage() {
  MSG msg;
  if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    Idle();
    // Blocks until a message arrives, so Idle runs once each time the queue is found empty and not
    // in a busy loop. GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      terminated_ = true;
      return false;
    }
  } else if (msg.message == WM_QUIT) {
    terminated_ = true;
    return false;
  }
  DispatchOne(msg);
  return true;
}

void TApplication::Run() {
  // The flag is tested first, so a Terminate during dispatch ends the loop without taking another
  // message.
  while (!terminated_ && HandleMessage()) {
  }
}

// The flag stops Run at its next test; the posted WM_QUIT wakes a loop that is waiting in
// GetMessageW.
void TApplication::Terminate() {
  terminated_ = true;
  ::PostQuitMessage(0);
}

void TApplication::AddDialogWindow(HWND hwnd) {
  if (std::find(dialogs_->windows.begin(), dialogs_->windows.end(), hwnd) == dialogs_->windows.end()) {
    dialogs_->windows.push_back(hwnd);
  }
}

void TApplication::RemoveDialogWindow(HWND hwnd) {
  auto& w = dialogs_->windows;
  w.erase(std::remove(w.begin(), w.end(), hwnd), w.end());
}

bool TApplication::HelpContext(int context) {
  if (context == 0 || HelpFile.empty()) return false;
  TCustomForm* form = MainForm();
  HWND window = form && form->HandleAllocated() ? form->Handle() : nullptr;
  return ::WinHelpW(window, ToWide(HelpFile).c_str(), HELP_CONTEXT, static_cast<ULONG_PTR>(context)) != FALSE;
}

bool TApplication::HelpPopup(HWND window, int context, const POINT* at) {
  if (context == 0 || HelpFile.empty()) return false;
  std::wstring file = ToWide(HelpFile);
  // The position has to be sent before the popup request that uses it. MAKELONG packs x into the
  // low and y into the high word: (100, 50) becomes 50 * 65536 + 100 = 3276900.
  if (at) ::WinHelpW(window, file.c_str(), HELP_SETPOPUP_POS, static_cast<ULONG_PTR>(MAKELONG(at->x, at->y)));
  return ::WinHelpW(window, file.c_str(), HELP_CONTEXTPOPUP, static_cast<ULONG_PTR>(context)) != FALSE;
}

// The text is stored before OnHint fires, so the handler can read it through Hint. An assigned
// OnHint replaces the search for a control that shows the hint.
void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) {
    OnHint(this);
    return;
  }
  // A temporary action without OnExecute, so its Execute goes straight on to the controls of the
  // form.
  THintAction action(nullptr);
  action.SetHint(hint);
  action.Execute();
}

std::string TApplication::ExeName() const { return ParamStr0(); }

HINSTANCE TApplication::Instance() const { return ::GetModuleHandleW(nullptr); }
