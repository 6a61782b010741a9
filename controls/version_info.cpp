/*
 * Loads a file's version resource through the Win32 version API and caches the decoded values. The
 * value accessors go through Read, which takes the raw block from LoadBlock, copies its contents
 * into values_ and sets read_; SetFileName clears read_ when the name changes. GetKeyValue
 * bypasses this cache and loads the block anew on each call. TStShellComponent applies the same
 * reader to shell32.dll.
 */
#include "version_info.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "framework/datetime.h"
#include "framework/files.h"
#include "framework/strings.h"

TStCustomVersionInfo::TStCustomVersionInfo(TComponent* owner) : TStComponent(owner) { SetFileName(""); }

void TStCustomVersionInfo::Loaded() {
  TStComponent::Loaded();
  if (file_name_.empty()) SetFileName("");
}

void TStCustomVersionInfo::SetFileName(const std::string& value) {
  // The check comes first, so a missing file raises before the stored name or the cache changes.
  if (!value.empty() && !FileExists(value)) RaiseStError<EStVersionInfoError>(stscOpenFileError);
  // Setting the same name again keeps the cached values; an empty name differs from a stored path
  // and so forces a new read.
  if (value != file_name_) read_ = false;
  file_name_ = value.empty() ? ParamStr0() : value;
}

double TStCustomVersionInfo::VersionToFloat(const std::string& text) {
  if (text.empty()) return 0;
  // The whole text when it is a plain decimal number.
  char* end = nullptr;
  double whole = std::strtod(text.c_str(), &end);
  // The character test rejects text that strtod would also accept, such as "1e5", " 12" or "inf".
  if (end && *end == '\0' && text.find_first_not_of("0123456789.") == std::string::npos &&
      std::count(text.begin(), text.end(), '.') <= 1) {
    return whole;
  }
  // Otherwise the first two components, when the second "." is among the first six characters.
  size_t first = text.find('.');
  size_t second = first == std::string::npos ? std::string::npos : text.find('.', first + 1);
  // In "4.72.3110.0" the second dot is at index 4, so the head is "4.72"; in "100.10.1" it is at
  // index 6 and the result is 0.
  if (second == std::string::npos || second >= 6) return 0;
  std::string head = text.substr(0, second);
  if (head.find_first_not_of("0123456789.") != std::string::npos) return 0;
  return std::strtod(head.c_str(), nullptr);
}

// Returns the raw resource and writes the path prefix for string values to *prefix. It raises when
// the translation entry is absent, which is why Read can query that entry again without a check.
std::string TStCustomVersionInfo::LoadBlock(std::string* prefix) {
  std::wstring name = ToWide(file_name_);
  DWORD handle = 0;
  ::SetLastError(0);
  DWORD size = ::GetFileVersionInfoSizeW(name.c_str(), &handle);
  if (size == 0) {
    DWORD error = ::GetLastError();
    // The two resource errors mean that the file has no version data; other errors count as a
    // failed read.
    RaiseStError<EStVersionInfoError>(error == ERROR_RESOURCE_TYPE_NOT_FOUND || error == ERROR_RESOURCE_DATA_NOT_FOUND
                                          ? stscNoVerInfo
                                          : stscVerInfoFail);
  }
  std::string block(size, '\0');
  if (!::GetFileVersionInfoW(name.c_str(), 0, size, block.data())) RaiseStError<EStVersionInfoError>(stscVerInfoFail);
  void* data = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length) || length < 4) {
    RaiseStError<EStVersionInfoError>(stscVerInfoFail);
  }
  uint32_t translation = *static_cast<uint32_t*>(data);
  char buffer[64];
  // The low word is the language and the high word the code page: 0x04B00409 gives
  // "StringFileInfo\040904B0\".
  std::snprintf(buffer, sizeof(buffer), "StringFileInfo\\%.4X%.4X\\", translation & 0xFFFF, translation >> 16);
  *prefix = buffer;
  return block;
}

