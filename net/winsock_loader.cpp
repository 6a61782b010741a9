/*
 * Forwards the loader interface straight to the Win32 calls and keeps no state, so the module
 * handle from Load stays with the caller, who passes it back to Unload.
 */
#include "net/winsock_loader.h"

namespace {

class TIpSystemLibraryLoader final : public TIpLibraryLoader {
 public:
  bool Exists(const std::string& file_name) override {
    OFSTRUCT info{};
    info.cBytes = sizeof(info);
    // OF_EXIST closes the file again after the test, so there is no handle to release.
    return ::OpenFile(file_name.c_str(), &info, OF_EXIST) != HFILE_ERROR;
  }
  HMODULE Load(const std::string& file_name) override { return ::LoadLibraryA(file_name.c_str()); }
  FARPROC Resolve(HMODULE module, const char* name) override { return ::GetProcAddress(module, name); }
  void Unload(HMODULE module) override { ::FreeLibrary(module); }
};

}  // namespace

std::unique_ptr<TIpLibraryLoader> IpSystemLibraryLoader() {
  return std::make_unique<TIpSystemLibraryLoader>();
}
