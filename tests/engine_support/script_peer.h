// A scripted peer started for one test on 127.0.0.1 (by default tests/peers/script_peer.py),
// and the Python programs of tests/peers.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/handles.h"
#include "tests/engine_support/scratch.h"

// A JSON string literal for bytes (latin-1: each byte one code point).
std::string JsonString(const std::string& bytes);

// Starts python3 with a script of tests/peers and its arguments; the process handle.
KernelHandle StartPython(const std::string& script, const std::string& arguments);

class ScriptPeer {
 public:
  // `script` is the JSON object the program reads ({"steps": [...], ...}); the program
  // writes the port it serves on to the file "port".
  explicit ScriptPeer(const std::string& script, const std::string& program = "script_peer.py");
  ~ScriptPeer();
  ScriptPeer(const ScriptPeer&) = delete;
  ScriptPeer& operator=(const ScriptPeer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // Waits (pumping messages) for a file the script writes ("record" steps); "" when it
  // never came.
  std::string WaitForFile(const std::string& name, DWORD timeout_ms = 10000) const;
  bool HasFile(const std::string& name) const;
  // Writes a file the script waits for ("wait_file" steps).
  void WriteFile(const std::string& name) const;

 private:
  TScratch dir_;
  KernelHandle process_;
  uint16_t port_ = 0;
};