const TStCustomVersionInfo::Values& TStCustomVersionInfo::Read() {
  if (read_) return values_;
  std::string prefix;
  std::string block = LoadBlock(&prefix);
  // Filled locally and moved into values_ at the end. The queried pointers lead into block, so
  // their contents must be copied before this method returns.
  Values v;
  void* data = nullptr;
  UINT length = 0;
  ::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &data, &length);
  v.translation = *static_cast<uint32_t*>(data);
  // A translation entry takes four bytes, so a length of 8 means two languages.
  v.language_count = length / 4;
  wchar_t language[256] = L"";
  ::VerLanguageNameW(v.translation & 0xFFFF, language, 256);
  v.language = FromWide(language);
  read_ = true;
  ++read_count_;
  if (!::VerQueryValueW(block.data(), L"\\", &data, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    // read_ was set above; without this reset the next accessor would return the old values_
    // instead of trying again.
    read_ = false;
    RaiseStError<EStVersionInfoError>(stscVerInfoFail);
  }
  auto* fixed = static_cast<VS_FIXEDFILEINFO*>(data);
  v.file_ms = fixed->dwFileVersionMS;
  v.file_ls = fixed->dwFileVersionLS;
  v.product_ms = fixed->dwProductVersionMS;
  v.product_ls = fixed->dwProductVersionLS;
  v.flags_mask = fixed->dwFileFlagsMask;
  v.flags = fixed->dwFileFlags;
  v.os = fixed->dwFileOS;
  v.type = fixed->dwFileType;
  v.subtype = fixed->dwFileSubtype;
  v.file_date = static_cast<double>(((fixed->dwFileDateLS & 0xFFFF) << 16) | (fixed->dwFileDateMS & 0xFFFF));
  // A missing or empty string gives "" here, whereas GetKeyValue raises for a missing key.
  auto value = [&](const char* key) -> std::string {
    void* text = nullptr;
    UINT chars = 0;
    std::wstring path = ToWide(prefix + key);
    if (!::VerQueryValueW(block.data(), path.c_str(), &text, &chars) || chars == 0) return "";
    std::wstring w(static_cast<wchar_t*>(text));
    return FromWide(w);
  };
  v.comments = value("Comments");
  v.company_name = value("CompanyName");
  v.file_description = value("FileDescription");
  v.file_version = value("FileVersion");
  v.internal_name = value("InternalName");
  v.legal_copyright = value("LegalCopyright");
  v.legal_trademarks = value("LegalTrademarks");
  v.original_filename = value("OriginalFilename");
  v.product_name = value("ProductName");
  v.product_version = value("ProductVersion");
  v.file_version_float = VersionToFloat(v.file_version);
  v.product_version_float = VersionToFloat(v.product_version);
  values_ = std::move(v);
  return values_;
}

std::string TStCustomVersionInfo::GetKeyValue(const std::string& key) {
  std::string prefix;
  std::string block = LoadBlock(&prefix);
  void* text = nullptr;
  UINT chars = 0;
  std::wstring path = ToWide(prefix + key);
  if (!::VerQueryValueW(block.data(), path.c_str(), &text, &chars)) RaiseStError<EStVersionInfoError>(stscBadVerInfoKey);
  return FromWide(std::wstring(static_cast<wchar_t*>(text)));
}

namespace {
// Windows hands out the same id for the same name in every process of the session, so programs can
// exchange data in this format.
const UINT g_shell_idlist_format = ::RegisterClipboardFormatW(L"Shell IDList Array");
}  // namespace

unsigned ShellIDListArrayFormat() { return g_shell_idlist_format; }

TStShellComponent::TStShellComponent(TComponent* owner) : TStComponent(owner) {
  wchar_t system_dir[MAX_PATH] = L"";
  ::GetSystemDirectoryW(system_dir, MAX_PATH);
  std::string shell = FromWide(system_dir) + "\\shell32.dll";
  // A version error on shell32.dll leaves the version at 0 instead of making the component's
  // construction fail.
  try {
    TStVersionInfo info(nullptr);
    info.SetFileName(shell);
    shell_version_ = info.FileVersionFloat();
  } catch (const EStVersionInfoError&) {
    shell_version_ = 0;
  }
}
