// Run-time access to the Remote Access Service: "RASAPI32" and "RASDLG" are loaded by
// name, each RAS function is resolved on first use and kept.
#pragma once

#include <windows.h>
#include <ras.h>

#include <string>

#include "framework/handles.h"
#include "net/ip_base.h"

class TIpRasAccess : public TIpBaseAccess {
 public:
  using RasCreatePhonebookEntryFn = DWORD(WINAPI*)(HWND, LPCSTR);
  using RasDialFn = DWORD(WINAPI*)(LPRASDIALEXTENSIONS, LPCSTR, LPRASDIALPARAMSA, DWORD, LPVOID, LPHRASCONN);
  using RasEditPhonebookEntryFn = DWORD(WINAPI*)(HWND, LPCSTR, LPCSTR);
  using RasEnumConnectionsFn = DWORD(WINAPI*)(LPRASCONNA, LPDWORD, LPDWORD);
  using RasEnumEntriesFn = DWORD(WINAPI*)(LPCSTR, LPCSTR, LPRASENTRYNAMEA, LPDWORD, LPDWORD);
  using RasGetConnectStatusFn = DWORD(WINAPI*)(HRASCONN, LPRASCONNSTATUSA);
  using RasGetEntryDialParamsFn = DWORD(WINAPI*)(LPCSTR, LPRASDIALPARAMSA, LPBOOL);
  using RasGetErrorStringFn = DWORD(WINAPI*)(UINT, LPSTR, DWORD);
  using RasHangUpFn = DWORD(WINAPI*)(HRASCONN);

  // Loads the two libraries by name ("RASAPI32" and "RASDLG"); a library that does not
  // load leaves its handle empty.
  explicit TIpRasAccess(const char* rasapi_library = "RASAPI32", const char* rasdlg_library = "RASDLG");
  ~TIpRasAccess() override;

  // Both libraries loaded.
  bool IsRasAvailable();
  // dwPlatformId of GetVersionExA, 0 when that failed; 2 lets phonebook files and dial
  // extensions reach RAS.
  DWORD PlatformId() const { return platform_id_; }

  // Each raises EIpAccessException "Win32 error loading '<name>' pointer: <reason>" when
  // the function cannot be resolved.
  RasCreatePhonebookEntryFn RasCreatePhonebookEntryA();
  RasDialFn RasDialA();
  RasEditPhonebookEntryFn RasEditPhonebookEntryA();
  RasEnumConnectionsFn RasEnumConnectionsA();
  RasEnumEntriesFn RasEnumEntriesA();
  RasGetConnectStatusFn RasGetConnectStatusA();
  RasGetEntryDialParamsFn RasGetEntryDialParamsA();
  RasGetErrorStringFn RasGetErrorStringA();
  RasHangUpFn RasHangUpA();

 private:
  FARPROC Resolve(FARPROC& cache, const char* name);

  ModuleHandle rasapi_;
  ModuleHandle rasdlg_;
  OSVERSIONINFOA version_{};
  DWORD platform_id_ = 0;
  FARPROC create_phonebook_entry_ = nullptr;
  FARPROC dial_ = nullptr;
  FARPROC edit_phonebook_entry_ = nullptr;
  FARPROC enum_connections_ = nullptr;
  FARPROC enum_entries_ = nullptr;
  FARPROC get_connect_status_ = nullptr;
  FARPROC get_entry_dial_params_ = nullptr;
  FARPROC get_error_string_ = nullptr;
  FARPROC hang_up_ = nullptr;
};

// Created by the first dialer, lives until FreeIpRasAccess (the unit's shut-down).
extern TIpRasAccess* IpRasAccess;
void FreeIpRasAccess();
