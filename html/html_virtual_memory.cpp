/*
 * Maps reserve, commit and release onto VirtualAlloc and VirtualFree on Windows and onto mmap,
 * mprotect and munmap elsewhere, where committing means opening pages that were mapped without
 * access.
 */
#include "html/html_virtual_memory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace html_vm {

#ifdef _WIN32

void* Reserve(size_t bytes) { return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS); }

bool Commit(void* address, size_t bytes) {
  return ::VirtualAlloc(address, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

// MEM_RELEASE requires a size of zero and the base address of the reservation.
void Release(void* base, size_t) { ::VirtualFree(base, 0, MEM_RELEASE); }

#else

void* Reserve(size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

bool Commit(void* address, size_t bytes) { return ::mprotect(address, bytes, PROT_READ | PROT_WRITE) == 0; }

void Release(void* base, size_t bytes) { ::munmap(base, bytes); }

#endif

}  // namespace html_vm
