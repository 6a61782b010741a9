// How the WinSock access object finds, loads and resolves its library. The program
// uses the system's loader; tests substitute their own to play "no library" or
// "only wsock32.dll".
#pragma once

#include <windows.h>

#include <memory>
#include <string>

class TIpLibraryLoader {
 public:
  virtual ~TIpLibraryLoader() = default;
  // Whether the library file can be found (OpenFile with OF_EXIST).
  virtual bool Exists(const std::string& file_name) = 0;
  // LoadLibraryA; nullptr when it fails.
  virtual HMODULE Load(const std::string& file_name) = 0;
  // GetProcAddress; nullptr with the thread's last error set when the name is missing.
  virtual FARPROC Resolve(HMODULE module, const char* name) = 0;
  virtual void Unload(HMODULE module) = 0;
};

std::unique_ptr<TIpLibraryLoader> IpSystemLibraryLoader();
