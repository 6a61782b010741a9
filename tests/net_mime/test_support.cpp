#include "test_support.h"

#include <windows.h>

#include <algorithm>
#include <random>

#include "framework/files.h"
#include "framework/strings.h"

namespace test {

std::string SourcePath(std::string_view relative) { return std::string(PARLOX_SOURCE_DIR) + "/" + std::string(relative); }

std::vector<std::string> ListFiles(const std::string& unix_dir, const std::string& pattern) {
  std::vector<std::string> names;
  for (const TSearchRec& r : FindFiles(WinePath(unix_dir) + "\\" + pattern)) names.push_back(r.Name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

ScratchDir::ScratchDir() {
  static int counter = 0;
  unix_ = "/tmp/parlox-net-mime-" + IntToStr(::GetCurrentProcessId()) + "-" + IntToStr(++counter);
  ::CreateDirectoryW(ToWide(WinePath(unix_)).c_str(), nullptr);
}

ScratchDir::~ScratchDir() {
  for (const TSearchRec& r : FindFiles(WinePath(unix_) + "\\*")) DeleteFile(WinePath(unix_) + "\\" + r.Name);
  ::RemoveDirectoryW(ToWide(WinePath(unix_)).c_str());
}

bool RunLinux(const ScratchDir& dir, const std::string& command) {
  static int counter = 0;
  const std::string done = dir.Unix("done-" + IntToStr(++counter));
  // Double quotes are the Windows command line's; the command uses single quotes.
  std::string line = "/bin/sh -c \"cd " + dir.Unix("") + " && { " + command + "; } ; echo end > " + done + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  for (int waited = 0; waited < 120000; waited += 20) {
    if (FileExists(WinePath(done))) {
      DeleteFile(WinePath(done));
      return true;
    }
    ::Sleep(20);
  }
  return false;
}

}  // namespace test
