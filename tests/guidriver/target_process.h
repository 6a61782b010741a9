// A program started by a test. The process is ended when the object goes, should the
// test leave it running.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "framework/handles.h"

namespace guidriver {

class TargetProcess {
 public:
  // Starts `program` (a Windows path, or a Unix path under Wine) with `arguments`.
  TargetProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~TargetProcess();
  TargetProcess(const TargetProcess&) = delete;
  TargetProcess& operator=(const TargetProcess&) = delete;

  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_.get(); }
  bool Running() const;
  // Waits for the end of the process; false when it still runs after `timeout_ms`.
  bool WaitForExit(DWORD timeout_ms);
  // The exit code of the ended process (STILL_ACTIVE while it runs).
  DWORD ExitCode() const;
  // Waits until the process waits for input (its message loop is idle).
  void WaitForIdle(DWORD timeout_ms = 5000) const;

 private:
  KernelHandle process_;
  DWORD id_ = 0;
};

// A Unix path becomes the Windows path of Wine's Z: drive; others are kept.
std::string WindowsPath(const std::string& path);

// The whole of a file a running program may hold open and be writing; "" when there is
// no such file.
std::string ReadFileWhileWritten(const std::string& path);

}  // namespace guidriver
