// A whole file mapped into memory read-only (others may read it meanwhile, nobody may
// write it). Large files read this way cost a fraction of reading them into fresh memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "framework/handles.h"

class TMappedFile {
 public:
  TMappedFile() = default;
  // Raises EFOpenError "Cannot open file "<name>". <reason>" (or for the mapping).
  explicit TMappedFile(const std::string& file_name);
  ~TMappedFile() { Close(); }
  TMappedFile(TMappedFile&& other) noexcept;
  TMappedFile& operator=(TMappedFile&& other) noexcept;
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  const char* Data() const { return view_; }
  size_t Size() const { return size_; }
  std::string_view Bytes() const { return {view_, size_}; }
  // Unmaps the view and closes the file (nothing when none is open).
  void Close();

 private:
  FileHandle file_;
  KernelHandle mapping_;
  const char* view_ = nullptr;
  size_t size_ = 0;
};
