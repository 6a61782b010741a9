// Writing resources into a program file through the system's resource-update service,
// and a memory stream that is written back into a module as a resource.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "controls/dc_file_system.h"
#include "framework/handles.h"
#include "framework/streams.h"

PARLOX_DECLARE_EXCEPTION(EDCResourceError, Exception);

// The module loaded as a data file; raises EOSError naming the file when it cannot be.
ModuleHandle LoadModuleAsData(const std::string& file_name);
// The resource of that type and name in the module, or nullptr.
HRSRC FindModuleResource(HMODULE module, const TResourceType& type, const std::string& name);

// Replaces (or adds) one resource of the file, keeping its others: true only when the
// update is begun, the resource set and the update committed. A read-only file is refused.
// On failure the file is left as it was and GetLastError holds the reason.
bool UpdateResourceFile(const std::string& file_name, const TResourceType& type, const std::string& name,
                        uint32_t size, const void* data, WORD language);

// A resource's bytes in memory. Changed contents are written back by Commit, which
// raises EDCResourceError "Error updating resource" when the file cannot be updated. The destructor commits what was not committed and hands a
// failure to the application's exception handler instead of raising it.
class TResWriteStream : public TMemoryStream {
 public:
  // Reads the resource unless mode is fmCreate (a missing resource reads as empty). It is
  // written back in the language it was found in (neutral for a new one), so that the
  // update replaces it instead of adding a second copy beside it.
  TResWriteStream(const std::string& module_file, uint16_t mode, const TResourceType& type,
                  const std::string& name);
  ~TResWriteStream() override;

  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;
  bool Modified() const { return modified_; }
  void Commit();

 private:
  bool modified_ = false;
  bool commit_failed_ = false;  // reported once; the destructor does not try again
  int64_t loaded_size_ = 0;
  WORD language_ = 0;
  std::string module_file_;
  TResourceType type_;
  std::string name_;
};
