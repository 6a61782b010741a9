/*
 * Checks how the global settings are loaded from and saved to the registry, and how a string list
 * is read from a file. The fixture gives each of its tests a key of its own under
 * HKEY_LOCAL_MACHINE, which the test fills through TRegistry or TGlobalConfig. What was stored is
 * read back with the system's reg tool, so an error shared by the program's own reading and
 * writing does not stay hidden. Load takes the values in a fixed order and ends at the first one
 * it cannot use, so several tests depend on which values are present.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/global_config.h"
#include "framework/lists.h"
#include "framework/registry.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"

namespace {

// Output of the system's "reg" tool (the one `wine reg query` runs) for a command line.
std::string RunReg(const std::string& arguments) {
  // Both pipe ends are created inheritable, because the child needs the write end. The read end is
  // then taken out of the inheritance, so that it stays with this process alone.
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!::CreatePipe(&read_end, &write_end, &inherit, 0)) return "pipe failed";
  ::SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessW may change the command line in place, so it needs a writable buffer and not a
  // constant string.
  std::wstring command = ToWide("reg.exe " + arguments);
  const BOOL started =
      ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  ::CloseHandle(write_end);
  // Our own copy of the write end is closed by now. If it stayed open, ReadFile would wait for
  // more data even after the child had ended.
  std::string output;
  if (started) {
    // The output is read to its end before waiting for the process, as a child blocked on a full
    // pipe would not exit.
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(read_end, buffer, sizeof buffer, &got, nullptr) && got > 0) output.append(buffer, got);
    ::WaitForSingleObject(process.hProcess, 10000);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  ::CloseHandle(read_end);
  // A failure comes back as text that matches no expected line, so the comparison in the test
  // fails and can be traced.
  return started ? output : "reg.exe did not start";
}

// The values of a key as `reg query` lists them: "Name REG_TYPE data" per value, blanks
// collapsed to one; subkeys as their full path.
class RegQuery {
 public:
  // The query runs once, here. Changes made to the registry afterwards need a new RegQuery.
  explicit RegQuery(const std::string& key) { lines_.SetText(RunReg("query \"HKLM\\" + key + "\"")); }
  std::string Value(const std::string& name) const {
    for (int i = 0; i < lines_.Count(); ++i) {
      const std::string line = Collapse(lines_[i]);
      // Searching backwards from position 0 tests only the start of the line. The added " REG_"
      // makes the whole name count, so a longer name with the same beginning does not match. A
      // missing value gives an empty string.
      if (line.rfind(name + " REG_", 0) == 0) return line;
    }
    return "";
  }
  bool HasLine(const std::string& text) const {
    for (int i = 0; i < lines_.Count(); ++i) {
      if (Trim(lines_[i]) == text) return true;
    }
    return false;
  }

 private:
  // Turns "    EventLog    REG_DWORD    0x0" into "EventLog REG_DWORD 0x0". Runs of blanks inside
  // the data shrink in the same way.
  static std::string Collapse(const std::string& line) {
    std::string collapsed;
    for (char c : Trim(line)) {
      const bool blank = c == ' ' || c == '\t';
      if (blank && (collapsed.empty() || collapsed.back() == ' ')) continue;
      collapsed += blank ? ' ' : c;
    }
    return Trim(collapsed);
  }
  TStringList lines_;
};

// A key of the test's own under the program's key, removed afterwards.
class GlobalSettingsKey : public ::testing::Test {
 protected:
  // The process id and the test name keep test programs running at the same time out of each
  // other's keys.
  GlobalSettingsKey()
      : key_(std::string(kGlobalSettingsKey) + "Test\\" + IntToStr(GetCurrentProcessId()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}
  // The fixture is destroyed after a failed assertion too, so the key is removed in that case as
  // well.
  ~GlobalSettingsKey() override {
    TRegistry registry(HKEY_LOCAL_MACHINE);
    registry.DeleteKey(key_);
  }
  TRegistry& Open() {
    registry_.OpenKey(key_, true);
    return registry_;
  }
  const std::string key_;
  TRegistry registry_{HKEY_LOCAL_MACHINE};
};

TEST_F(GlobalSettingsKey, EmptyKeyLeavesTheDefaultsAndIsCreated) {
  // Open() is not called here, so the key comes into being only through TGlobalConfig.
  TGlobalConfig settings(key_);
  settings.Load();
  EXPECT_TRUE(settings.EventLog);
  EXPECT_FALSE(settings.ThreadLog);
  EXPECT_FALSE(settings.DebugLog);
  EXPECT_EQ(settings.TimeServer, kDefaultTimeServer);
  EXPECT_EQ(settings.CrosspointDir, "");
  EXPECT_EQ(settings.MaxThreads, 8);
  EXPECT_EQ(settings.Version, "");
  // Cutting the path at the last backslash gives the parent key, whose listing names its subkeys.
  // The new key shows up there even if it holds no values.
  const RegQuery parent(key_.substr(0, key_.rfind('\\')));
  EXPECT_TRUE(parent.HasLine("HKEY_LOCAL_MACHINE\\" + key_));
}

TEST_F(GlobalSettingsKey, ReadingStopsAtTheFirstMissingValue) {
  TRegistry& registry = Open();
  registry.WriteBool("EventLog", false);
  // no "DebugLog": everything after it keeps its default
  registry.WriteString("CrosspointDir", "C:\\XP");
  registry.WriteString("TimeServer", "127.0.0.1");
  registry.WriteInteger("MaxThreads", 3);
  registry.CloseKey();
  TGlobalConfig settings(key_);
  settings.Load();
  EXPECT_FALSE(settings.EventLog);
  EXPECT_EQ(settings.CrosspointDir, "");
  EXPECT_EQ(settings.TimeServer, kDefaultTimeServer);
  EXPECT_EQ(settings.MaxThreads, 8);
}

TEST_F(GlobalSettingsKey, ReadingStopsAtAValueOfAnotherType) {
  TRegistry& registry = Open();
  registry.WriteBool("EventLog", true);
  registry.WriteBool("DebugLog", true);
  registry.WriteString("CrosspointDir", "C:\\XP");
  registry.WriteString("Realname", "Erika Mustermann");
  // Realname comes before eMail in the reading order and is taken. The number under eMail ends the
  // reading, so the valid TimeServer after it is not used.
  registry.WriteInteger("eMail", 5);  // not a string
  registry.WriteString("TimeServer", "127.0.0.1");
  registry.CloseKey();
  TGlobalConfig settings(key_);
  settings.Load();
  EXPECT_TRUE(settings.DebugLog);
  EXPECT_EQ(settings.Realname, "Erika Mustermann");
  EXPECT_EQ(settings.eMail, "");
  EXPECT_EQ(settings.TimeServer, kDefaultTimeServer);
}

TEST_F(GlobalSettingsKey, ThreadLogIsWrittenButNeverRead) {
  TRegistry& registry = Open();
  registry.WriteBool("ThreadLog", true);
  registry.CloseKey();
  TGlobalConfig settings(key_);
  settings.Load();
  EXPECT_FALSE(settings.ThreadLog);
  settings.Save();
  // The stored 1 was not loaded, so the field kept its default and Save overwrites the value with
  // 0.
  EXPECT_EQ(RegQuery(key_).Value("ThreadLog"), "ThreadLog REG_DWORD 0x0");
}

TEST_F(GlobalSettingsKey, SaveWritesEveryValueWithItsType) {
  TGlobalConfig settings(key_);
  settings.EventLog = false;
  settings.ThreadLog = true;
  settings.DebugLog = true;
  // An empty string is a value of its own. It is listed as a bare REG_SZ and loads as empty,
  // whereas a missing value would leave the default server.
  settings.TimeServer = "";
  settings.CrosspointDir = "C:\\XP";
  settings.Realname = "Erika Mustermann";
  settings.eMail = "erika@example.org";
  settings.MaxThreads = 12;
  settings.Version = "1.0.0.0";
  settings.Save();
  const RegQuery stored(key_);
  EXPECT_EQ(stored.Value("EventLog"), "EventLog REG_DWORD 0x0");
  EXPECT_EQ(stored.Value("ThreadLog"), "ThreadLog REG_DWORD 0x1");
  EXPECT_EQ(stored.Value("DebugLog"), "DebugLog REG_DWORD 0x1");
  EXPECT_EQ(stored.Value("TimeServer"), "TimeServer REG_SZ");
  EXPECT_EQ(stored.Value("CrosspointDir"), "CrosspointDir REG_SZ C:\\XP");
  EXPECT_EQ(stored.Value("Realname"), "Realname REG_SZ Erika Mustermann");
  EXPECT_EQ(stored.Value("eMail"), "eMail REG_SZ erika@example.org");
  EXPECT_EQ(stored.Value("MaxThreads"), "MaxThreads REG_DWORD 0xc");
  EXPECT_EQ(stored.Value("Version"), "Version REG_SZ 1.0.0.0");

  TGlobalConfig loaded(key_);
  loaded.Load();
  EXPECT_FALSE(loaded.EventLog);
  EXPECT_TRUE(loaded.DebugLog);
  EXPECT_EQ(loaded.TimeServer, "");
  EXPECT_EQ(loaded.CrosspointDir, "C:\\XP");
  EXPECT_EQ(loaded.eMail, "erika@example.org");
  EXPECT_EQ(loaded.MaxThreads, 12);
}

TEST_F(GlobalSettingsKey, SessionLimitBelowOneIsOne) {
  // Every value read before MaxThreads has to be present. Otherwise reading would stop early and
  // MaxThreads would keep its default 8, not the 1 expected here.
  TRegistry& registry = Open();
  registry.WriteBool("EventLog", true);
  registry.WriteBool("DebugLog", false);
  registry.WriteString("CrosspointDir", "");
  registry.WriteString("Realname", "");
  registry.WriteString("eMail", "");
  registry.WriteString("TimeServer", "");
  registry.WriteInteger("MaxThreads", 0);
  registry.CloseKey();
  TGlobalConfig settings(key_);
  settings.Load();
  EXPECT_EQ(settings.MaxThreads, 1);
  // Setting the field directly bypasses Load, so ThreadLimit and Save have to apply the lower
  // bound themselves: -3 becomes 1.
  settings.MaxThreads = -3;
  EXPECT_EQ(settings.ThreadLimit(), 1);
  settings.Save();
  EXPECT_EQ(RegQuery(key_).Value("MaxThreads"), "MaxThreads REG_DWORD 0x1");
}

// The program's own key in the test prefix holds every value, the time server empty: a
// test that starts a run never asks a time server outside this machine.
TEST(GlobalSettings, TestPrefixNamesNoOutsideTimeServer) {
  GlobalSettingsStartup();
  ASSERT_NE(GlobalSettings, nullptr);
  const std::string server = GlobalSettings->TimeServer;
  EXPECT_TRUE(server.empty() || server == "127.0.0.1") << server;
  EXPECT_FALSE(SendOnly);
  GlobalSettingsShutdown();
  EXPECT_EQ(GlobalSettings, nullptr);
  const RegQuery stored(kGlobalSettingsKey);
  for (const char* name : {"EventLog", "DebugLog", "CrosspointDir", "Realname", "eMail", "TimeServer", "MaxThreads"}) {
    // An empty string value still yields a line such as "eMail REG_SZ", so this tests that the
    // value exists and not that it has content.
    EXPECT_NE(stored.Value(name), "") << name;
  }
}

TEST(GlobalSettings, LoadStringListReadsEveryLine) {
  TScratch dir;
  // The lines end in CRLF, in LF and in nothing at all, and each of the three must arrive whole.
  WriteBytes(dir / "box.rc", "de.test 10\r\nalt.test -50 HdrOnly\nlast");
  TStringList list;
  LoadStringList(list, dir / "box.rc");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[1], "alt.test -50 HdrOnly");
  EXPECT_EQ(list[2], "last");
  // A missing file is an error and does not pass for an empty list.
  EXPECT_ANY_THROW(LoadStringList(list, dir / "missing.rc"));
}

}  // namespace
