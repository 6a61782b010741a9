// A block of memory in another process, for messages whose parameters point to
// structures or buffers that the receiving control writes (the system does not copy
// them between processes for common controls).
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "framework/handles.h"

namespace guidriver {

class RemoteMemory {
 public:
  RemoteMemory(DWORD process_id, size_t size);
  ~RemoteMemory();
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  // The block's address in the other process, and an address `offset` bytes into it.
  void* Address(size_t offset = 0) const { return static_cast<char*>(address_) + offset; }
  LPARAM Param(size_t offset = 0) const { return reinterpret_cast<LPARAM>(Address(offset)); }
  void Write(size_t offset, const void* data, size_t size);
  void Read(size_t offset, void* data, size_t size) const;
  template <class T>
  void Put(const T& value, size_t offset = 0) { Write(offset, &value, sizeof(T)); }
  template <class T>
  T Get(size_t offset = 0) const {
    T value{};
    Read(offset, &value, sizeof(T));
    return value;
  }
  // `length` UTF-16 characters at `offset`, as the program's 8-bit text.
  std::string Text(size_t offset, size_t length) const;

 private:
  KernelHandle process_;
  void* address_ = nullptr;
  size_t size_;
};

}  // namespace guidriver
