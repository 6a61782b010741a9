// Exceptions of the socket layer and the texts of WinSock error codes.
#pragma once

#include <string>

#include "framework/exceptions.h"
#include "net/ip_base.h"

// A WinSock function that cannot be resolved in the loaded library.
PARLOX_DECLARE_EXCEPTION(EIpAccessException, EIpBaseException);
// A property that may not change while a socket exists.
PARLOX_DECLARE_EXCEPTION(EIpActiveError, EIpBaseException);
// An address index out of range.
PARLOX_DECLARE_EXCEPTION(EIpIndexError, EIpBaseException);
// An operation names a socket the component does not hold.
PARLOX_DECLARE_EXCEPTION(EIpNoSocketError, EIpBaseException);
// Misuse of the socket API (stream mode without a stream).
PARLOX_DECLARE_EXCEPTION(EIpProgrammerError, EIpBaseException);

// A failed WinSock call.
class EIpWinSockError : public EIpBaseException {
 public:
  // "WinSock Error (<code>): <text>, on API '<api>'".
  EIpWinSockError(int code, const std::string& api_name);
  // A plain message; ErrorCode() is 0.
  explicit EIpWinSockError(std::string message) : EIpBaseException(std::move(message)) {}
  // A plain message with a code.
  EIpWinSockError(std::string message, int code)
      : EIpBaseException(std::move(message)), error_code_(code) {}
  const char* ClassName() const override { return "EIpWinSockError"; }
  int ErrorCode() const { return error_code_; }

 private:
  int error_code_ = 0;
};

// WinSock error codes the layer names itself.
enum : int {
  kIpErrWouldBlock = 10035,      // WSAEWOULDBLOCK
  kIpErrNotConnected = 10057,    // WSAENOTCONN
  kIpErrConnReset = 10054,       // WSAECONNRESET
  kIpErrInvalid = 10022,         // WSAEINVAL
  kIpErrNoProtoOpt = 10042,      // WSAENOPROTOOPT
  kIpErrAddrNotAvail = 10049,    // WSAEADDRNOTAVAIL
  kIpErrHostNotFound = 11001,    // WSAHOST_NOT_FOUND
  kIpErrNoData = 11004,          // WSANO_DATA
  kIpErrLineTooLong = 8001,      // a received line exceeded the line store
};

// The text of a WinSock error code: the program's own table (a string-table resource
// whose ids are the codes), else the operating system's message for the code.
std::string IpWinSockErrorText(int code);
// "WinSock Error (%d): %s, on API '%s'".
std::string IpWinSockErrorMessage(int code, const std::string& api_name);

// Names of asynchronous look-up kinds (0-3) and of single FD_ event bits; "" otherwise.
std::string IpLookupKindName(int kind);
std::string IpSockEventName(int event);
