// TIniFile over the system's private-profile functions.
#include "framework/inifile.h"

#include <windows.h>

#include <vector>

#include "framework/lists.h"
#include "framework/strings.h"

namespace {

// Long enough for any value the program keeps in an ini file.
constexpr DWORD kValueBuffer = 2048;
// Section listings grow up to this before giving up.
constexpr DWORD kMaxSectionBuffer = 1 << 20;

}  // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& fallback) const {
  // The call below returns the number of characters it copied, without the terminator, so n bounds
  // the view exactly. A value that does not fit is cut to 2047 characters, one less than
  // kValueBuffer, and no error is raised.
  std::vector<wchar_t> buffer(kValueBuffer);
  DWORD n = ::GetPrivateProfileStringW(ToWide(section).c_str(), ToWide(ident).c_str(), ToWide(fallback).c_str(),
                                       buffer.data(), kValueBuffer, ToWide(file_name_).c_str());
  return FromWide(std::wstring_view(buffer.data(), n));
}

// Decimal, "$" hex or "0x" hex; anything else gives the fallback.
int IniStrToIntDef(std::string text, int fallback) {
  // "0x1F" is rewritten as "$1F" before parsing. The size test leaves a bare "0x" alone, since it
  // has no digits to convert.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  return StrToIntDef(text, fallback);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& ident, int fallback) const {
  return IniStrToIntDef(ReadString(section, ident, ""), fallback);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& ident, bool fallback) const {
  // The fallback travels as 1 or 0, so it survives the comparison. A stored 2 or "$1" reads as
  // true, while a word such as "yes" is not a number and gives the fallback.
  return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

namespace {

// The system call reads null pointers as deletions: a null value removes the key, and a null ident
// removes the whole section. DeleteKey and EraseSection rely on this. A zero result becomes an
// exception, so callers have no return value to check.
void Write(const std::string& file, const wchar_t* section, const wchar_t* ident, const wchar_t* value) {
  if (!::WritePrivateProfileStringW(section, ident, value, ToWide(file).c_str())) {
    throw EIniFileException("Unable to write to " + file);
  }
}

}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value) {
  Write(file_name_, ToWide(section).c_str(), ToWide(ident).c_str(), ToWide(value).c_str());
}

void TIniFile::WriteInteger(const std::string& section, const std::string& ident, int value) {
  WriteString(section, ident, IntToStr(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

// Counts the keys, so a section that has a header but no keys is reported as missing.
bool TIniFile::SectionExists(const std::string& section) const {
  TStringList idents;
  ReadSection(section, idents);
  return idents.Count() > 0;
}

void TIniFile::ReadSection(const std::string& section, TStringList& idents) const {
  idents.BeginUpdate();
  idents.Clear();
  const std::wstring wsection = ToWide(section), wfile = ToWide(file_name_);
  std::vector<wchar_t> buffer(16384);
  DWORD n = 0;
  for (;;) {
    // A null key name asks for the names of the section's keys, each ended by a null character. A
    // listing that does not fit returns size - 2: with 16384 characters, n = 16382 doubles the
    // buffer to 32768 and asks again. After six doublings the size reaches kMaxSectionBuffer, and
    // whatever fits there is kept.
    n = ::GetPrivateProfileStringW(wsection.c_str(), nullptr, L"", buffer.data(), static_cast<DWORD>(buffer.size()),
                                   wfile.c_str());
    if (n + 2 < buffer.size() || buffer.size() >= kMaxSectionBuffer) break;  // n = size - 2: cut short
    buffer.resize(buffer.size() * 2);
  }
  for (DWORD at = 0; at < n;) {
    // The view ends at the next null, and the + 1 below steps over it: for names "ab" and "cd", at
    // goes 0, 3, 6.
    std::wstring_view name(buffer.data() + at);
    if (name.empty()) break;
    idents.Add(FromWide(name));
    at += static_cast<DWORD>(name.size()) + 1;
  }
  idents.EndUpdate();
}

void TIniFile::EraseSection(const std::string& section) {
  Write(file_name_, ToWide(section).c_str(), nullptr, nullptr);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& ident) {
  Write(file_name_, ToWide(section).c_str(), ToWide(ident).c_str(), nullptr);
}
