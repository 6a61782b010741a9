/*
 * Reads texts by id from string tables stored as module resources and converts them from UTF-16 to
 * the ANSI code page. Open finds, loads and checks a table; GetAsciiString then locks it for each
 * lookup. Two shared tables open on first use, and one of them supplies the texts for this
 * reader's own errors.
 */
#include "controls/st_string_resource.h"

#include <memory>

#include "controls/str0_table.h"
#include "framework/checked.h"
#include "framework/format.h"
#include "framework/strings.h"

const char kStMessageTableName[] = "PARLOXAUX_STRINGS_ENGLISH";

namespace {

constexpr size_t kMaxNameLength = 255;

// Each table is opened once; a table that cannot be opened stays absent (its openers'
// own errors would need it).
struct OwnTable {
  const char* name;
  std::unique_ptr<TStStringResource> reader;
  bool tried = false;

  TStStringResource* Get() {
    if (!tried) {
      // Set before the attempt because a failing open raises through RaiseReaderError, which asks
      // for the reader's texts and may come back to this same table. The nested call then gets
      // null instead of opening it again without end.
      tried = true;
      try {
        reader = std::make_unique<TStStringResource>(::GetModuleHandleW(nullptr), name);
      } catch (const Exception&) {
      }
    }
    return reader.get();
  }
};

OwnTable g_reader_texts{"STSRMGR_STRINGS", nullptr};
OwnTable g_messages{kStMessageTableName, nullptr};

[[noreturn]] void RaiseReaderError(uint32_t id, const TFormatArg& argument) {
  TStStringResource* texts = StringResourceMessages();
  std::string text = texts ? texts->GetAsciiString(id) : std::string();
  // Without a text the error still carries its number.
  if (text.empty()) text = "String resource error " + IntToStr(id);
  std::string message;
  try {
    message = FormatArgs(text, {argument});
  } catch (const EConvertError&) {
    message = text;
  }
  throw ETpsStringResourceError(message);
}

[[noreturn]] void RaiseReaderError(uint32_t id) { RaiseReaderError(id, TFormatArg(std::string_view())); }

}  // namespace

TStStringResource* StringResourceMessages() { return g_reader_texts.Get(); }
TStStringResource* StMessageTable() { return g_messages.Get(); }

TStStringResource::TStStringResource(HINSTANCE instance, const std::string& resource_name) {
  if (!resource_name.empty()) Open(instance, resource_name);
}

TStStringResource::~TStStringResource() {
  Unlock();
  if (resource_) ::FreeResource(resource_);
}

void TStStringResource::Open(HINSTANCE instance, const std::string& resource_name) {
  Unlock();
  if (resource_) ::FreeResource(resource_);
  resource_ = nullptr;
  size_ = 0;
  std::wstring name = ToWide(resource_name.substr(0, kMaxNameLength));
  HMODULE module = instance;
  HRSRC info = module ? ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10)) : nullptr;
  // A null instance, or a module without the table, falls back to the running program's own
  // resources.
  if (!info) {
    module = ::GetModuleHandleW(nullptr);
    info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));
  }
  if (!info) RaiseReaderError(srResourceNotFound, resource_name);
  resource_ = ::LoadResource(module, info);
  if (!resource_) RaiseReaderError(srCannotOpen, resource_name);
  size_ = ::SizeofResource(module, info);
  const uint8_t* data = Lock();
  // The layout is checked once here; lookups do not repeat it.
  Str0Table::Layout layout = Str0Table::Check(data, size_);
  Unlock();
  if (layout != Str0Table::Layout::kValid) RaiseReaderError(srInvalidResource);
}

// Raises instead of returning null, so callers can use the pointer untested.
const uint8_t* TStStringResource::Lock() {
  locked_ = resource_ ? static_cast<const uint8_t*>(::LockResource(resource_)) : nullptr;
  if (!locked_) RaiseReaderError(srCannotLock);
  return locked_;
}

// An unknown id gives an empty string unless RaiseOnMissing is set. The text is copied out before
// Unlock, so nothing points into the table afterwards.
std::string TStStringResource::GetAsciiString(uint32_t id) {
  Str0Table table(Lock(), size_);
  std::u16string text;
  bool found = table.Find(id, text);
  Unlock();
  if (!found) {
    if (RaiseOnMissing) RaiseReaderError(srStringNotFound, static_cast<int64_t>(id));
    return {};
  }
  // The conversion below fails on a zero length, so an empty text returns early.
  if (text.empty()) return {};
  const auto* units = reinterpret_cast<const wchar_t*>(text.data());
  int length = checked::Cast<int>(text.size());
  // The first call just measures. The explicit length means no terminator is counted: five ASCII
  // letters give 5 bytes, and the second call fills exactly those.
  int bytes = ::WideCharToMultiByte(CP_ACP, 0, units, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) ::WideCharToMultiByte(CP_ACP, 0, units, length, result.data(), bytes, nullptr, nullptr);
  return result;
}
