/*
 * Starts Python programs as peers and talks to them through files in a shared scratch directory.
 * The constructor writes the script, starts the program and waits for the port file; later, files
 * appearing in that directory serve as signals in both directions.
 */
#include "tests/engine_support/script_peer.h"

#include <gtest/gtest.h>

#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "tests/engine_support/pump.h"
#include "tests/engine_support/wine_paths.h"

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
  // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
  // changed.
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

ScriptPeer::ScriptPeer(const std::string& script, const std::string& program) {
  WriteBytes(dir_ / "script.json", script);
  process_ = StartPython(program, UnixPath(dir_.Path()) + " " + UnixPath(dir_ / "script.json"));
  // Waits at most 400 * 25 ms, or 10 seconds, without dispatching messages. If no port comes, the
  // failure is recorded and Port() stays 0.
  for (int i = 0; i < 400 && !HasFile("port"); ++i) ::Sleep(25);
  const std::string port = HasFile("port") ? ReadBytes(dir_ / "port") : "";
  if (port.empty()) {
    ADD_FAILURE() << program << " did not start";
    return;
  }
  port_ = static_cast<uint16_t>(StrToInt(port));
}

// The members are destroyed after this body, the directory last, so the peer has its files until
// it has ended or been told to stop.
ScriptPeer::~ScriptPeer() {
  // The peer ends by itself once its script is through; it is given a moment, then stopped.
  if (process_ && ::WaitForSingleObject(process_.get(), 3000) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 1);
}

bool ScriptPeer::HasFile(const std::string& name) const { return FileExists(dir_ / name); }

// The file is empty because its existence is the whole signal.
void ScriptPeer::WriteFile(const std::string& name) const { WriteBytes(dir_ / name, ""); }

std::string ScriptPeer::WaitForFile(const std::string& name, DWORD timeout_ms) const {
  // A timeout gives the same empty string as an empty file; HasFile tells the two apart.
  if (!PumpUntil([&] { return HasFile(name); }, timeout_ms)) return "";
  return ReadBytes(dir_ / name);
}
