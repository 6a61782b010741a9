/*
 * Turns WinSock error codes into messages and gives names to look-up kinds and socket events. The
 * exception's constructor builds its message through IpWinSockErrorMessage, which takes the text
 * from the program's table or else from the system.
 */
#include "net/winsock_errors.h"

#include "framework/files.h"
#include "framework/format.h"
#include "framework/resstrings.h"

namespace {

// The 73 codes of the program's error-text table (resources/net_winsock.rc, ids = codes).
bool InErrorTable(int code) {
  switch (code) {
    case 10004: case 10009: case 10013: case 10014: case 10022: case 10024:
      return true;
    default:
      // The ranges hold 37, 3, 12 and 15 codes, which with the six above make 73. A text added to
      // the resource is not used until its code is listed here.
      return (code >= 10035 && code <= 10071) || (code >= 10091 && code <= 10093) ||
             (code >= 10101 && code <= 10112) || (code >= 11001 && code <= 11015);
  }
}

}  // namespace

EIpWinSockError::EIpWinSockError(int code, const std::string& api_name)
    : EIpBaseException(IpWinSockErrorMessage(code, api_name)), error_code_(code) {}

std::string IpWinSockErrorText(int code) {
  if (InErrorTable(code)) {
    std::string text = LoadResStringDef(static_cast<unsigned>(code));
    // An empty table text falls through to the system's message.
    if (!text.empty()) return text;
  }
  return SysErrorMessage(static_cast<unsigned long>(code));
}

std::string IpWinSockErrorMessage(int code, const std::string& api_name) {
  return Format("WinSock Error (%d): %s, on API '%s'", code, IpWinSockErrorText(code), api_name);
}

std::string IpLookupKindName(int kind) {
  switch (kind) {
    case 0: return "WsaAsyncGetHostByName";
    case 1: return "WsaAsyncGetHostByAddr";
    case 2: return "WsaAsyncGetServByName";
    case 3: return "WsaAsyncGetServByPort";
    default: return "";
  }
}

std::string IpSockEventName(int event) {
  // Only single bits have names; a combined mask such as 3 gives an empty string.
  switch (event) {
    case 1: return "Fd_Read";
    case 2: return "Fd_Write";
    case 4: return "Fd_Oob";
    case 8: return "Fd_Accept";
    case 16: return "Fd_Connect";
    case 32: return "Fd_Close";
    default: return "";
  }
}
