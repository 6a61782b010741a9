/*
 * Provides directories that live as long as their TScratch object, and reads and writes whole
 * files as raw bytes.
 */
#include "tests/engine_support/scratch.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

TScratch::TScratch() {
  static std::atomic<int> serial{0};
  // The process ID keeps test programs running side by side apart, and the serial number keeps the
  // objects within one program apart.
  path_ = IncludeTrailingPathDelimiter(GetTempDir()) + "parlox_test_" + IntToStr(::GetCurrentProcessId()) + "_" +
          IntToStr(++serial) + "\\";
  // A process ID can come round again, so remains of an earlier run under the same name are
  // cleared first.
  RemoveTree(path_);
  ForceDirectories(path_);
}

TScratch::~TScratch() { RemoveTree(path_); }

std::vector<std::string> TScratch::Files(const std::string& pattern) const {
  std::vector<std::string> names;
  for (const TSearchRec& entry : FindFiles(path_ + pattern)) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

void WriteBytes(const std::string& file_name, std::string_view bytes) {
  TFileStream file(file_name, fmCreate);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

std::string ReadBytes(const std::string& file_name) {
  // Sharing is left open so that a file another handle still holds can be read.
  TFileStream file(file_name, fmOpenRead | fmShareDenyNone);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void RemoveFile(const std::string& file_name) { ::DeleteFileW(ToWide(file_name).c_str()); }

// A missing directory is no error. Files get normal attributes before deletion because Windows
// refuses to delete read-only ones. Results are not checked, so a file still in use stays behind
// silently, and its directory with it.
void RemoveTree(const std::string& directory) {
  const std::string dir = IncludeTrailingPathDelimiter(directory);
  if (!DirectoryExists(dir)) return;
  for (const TSearchRec& entry : FindFiles(dir + "*", faAnyFile)) {
    if (entry.Attr & faDirectory) {
      RemoveTree(dir + entry.Name);
    } else {
      ::SetFileAttributesW(ToWide(dir + entry.Name).c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(ToWide(dir + entry.Name).c_str());
    }
  }
  ::RemoveDirectoryW(ToWide(dir).c_str());
}
