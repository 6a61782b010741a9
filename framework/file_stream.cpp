// File streams over CreateFileW with the program's open and share modes.
#include <algorithm>

#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Reads the calling thread's last error, so it has to be used before another system call replaces
// it.
std::string Reason() { return SysErrorMessage(::GetLastError()); }

}  // namespace

TFileStream::TFileStream(const std::string& file_name, uint16_t mode) : TFileStream(file_name, mode, 0) {}

// Opens or creates the file, or throws, so a constructed stream has an open handle. extra_access
// adds access rights to those implied by the mode.
TFileStream::TFileStream(const std::string& file_name, uint16_t mode, DWORD extra_access) : file_name_(file_name) {
  std::wstring wide = ToWide(file_name);
  // The create modes are compared as whole values before the mode is split into digits. fmCreate
  // empties an existing file while fmCreateNew fails on one; both share nothing, so others cannot
  // open the file meanwhile.
  if (mode == fmCreate || mode == fmCreateNew) {
    handle_.reset(::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE | extra_access, 0, nullptr,
                                mode == fmCreate ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle_) throw EFCreateError("Cannot create file \"" + file_name + "\". " + Reason());
    return;
  }
  static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
  // Compatibility mode shares nothing, like exclusive.
  static constexpr DWORD kShare[] = {0, 0, FILE_SHARE_READ, FILE_SHARE_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE};
  // The low hex digit picks the access and the next one the sharing. Mode 0x42 gives access 2,
  // read and write, and share 4, others may read and write.
  const unsigned access = mode & 0x0F;
  const unsigned share = (mode & 0xF0) >> 4;
  // Guards the table lookups below: anything outside the 3 access and 5 share entries, or with
  // high bits set, is refused.
  if (access > 2 || share > 4 || (mode & 0xFF00) != 0) {
    throw EFOpenError("Cannot open file \"" + file_name + "\". Invalid file open mode");
  }
  handle_.reset(::CreateFileW(wide.c_str(), kAccess[access] | extra_access, kShare[share], nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle_) throw EFOpenError("Cannot open file \"" + file_name + "\". " + Reason());
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  int64_t done = 0;
  auto* bytes = static_cast<char*>(buffer);
  // ReadFile takes a 32-bit count, so large requests go in pieces of at most 1 GiB; 2.5 GiB takes
  // three calls. A short piece means the end of the file, and the result is then less than count.
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
    DWORD got = 0;
    if (!::ReadFile(handle_.get(), bytes + done, chunk, &got, nullptr)) {
      throw EReadError("Cannot read file \"" + file_name_ + "\". " + Reason());
    }
    done += got;
    if (got < chunk) break;
  }
  return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
    DWORD put = 0;
    if (!::WriteFile(handle_.get(), bytes + done, chunk, &put, nullptr)) {
      throw EWriteError("Cannot write file \"" + file_name_ + "\". " + Reason());
    }
    done += put;
    // A short write without an error ends the loop, so callers must compare the result with count.
    if (put < chunk) break;
  }
  return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  // Indexed by the numeric value of TSeekOrigin, so the order must follow that enumeration.
  static constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  if (!::SetFilePointerEx(handle_.get(), distance, &result, kMethod[static_cast<int>(origin)])) {
    throw EStreamError("Cannot seek in file \"" + file_name_ + "\". " + Reason());
  }
  return result.QuadPart;
}

// The position is kept, or moved to the new end when it lay beyond it.
void TFileStream::SetSize(int64_t size) {
  // SetEndOfFile cuts or extends at the file pointer, so the position is remembered, the pointer
  // moved to the new size, and then restored. From position 100, shrinking to 40 ends at 40;
  // growing to 200 returns to 100.
  int64_t position = Position();
  Seek(size, TSeekOrigin::soBeginning);
  if (!::SetEndOfFile(handle_.get())) {
    throw EStreamError("Cannot set the size of file \"" + file_name_ + "\". " + Reason());
  }
  Seek(std::min(position, size), TSeekOrigin::soBeginning);
}

// Forces the system's cached data to the disk. The call needs write access, so a stream opened
// only for reading raises EWriteError here.
void TFileStream::Flush() {
  if (!::FlushFileBuffers(handle_.get())) {
    throw EWriteError("Cannot write file \"" + file_name_ + "\". " + Reason());
  }
}
