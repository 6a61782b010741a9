// The element pool's view of virtual memory: reserve address space, commit pages of it,
// release it. VirtualAlloc in the program, mmap in the native build.
#pragma once

#include <cstddef>

namespace html_vm {

constexpr size_t kPageSize = 4096;

// Reserves `bytes` of address space without access; nullptr when that fails.
void* Reserve(size_t bytes);
// Commits `bytes` at `address` (inside a reservation) for reading and writing, zero-filled.
bool Commit(void* address, size_t bytes);
// Releases a whole reservation.
void Release(void* base, size_t bytes);

}  // namespace html_vm
