// A fresh directory for one test, removed with everything in it afterwards.
#pragma once

#include <windows.h>

#include <string>

#include "framework/files.h"

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }  // with a trailing "\"
  std::string File(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& file_name);
void WriteFileBytes(const std::string& file_name, const std::string& bytes);
