/*
 * Runs shell commands and moves whole files between a test and Linux, with a Windows branch for
 * test builds running under Wine. There, paths are rewritten to Wine's Z: drive for file access,
 * while the commands themselves keep their Linux form. RunLinuxCommand does the waiting, and
 * LinuxScratchDir uses it to create a directory. The Windows branch cannot wait on the process it
 * starts, so it polls for a mark file the shell writes last.
 */
#include "tests/terminal/core/linux_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
// Wine maps Z: to the Linux root, so "/tmp/a" becomes "Z:\tmp\a"; the path has to be absolute.
std::string WinePathOf(const std::string& path) {
  std::string wine = "Z:" + path;
  for (char& c : wine) {
    if (c == '/') c = '\\';
  }
  return wine;
}
#endif

}  // namespace

std::string ReadLinuxFile(const std::string& path, bool* exists) {
#ifdef _WIN32
  std::ifstream in(WinePathOf(path), std::ios::binary);
#else
  std::ifstream in(path, std::ios::binary);
#endif
  if (exists) *exists = in.is_open();
  if (!in.is_open()) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteLinuxFile(const std::string& path, const std::string& bytes) {
#ifdef _WIN32
  std::ofstream out(WinePathOf(path), std::ios::binary);
#else
  std::ofstream out(path, std::ios::binary);
#endif
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LinuxScratchDir() {
  static int counter = 0;
  char name[96];
#ifdef _WIN32
  // The process id separates test programs and the counter separates calls within one.
  std::snprintf(name, sizeof(name), "/tmp/parlox-terminal-%lu-%d", ::GetCurrentProcessId(), ++counter);
#else
  std::snprintf(name, sizeof(name), "/tmp/parlox-terminal-native-%d-%d", std::rand(), ++counter);
#endif
  RunLinuxCommand(std::string("mkdir -p ") + name);
  return name;
}

bool RunLinuxCommand(const std::string& command) {
#ifdef _WIN32
  // Wine starts Linux programs but cannot wait for them: the command leaves a mark when done.
  static int counter = 0;
  const std::string done = "/tmp/parlox-terminal-done-" + std::to_string(::GetCurrentProcessId()) + "-" +
                           std::to_string(++counter);
  // The braces group the whole command, so the mark is written after its last part, whatever its
  // exit status. True therefore means "finished" in this branch, while the native branch also
  // requires status 0. The command sits inside double quotes and must not contain any itself.
  std::string line = "/bin/sh -c \"{ " + command + "; } ; echo end > " + done + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  const std::string mark = WinePathOf(done);
  // 6000 polls of 20 ms make the two-minute limit.
  for (int waited = 0; waited < 120000; waited += 20) {
    if (::GetFileAttributesA(mark.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ::DeleteFileA(mark.c_str());
      return true;
    }
    ::Sleep(20);
  }
  return false;
#else
  return std::system(command.c_str()) == 0;
#endif
}
