// Exception classes of the framework: every failure is an exception carrying its message text.
#pragma once

#include <exception>
#include <string>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }
  const char* what() const noexcept override { return message_.c_str(); }
  // Class name as the program shows it ("EConvertError", ...).
  virtual const char* ClassName() const { return "Exception"; }

 private:
  std::string message_;
};

#define PARLOX_DECLARE_EXCEPTION(Name, Base)                          \
  class Name : public Base {                                          \
   public:                                                             \
    using Base::Base;                                                  \
    const char* ClassName() const override { return #Name; }           \
  }

PARLOX_DECLARE_EXCEPTION(EAbort, Exception);
PARLOX_DECLARE_EXCEPTION(EConvertError, Exception);
PARLOX_DECLARE_EXCEPTION(EIntError, Exception);
PARLOX_DECLARE_EXCEPTION(ERangeError, EIntError);       // "Range check error"
PARLOX_DECLARE_EXCEPTION(EIntOverflow, EIntError);      // "Arithmetic overflow"
PARLOX_DECLARE_EXCEPTION(EDivByZero, EIntError);        // "Division by zero"
PARLOX_DECLARE_EXCEPTION(EListError, Exception);        // "List index out of bounds (%d)"
PARLOX_DECLARE_EXCEPTION(EStringListError, EListError);
PARLOX_DECLARE_EXCEPTION(EStreamError, Exception);
PARLOX_DECLARE_EXCEPTION(EFileStreamError, EStreamError);
PARLOX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError);
PARLOX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError);
PARLOX_DECLARE_EXCEPTION(EReadError, EStreamError);
PARLOX_DECLARE_EXCEPTION(EWriteError, EStreamError);
PARLOX_DECLARE_EXCEPTION(EInOutError, Exception);
PARLOX_DECLARE_EXCEPTION(EOutOfResources, Exception);
PARLOX_DECLARE_EXCEPTION(EOutOfMemory, Exception);
PARLOX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
PARLOX_DECLARE_EXCEPTION(EInvalidPointer, Exception);
PARLOX_DECLARE_EXCEPTION(EComponentError, Exception);
PARLOX_DECLARE_EXCEPTION(ERegistryException, Exception);
PARLOX_DECLARE_EXCEPTION(EIniFileException, Exception);  // "Unable to write to <file>"
PARLOX_DECLARE_EXCEPTION(EResNotFound, Exception);
PARLOX_DECLARE_EXCEPTION(EOSError, Exception);          // a failed system call: which call, and SysErrorMessage

// Raises EOSError "<call> failed: <system reason>" for GetLastError() (or the given code).
[[noreturn]] void RaiseLastOSError(const std::string& call);
[[noreturn]] void RaiseOSError(const std::string& call, unsigned long code);

// The message of the exception being handled (call inside a catch block): its text, or
// "Unknown exception" for one that is not a std::exception.
std::string CurrentExceptionMessage() noexcept;
