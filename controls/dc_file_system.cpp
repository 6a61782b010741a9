/*
 * Gives access to files through two kinds of file system: one works on disk files, the other on
 * the resources inside a single module file. In the second, a file name is really a resource path,
 * which ParseResourceFileName splits into a type and a name before a resource is looked up or
 * written. The module is loaded on demand and cached, and must be released before a write stream
 * on the same file is created. The Check methods turn a false result into an exception.
 */
#include "controls/dc_file_system.h"

#include <array>

#include "controls/dc_consts.h"
#include "controls/dc_resource_writer.h"
#include "framework/format.h"
#include "framework/strings.h"

namespace {

// The index is the numeric resource type, so the order must not change; empty strings hold the
// places of numbers without a name here.
constexpr std::array<const char*, 23> kResourceTypeNames = {
    "",          "RT_CURSOR", "RT_BITMAP", "RT_ICON",   "RT_MENU",         "RT_DIALOG",
    "RT_STRING", "RT_FONTDIR", "RT_FONT",  "RT_ACCELERATOR", "RT_RCDATA", "RT_MESSAGETABLE",
    "RT_GROUP_CURSOR", "",     "RT_GROUP_ICON", "",       "RT_VERSION",      "RT_DLGINCLUDE",
    "",          "RT_PLUGPLAY", "RT_VXD",  "RT_ANICURSOR", "RT_ANIICON",
};

DWORD AttributesOf(const std::string& name) { return ::GetFileAttributesW(ToWide(name).c_str()); }

}  // namespace

// ---- TFileSystem ---------------------------------------------------------------------

void TFileSystem::RenameFileCheck(const std::string& old_name, const std::string& new_name) {
  if (!RenameFile(old_name, new_name)) throw Exception(Format(DCResString(SDCCantRenameFile), old_name, new_name));
}

void TFileSystem::DeleteFileCheck(const std::string& name) {
  // A file that does not exist is no error; only a failed deletion throws.
  if (FileExists(name) && !DeleteFile(name)) throw Exception(Format(DCResString(SDCCantDeleteFile), name));
}

std::string TFileSystem::GetBackupFileName(const std::string& name) { return BackupFileName(name); }

std::string BackupFileName(std::string_view name) {
  std::string directory = ExtractFileDir(name);
  std::string file = ExtractFileName(name);
  std::string extension = ExtractFileExt(file);
  std::string base = file.substr(0, file.size() - extension.size());
  // The extension gains a tilde and is cut to four characters, dot included: "main.cpp" becomes
  // "main.~cp" and "a.c" becomes "a.~c". A name without an extension gets ".~".
  std::string backup = extension.empty() ? std::string(".~") : ("." + std::string("~") + extension.substr(1)).substr(0, 4);
  std::string result = directory.empty() ? std::string() : IncludeTrailingPathDelimiter(directory);
  return result + base + backup;
}

// ---- TWin32FileSystem ----------------------------------------------------------------

std::string TWin32FileSystem::GetCurrentDir() { return ::GetCurrentDir(); }
void TWin32FileSystem::SetCurrentDir(const std::string& directory) { ::SetCurrentDir(directory); }

std::unique_ptr<TStream> TWin32FileSystem::OpenFile(const std::string& name, uint16_t mode) {
  return std::make_unique<TFileStream>(name, mode);
}

// Returns the local modification time in DOS format, date in the high word and time in the low
// word, at a resolution of two seconds. Missing files, directories and times that cannot be
// converted give -1.
int32_t TWin32FileSystem::FileAge(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(ToWide(name).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  FILETIME local;
  WORD date = 0, time = 0;
  if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToDosDateTime(&local, &date, &time)) {
    return -1;
  }
  return static_cast<int32_t>((static_cast<uint32_t>(date) << 16) | time);
}

bool TWin32FileSystem::RenameFile(const std::string& old_name, const std::string& new_name) {
  return ::RenameFile(old_name, new_name);
}

bool TWin32FileSystem::IsReadOnly(const std::string& name) {
  DWORD attributes = AttributesOf(name);
  // A failed query returns a value with all bits set, so it is ruled out first; otherwise a
  // missing file would count as read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool TWin32FileSystem::DeleteFile(const std::string& name) { return ::DeleteFile(name); }
bool TWin32FileSystem::FileExists(const std::string& name) { return ::FileExists(name); }

std::string TWin32FileSystem::GetTempFileName(const std::string& name) {
  std::string directory = ExtractFilePath(name);
  if (directory.empty()) directory = ".";
  wchar_t buffer[MAX_PATH] = L"";
  // With 0 as the unique number, Windows picks a free name and also creates the empty file. It
  // uses at most the first three characters of the given name as a prefix.
  if (!::GetTempFileNameW(ToWide(directory).c_str(), ToWide(ExtractFileName(name)).c_str(), 0, buffer)) {
    throw Exception(DCResString(SDCCantCreateTempFileName));
  }
  return FromWide(buffer);
}

// ---- resource file names -------------------------------------------------------------

std::string ResourceTypeName(int type) {
  // Numbers outside the table give an empty string, just like the gaps within it.
  if (type < 0 || type >= static_cast<int>(kResourceTypeNames.size())) return {};
  return kResourceTypeNames[static_cast<size_t>(type)];
}

// "RCDATA\LOGO.bin" loses its extension and yields type.id 10 with the name "LOGO". A type not in
// the table, as in "MYTYPE\X", goes into type.name as text. Without a backslash both results stay
// empty.
void ParseResourceFileName(std::string_view file_name, TResourceType& type, std::string& resource_name) {
  std::string name = ChangeFileExt(file_name, "");
  type = TResourceType{};
  resource_name.clear();
  size_t slash = name.find('\\');
  if (slash == std::string::npos) return;
  std::string type_text = name.substr(0, slash);
  resource_name = name.substr(slash + 1);
  for (size_t i = 1; i < kResourceTypeNames.size(); ++i) {
    if (*kResourceTypeNames[i] && SameText("RT_" + type_text, kResourceTypeNames[i])) {
      type.id = static_cast<int>(i);
      return;
    }
  }
  type.name = type_text;
}

// ---- TResFileSystem ------------------------------------------------------------------

void TResFileSystem::SetFileName(const std::string& file_name) {
  if (file_name == file_name_) return;
  // Drops the module of the previous file, so the next Module call loads the new one.
  module_.reset();
  file_name_ = file_name;
}

HMODULE TResFileSystem::Module() {
  if (!module_) module_ = LoadModuleAsData(file_name_);
  return module_.get();
}

std::unique_ptr<TStream> TResFileSystem::OpenFile(const std::string& name, uint16_t mode) {
  TResourceType type;
  std::string resource_name;
  ParseResourceFileName(name, type, resource_name);
  module_.reset();  // the writer rewrites the file: no mapping of it may stay open
  return std::make_unique<TResWriteStream>(file_name_, mode, type, resource_name);
}

bool TResFileSystem::FileExists(const std::string& name) {
  TResourceType type;
  std::string resource_name;
  ParseResourceFileName(name, type, resource_name);
  // A local handle is used instead of the cached one, so the check leaves no mapping of the file
  // behind. A module that cannot be loaded counts as not containing the resource.
  ModuleHandle module;
  try {
    module = LoadModuleAsData(file_name_);
  } catch (const Exception&) {
    return false;
  }
  return FindModuleResource(module.get(), type, resource_name) != nullptr;
}
