/*
 * Keeps one block of memory in another process for the lifetime of the object, so that messages
 * can be given addresses valid there. Write and Read copy between that block and local memory,
 * with offsets and sizes in bytes, and Text turns part of it into a string. Failures are thrown as
 * exceptions.
 */
#include "remote_memory.h"

#include <stdexcept>
#include <vector>

#include "framework/strings.h"

namespace guidriver {

RemoteMemory::RemoteMemory(DWORD process_id, size_t size)
    : process_(::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id)),
      size_(size) {
  if (!process_) throw std::runtime_error("OpenProcess failed: " + std::to_string(::GetLastError()));
  address_ = ::VirtualAllocEx(process_.get(), nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!address_) throw std::runtime_error("VirtualAllocEx failed: " + std::to_string(::GetLastError()));
}

// MEM_RELEASE requires a size of 0 and frees the whole block. The process handle is still open
// here, since members are destroyed after this body.
RemoteMemory::~RemoteMemory() { ::VirtualFreeEx(process_.get(), address_, 0, MEM_RELEASE); }

void RemoteMemory::Write(size_t offset, const void* data, size_t size) {
  // Subtracting avoids the overflow that offset + size could have. In a block of 16 bytes, offset
  // 12 with size 8 throws because only 4 bytes remain.
  if (offset > size_ || size > size_ - offset) throw std::out_of_range("RemoteMemory::Write");
  SIZE_T written = 0;
  if (!::WriteProcessMemory(process_.get(), Address(offset), data, size, &written) || written != size) {
    throw std::runtime_error("WriteProcessMemory failed: " + std::to_string(::GetLastError()));
  }
}

void RemoteMemory::Read(size_t offset, void* data, size_t size) const {
  if (offset > size_ || size > size_ - offset) throw std::out_of_range("RemoteMemory::Read");
  SIZE_T read = 0;
  if (!::ReadProcessMemory(process_.get(), Address(offset), data, size, &read) || read != size) {
    throw std::runtime_error("ReadProcessMemory failed: " + std::to_string(::GetLastError()));
  }
}

std::string RemoteMemory::Text(size_t offset, size_t length) const {
  std::vector<wchar_t> text(length);
  // `length` counts characters while `offset` counts bytes, hence the multiplication.
  if (length > 0) Read(offset, text.data(), length * sizeof(wchar_t));
  return FromWide(std::wstring_view(text.data(), length));
}

}  // namespace guidriver
