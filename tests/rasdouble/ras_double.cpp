// A stand-in for the Remote Access Service library: records every call and plays back
// scripted dial events, so a dialer can be tested without a modem.
#include <windows.h>
#include <ras.h>
#include <raserror.h>

#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ras_double_control.h"

namespace {

// A released connection stays in the list but is skipped by Find and by RasEnumConnectionsA, so to
// callers its handle no longer exists.
struct Connection {
  DWORD handle;
  std::string entry;
  DWORD state;
  int hangups_left;  // RasHangUpA calls answering 0 before the handle is released
  bool released;
};

struct Entry {
  std::string name, phone, callback, user, password, domain;
  BOOL password_saved;
};

// The exported functions take the lock for their whole run. Log, Find and S do not take it,
// because std::mutex is not recursive and their callers already hold it.
struct State {
  std::mutex lock;
  std::string log;
  DWORD dial_result = 0;
  std::vector<RasDoubleEvent> events;
  int hangup_delay = 0;
  std::vector<Connection> connections;
  std::vector<Entry> entries;
  // Counts up with each dial and restarts at reset, so the first dial after a reset gets 0x1001
  // and tests can predict handles.
  DWORD next_handle = 0x1001;
  // When not 0, both enumerations report this count instead of the true one; the records written
  // and the size asked for stay true.
  DWORD enum_count_lie = 0;
  // The one code for which RasGetErrorStringA fails.
  DWORD failing_error_code = 0xFFFFFFFF;
};

// A program started by a test (not the test itself) is scripted through the environment:
// PARLOX_RAS_DOUBLE_DIAL_RESULT is the result of its dials, PARLOX_RAS_DOUBLE_ENTRIES its
// phonebook entries (names separated by ";"), and every call is appended to the file
// PARLOX_RAS_DOUBLE_LOG.
DWORD DialResultFromEnvironment() {
  const char* value = std::getenv("PARLOX_RAS_DOUBLE_DIAL_RESULT");
  // Unset or not a number gives 0, a successful dial.
  return value ? static_cast<DWORD>(std::strtoul(value, nullptr, 10)) : 0;
}

std::vector<Entry> EntriesFromEnvironment() {
  std::vector<Entry> entries;
  const char* value = std::getenv("PARLOX_RAS_DOUBLE_ENTRIES");
  std::string names = value ? value : "";
  size_t start = 0;
  while (start < names.size()) {
    size_t end = names.find(';', start);
    if (end == std::string::npos) end = names.size();
    // Empty names are dropped: "Home;;Work" gives Home from 0 to 4, nothing at 5, and Work from 6
    // to 10.
    if (end > start) entries.push_back({names.substr(start, end - start), "", "", "", "", "", FALSE});
    start = end + 1;
  }
  return entries;
}

State& S() {
  static State s;
  // Runs once, at the first use of the state. RasDoubleReset therefore clears what the environment
  // scripted, and it is not read again.
  static const bool scripted = (s.dial_result = DialResultFromEnvironment(), s.entries = EntriesFromEnvironment(), true);
  (void)scripted;
  return s;
}

// Opened and closed for every line, so the lines are in the file even if the program ends
// abruptly.
void AppendToLogFile(const char* line) {
  const char* file = std::getenv("PARLOX_RAS_DOUBLE_LOG");
  if (!file || !*file) return;
  if (FILE* f = std::fopen(file, "ab")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

// Call with the state's lock held. A line longer than 2047 characters is cut, in the log and in
// the file alike.
void Log(const char* fmt, ...) {
  char line[2048];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  S().log += line;
  S().log += '\n';
  AppendToLogFile(line);
}

// The pointer goes into the vector: use it only under the lock and before another connection is
// added. If a handle occurs twice, the first one not released is found.
Connection* Find(DWORD handle) {
  for (auto& c : S().connections)
    if (c.handle == handle && !c.released) return &c;
  return nullptr;
}

// Cuts text that is too long and still terminates it, as the fixed-size fields of the RAS
// structures need.
void Copy(char* dest, size_t size, const std::string& text) {
  std::snprintf(dest, size, "%s", text.c_str());
}

const char* Text(const char* s) { return s ? s : "(nil)"; }

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl RasDoubleReset() {
  std::lock_guard<std::mutex> g(S().lock);
  State& s = S();
  s.log.clear();
  s.dial_result = 0;
  s.events.clear();
  s.hangup_delay = 0;
  s.connections.clear();
  s.entries.clear();
  s.next_handle = 0x1001;
  s.enum_count_lie = 0;
  s.failing_error_code = 0xFFFFFFFF;
}

// Returns the full length without the terminator, even when the text was cut. A caller can ask
// with a null buffer first and then pass one of that length plus 1.
__declspec(dllexport) int __cdecl RasDoubleCallLog(char* buffer, int size) {
  std::lock_guard<std::mutex> g(S().lock);
  const std::string& log = S().log;
  if (buffer && size > 0) std::snprintf(buffer, static_cast<size_t>(size), "%s", log.c_str());
  return static_cast<int>(log.size());
}

// The events are copied, so the caller's array may go afterwards. A count of 0 or less leaves no
// events.
__declspec(dllexport) void __cdecl RasDoubleScriptDial(DWORD result, const RasDoubleEvent* events, int count) {
  std::lock_guard<std::mutex> g(S().lock);
  S().dial_result = result;
  S().events.assign(events, events + (count > 0 ? count : 0));
}

// Affects only connections made later, by a dial or by RasDoubleAddConnection, since each takes
// its own copy of the delay when it is created.
__declspec(dllexport) void __cdecl RasDoubleSetHangupDelay(int calls) {
  std::lock_guard<std::mutex> g(S().lock);
  S().hangup_delay = calls;
}

__declspec(dllexport) void __cdecl RasDoubleAddConnection(DWORD handle, const char* entry_name, DWORD state) {
  std::lock_guard<std::mutex> g(S().lock);
  S().connections.push_back({handle, entry_name ? entry_name : "", state, S().hangup_delay, false});
}

__declspec(dllexport) void __cdecl RasDoubleSetConnectionState(DWORD handle, DWORD state) {
  std::lock_guard<std::mutex> g(S().lock);
  if (Connection* c = Find(handle)) c->state = state;
}

// None of the strings may be null, as each one is turned into a std::string directly.
__declspec(dllexport) void __cdecl RasDoubleAddEntry(const char* name, const char* phone, const char* callback,
                                                     const char* user, const char* password,
                                                     const char* domain, BOOL password_saved) {
  std::lock_guard<std::mutex> g(S().lock);
  S().entries.push_back({name, phone, callback, user, password, domain, password_saved});
}

__declspec(dllexport) void __cdecl RasDoubleSetEnumCountLie(DWORD count) {
  std::lock_guard<std::mutex> g(S().lock);
  S().enum_count_lie = count;
}

__declspec(dllexport) void __cdecl RasDoubleFailErrorString(DWORD code) {
  std::lock_guard<std::mutex> g(S().lock);
  S().failing_error_code = code;
}

// The RAS functions the dialer uses.

__declspec(dllexport) DWORD WINAPI RasDialA(LPRASDIALEXTENSIONS ext, LPCSTR phonebook, LPRASDIALPARAMSA params,
                                            DWORD notifier_type, LPVOID notifier, LPHRASCONN conn) {
  std::lock_guard<std::mutex> g(S().lock);
  State& s = S();
  Log("RasDialA ext=%s extsize=%lu options=0x%lx phonebook=%s size=%lu entry=%s phone=%s callback=%s "
      "user=%s password=%s domain=%s type=0x%lx notifier=%s",
      ext ? "set" : "nil", ext ? ext->dwSize : 0ul, ext ? ext->dwfOptions : 0ul, Text(phonebook),
      params ? params->dwSize : 0ul, params ? params->szEntryName : "", params ? params->szPhoneNumber : "",
      params ? params->szCallbackNumber : "", params ? params->szUserName : "",
      params ? params->szPassword : "", params ? params->szDomain : "", notifier_type,
      notifier ? "window" : "nil");
  // A dial scripted to fail also uses up a handle and is listed as a connection, so the caller can
  // still query it and hang it up.
  DWORD handle = s.next_handle++;
  if (conn) *conn = reinterpret_cast<HRASCONN>(static_cast<ULONG_PTR>(handle));
  // The result decides the state only if no event is played. Otherwise the last event does: its
  // own state, or disconnected if it carries an error.
  DWORD final_state = s.dial_result == 0 ? static_cast<DWORD>(RASCS_Connected) : static_cast<DWORD>(RASCS_Disconnected);
  if (notifier) {
    UINT msg = RegisterWindowMessageA("RasDialEvent");
    // The fixed number is WM_RASDIALEVENT of ras.h, for when the name cannot be registered.
    if (msg == 0) msg = 0xCCCD;
    for (const RasDoubleEvent& e : s.events) {
      // Posted, not sent: the lock is held here, and a window procedure that called back into
      // these functions would block on it. The notifier is taken as a window handle whatever
      // notifier_type says.
      PostMessageA(static_cast<HWND>(notifier), msg, e.state, e.error);
      final_state = e.error ? static_cast<DWORD>(RASCS_Disconnected) : e.state;
    }
  }
  s.connections.push_back({handle, params ? params->szEntryName : "", final_state, s.hangup_delay, false});
  return s.dial_result;
}

__declspec(dllexport) DWORD WINAPI RasHangUpA(HRASCONN conn) {
  std::lock_guard<std::mutex> g(S().lock);
  DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(conn));
  DWORD result = ERROR_INVALID_HANDLE;
  if (Connection* c = Find(handle)) {
    c->state = RASCS_Disconnected;
    // With a delay of 2, two calls answer 0 and the third releases the handle and answers
    // ERROR_INVALID_HANDLE, which is how a waiting caller learns that it is gone. A negative delay
    // never releases it.
    if (c->hangups_left < 0) {
      result = 0;
    } else if (c->hangups_left > 0) {
      --c->hangups_left;
      result = 0;
    } else {
      c->released = true;
      result = ERROR_INVALID_HANDLE;
    }
  }
  // The repeated calls of a hang-up wait are counted, not listed one by one.
  std::string& log = S().log;
  char line[96];
  std::snprintf(line, sizeof line, "RasHangUpA h=0x%lx -> %lu", handle, result);
  // The file gets each call as a line of its own; only the log in memory is folded.
  AppendToLogFile(line);
  // The search starts before the final newline, so it finds the end of the line before the last.
  // In "A\nB\n" it starts at 2, finds the newline at 1, and the last line begins at 2.
  size_t last = log.rfind('\n', log.size() >= 2 ? log.size() - 2 : 0);
  std::string previous = log.substr(last == std::string::npos ? 0 : last + 1);
  if (!previous.empty() && previous.back() == '\n') previous.pop_back();
  // Comparing only the start lets a line that already has a count match as well. The result is
  // part of the text, so a different answer begins a new line.
  if (previous.rfind(line, 0) == 0) {
    int repeats = 1;
    // The first repeat finds no count and becomes "x2"; the next reads the 2 and writes "x3". The
    // "0x" of the handle has no space before it and is not mistaken for a count.
    size_t x = previous.find(" x");
    if (x != std::string::npos) repeats = std::atoi(previous.c_str() + x + 2);
    log.resize(last == std::string::npos ? 0 : last + 1);
    char counted[128];
    std::snprintf(counted, sizeof counted, "%s x%d\n", line, repeats + 1);
    log += counted;
  } else {
    log += line;
    log += '\n';
  }
  return result;
}

__declspec(dllexport) DWORD WINAPI RasGetConnectStatusA(HRASCONN conn, LPRASCONNSTATUSA status) {
  std::lock_guard<std::mutex> g(S().lock);
  DWORD handle = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(conn));
  Log("RasGetConnectStatusA h=0x%lx size=%lu", handle, status ? status->dwSize : 0ul);
  Connection* c = Find(handle);
  if (!c) return ERROR_INVALID_HANDLE;
  // Only the state is filled in; the other fields keep what the caller put there.
  if (status) status->rasconnstate = static_cast<RASCONNSTATE>(c->state);
  return 0;
}

__declspec(dllexport) DWORD WINAPI RasEnumConnectionsA(LPRASCONNA buffer, LPDWORD bytes, LPDWORD count) {
  std::lock_guard<std::mutex> g(S().lock);
  State& s = S();
  Log("RasEnumConnectionsA size=%lu bytes=%lu count=%lu", buffer ? buffer->dwSize : 0ul, bytes ? *bytes : 0ul,
      count ? *count : 0ul);
  std::vector<const Connection*> live;
  for (const auto& c : s.connections)
    if (!c.released) live.push_back(&c);
  // Callers can ask for the size first: with too few bytes they get the size needed and
  // ERROR_BUFFER_TOO_SMALL, and the count is left alone. With no live connections the need is 0,
  // so even a null buffer succeeds.
  DWORD need = static_cast<DWORD>(live.size() * sizeof(RASCONNA));
  if (!bytes || !count) return ERROR_INVALID_PARAMETER;
  if (need > *bytes) {
    *bytes = need;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < live.size(); ++i) {
    buffer[i].dwSize = sizeof(RASCONNA);
    buffer[i].hrasconn = reinterpret_cast<HRASCONN>(static_cast<ULONG_PTR>(live[i]->handle));
    Copy(buffer[i].szEntryName, sizeof buffer[i].szEntryName, live[i]->entry);
  }
  *count = s.enum_count_lie ? s.enum_count_lie : static_cast<DWORD>(live.size());
  return 0;
}

__declspec(dllexport) DWORD WINAPI RasEnumEntriesA(LPCSTR reserved, LPCSTR phonebook, LPRASENTRYNAMEA buffer,
                                                   LPDWORD bytes, LPDWORD count) {
  std::lock_guard<std::mutex> g(S().lock);
  State& s = S();
  Log("RasEnumEntriesA reserved=%s phonebook=%s size=%lu bytes=%lu count=%lu", Text(reserved), Text(phonebook),
      buffer ? buffer->dwSize : 0ul, bytes ? *bytes : 0ul, count ? *count : 0ul);
  // Sized and answered like RasEnumConnectionsA. The phonebook is logged but does not select
  // anything: there is one list of entries.
  DWORD need = static_cast<DWORD>(s.entries.size() * sizeof(RASENTRYNAMEA));
  if (!bytes || !count) return ERROR_INVALID_PARAMETER;
  if (need > *bytes) {
    *bytes = need;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < s.entries.size(); ++i) {
    buffer[i].dwSize = sizeof(RASENTRYNAMEA);
    Copy(buffer[i].szEntryName, sizeof buffer[i].szEntryName, s.entries[i].name);
  }
  *count = s.enum_count_lie ? s.enum_count_lie : static_cast<DWORD>(s.entries.size());
  return 0;
}

__declspec(dllexport) DWORD WINAPI RasGetEntryDialParamsA(LPCSTR phonebook, LPRASDIALPARAMSA params,
                                                          LPBOOL password_saved) {
  std::lock_guard<std::mutex> g(S().lock);
  Log("RasGetEntryDialParamsA phonebook=%s size=%lu entry=%s", Text(phonebook), params ? params->dwSize : 0ul,
      params ? params->szEntryName : "");
  if (!params) return ERROR_INVALID_PARAMETER;
  for (const Entry& e : S().entries) {
    // The name must match exactly, including case. If none does, the caller's structure is left
    // unchanged.
    if (e.name != params->szEntryName) continue;
    Copy(params->szPhoneNumber, sizeof params->szPhoneNumber, e.phone);
    Copy(params->szCallbackNumber, sizeof params->szCallbackNumber, e.callback);
    Copy(params->szUserName, sizeof params->szUserName, e.user);
    // A password that was not saved comes back empty, even if the test gave the entry one.
    Copy(params->szPassword, sizeof params->szPassword, e.password_saved ? e.password : "");
    Copy(params->szDomain, sizeof params->szDomain, e.domain);
    if (password_saved) *password_saved = e.password_saved;
    return 0;
  }
  return ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
}

__declspec(dllexport) DWORD WINAPI RasGetErrorStringA(UINT code, LPSTR buffer, DWORD size) {
  std::lock_guard<std::mutex> g(S().lock);
  Log("RasGetErrorStringA code=%u size=%lu", code, size);
  if (code == S().failing_error_code) return ERROR_INVALID_PARAMETER;
  if (buffer && size > 0) std::snprintf(buffer, size, "RAS error %u", code);
  return 0;
}

// This and RasEditPhonebookEntryA show no dialog and change no entries; they log the call and
// report success.
__declspec(dllexport) DWORD WINAPI RasCreatePhonebookEntryA(HWND owner, LPCSTR phonebook) {
  std::lock_guard<std::mutex> g(S().lock);
  Log("RasCreatePhonebookEntryA owner=%p phonebook=%s", static_cast<void*>(owner), Text(phonebook));
  return 0;
}

__declspec(dllexport) DWORD WINAPI RasEditPhonebookEntryA(HWND owner, LPCSTR phonebook, LPCSTR entry) {
  std::lock_guard<std::mutex> g(S().lock);
  Log("RasEditPhonebookEntryA owner=%p phonebook=%s entry=%s", static_cast<void*>(owner), Text(phonebook),
      Text(entry));
  return 0;
}

}  // extern "C"
