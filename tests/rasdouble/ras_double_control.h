// Control interface of the RAS test double (rasapi32.dll built from this directory).
// A test finds these functions with GetProcAddress on the module that LoadLibrary("RASAPI32")
// returns, so the dialer under test and the test share one copy of the double.
#pragma once

#include <windows.h>

extern "C" {

struct RasDoubleEvent {
  DWORD state;  // RASCONNSTATE posted as wParam
  DWORD error;  // RAS error code posted as lParam
};

// Forgets every call, connection, entry and script.
typedef void(__cdecl* RasDoubleResetFn)();
// The text of every call so far, one line each ("RasHangUpA h=0x1001 -> 0").
typedef int(__cdecl* RasDoubleCallLogFn)(char* buffer, int size);
// Result of the next RasDialA calls, and the events a dial with a notifier posts.
typedef void(__cdecl* RasDoubleScriptDialFn)(DWORD result, const RasDoubleEvent* events, int count);
// Number of RasHangUpA calls on a live connection that answer 0 before it is released
// (then 6, ERROR_INVALID_HANDLE); -1 never releases it.
typedef void(__cdecl* RasDoubleSetHangupDelayFn)(int calls);
// An active connection as RAS would list it.
typedef void(__cdecl* RasDoubleAddConnectionFn)(DWORD handle, const char* entry_name, DWORD state);
typedef void(__cdecl* RasDoubleSetConnectionStateFn)(DWORD handle, DWORD state);
// A phonebook entry with its dial parameters.
typedef void(__cdecl* RasDoubleAddEntryFn)(const char* name, const char* phone, const char* callback,
                                           const char* user, const char* password, const char* domain,
                                           BOOL password_saved);
// Enumerations report this count (0 = the true count) whatever fits into the buffer.
typedef void(__cdecl* RasDoubleSetEnumCountLieFn)(DWORD count);
// RasGetErrorStringA fails for this code.
typedef void(__cdecl* RasDoubleFailErrorStringFn)(DWORD code);
}
