// SysErrorMessage: the system's text for an error code.
#include <windows.h>

#include "framework/files.h"
#include "framework/strings.h"

std::string SysErrorMessage(unsigned long code) {
  wchar_t buffer[512];
  DWORD n = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                             512, nullptr);
  std::wstring_view text(buffer, n);
  while (!text.empty() && (text.back() <= L' ' || text.back() == L'.')) text.remove_suffix(1);
  if (text.empty()) return "Unknown error " + std::to_string(code);
  return FromWide(text);
}
