// Shared roots of the Internet protocol library: its base exception, the line
// terminator kinds and the base classes that carry a lock or a Version property.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/classes.h"
#include "framework/exceptions.h"
#include "net/ip_exception.h"

// How text lines end in streams and sockets.
enum TIpLineTerminator { ltNone, ltCR, ltLF, ltCRLF, ltOther };

// A critical section owned by an object (entered recursively by its thread).
class TIpCriticalSection {
 public:
  TIpCriticalSection() { ::InitializeCriticalSection(&section_); }
  ~TIpCriticalSection() { ::DeleteCriticalSection(&section_); }
  TIpCriticalSection(const TIpCriticalSection&) = delete;
  TIpCriticalSection& operator=(const TIpCriticalSection&) = delete;
  void Enter() { ::EnterCriticalSection(&section_); }
  // Enters unless another thread holds the section.
  bool TryEnter() { return ::TryEnterCriticalSection(&section_) != 0; }
  void Leave() { ::LeaveCriticalSection(&section_); }

 private:
  CRITICAL_SECTION section_;
};

// Base of the library's access objects (WinSock, dial-up): a lock for shared tables.
class TIpBaseAccess : public TObject {
 public:
  TIpBaseAccess() = default;
  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }

 private:
  TIpCriticalSection lock_;
};

// Base of the library's persistent settings objects, with the same lock.
class TIpBasePersistent : public TPersistent {
 public:
  TIpBasePersistent() = default;
  void Lock() { lock_.Enter(); }
  void Unlock() { lock_.Leave(); }

 private:
  TIpCriticalSection lock_;
};

// Base of the library's components: a read-only Version and the debug-log renderer.
class TIpBaseComponent : public TComponent {
 public:
  explicit TIpBaseComponent(TComponent* owner) : TComponent(owner) {}

  // The library version text ("v1.10"); setting it does nothing.
  std::string Version() const;
  void SetVersion(const std::string&) {}

  // Renders one debug-log entry of this class (socket, kind, the entry's data and
  // length). Classes that record entries override it; the base knows none.
  virtual std::string DebugEntryText(intptr_t socket, uint32_t kind, const void* data,
                                     uint32_t length) const;
};
