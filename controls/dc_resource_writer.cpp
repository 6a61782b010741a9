/*
 * Reads one resource of a module into memory and writes it back through the system's update calls.
 * TResWriteStream copies the bytes and the language on construction and lets go of the module
 * before an update begins. Writes and resizes mark it modified, and Commit hands the contents to
 * UpdateResourceFile. A failed update is remembered until the next change, so the destructor does
 * not repeat it.
 */
#include "controls/dc_resource_writer.h"

#include "controls/dc_consts.h"
#include "framework/application.h"
#include "framework/checked.h"
#include "framework/strings.h"

namespace {

// The type and name as the resource functions take them.
struct ResourceIds {
  std::wstring type_text, name_text;
  LPCWSTR type = nullptr, name = nullptr;
  // The pointers lead into this object's own strings, so it must outlive their use and not be
  // copied. An empty type name means that the type is a number.
  ResourceIds(const TResourceType& t, const std::string& n) : type_text(ToWide(t.name)), name_text(ToWide(n)) {
    type = t.name.empty() ? MAKEINTRESOURCEW(t.id) : type_text.c_str();
    name = name_text.c_str();
  }
};

// The first language the module holds the resource in (0 when none).
WORD FirstLanguage(HMODULE module, const ResourceIds& ids) {
  WORD language = 0;
  ::EnumResourceLanguagesW(
      module, ids.type, ids.name,
      [](HMODULE, LPCWSTR, LPCWSTR, WORD found, LONG_PTR param) -> BOOL {
        *reinterpret_cast<WORD*>(param) = found;
        // Stops at the first language found; with none, 0 stays.
        return FALSE;
      },
      reinterpret_cast<LONG_PTR>(&language));
  return language;
}

}  // namespace

ModuleHandle LoadModuleAsData(const std::string& file_name) {
  ModuleHandle module(::LoadLibraryExW(ToWide(file_name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  if (!module) RaiseLastOSError("LoadLibraryEx(" + file_name + ")");
  return module;
}

HRSRC FindModuleResource(HMODULE module, const TResourceType& type, const std::string& name) {
  // A null module would make FindResourceW search the running program itself.
  if (!module || (type.id == 0 && type.name.empty())) return nullptr;
  ResourceIds ids(type, name);
  return ::FindResourceW(module, ids.name, ids.type);
}

bool UpdateResourceFile(const std::string& file_name, const TResourceType& type, const std::string& name,
                        uint32_t size, const void* data, WORD language) {
  // A read-only file is refused for every user, as Windows refuses it (an administrator
  // under Wine could write it otherwise).
  DWORD attributes = ::GetFileAttributesW(ToWide(file_name).c_str());
  // Attributes that cannot be read are let through, so that BeginUpdateResourceW reports the
  // reason.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    ::SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  HANDLE update = ::BeginUpdateResourceW(ToWide(file_name).c_str(), FALSE);
  if (!update) return false;
  ResourceIds ids(type, name);
  if (!::UpdateResourceW(update, ids.type, ids.name, language, const_cast<void*>(data), size)) {
    // Discarding the update may change the last error, so the reason is kept and set again.
    DWORD error = ::GetLastError();
    ::EndUpdateResourceW(update, TRUE);
    ::SetLastError(error);
    return false;
  }
  return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

TResWriteStream::TResWriteStream(const std::string& module_file, uint16_t mode, const TResourceType& type,
                                 const std::string& name)
    : module_file_(module_file), type_(type), name_(name) {
  if (mode == fmCreate) return;
  ModuleHandle module = LoadModuleAsData(module_file);
  HRSRC resource = FindModuleResource(module.get(), type, name);
  if (!resource) return;
  language_ = FirstLanguage(module.get(), ResourceIds(type, name));
  DWORD size = ::SizeofResource(module.get(), resource);
  HGLOBAL loaded = ::LoadResource(module.get(), resource);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return;
  // The base's Write is named outright, since this class's own would mark the stream modified. The
  // copy is needed because the locked bytes go away with the module.
  TMemoryStream::Write(bytes, size);
  TMemoryStream::Seek(0, TSeekOrigin::soBeginning);
  loaded_size_ = size;
}

TResWriteStream::~TResWriteStream() {
  if (commit_failed_) return;
  try {
    Commit();
  } catch (...) {
    // An exception must not leave a destructor, so it ends with the application's handler.
    if (Application) Application->HandleException(this);
  }
}

int64_t TResWriteStream::Write(const void* buffer, int64_t count) {
  modified_ = true;
  commit_failed_ = false;
  return TMemoryStream::Write(buffer, count);
}

void TResWriteStream::SetSize(int64_t size) {
  modified_ = true;
  commit_failed_ = false;
  TMemoryStream::SetSize(size);
}

void TResWriteStream::Commit() {
  // Overwriting 4 of 120 bytes leaves the size at 120, so the flag is needed beside the size. An
  // untouched new stream (size 0, loaded 0) writes nothing.
  if (!modified_ && Size() == loaded_size_) return;
  uint32_t size = checked::Cast<uint32_t>(Size());
  if (!UpdateResourceFile(module_file_, type_, name_, size, Memory(), language_)) {
    commit_failed_ = true;
    throw EDCResourceError(DCResString(SDCErrorUpdatingResource));
  }
  // Reset after a successful update, so that a second Commit, or the destructor, finds nothing to
  // do.
  modified_ = false;
  loaded_size_ = Size();
}
