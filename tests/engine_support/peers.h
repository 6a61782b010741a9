// The real servers the wrapper started, and scripted peers started by a test.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/handles.h"
#include "tests/engine_support/scratch.h"

// A PARLOX_* variable of the wrapper; a missing one fails the test (peers never skip).
std::string PeerEnv(const char* name);
// "127.0.0.1:<port>" of a PARLOX_*_PORT variable.
std::string PeerAddress(const char* port_variable);
// Windows and Unix forms of paths (Wine's own conversion).
std::string WinePath(const std::string& unix_path);
std::string UnixPath(const std::string& windows_path);
// A JSON string literal for bytes (latin-1).
std::string JsonString(const std::string& bytes);

// Pumps messages until done() holds or the time is up; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 15000);

// The Maildir of a dovecot user, emptied and filled with the given messages.
class Mailbox {
 public:
  explicit Mailbox(const std::string& user);
  void Fill(const std::vector<std::string>& messages);
  void Add(const std::string& message);
  // The messages left on the server (new and cur), sorted by name.
  std::vector<std::string> Messages() const;

 private:
  std::string dir_;  // Windows path of the Maildir, with "\"
};

// tests/peers/script_peer.py serving a JSON script on a free port.
class ScriptPeer {
 public:
  explicit ScriptPeer(const std::string& script);
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // A file the script writes ("record" steps), waited for; "" when it never came.
  std::string WaitForFile(const std::string& name, DWORD timeout_ms = 10000) const;
  // Whether the script has written that file yet (without waiting).
  bool HasFile(const std::string& name) const;

 private:
  TScratch dir_;
  KernelHandle process_;
  int port_ = 0;
};
