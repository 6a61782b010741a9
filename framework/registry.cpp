// TRegistry over the wide registry API.
#include "framework/registry.h"

#include <cstring>

#include "framework/strings.h"

namespace {

// Being [[noreturn]], these helpers let a caller go straight on after its check without a return.
[[noreturn]] void RaiseGetFailed(const std::string& name) {
  throw ERegistryException("Failed to get data for '" + name + "'");
}
[[noreturn]] void RaiseInvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}
[[noreturn]] void RaiseSetFailed(const std::string& name) {
  throw ERegistryException("Failed to set data for '" + name + "'");
}

// An empty key counts as relative, so it names the base key itself.
bool IsRelative(const std::string& key) { return key.empty() || key[0] != '\\'; }

// The registry calls want a sub-key path without a leading backslash: "\A\B" becomes "A\B".
std::string WithoutLeadingDelimiter(const std::string& key) { return IsRelative(key) ? key : key.substr(1); }

}  // namespace

TRegistry::TRegistry(HKEY root) : root_(root) {}

TRegistry::~TRegistry() = default;

void TRegistry::SetRootKey(HKEY root) {
  if (root == root_) return;
  // The open key and its path lie under the old root, so they are dropped first.
  CloseKey();
  root_ = root;
}

void TRegistry::CloseKey() {
  key_.reset();
  path_.clear();
}

namespace {

// The key a relative name starts from: the open key, or the root key when none is open.
HKEY BaseKey(HKEY root, HKEY current, const std::string& key) {
  return IsRelative(key) && current ? current : root;
}

}  // namespace

// Opens with full access, and with can_create makes a missing key. On failure the key open before
// stays open with its path unchanged, as key_ and path_ are set after the check.
bool TRegistry::OpenKey(const std::string& key, bool can_create) {
  const std::string sub = WithoutLeadingDelimiter(key);
  const std::wstring wide = ToWide(sub);
  // The base may be the very handle key_ owns, so key_ must not be reset before the call below has
  // used it.
  HKEY base = BaseKey(root_, key_.get(), key);
  HKEY opened = nullptr;
  LONG rc = can_create ? ::RegCreateKeyExW(base, wide.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                           nullptr, &opened, nullptr)
                       : ::RegOpenKeyExW(base, wide.c_str(), 0, KEY_ALL_ACCESS, &opened);
  if (rc != ERROR_SUCCESS) return false;
  // Worked out before key_ is replaced, as it needs the old key and path: with "A" open, "B" gives
  // "A\B" and "\B" gives "B".
  std::string path = IsRelative(key) && key_ && !path_.empty() ? path_ + "\\" + sub : sub;
  key_.reset(opened);
  path_ = std::move(path);
  return true;
}

// Takes the steps of OpenKey with read access and no creation, so writes through this key fail for
// lack of rights and raise.
bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  const std::string sub = WithoutLeadingDelimiter(key);
  HKEY base = BaseKey(root_, key_.get(), key);
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(base, ToWide(sub).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  std::string path = IsRelative(key) && key_ && !path_.empty() ? path_ + "\\" + sub : sub;
  key_.reset(opened);
  path_ = std::move(path);
  return true;
}

