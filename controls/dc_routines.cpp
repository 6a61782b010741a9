/*
 * Supplies integer, text-search and path helpers; the system directory functions share one buffer
 * reader, which returns an empty string when the call fails.
 */
#include "controls/dc_routines.h"

#include <windows.h>

#include "framework/exceptions.h"
#include "framework/strings.h"

namespace dc {

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

int PosFrom(std::string_view sub, std::string_view s, int start) {
  // The length test also keeps the unsigned subtraction below from wrapping.
  if (sub.empty() || s.empty() || s.size() < sub.size() || start < 1) return 0;
  size_t from = static_cast<size_t>(start) - 1;
  if (from > s.size() - sub.size()) return 0;
  // Seeking ab in abcab from 2 looks from offset 1, finds offset 3 and returns 4.
  size_t found = s.find(sub, from);
  return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

void RaiseError(const std::string& message) { throw Exception(message); }

std::string IncludeSlash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != '\\') result += '\\';
  return result;
}

namespace {
std::string FromSystemBuffer(UINT (*get)(LPWSTR, UINT)) {
  wchar_t buffer[MAX_PATH + 1] = L"";
  UINT length = get(buffer, MAX_PATH + 1);
  // A length above MAX_PATH is the size needed, not a path that was copied.
  if (length == 0 || length > MAX_PATH) return {};
  return IncludeSlash(FromWide(std::wstring_view(buffer, length)));
}
}  // namespace

std::string SystemDirectory() { return FromSystemBuffer(::GetSystemDirectoryW); }
std::string WindowsDirectory() { return FromSystemBuffer(::GetWindowsDirectoryW); }

std::string ProgramFilesDirectory() {
  std::string windows = WindowsDirectory();
  // A path without a drive letter gives an empty result; one on C: gives C:\Program Files\.
  if (windows.size() < 2 || windows[1] != ':') return {};
  return windows.substr(0, 2) + "\\Program Files\\";
}

}  // namespace dc
