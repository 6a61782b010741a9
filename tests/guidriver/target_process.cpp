/*
 * Starts a program with CreateProcessW, keeps its process handle, and answers waits and queries
 * through that handle. The constructor throws when the start fails, so a finished object has had a
 * process behind it. The destructor asks Running first and terminates only a process that is still
 * alive. A separate helper reads files that another process may have open.
 */
#include "target_process.h"

#include <stdexcept>

#include "framework/strings.h"

namespace guidriver {

namespace {
// One argument of a command line, quoted when it needs to be.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument is quoted too, since it would otherwise vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  for (wchar_t c : argument) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}
}  // namespace

std::string WindowsPath(const std::string& path) {
  if (path.empty() || path[0] != '/') return path;
  // For example, /tmp/a.exe becomes Z:\tmp\a.exe.
  std::string out = "Z:" + path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

TargetProcess::TargetProcess(const std::string& program, const std::vector<std::string>& arguments) {
  std::wstring path = ToWide(WindowsPath(program));
  std::wstring command_line = Quoted(path);
  for (const std::string& argument : arguments) command_line += L" " + Quoted(ToWide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  // CreateProcessW may modify the command line, so it gets a writable buffer.
  if (!::CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
    throw std::runtime_error("CreateProcess(" + program + ") failed: " + std::to_string(::GetLastError()));
  }
  ::CloseHandle(info.hThread);
  // Holding this handle keeps the exit code readable after the process has ended.
  process_.reset(info.hProcess);
  id_ = info.dwProcessId;
}

TargetProcess::~TargetProcess() {
  if (Running()) {
    ::TerminateProcess(process_.get(), 1);
    ::WaitForSingleObject(process_.get(), 5000);
  }
}

// The handle is signalled once the process ends; a timeout of zero polls it without blocking.
bool TargetProcess::Running() const { return ::WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }

bool TargetProcess::WaitForExit(DWORD timeout_ms) {
  return ::WaitForSingleObject(process_.get(), timeout_ms) == WAIT_OBJECT_0;
}

DWORD TargetProcess::ExitCode() const {
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  return code;
}

void TargetProcess::WaitForIdle(DWORD timeout_ms) const { ::WaitForInputIdle(process_.get(), timeout_ms); }

std::string ReadFileWhileWritten(const std::string& path) {
  // Without FILE_SHARE_WRITE the open would fail while another process has the file open for
  // writing.
  FileHandle file(::CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return {};
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

}  // namespace guidriver
