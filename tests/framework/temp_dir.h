// A fresh directory under the system temp directory, removed with its files at the end.
#pragma once

#include <windows.h>

#include <string>

#include "framework/files.h"

class TempDir {
 public:
  TempDir() {
    static int serial = 0;
    // The process id keeps test programs running at once apart, and the serial keeps the
    // directories of one process apart: the second in process 1234 ends in parlox_fw_1234_2.
    path_ = GetTempDir() + "parlox_fw_" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(++serial);
    ForceDirectories(path_);
  }
  ~TempDir() { RemoveTree(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // The separator is added here because path_ has none at its end.
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  // Works depth first, because RemoveDirectoryA refuses a directory that still has entries.
  static void RemoveTree(const std::string& dir) {
    for (const TSearchRec& rec : FindFiles(dir + "\\*", faAnyFile)) {
      std::string full = dir + "\\" + rec.Name;
      if (rec.Attr & faDirectory) {
        RemoveTree(full);
      } else {
        DeleteFile(full);
      }
    }
    ::RemoveDirectoryA(dir.c_str());
  }
  std::string path_;
};
