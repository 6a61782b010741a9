#include "tests/engine_support/peers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/application.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"

std::string PeerEnv(const char* name) {
  char buffer[4096];
  DWORD n = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) {
    ADD_FAILURE() << name << " is not set: run the tests through with-servers.sh";
    return std::string();
  }
  return std::string(buffer, n);
}

std::string PeerAddress(const char* port_variable) { return "127.0.0.1:" + PeerEnv(port_variable); }

std::string WinePath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string UnixPath(const std::string& windows_path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  static const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return windows_path;
  char* unix_path = convert(ToWide(windows_path).c_str());
  if (!unix_path) return windows_path;
  std::string result = unix_path;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return result;
}

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      out += Format("\\u%04x", static_cast<unsigned>(c));
    }
  }
  return out + "\"";
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const DWORD start = ::GetTickCount();
  while (!done()) {
    if (::GetTickCount() - start > timeout_ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  return true;
}

Mailbox::Mailbox(const std::string& user) {
  std::string maildir = PeerEnv("PARLOX_POP3_MAILDIR");  // .../mail/tester/Maildir
  maildir = maildir.substr(0, maildir.rfind("/mail/") + 6) + user + "/Maildir";
  dir_ = IncludeTrailingPathDelimiter(WinePath(maildir));
}

void Mailbox::Fill(const std::vector<std::string>& messages) {
  for (const char* sub : {"new\\", "cur\\"}) {
    for (const TSearchRec& f : FindFiles(dir_ + sub + "*")) DeleteFile(dir_ + sub + f.Name);
  }
  for (const std::string& m : messages) Add(m);
}

void Mailbox::Add(const std::string& message) {
  // Maildir names sort in the order the messages were added.
  static int serial = 0;
  ++serial;
  std::string name = Format("%d.M%d.P%d.test", 1800000000 + serial, serial, static_cast<int>(::GetCurrentProcessId()));
  WriteBytes(dir_ + "tmp\\" + name, message);
  RenameFile(dir_ + "tmp\\" + name, dir_ + "new\\" + name);
}

std::vector<std::string> Mailbox::Messages() const {
  std::vector<std::string> names;
  for (const char* sub : {"new\\", "cur\\"}) {
    for (const TSearchRec& f : FindFiles(dir_ + sub + "*")) names.push_back(ReadBytes(dir_ + sub + f.Name));
  }
  return names;
}

ScriptPeer::ScriptPeer(const std::string& script) {
  WriteBytes(dir_ / "script.json", script);
  std::string command = "/usr/bin/python3 " + std::string(PARLOX_PEERS_DIR) + "/script_peer.py " +
                        UnixPath(dir_.Path()) + " " + UnixPath(dir_ / "script.json");
  std::wstring wide = ToWide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "cannot start " << command;
    return;
  }
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  for (int i = 0; i < 400 && !FileExists(dir_ / "port"); ++i) ::Sleep(25);
  if (!FileExists(dir_ / "port")) {
    ADD_FAILURE() << "the script peer did not start";
    return;
  }
  port_ = StrToInt(ReadBytes(dir_ / "port"));
}

ScriptPeer::~ScriptPeer() {
  if (process_ && ::WaitForSingleObject(process_.get(), 3000) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 1);
}

std::string ScriptPeer::WaitForFile(const std::string& name, DWORD timeout_ms) const {
  if (!PumpUntil([&] { return FileExists(dir_ / name); }, timeout_ms)) return "";
  return ReadBytes(dir_ / name);
}

bool ScriptPeer::HasFile(const std::string& name) const { return FileExists(dir_ / name); }
