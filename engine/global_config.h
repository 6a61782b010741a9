// Program-wide settings, kept in the registry under HKEY_LOCAL_MACHINE
// "SOFTWARE\Tormhollow\Parlox", and the string-list loader of the engine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class TStringList;

inline constexpr const char* kGlobalSettingsKey = "SOFTWARE\\Tormhollow\\Parlox";
// The time server of a fresh installation (TIME protocol, port 37).
inline constexpr const char* kDefaultTimeServer = "time.nist.gov";

class TGlobalConfig {
 public:
  // The settings live under root\key; tests pass a key of their own.
  explicit TGlobalConfig(std::string key = kGlobalSettingsKey, HKEY root = HKEY_LOCAL_MACHINE);

  bool EventLog = true;    // the run's event log "zizozodu.log"
  bool ThreadLog = false;  // one event log per session (never read from the registry)
  bool DebugLog = false;   // one protocol debug log per session
  std::string TimeServer = kDefaultTimeServer;  // empty: no time request
  std::string CrosspointDir;
  std::string Realname;
  std::string eMail;
  int32_t MaxThreads = 8;  // at least 1 after Load; see ThreadLimit()
  std::string Version;     // set by the main window at start-up (never read from the registry)

  // Reads EventLog, DebugLog, CrosspointDir, Realname, eMail, TimeServer, MaxThreads in
  // this order and stops silently at the first value that is missing or of another type;
  // the fields not read keep their values. Creates the key when missing. Never raises.
  void Load();
  // Writes EventLog, ThreadLog, DebugLog, TimeServer, CrosspointDir, Realname, eMail,
  // MaxThreads, Version in this order and stops at the first failure. Never raises; false
  // when something could not be written (a dialog tells the user, others ignore it).
  bool Save();

  // The session limit of a run: MaxThreads, never below 1.
  int32_t ThreadLimit() const { return MaxThreads < 1 ? 1 : MaxThreads; }

  const std::string& Key() const { return key_; }

 private:
  std::string key_;
  HKEY root_;
};

// The one instance, created and loaded by GlobalSettingsStartup (the engine's start-up,
// before any window) and freed by GlobalSettingsShutdown.
extern TGlobalConfig* GlobalSettings;
// Set by the "sendonly" command-line option; false after start-up.
extern bool SendOnly;
void GlobalSettingsStartup();
void GlobalSettingsShutdown();

// Reserves room in list for the file's size / 25 lines (0 when the file cannot be found),
// then loads the file into it, one line per entry (CR LF, LF or CR). Raises when the file
// cannot be opened.
void LoadStringList(TStringList& list, const std::string& file_name);
