/*
 * Loads the RASAPI32 module, finds its control exports by name and keeps the module until the
 * destructor runs. If the load fails, the function pointers stay null and Loaded() returns false.
 * Reading the call log and hanging up also go through this module, while the message pump stands
 * alone.
 */
#include "tests/net_clients/ras_double_fixture.h"

namespace {
template <class F>
F Get(HMODULE module, const char* name) {
  // The step through void (*)() keeps compilers from warning about a cast between unrelated
  // function types.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}
}  // namespace

RasDouble::RasDouble() {
  module_ = ::LoadLibraryA("RASAPI32");
  if (!module_) return;
  reset_ = Get<RasDoubleResetFn>(module_, "RasDoubleReset");
  call_log_ = Get<RasDoubleCallLogFn>(module_, "RasDoubleCallLog");
  script_dial_ = Get<RasDoubleScriptDialFn>(module_, "RasDoubleScriptDial");
  set_hangup_delay_ = Get<RasDoubleSetHangupDelayFn>(module_, "RasDoubleSetHangupDelay");
  add_connection_ = Get<RasDoubleAddConnectionFn>(module_, "RasDoubleAddConnection");
  set_connection_state_ = Get<RasDoubleSetConnectionStateFn>(module_, "RasDoubleSetConnectionState");
  add_entry_ = Get<RasDoubleAddEntryFn>(module_, "RasDoubleAddEntry");
  set_enum_count_lie_ = Get<RasDoubleSetEnumCountLieFn>(module_, "RasDoubleSetEnumCountLie");
  fail_error_string_ = Get<RasDoubleFailErrorStringFn>(module_, "RasDoubleFailErrorString");
  // A module already loaded in the process is shared, not loaded afresh, so state from an earlier
  // test is cleared here.
  if (reset_) reset_();
}

RasDouble::~RasDouble() {
  if (module_) ::FreeLibrary(module_);
}

std::string RasDouble::CallLog() const {
  // The first call asks for the length; the buffer has one more byte for the terminator, which
  // resize drops.
  int n = call_log_(nullptr, 0);
  std::string text(static_cast<size_t>(n) + 1, '\0');
  call_log_(text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  return text;
}

DWORD RasDouble::HangUpDirectly(DWORD handle) {
  auto hang_up = Get<DWORD(WINAPI*)(HRASCONN)>(module_, "RasHangUpA");
  return hang_up(reinterpret_cast<HRASCONN>(static_cast<ULONG_PTR>(handle)));
}

void PumpMessagesFor(DWORD ms) {
  // Unsigned subtraction stays right when the tick count wraps, and the loop pumps once even for 0
  // ms.
  DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(5);
  } while (::GetTickCount() - start < ms);
}
