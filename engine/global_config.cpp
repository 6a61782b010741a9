/*
 * Loads and saves the program's settings in one registry key and keeps the single settings object
 * that the engine shares through a global pointer. Start-up creates the object and fills it from
 * the registry, and shutdown frees it, so code that follows the pointer has to run between the
 * two. A loader for string lists, which reserves room before it reads, stands beside them.
 */
#include "engine/global_config.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "framework/classes.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/registry.h"

TGlobalConfig* GlobalSettings = nullptr;
bool SendOnly = false;

TGlobalConfig::TGlobalConfig(std::string key, HKEY root) : key_(std::move(key)), root_(root) {}

void TGlobalConfig::Load() {
  try {
    TRegistry registry(root_);
    if (!registry.OpenKey(key_, true)) return;
    // In a key just created this first read already fails, so every field keeps its default.
    EventLog = registry.ReadBool("EventLog");
    DebugLog = registry.ReadBool("DebugLog");
    CrosspointDir = registry.ReadString("CrosspointDir");
    Realname = registry.ReadString("Realname");
    eMail = registry.ReadString("eMail");
    TimeServer = registry.ReadString("TimeServer");
    MaxThreads = registry.ReadInteger("MaxThreads");
  } catch (...) {
    // A missing value or one of another type ends the reading; the rest keep their values.
  }
  if (MaxThreads < 1) MaxThreads = 1;  // 0 would stop every run before its first task
}

bool TGlobalConfig::Save() {
  try {
    TRegistry registry(root_);
    if (!registry.OpenKey(key_, true)) return false;
    registry.WriteBool("EventLog", EventLog);
    registry.WriteBool("ThreadLog", ThreadLog);
    registry.WriteBool("DebugLog", DebugLog);
    registry.WriteString("TimeServer", TimeServer);
    registry.WriteString("CrosspointDir", CrosspointDir);
    registry.WriteString("Realname", Realname);
    registry.WriteString("eMail", eMail);
    // A field set to 0 or below in memory is stored as 1.
    registry.WriteInteger("MaxThreads", ThreadLimit());
    registry.WriteString("Version", Version);
  } catch (...) {
    // No rights on the key: what was written so far stays.
    return false;
  }
  return true;
}

void GlobalSettingsStartup() {
  // A second call keeps the object, so pointers to it stay valid, and only reads the registry
  // again.
  if (!GlobalSettings) GlobalSettings = new TGlobalConfig();
  GlobalSettings->Load();
  SendOnly = false;
}

void GlobalSettingsShutdown() { FreeAndNil(GlobalSettings); }

void LoadStringList(TStringList& list, const std::string& file_name) {
  const int64_t size = FileSizeOf(file_name);
  // An estimate for the reservation only: a file of 1000 bytes reserves 40 entries, however many
  // lines it has.
  const int64_t lines = size > 0 ? size / 25 : 0;
  list.SetCapacity(static_cast<int>(std::min<int64_t>(lines, std::numeric_limits<int>::max())));
  list.LoadFromFile(file_name);
}
