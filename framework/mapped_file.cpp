/*
 * Opens a file, maps it whole for reading and hands out a pointer and a length. The constructor
 * goes from file to size, mapping and view, and a step that fails throws; Close gives them up in
 * reverse. A move empties the source's view and size, so the view has one owner and is unmapped
 * once.
 */
#include "framework/mapped_file.h"

#include <windows.h>

#include <utility>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/strings.h"

namespace {

[[noreturn]] void RaiseOpen(const std::string& file_name) {
  throw EFOpenError("Cannot open file \"" + file_name + "\". " + SysErrorMessage(::GetLastError()));
}

}  // namespace

TMappedFile::TMappedFile(const std::string& file_name) {
  file_.reset(::CreateFileW(ToWide(file_name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file_) RaiseOpen(file_name);
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file_.get(), &size)) RaiseOpen(file_name);
  // Keeps the size within ptrdiff_t, so pointer differences inside the view can't overflow: with a
  // 32-bit size_t, more than 2147483647 bytes is refused.
  if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX / 2) {
    throw EFOpenError("Cannot open file \"" + file_name + "\". The file is too large");
  }
  size_ = static_cast<size_t>(size.QuadPart);
  if (size_ == 0) return;  // an empty file cannot be mapped and needs no view
  mapping_.reset(::CreateFileMappingW(file_.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping_) RaiseOpen(file_name);
  view_ = static_cast<const char*>(::MapViewOfFile(mapping_.get(), FILE_MAP_READ, 0, 0, 0));
  if (view_ == nullptr) RaiseOpen(file_name);
}

TMappedFile::TMappedFile(TMappedFile&& other) noexcept
    : file_(std::move(other.file_)),
      mapping_(std::move(other.mapping_)),
      view_(std::exchange(other.view_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

TMappedFile& TMappedFile::operator=(TMappedFile&& other) noexcept {
  if (this != &other) {
    // The view held so far must go first; once view_ is overwritten nothing could unmap it.
    Close();
    file_ = std::move(other.file_);
    mapping_ = std::move(other.mapping_);
    view_ = std::exchange(other.view_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void TMappedFile::Close() {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  view_ = nullptr;
  size_ = 0;
  mapping_.reset();
  file_.reset();
}
