/*
 * Gives the batch tests a private installation of the program and runs it there. SetUp lays out
 * the directories and copies the program and its RAS double into them; a test then writes settings
 * and box files, and Run starts the program and waits for it to end. Log and Spool read the disk
 * afresh at each call, so they show the state after the latest run.
 */
#include "crosspoint.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "engine/config.h"
#include "engine/global_config.h"
#include "framework/files.h"
#include "framework/handles.h"
#include "framework/lists.h"
#include "framework/strings.h"

namespace {

void CopyInto(const std::string& unix_file, const std::string& target_dir) {
  const std::string source = WinePath(unix_file);
  const std::string target = target_dir + ExtractFileName(source);
  ASSERT_TRUE(::CopyFileW(ToWide(source).c_str(), ToWide(target).c_str(), FALSE)) << source;
}

// Ends the programs a process started (by their ids).
void EndChildren(DWORD parent) {
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  KernelHandle owner(snapshot);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != parent) continue;
    KernelHandle child(::OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    if (child) ::TerminateProcess(child.get(), 1);
  }
}

}  // namespace

void CrossPoint::SetUp() {
  xp = root / "XP\\";
  prog = xp + "PARLOX\\";
  spool = xp + "SPOOL\\";
  ForceDirectories(prog);
  ForceDirectories(spool);
  CopyInto(PARLOX_EXE, prog);
  CopyInto(PARLOX_RAS_DOUBLE, prog);
  Settings(8);
}

// Saved settings outlast the test, so the usual session limit is put back for whatever runs next.
void CrossPoint::TearDown() { Settings(8); }

void CrossPoint::Settings(int max_threads, const std::string& time_server) {
  TGlobalConfig settings;
  settings.EventLog = true;
  settings.TimeServer = time_server;
  settings.MaxThreads = max_threads;
  settings.Save();
}

void CrossPoint::WriteBox(const std::string& box, const std::vector<std::string>& cfg,
                          const std::vector<std::string>& bfg) {
  std::string text = std::string(kConfigFileHeader) + "\r\n";
  for (const std::string& line : cfg) text += line + "\r\n";
  WriteBytes(prog + box + ".cfg", text);
  // The .cfg file lies with the program, the .bfg file one directory up, which is also the
  // program's working directory in Run.
  text = "client-spool=" + spool + "\r\n";
  for (const std::string& line : bfg) text += line + "\r\n";
  WriteBytes(xp + box + ".bfg", text);
}

bool CrossPoint::Run(const std::string& arguments, DWORD timeout_ms) {
  // An older log must go, or its lines would be taken for those of this run.
  DeleteFile(prog + "zizozodu.log");
  // start takes the first quoted argument as a window title, hence the empty one before the path.
  // With /w cmd.exe stays until the program ends, so waiting for cmd.exe is enough.
  std::string command = "cmd.exe /c start /w \"\" \"" + prog + "parlox.exe\" " + arguments;
  // CreateProcessW may write into the command line, so it needs a writable buffer.
  std::wstring wide = ToWide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, ToWide(xp).c_str(), &startup,
                        &info)) {
    ADD_FAILURE() << "cannot start " << command << ": " << SysErrorMessage(::GetLastError());
    return false;
  }
  ::CloseHandle(info.hThread);
  // This is cmd.exe, not the program: after a timeout the program is ended first, as its child,
  // for it would survive the end of cmd.exe.
  KernelHandle process(info.hProcess);
  if (::WaitForSingleObject(process.get(), timeout_ms) == WAIT_OBJECT_0) return true;
  // The program did not end: stop it and fail.
  EndChildren(info.dwProcessId);
  ::TerminateProcess(process.get(), 1);
  ADD_FAILURE() << "the program did not close by itself: " << command << "\n" << LogText();
  return false;
}

std::vector<std::string> CrossPoint::Log() const {
  std::vector<std::string> lines;
  if (!FileExists(prog + "zizozodu.log")) return lines;
  TStringList list;
  list.LoadFromFile(prog + "zizozodu.log");
  // The first 20 characters are cut off, so the tests match the text behind them; a line of 20 or
  // fewer is kept whole.
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i].size() > 20 ? list[i].substr(20) : list[i]);
  return lines;
}

std::string CrossPoint::LogText() const {
  std::string text;
  for (const std::string& line : Log()) text += line + "\n";
  return text;
}

bool CrossPoint::Logged(const std::string& text) const {
  std::vector<std::string> lines = Log();
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

int CrossPoint::LogIndex(const std::string& prefix) const {
  std::vector<std::string> lines = Log();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::vector<std::string> CrossPoint::Spool(const std::string& pattern) const {
  std::vector<std::string> names;
  for (const TSearchRec& f : FindFiles(spool + pattern)) names.push_back(f.Name);
  // Sorted by character, so m10.msg would come before m2.msg.
  std::sort(names.begin(), names.end());
  return names;
}
