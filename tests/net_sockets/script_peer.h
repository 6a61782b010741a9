// A scripted peer (tests/peers/script_peer.py) started for one test on 127.0.0.1.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/handles.h"
#include "temp_dir.h"

// The Unix path of a Windows path (Wine's own conversion).
std::string UnixPath(const std::string& windows_path);
// A JSON string literal for bytes (latin-1: each byte one code point).
std::string JsonString(const std::string& bytes);

class ScriptPeer {
 public:
  // `script` is the JSON object script_peer.py reads ({"steps": [...], ...}).
  explicit ScriptPeer(const std::string& script);
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Waits (pumping messages) for a file the script writes; "" when it never came.
  std::string WaitForFile(const std::string& name, DWORD timeout_ms = 10000) const;
  bool HasFile(const std::string& name) const;

 private:
  TempDir dir_;
  KernelHandle process_;
  uint16_t port_ = 0;
};

// Starts python3 with a script of tests/peers and its arguments; the process handle.
KernelHandle StartPython(const std::string& script, const std::string& arguments);
