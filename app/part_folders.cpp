#include "app/part_folders.h"

#include <windows.h>

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

#include "framework/exceptions.h"
#include "framework/files.h"
#include "framework/handles.h"
#include "framework/strings.h"

namespace {

constexpr std::string_view kPrefix = "Parlox-";

// The folders this process made and has not removed yet. Never freed: viewers still open
// when the program ends go with the application object, in the static destruction.
std::set<std::string>& MadeFolders() {
  static auto* folders = new std::set<std::string>;
  return *folders;
}

bool Exists(const std::string& path) { return ::GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes what a folder holds, then the folder. A link (a reparse point) inside is removed
// itself, never followed.
void RemoveTree(const std::string& folder) {
  const std::string base = IncludeTrailingPathDelimiter(folder);
  for (const TSearchRec& entry : FindFiles(base + "*", faAnyFile)) {
    const std::string path = base + entry.Name;
    if ((entry.Attr & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      ::DeleteFileW(ToWide(path).c_str());
    } else if (entry.Attr & FILE_ATTRIBUTE_REPARSE_POINT) {
      ::RemoveDirectoryW(ToWide(path).c_str());
    } else {
      RemoveTree(path);
    }
  }
  ::RemoveDirectoryW(ToWide(folder).c_str());
}

// A folder (or a link in its place) removed; true when nothing of that name is left.
bool RemoveFolder(const std::string& folder) {
  const DWORD attr = ::GetFileAttributesW(ToWide(folder).c_str());
  if (attr == INVALID_FILE_ATTRIBUTES) return !Exists(folder);
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;  // a file of that name is not ours
  if (attr & FILE_ATTRIBUTE_REPARSE_POINT) {
    ::RemoveDirectoryW(ToWide(folder).c_str());
  } else {
    RemoveTree(folder);
  }
  return !Exists(folder);
}

// A decimal number of up to ten digits that fits 32 bits.
bool ParseNumber(std::string_view digits, DWORD& value) {
  if (digits.empty() || digits.size() > 10) return false;
  uint64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<unsigned>(c - '0');
  }
  if (number > 0xFFFFFFFFu) return false;
  value = static_cast<DWORD>(number);
  return true;
}

// The process that made a folder of ours, read from its name ("Parlox-<process>-<tick>-<n>");
// false for any other name.
bool FolderProcess(const std::string& name, DWORD& process) {
  if (name.size() <= kPrefix.size() || !SameText(name.substr(0, kPrefix.size()), kPrefix)) return false;
  std::vector<std::string_view> numbers;
  std::string_view rest = std::string_view(name).substr(kPrefix.size());
  for (size_t dash; (dash = rest.find('-')) != std::string_view::npos; rest.remove_prefix(dash + 1)) {
    numbers.push_back(rest.substr(0, dash));
  }
  numbers.push_back(rest);
  DWORD tick = 0, attempt = 0;
  return numbers.size() == 3 && ParseNumber(numbers[0], process) && ParseNumber(numbers[1], tick) &&
         ParseNumber(numbers[2], attempt);
}

// Whether the process that made a folder may still use it. At start nothing of this
// process exists yet: a folder with its number was left by an earlier process of that
// number. A process this user may not look at is taken as running.
bool ProcessRuns(DWORD process) {
  if (process == ::GetCurrentProcessId()) return false;
  KernelHandle handle(::OpenProcess(SYNCHRONIZE, FALSE, process));
  if (!handle) return ::GetLastError() == ERROR_ACCESS_DENIED;
  return ::WaitForSingleObject(handle.get(), 0) == WAIT_TIMEOUT;
}

}  // namespace

std::string MakePartFolder() {
  const std::string base = IncludeTrailingPathDelimiter(GetTempDir());
  const std::string process = std::to_string(::GetCurrentProcessId());
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    std::string folder = base + std::string(kPrefix) + process + "-" + std::to_string(::GetTickCount()) + "-" +
                         std::to_string(attempt);
    // A folder that already exists may be someone else's: only a new one is ours.
    if (::CreateDirectoryW(ToWide(folder).c_str(), nullptr)) {
      try {
        MadeFolders().insert(folder);
      } catch (...) {
        ::RemoveDirectoryW(ToWide(folder).c_str());
        throw;
      }
      return folder;
    }
  }
  throw EInOutError("Kein tempor\xe4res Verzeichnis f\xfcr den MIME-Teil");
}

bool RemovePartFolder(const std::string& folder) noexcept {
  try {
    if (MadeFolders().count(folder) == 0) return false;  // not one of ours
    if (!RemoveFolder(folder)) return false;
    MadeFolders().erase(folder);
    return true;
  } catch (...) {
    return false;
  }
}

void RemovePartFolders() noexcept {
  try {
    const std::set<std::string> folders = MadeFolders();
    for (const std::string& folder : folders) RemovePartFolder(folder);
  } catch (...) {
  }
}

void RemoveLeftPartFolders() noexcept {
  try {
    const std::string base = IncludeTrailingPathDelimiter(GetTempDir());
    if (base.size() <= 1) return;  // no temporary directory: nothing of ours anywhere
    for (const TSearchRec& entry : FindFiles(base + std::string(kPrefix) + "*", faAnyFile)) {
      DWORD process = 0;
      if ((entry.Attr & FILE_ATTRIBUTE_DIRECTORY) == 0 || !FolderProcess(entry.Name, process)) continue;
      if (!ProcessRuns(process)) RemoveFolder(base + entry.Name);
    }
  } catch (...) {
  }
}
