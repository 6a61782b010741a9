// The folders opened parts are written into, as the program finds them at its start.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/part_folders.h"
#include "framework/files.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "tests/engine_support/scratch.h"

namespace {

// A process of this test program, made suspended: it runs until it is ended.
struct ChildProcess {
  ChildProcess() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    std::wstring command = L"\"" + ToWide(ParamStr0()) + L"\" --gtest_list_tests";
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                          &startup, &info)) {
      return;
    }
    ::CloseHandle(info.hThread);
    process.reset(info.hProcess);
    id = info.dwProcessId;
  }
  ~ChildProcess() { End(); }
  void End() {
    if (!process) return;
    ::TerminateProcess(process.get(), 0);
    ::WaitForSingleObject(process.get(), 5000);
    process.reset();
  }
  KernelHandle process;
  DWORD id = 0;
};

std::string TempPath(const std::string& name) { return IncludeTrailingPathDelimiter(GetTempDir()) + name; }

}  // namespace

// At the start, the folders of processes that have ended go with what they hold (a part
// the opened program held then, a file it made beside it); the folders of a process that
// still runs, and everything else whose name only looks like ours, stay.
TEST(PartFolders, FoldersOfEndedProcessesGoAtTheStart) {
  ChildProcess running, ended;
  ASSERT_NE(running.id, 0u);
  ASSERT_NE(ended.id, 0u);
  ended.End();
  const std::string tick = "-" + IntToStr(::GetTickCount()) + "-";
  const std::string gone_ended = TempPath("Parlox-" + IntToStr(ended.id) + tick + "0");
  const std::string gone_earlier = TempPath("Parlox-" + IntToStr(::GetCurrentProcessId()) + tick + "1");
  const std::string kept_running = TempPath("Parlox-" + IntToStr(running.id) + tick + "2");
  const std::vector<std::string> kept_names = {TempPath("Parlox-" + IntToStr(ended.id) + tick),
                                               TempPath("Parlox-x" + IntToStr(ended.id) + tick + "3"),
                                               TempPath("Parlox-" + IntToStr(ended.id) + tick + "4-5")};
  const std::string kept_file = TempPath("Parlox-" + IntToStr(ended.id) + tick + "6");
  for (const std::string& folder : {gone_ended, gone_earlier, kept_running}) {
    ASSERT_TRUE(ForceDirectories(folder + "\\sub"));
    WriteBytes(folder + "\\teil.txt", "Teil");
    WriteBytes(folder + "\\sub\\~lock", "x");
  }
  for (const std::string& folder : kept_names) {
    ASSERT_TRUE(ForceDirectories(folder));
    WriteBytes(folder + "\\teil.txt", "Teil");
  }
  WriteBytes(kept_file, "eine Datei");

  RemoveLeftPartFolders();

  EXPECT_FALSE(DirectoryExists(gone_ended));
  EXPECT_FALSE(DirectoryExists(gone_earlier));
  EXPECT_TRUE(FileExists(kept_running + "\\sub\\~lock"));
  for (const std::string& folder : kept_names) EXPECT_TRUE(FileExists(folder + "\\teil.txt")) << folder;
  EXPECT_EQ(ReadBytes(kept_file), "eine Datei");
  RemoveTree(kept_running);
  for (const std::string& folder : kept_names) RemoveTree(folder);
  RemoveFile(kept_file);
}

// A folder of this process is removed only through the list it was made on: never one
// that merely carries a name like ours.
TEST(PartFolders, OnlyFoldersMadeHereAreRemoved) {
  const std::string made = MakePartFolder();
  WriteBytes(made + "\\teil.bin", "Teil");
  const std::string other = TempPath("Parlox-" + IntToStr(::GetCurrentProcessId()) + "-1-999");
  ASSERT_TRUE(ForceDirectories(other));
  EXPECT_FALSE(RemovePartFolder(other));
  EXPECT_TRUE(DirectoryExists(other));
  EXPECT_TRUE(RemovePartFolder(made));
  EXPECT_FALSE(DirectoryExists(made));
  EXPECT_FALSE(RemovePartFolder(made));  // once
  RemoveTree(other);
}
