// Files and directories through the wide API.
#include <windows.h>

#include <vector>

#include "framework/files.h"
#include "framework/handles.h"
#include "framework/strings.h"

std::string ExpandFileName(std::string_view file_name) {
  std::wstring wide = ToWide(file_name);
  // With no buffer the call returns the size needed including the NUL; the second call returns the
  // length without it. A second result not below the buffer size means the path grew in between,
  // and the name is returned unexpanded, as on failure.
  DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::string(file_name);
  std::vector<wchar_t> buffer(n);
  n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
  return n == 0 || n >= buffer.size() ? std::string(file_name) : FromWide(std::wstring_view(buffer.data(), n));
}

namespace {

DWORD Attributes(const std::string& name) { return ::GetFileAttributesW(ToWide(name).c_str()); }

}  // namespace

bool FileExists(const std::string& file_name) {
  DWORD attr = Attributes(file_name);
  // INVALID_FILE_ATTRIBUTES has all bits set, directory bit included, so it must be ruled out
  // before a bit is tested.
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& directory) {
  DWORD attr = Attributes(directory);
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CreateDir(const std::string& directory) { return ::CreateDirectoryW(ToWide(directory).c_str(), nullptr) != 0; }

// Creates missing parents first by recursion: for "C:\a\b" it ensures "C:\a", then makes "b".
// "C:\" is trimmed to "C:", whose parent is itself, which ends the recursion.
bool ForceDirectories(const std::string& directory) {
  std::string dir = ExcludeTrailingPathDelimiter(directory);
  if (dir.empty()) return false;
  if (DirectoryExists(dir)) return true;
  std::string parent = ExtractFileDir(dir);
  // Stop at the root ("C:", "C:\", "\\server\share" leftovers): it cannot be created.
  if (!parent.empty() && parent != dir && !ForceDirectories(parent)) return false;
  // The second check accepts a directory that someone else created since the test above.
  return CreateDir(dir) || DirectoryExists(dir);
}

bool DeleteFile(const std::string& file_name) { return ::DeleteFileW(ToWide(file_name).c_str()) != 0; }

// The checks run in the order that gives the most telling reason; the answer holds only for this
// moment, as the file may change afterwards.
unsigned long DeletionRefused(const std::string& file_name) {
  const std::wstring wide = ToWide(file_name);
  const DWORD attr = ::GetFileAttributesW(wide.c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return ::GetLastError();
  if (attr & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  // Opening for deletion does not look at the attribute.
  if (attr & FILE_ATTRIBUTE_READONLY) return ERROR_FILE_READ_ONLY;
  // Asks for the DELETE right while sharing everything, so this open conflicts only with a holder
  // that does not share deletion. The handle closes on return and the file stays.
  const FileHandle file(::CreateFileW(wide.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? 0 : ::GetLastError();
}

// Fails when new_name already exists, unlike the replacing rename in ReplaceFileWith.
bool RenameFile(const std::string& old_name, const std::string& new_name) {
  return ::MoveFileW(ToWide(old_name).c_str(), ToWide(new_name).c_str()) != 0;
}

int64_t FileSizeOf(const std::string& file_name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(ToWide(file_name).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  // The high half is widened before the shift, or it would be lost. For 5 GiB the halves are 1 and
  // 1073741824, giving 5368709120.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string GetCurrentDir() {
  // The first call returns the size including the NUL, the second the length without it, which is
  // what the view needs.
  DWORD n = ::GetCurrentDirectoryW(0, nullptr);
  std::vector<wchar_t> buffer(n + 1);
  n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  return FromWide(std::wstring_view(buffer.data(), n));
}

bool SetCurrentDir(const std::string& directory) {
  return ::SetCurrentDirectoryW(ToWide(directory).c_str()) != 0;
}

std::string GetTempDir() {
  wchar_t buffer[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buffer);
  // A result above MAX_PATH is the size required and not a length, so the buffer holds no usable
  // path and the answer is empty.
  return n == 0 || n > MAX_PATH ? std::string() : FromWide(std::wstring_view(buffer, n));
}

std::string ParamStr0() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A truncated name returns exactly the buffer size, so only a smaller result is complete.
    // Otherwise the buffer doubles, 260 to 520 and on; a failed call returns 0 and yields an empty
    // string.
    if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
    buffer.resize(buffer.size() * 2);
  }
}
