/*
 * Loads the RAS libraries at run time and hands out typed pointers to their functions, so that a
 * missing library shows up as an error on use instead of stopping the program from starting. The
 * constructor loads both libraries and reads the platform id. Each accessor goes through Resolve,
 * which looks the function up under the object's lock and keeps the pointer in that function's own
 * field. The shared instance sits in IpRasAccess until FreeIpRasAccess deletes it.
 */
#include "net/ras_access.h"

#include "framework/files.h"
#include "framework/format.h"
#include "net/winsock_errors.h"

TIpRasAccess* IpRasAccess = nullptr;

void FreeIpRasAccess() {
  TIpRasAccess* access = IpRasAccess;
  // Cleared before the delete, so that the global never points at an object being destroyed. A
  // second call finds null and does nothing.
  IpRasAccess = nullptr;
  delete access;
}

namespace {

// The unit's shut-down: the libraries go with the access object.
struct RasAccessShutDown {
  ~RasAccessShutDown() { FreeIpRasAccess(); }
} ras_access_shut_down;

}  // namespace

TIpRasAccess::TIpRasAccess(const char* rasapi_library, const char* rasdlg_library) {
  rasapi_.reset(::LoadLibraryA(rasapi_library));
  rasdlg_.reset(::LoadLibraryA(rasdlg_library));
  // GetVersionExA fails unless the structure's size is filled in first.
  version_.dwOSVersionInfoSize = sizeof(version_);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  platform_id_ = ::GetVersionExA(&version_) ? version_.dwPlatformId : 0;
#pragma GCC diagnostic pop
}

namespace {

// Holds the access object's lock for a scope.
class AccessLock {
 public:
  explicit AccessLock(TIpBaseAccess& access) : access_(access) { access_.Lock(); }
  ~AccessLock() { access_.Unlock(); }
  AccessLock(const AccessLock&) = delete;
  AccessLock& operator=(const AccessLock&) = delete;

 private:
  TIpBaseAccess& access_;
};

}  // namespace

TIpRasAccess::~TIpRasAccess() {
  // Waits for a Resolve still running in another thread; the local lock is released before the
  // base class is destroyed.
  AccessLock lock(*this);
  rasapi_.reset();
  rasdlg_.reset();
}

bool TIpRasAccess::IsRasAvailable() {
  AccessLock lock(*this);
  return rasapi_.valid() && rasdlg_.valid();
}

// The lock covers both the test and the filling of the cache. A failure leaves the cache null, so
// the next call tries again.
FARPROC TIpRasAccess::Resolve(FARPROC& cache, const char* name) {
  AccessLock lock(*this);
  if (!cache) {
    ::SetLastError(0);
    cache = rasapi_.valid() ? ::GetProcAddress(rasapi_.get(), name) : nullptr;
    if (!cache) {
      DWORD code = ::GetLastError();
      // Without the library GetProcAddress is not called and the code is still the 0 set above,
      // which becomes ERROR_MOD_NOT_FOUND.
      if (code == 0) code = rasapi_.valid() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND;
      throw EIpAccessException(Format("Win32 error loading '%s' pointer: %s", name, SysErrorMessage(code).c_str()));
    }
  }
  return cache;
}

// #Fn is also the name looked up, so Fn must match the exported name exactly, with its A suffix.
#define PARLOX_RAS_ACCESSOR(Fn, Type, field) \
  TIpRasAccess::Type TIpRasAccess::Fn() { return reinterpret_cast<Type>(reinterpret_cast<void (*)()>(Resolve(field, #Fn))); }

PARLOX_RAS_ACCESSOR(RasCreatePhonebookEntryA, RasCreatePhonebookEntryFn, create_phonebook_entry_)
PARLOX_RAS_ACCESSOR(RasDialA, RasDialFn, dial_)
PARLOX_RAS_ACCESSOR(RasEditPhonebookEntryA, RasEditPhonebookEntryFn, edit_phonebook_entry_)
PARLOX_RAS_ACCESSOR(RasEnumConnectionsA, RasEnumConnectionsFn, enum_connections_)
PARLOX_RAS_ACCESSOR(RasEnumEntriesA, RasEnumEntriesFn, enum_entries_)
PARLOX_RAS_ACCESSOR(RasGetConnectStatusA, RasGetConnectStatusFn, get_connect_status_)
PARLOX_RAS_ACCESSOR(RasGetEntryDialParamsA, RasGetEntryDialParamsFn, get_entry_dial_params_)
PARLOX_RAS_ACCESSOR(RasGetErrorStringA, RasGetErrorStringFn, get_error_string_)
PARLOX_RAS_ACCESSOR(RasHangUpA, RasHangUpFn, hang_up_)
