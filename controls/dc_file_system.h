// An abstract file system for the edit controls, with the disk and an implementation
// that keeps files as resources of a program module ("TYPE\NAME").
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/classes.h"
#include "framework/files.h"  // before the methods named DeleteFile
#include "framework/handles.h"
#include "framework/streams.h"

class TFileSystem : public TComponent {
 public:
  explicit TFileSystem(TComponent* owner) : TComponent(owner) {}

  // Raise "Can't rename file %s to file %s" / "Can't delete file %S" on failure.
  virtual void RenameFileCheck(const std::string& old_name, const std::string& new_name);
  virtual void DeleteFileCheck(const std::string& name);
  virtual std::string GetCurrentDir() { return {}; }
  virtual void SetCurrentDir(const std::string& directory) { (void)directory; }
  virtual std::unique_ptr<TStream> OpenFile(const std::string& name, uint16_t mode) = 0;
  virtual int32_t FileAge(const std::string& name) { (void)name; return 0; }
  virtual bool RenameFile(const std::string& old_name, const std::string& new_name) {
    (void)old_name, (void)new_name;
    return true;
  }
  virtual bool IsReadOnly(const std::string& name) { (void)name; return false; }
  virtual bool DeleteFile(const std::string& name) { (void)name; return true; }
  virtual bool FileExists(const std::string& name) = 0;
  virtual std::string GetTempFileName(const std::string& name) { return name; }
  virtual std::string GetBackupFileName(const std::string& name);
  virtual bool IsResourceStore() { return false; }
};

// The ordinary disk.
class TWin32FileSystem : public TFileSystem {
 public:
  explicit TWin32FileSystem(TComponent* owner) : TFileSystem(owner) {}
  std::string GetCurrentDir() override;
  void SetCurrentDir(const std::string& directory) override;
  std::unique_ptr<TStream> OpenFile(const std::string& name, uint16_t mode) override;
  // The DOS date and time of the last write (date in the high word); -1 when missing.
  int32_t FileAge(const std::string& name) override;
  bool RenameFile(const std::string& old_name, const std::string& new_name) override;
  bool IsReadOnly(const std::string& name) override;
  bool DeleteFile(const std::string& name) override;
  bool FileExists(const std::string& name) override;
  // A new empty file in the name's directory, its prefix the name's first characters;
  // raises "Can't create temporary filename".
  std::string GetTempFileName(const std::string& name) override;
};

// A resource type: a number, or a name when `name` is not empty.
struct TResourceType {
  int id = 0;
  std::string name;
  bool operator==(const TResourceType&) const = default;
};

// "RCDATA\ABOUT.TXT" -> type 10, name "ABOUT": the extension is dropped, the part before
// the first backslash names the type ("RT_" + it among the system's type names, without
// regard to case, else a named type), the rest the resource. No backslash: type 0 and
// an empty name.
void ParseResourceFileName(std::string_view file_name, TResourceType& type, std::string& resource_name);
// The name of a numeric resource type ("RT_RCDATA"); empty for unknown numbers.
std::string ResourceTypeName(int type);

// Files kept as resources of the module FileName.
class TResFileSystem : public TFileSystem {
 public:
  explicit TResFileSystem(TComponent* owner) : TFileSystem(owner) {}
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& file_name);
  // A TResWriteStream on the resource the name gives.
  std::unique_ptr<TStream> OpenFile(const std::string& name, uint16_t mode) override;
  bool FileExists(const std::string& name) override;
  bool IsResourceStore() override { return true; }
  // The module, loaded as a data file on first use.
  HMODULE Module();

 private:
  std::string file_name_;
  ModuleHandle module_;
};

// Backup name rule: "report.txt" -> "report.~tx", "a.c" -> "a.~c", "readme" -> "readme.~".
std::string BackupFileName(std::string_view name);
