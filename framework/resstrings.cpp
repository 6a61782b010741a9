// Strings from the program's string tables.
#include "framework/resstrings.h"

#include <windows.h>

#include "framework/exceptions.h"
#include "framework/strings.h"

namespace {

// The string in place in the resource (no copy); false when the table lacks it.
bool FindString(unsigned id, std::wstring_view& text) {
  const wchar_t* data = nullptr;
  int length = ::LoadStringW(::GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&data), 0);
  if (length <= 0 || !data) return false;
  text = std::wstring_view(data, static_cast<size_t>(length));
  return true;
}

}  // namespace

std::string LoadResString(unsigned id) {
  std::wstring_view text;
  if (!FindString(id, text)) throw EResNotFound("Resource string " + std::to_string(id) + " not found");
  return FromWide(text);
}

std::string LoadResStringDef(unsigned id) {
  std::wstring_view text;
  return FindString(id, text) ? FromWide(text) : std::string();
}
