#include "framework/exceptions.h"

#include <windows.h>

#include "framework/files.h"

void RaiseOSError(const std::string& call, unsigned long code) {
  throw EOSError(call + " failed: " + SysErrorMessage(code));
}

void RaiseLastOSError(const std::string& call) { RaiseOSError(call, ::GetLastError()); }

std::string CurrentExceptionMessage() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& e) {
      return e.what();  // an Exception's what() is its message
    } catch (...) {
    }
    return "Unknown exception";
  } catch (...) {
    return {};  // no memory for the text
  }
}
