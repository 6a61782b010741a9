// Scratch directories and whole-file helpers for the engine's file tests.
#pragma once

#include <string>
#include <string_view>

// A fresh directory under the temporary directory, removed with everything in it.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  // The directory with its trailing "\".
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }

 private:
  std::string path_;
};

void WriteBytes(const std::string& file_name, std::string_view bytes);
std::string ReadBytes(const std::string& file_name);
void RemoveFile(const std::string& file_name);
// Removes a directory tree (files first).
void RemoveTree(const std::string& directory);
