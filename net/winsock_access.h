// Run-time access to WinSock: the library ("ws2_32.dll", else "wsock32.dll") is loaded
// when the access object is created and every function is resolved by name on first use.
// Nothing in the program links WinSock; every socket call goes through this object.
#pragma once

#include <winsock2.h>

#include <array>
#include <cstdint>
#include <memory>

#include "net/ip_base.h"
#include "net/winsock_errors.h"
#include "net/winsock_loader.h"

#define PARLOX_WINSOCK_FUNCTIONS(X)                                                          \
  X(bind) X(closesocket) X(connect) X(gethostbyname) X(gethostname) X(getpeername)            \
  X(getsockname) X(getsockopt) X(htons) X(inet_addr) X(inet_ntoa) X(ntohl) X(ntohs) X(recv)   \
  X(recvfrom) X(send) X(sendto) X(setsockopt) X(shutdown) X(socket) X(WSAAsyncSelect)         \
  X(WSACancelAsyncRequest) X(WSACleanup) X(WSAGetLastError) X(WSAStartup)

// One record of the library table.
struct TIpWinSockLibrary {
  uint16_t Version;      // requested from WSAStartup
  uint32_t ListenBacklog;
  const char* FileName;
};
// Record 1 "wsock32.dll" (1.1), record 2 "ws2_32.dll" (2.2); tried from the last.
extern const std::array<TIpWinSockLibrary, 2> kIpWinSockLibraries;

class TIpWinSockAccess : public TIpBaseAccess {
 public:
  // Loads the library and calls WSAStartup; without a library nothing is loaded and
  // every entry point raises EIpAccessException. A failing WSAStartup raises
  // EIpWinSockError(result, "WSAStartup").
  TIpWinSockAccess();
  explicit TIpWinSockAccess(std::unique_ptr<TIpLibraryLoader> loader);
  ~TIpWinSockAccess() override;

  HMODULE Module() const { return module_; }
  // 1 or 2 (the library record loaded), 0 when none.
  int LibraryIndex() const { return library_index_; }
  uint32_t ListenBacklog() const;
  const WSADATA& WsaData() const { return wsa_data_; }

  enum class TFunction {
#define PARLOX_WINSOCK_ENUM(name) name,
    PARLOX_WINSOCK_FUNCTIONS(PARLOX_WINSOCK_ENUM)
#undef PARLOX_WINSOCK_ENUM
    Count
  };
  static const char* FunctionName(TFunction f);

  // The entry point of a function: resolved by name on first use and cached. Raises
  // EIpAccessException "Win32 error loading '<name>' pointer: <system message>".
  FARPROC Entry(TFunction f);

  // Typed accessors (sendEntry()) and calls through them (send(...)).
#define PARLOX_WINSOCK_ACCESSOR(name)                                                       \
  decltype(&::name) name##Entry() {                                                          \
    return reinterpret_cast<decltype(&::name)>(reinterpret_cast<void (*)()>(Entry(TFunction::name))); \
  }                                                                                          \
  template <class... A>                                                                      \
  auto name(A... args) {                                                                     \
    return name##Entry()(args...);                                                           \
  }
  PARLOX_WINSOCK_FUNCTIONS(PARLOX_WINSOCK_ACCESSOR)
#undef PARLOX_WINSOCK_ACCESSOR

 private:
  void Load();

  std::unique_ptr<TIpLibraryLoader> loader_;
  HMODULE module_ = nullptr;
  WSADATA wsa_data_{};
  int library_index_ = 0;
  std::array<FARPROC, static_cast<size_t>(TFunction::Count)> entries_{};
};

// The process-wide access object, created on first use (before the first socket) and
// freed at exit.
TIpWinSockAccess& IpWinSockAccess();
// Replaces the process-wide object (tests with a substitute library); returns the old one.
std::unique_ptr<TIpWinSockAccess> IpReplaceWinSockAccess(std::unique_ptr<TIpWinSockAccess> access);
