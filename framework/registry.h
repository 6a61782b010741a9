// Registry access. Reading a value that is missing or of another type raises
// ERegistryException: "Failed to get data for '<name>'" when it is missing (or no key
// is open), "Invalid data type for '<name>'" when it has another type. A failed write
// raises "Failed to set data for '<name>'". Keys given with a leading "\" are taken
// from the root key, others from the open key (or the root key when none is open).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classes.h"
#include "handles.h"

class TRegistry : public TObject {
 public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER);
  ~TRegistry() override;

  HKEY RootKey() const { return root_; }
  void SetRootKey(HKEY root);
  const std::string& CurrentPath() const { return path_; }

  bool OpenKey(const std::string& key, bool can_create);
  bool OpenKeyReadOnly(const std::string& key);
  void CloseKey();
  bool KeyExists(const std::string& key);
  bool DeleteKey(const std::string& key);
  bool ValueExists(const std::string& name);
  bool DeleteValue(const std::string& name);
  std::vector<std::string> GetValueNames();
  std::vector<std::string> GetKeyNames();

  std::string ReadString(const std::string& name);      // REG_SZ or REG_EXPAND_SZ
  int32_t ReadInteger(const std::string& name);         // REG_DWORD
  bool ReadBool(const std::string& name);               // REG_DWORD != 0
  std::vector<uint8_t> ReadBinaryData(const std::string& name);
  void WriteString(const std::string& name, const std::string& value);
  void WriteInteger(const std::string& name, int32_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteBinaryData(const std::string& name, const void* data, size_t size);

 private:
  HKEY root_;
  RegKeyHandle key_;
  std::string path_;
};
