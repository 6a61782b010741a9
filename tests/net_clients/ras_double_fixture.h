// Fixture for the dialer tests: the RAS test double (rasapi32.dll beside the executable)
// is the library the dialer loads; its control functions script and record RAS.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/ras_access.h"
#include "net/ras_dialer.h"
#include "tests/rasdouble/ras_double_control.h"

// Check Loaded() before using the control methods: they call through the pointers without a test,
// and the pointers are null when the module did not load.
class RasDouble {
 public:
  RasDouble();
  ~RasDouble();
  // The reset export stands for the whole set. The system's own RAS library has no such export, so
  // this also tells the double from the real one.
  bool Loaded() const { return reset_ != nullptr; }

  void Reset() { reset_(); }
  std::string CallLog() const;
  // The events go over as pointer and count, and the pointer is good only until this call returns.
  void ScriptDial(DWORD result, std::vector<RasDoubleEvent> events) {
    script_dial_(result, events.data(), static_cast<int>(events.size()));
  }
  void SetHangupDelay(int calls) { set_hangup_delay_(calls); }
  void AddConnection(DWORD handle, const char* entry, DWORD state) { add_connection_(handle, entry, state); }
  void SetConnectionState(DWORD handle, DWORD state) { set_connection_state_(handle, state); }
  void AddEntry(const char* name, const char* phone, const char* callback, const char* user,
                const char* password, const char* domain, bool password_saved) {
    add_entry_(name, phone, callback, user, password, domain, password_saved);
  }
  void SetEnumCountLie(DWORD count) { set_enum_count_lie_(count); }
  void FailErrorString(DWORD code) { fail_error_string_(code); }
  DWORD HangUpDirectly(DWORD handle);

 private:
  // Owned here and freed in the destructor. The function pointers below lead into this module and
  // must not be used after that.
  HMODULE module_ = nullptr;
  RasDoubleResetFn reset_ = nullptr;
  RasDoubleCallLogFn call_log_ = nullptr;
  RasDoubleScriptDialFn script_dial_ = nullptr;
  RasDoubleSetHangupDelayFn set_hangup_delay_ = nullptr;
  RasDoubleAddConnectionFn add_connection_ = nullptr;
  RasDoubleSetConnectionStateFn set_connection_state_ = nullptr;
  RasDoubleAddEntryFn add_entry_ = nullptr;
  RasDoubleSetEnumCountLieFn set_enum_count_lie_ = nullptr;
  RasDoubleFailErrorStringFn fail_error_string_ = nullptr;
};

// Pumps this thread's messages for about `ms` milliseconds.
void PumpMessagesFor(DWORD ms);
