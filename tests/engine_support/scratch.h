// Scratch directories and whole-file helpers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the temporary directory, removed with everything in it.
class TScratch {
 public:
  TScratch();
  ~TScratch();
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;

  // The directory with its trailing "\".
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + std::string(name); }
  // The names of the files in the directory matching a pattern, sorted.
  std::vector<std::string> Files(const std::string& pattern = "*") const;

 private:
  std::string path_;
};

void WriteBytes(const std::string& file_name, std::string_view bytes);
std::string ReadBytes(const std::string& file_name);
void RemoveFile(const std::string& file_name);
// Removes a directory tree (files first).
void RemoveTree(const std::string& directory);
