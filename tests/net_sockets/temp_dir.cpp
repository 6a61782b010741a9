/*
 * Gives each test its own directory and reads or writes whole files as byte strings. The path a
 * TempDir builds ends in a backslash, and RemoveTree relies on that when it appends the wildcard
 * and the entry names.
 */
#include "temp_dir.h"

#include <atomic>

#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// Empties the directory first, since RemoveDirectoryW only takes an empty one.
void RemoveTree(const std::string& dir) {
  for (const TSearchRec& entry : FindFiles(dir + "*", faAnyFile)) {
    const std::string path = dir + entry.Name;
    if (entry.Attr & faDirectory) {
      RemoveTree(path + "\\");
    } else {
      DeleteFile(path);
    }
  }
  ::RemoveDirectoryW(ToWide(dir).c_str());
}

}  // namespace

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  // The process id separates test programs running side by side, the counter the objects within
  // one: process 812 makes parlox-net-812-1, then parlox-net-812-2.
  path_ = IncludeTrailingPathDelimiter(GetTempDir()) + "parlox-net-" + std::to_string(::GetCurrentProcessId()) +
          "-" + std::to_string(++counter) + "\\";
  ForceDirectories(path_);
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string ReadFileBytes(const std::string& file_name) {
  TFileStream file(file_name, fmOpenRead | fmShareDenyNone);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (!bytes.empty()) file.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

void WriteFileBytes(const std::string& file_name, const std::string& bytes) {
  TFileStream file(file_name, fmCreate);
  file.WriteString(bytes);
}
