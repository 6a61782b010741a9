/*
 * Converts paths between the Windows form the tests use and the Unix form that programs outside
 * Wine need.
 */
#include "tests/engine_support/wine_paths.h"

#include <windows.h>

#include <algorithm>

#include "framework/strings.h"

std::string WinePath(const std::string& unix_path) {
  std::string path = "Z:" + unix_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string UnixPath(const std::string& windows_path) {
  using Convert = char*(CDECL*)(LPCWSTR);
  // Looked up at run time because only Wine's kernel32 exports it; a direct import would keep the
  // program from loading on Windows.
  static const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return windows_path;
  char* unix_path = convert(ToWide(windows_path).c_str());
  if (!unix_path) return windows_path;
  // Copied first, as the buffer belongs to the caller and is freed next.
  std::string result = unix_path;
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return result;
}