// Probes with a handle of its own, so key_ and path_ stay as they are. A key that may not be read
// also gives false.
bool TRegistry::KeyExists(const std::string& key) {
  HKEY opened = nullptr;
  HKEY base = BaseKey(root_, key_.get(), key);
  if (::RegOpenKeyExW(base, ToWide(WithoutLeadingDelimiter(key)).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
    return false;
  }
  ::RegCloseKey(opened);
  return true;
}

// Deletes the key with everything under it.
bool TRegistry::DeleteKey(const std::string& key) {
  // An empty path would name the base key itself, and the tree deletion would then empty the open
  // key or the root.
  if (WithoutLeadingDelimiter(key).empty() || !KeyExists(key)) return false;
  HKEY base = BaseKey(root_, key_.get(), key);
  const std::wstring wide = ToWide(WithoutLeadingDelimiter(key));
  ::RegDeleteTreeW(base, wide.c_str());
  ::RegDeleteKeyW(base, wide.c_str());
  // The answer comes from looking again, not from the results of the two calls above.
  return !KeyExists(key);
}

// Asks for neither type nor data, so a value of any type counts.
bool TRegistry::ValueExists(const std::string& name) {
  return key_ && ::RegQueryValueExW(key_.get(), ToWide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& name) {
  return key_ && ::RegDeleteValueW(key_.get(), ToWide(name).c_str()) == ERROR_SUCCESS;
}

std::vector<std::string> TRegistry::GetValueNames() {
  std::vector<std::string> names;
  if (!key_) return names;
  DWORD count = 0, max_length = 0;
  if (::RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &max_length, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
    return names;
  }
  // max_length leaves out the terminating zero, which the call needs room for: a longest name of 5
  // takes a buffer of 6.
  std::wstring buffer(max_length + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    // Goes in as the buffer size and comes back as the name's length, so it is set anew for each
    // name.
    DWORD length = max_length + 1;
    // A failure, such as a value deleted since the count was taken, ends the list with the names
    // found so far.
    if (::RegEnumValueW(key_.get(), i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(FromWide(std::wstring_view(buffer.data(), length)));
  }
  return names;
}

// Works as GetValueNames does, on the direct sub-keys; the names are not full paths.
std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> names;
  if (!key_) return names;
  DWORD count = 0, max_length = 0;
  if (::RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, &count, &max_length, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
    return names;
  }
  std::wstring buffer(max_length + 1, L'\0');
  for (DWORD i = 0; i < count; ++i) {
    DWORD length = max_length + 1;
    if (::RegEnumKeyExW(key_.get(), i, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(FromWide(std::wstring_view(buffer.data(), length)));
  }
  return names;
}

namespace {

// The raw value and its type; raises "Failed to get data" when it cannot be read.
std::vector<BYTE> QueryValue(HKEY key, const std::string& name, DWORD& type) {
  if (!key) RaiseGetFailed(name);
  const std::wstring wide = ToWide(name);
  // The size is asked for first, then the data; a value that grows between the two calls is asked
  // for again from the start.
  for (;;) {
    DWORD size = 0;
    if (::RegQueryValueExW(key, wide.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) RaiseGetFailed(name);
    std::vector<BYTE> data(size);
    LONG rc = ::RegQueryValueExW(key, wide.c_str(), nullptr, &type, data.data(), &size);
    if (rc == ERROR_MORE_DATA) continue;  // grew in between
    if (rc != ERROR_SUCCESS) RaiseGetFailed(name);
    // The value may also have shrunk, so the buffer is cut to the bytes really read.
    data.resize(size);
    return data;
  }
}

}  // namespace

std::string TRegistry::ReadString(const std::string& name) {
  DWORD type = 0;
  std::vector<BYTE> data = QueryValue(key_.get(), name, type);
  // REG_EXPAND_SZ text is returned as stored, with its %NAME% parts not expanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) RaiseInvalidType(name);
  // Stored text need not end in a zero or have an even size: 7 bytes give 3 characters, and the
  // text ends at the first zero or else at the end of the data.
  std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  size_t nul = text.find(L'\0');
  if (nul != std::wstring_view::npos) text = text.substr(0, nul);
  return FromWide(text);
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  DWORD type = 0;
  std::vector<BYTE> data = QueryValue(key_.get(), name, type);
  if (type != REG_DWORD || data.size() != sizeof(DWORD)) RaiseInvalidType(name);
  DWORD value = 0;
  std::memcpy(&value, data.data(), sizeof value);
  // The bits are kept, so 0xFFFFFFFF reads as -1, matching the cast in WriteInteger.
  return static_cast<int32_t>(value);
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
  DWORD type = 0;
  std::vector<BYTE> data = QueryValue(key_.get(), name, type);
  if (type != REG_BINARY && type != REG_NONE) RaiseInvalidType(name);
  return std::vector<uint8_t>(data.begin(), data.end());
}

namespace {

void SetValue(HKEY key, const std::string& name, DWORD type, const void* data, size_t size) {
  // The size is tested before the cast to DWORD, which would cut 0x100000001 down to 1.
  if (!key || size > 0xFFFFFFFFu ||
      ::RegSetValueExW(key, ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) !=
          ERROR_SUCCESS) {
    RaiseSetFailed(name);
  }
}

}  // namespace

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  std::wstring wide = ToWide(value);
  // The size is in bytes and includes the terminating zero: "abc" gives (3 + 1) * 2 = 8.
  SetValue(key_.get(), name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  DWORD dword = static_cast<DWORD>(value);
  SetValue(key_.get(), name, REG_DWORD, &dword, sizeof dword);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const std::string& name, const void* data, size_t size) {
  SetValue(key_.get(), name, REG_BINARY, data, size);
}
