/*
 * Loads a WinSock library at run time, starts it and hands out its functions by name. Load picks
 * the library in the constructor, and each call then goes through Entry, which fills a table of
 * pointers on demand. One object held by GlobalAccess serves the process until
 * IpReplaceWinSockAccess swaps it.
 */
#include "net/winsock_access.h"

#include "framework/files.h"
#include "framework/format.h"

const std::array<TIpWinSockLibrary, 2> kIpWinSockLibraries = {{
    {0x0101, 5, "wsock32.dll"},
    {0x0202, 0x7FFFFFFF, "ws2_32.dll"},
}};

namespace {

const char* const kFunctionNames[] = {
#define PARLOX_WINSOCK_NAME(name) #name,
    PARLOX_WINSOCK_FUNCTIONS(PARLOX_WINSOCK_NAME)
#undef PARLOX_WINSOCK_NAME
};
// Names and enum values come from the same macro list, so a TFunction value is also the index of
// its name.
static_assert(std::size(kFunctionNames) == static_cast<size_t>(TIpWinSockAccess::TFunction::Count));

std::unique_ptr<TIpWinSockAccess>& GlobalAccess() {
  static std::unique_ptr<TIpWinSockAccess> access;
  return access;
}

}  // namespace

TIpWinSockAccess::TIpWinSockAccess() : TIpWinSockAccess(IpSystemLibraryLoader()) {}

TIpWinSockAccess::TIpWinSockAccess(std::unique_ptr<TIpLibraryLoader> loader)
    : loader_(std::move(loader)) {
  Load();
}

void TIpWinSockAccess::Load() {
  // The decrement sits in the test because i is unsigned and would wrap below 0. A library that
  // exists but does not load leads on to the next record.
  for (size_t i = kIpWinSockLibraries.size(); i-- > 0;) {
    const TIpWinSockLibrary& library = kIpWinSockLibraries[i];
    if (!loader_->Exists(library.FileName)) continue;
    module_ = loader_->Load(library.FileName);
    if (module_) {
      library_index_ = static_cast<int>(i) + 1;
      break;
    }
  }
  if (!module_) return;
  // This call resolves through Entry and therefore needs module_ to be set already.
  const int result = WSAStartup(kIpWinSockLibraries[library_index_ - 1].Version, &wsa_data_);
  if (result != 0) {
    // The destructor does not run when the constructor throws, so the library is released here.
    loader_->Unload(module_);
    module_ = nullptr;
    throw EIpWinSockError(result, "WSAStartup");
  }
}

TIpWinSockAccess::~TIpWinSockAccess() {
  if (!module_) return;
  try {
    WSACleanup();
  } catch (const EIpAccessException&) {
    // A library without WSACleanup is unloaded all the same.
  }
  loader_->Unload(module_);
  module_ = nullptr;
}

uint32_t TIpWinSockAccess::ListenBacklog() const {
  return library_index_ == 0 ? 0 : kIpWinSockLibraries[library_index_ - 1].ListenBacklog;
}

const char* TIpWinSockAccess::FunctionName(TFunction f) {
  return kFunctionNames[static_cast<size_t>(f)];
}

FARPROC TIpWinSockAccess::Entry(TFunction f) {
  Lock();
  FARPROC& entry = entries_[static_cast<size_t>(f)];
  // A failed look-up leaves the slot null, so the next call tries again.
  if (!entry) {
    if (module_) {
      entry = loader_->Resolve(module_, FunctionName(f));
    } else {
      ::SetLastError(ERROR_MOD_NOT_FOUND);
    }
    if (!entry) {
      // Read before Unlock, which could change the last error.
      const DWORD error = ::GetLastError();
      Unlock();
      throw EIpAccessException(
          Format("Win32 error loading '%s' pointer: %s", FunctionName(f), SysErrorMessage(error)));
    }
  }
  FARPROC result = entry;
  Unlock();
  return result;
}

TIpWinSockAccess& IpWinSockAccess() {
  std::unique_ptr<TIpWinSockAccess>& access = GlobalAccess();
  if (!access) access = std::make_unique<TIpWinSockAccess>();
  return *access;
}

std::unique_ptr<TIpWinSockAccess> IpReplaceWinSockAccess(std::unique_ptr<TIpWinSockAccess> access) {
  // The parameter now holds the old object, which the caller owns; references obtained earlier
  // last only as long as it does. After a null is passed in, the next IpWinSockAccess call creates
  // a new object.
  std::swap(GlobalAccess(), access);
  return access;
}
