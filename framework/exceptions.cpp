#include "framework/exceptions.h"

#include <windows.h>

#include "framework/files.h"

void RaiseOSError(const std::string& call, unsigned long code) {
  throw EOSError(call + " failed: " + SysErrorMessage(code));
}

void RaiseLastOSError(const std::string& call) { RaiseOSError(call, ::GetLastError()); }
