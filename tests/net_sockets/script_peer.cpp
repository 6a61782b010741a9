/*
 * Starts Python peer processes from a Windows test program and talks to them through files in a
 * temporary directory. The constructor writes the script there, starts the process and polls for
 * the port file, which gives the port the tests connect to. Start failures are recorded as test
 * failures, not thrown, so a peer object can exist with port 0.
 */
#include "script_peer.h"

#include <gtest/gtest.h>

#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "pump.h"

std::string UnixPath(const std::string& windows_path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  // Only Wine's kernel32 exports this function, so it is looked up at run time, once; elsewhere
  // the path comes back unchanged.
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

KernelHandle StartPython(const std::string& script, const std::string& arguments) {
  std::string command = "/usr/bin/python3 " + std::string(PARLOX_PEERS_DIR) + "/" + script + " " + arguments;
  // CreateProcessW may write into its command line, hence a buffer of our own.
  std::wstring wide = ToWide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ADD_FAILURE() << "cannot start " << command << ": " << SysErrorMessage(::GetLastError());
    return KernelHandle();
  }
  ::CloseHandle(info.hThread);
  return KernelHandle(info.hProcess);
}

ScriptPeer::ScriptPeer(const std::string& script) {
  WriteFileBytes(dir_.File("script.json"), script);
  process_ = StartPython("script_peer.py", UnixPath(dir_.Path()) + " " + UnixPath(dir_.File("script.json")));
  // At most 400 waits of 25 ms, ten seconds in all.
  for (int i = 0; i < 400 && !FileExists(dir_.File("port")); ++i) ::Sleep(25);
  const std::string port = FileExists(dir_.File("port")) ? ReadFileBytes(dir_.File("port")) : "";
  if (port.empty()) {
    ADD_FAILURE() << "the script peer did not start";
    return;
  }
  port_ = static_cast<uint16_t>(StrToInt(port));
}

ScriptPeer::~ScriptPeer() {
  // The peer ends by itself once its script is through; it is given a moment, then stopped.
  if (process_ && ::WaitForSingleObject(process_.get(), 3000) == WAIT_TIMEOUT) {
    ::TerminateProcess(process_.get(), 1);
  }
}

bool ScriptPeer::HasFile(const std::string& name) const { return FileExists(dir_.File(name)); }

// An empty file gives "" just as a timeout does; HasFile tells the two apart.
std::string ScriptPeer::WaitForFile(const std::string& name, DWORD timeout_ms) const {
  if (!PumpUntil([&] { return HasFile(name); }, timeout_ms)) return "";
  return ReadFileBytes(dir_.File(name));
}
