#include "freed_memory.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr unsigned char kPoison = 0xDD;

struct Block {
  void* memory;
  std::size_t size;
};

// A fixed table: nothing here may allocate.
SRWLOCK g_lock = SRWLOCK_INIT;
bool g_watching = false;
std::array<Block, 65536> g_kept{};
std::size_t g_count = 0;

// Keeps a freed block poisoned; false when it is not watched (or the table is full).
bool Keep(void* memory, std::size_t size) {
  ::AcquireSRWLockExclusive(&g_lock);
  bool kept = g_watching && g_count < g_kept.size();
  if (kept) {
    std::memset(memory, kPoison, size);
    g_kept[g_count++] = Block{memory, size};
  }
  ::ReleaseSRWLockExclusive(&g_lock);
  return kept;
}

}  // namespace

// The default operator new takes its memory from malloc.
void operator delete(void* memory) noexcept { std::free(memory); }

// Objects of classes with virtual destructors come back here with their size.
void operator delete(void* memory, std::size_t size) noexcept {
  if (memory && Keep(memory, size)) return;
  std::free(memory);
}

FreedMemoryWatch::FreedMemoryWatch() {
  ::AcquireSRWLockExclusive(&g_lock);
  g_watching = true;
  g_count = 0;
  ::ReleaseSRWLockExclusive(&g_lock);
}

FreedMemoryWatch::~FreedMemoryWatch() {
  ::AcquireSRWLockExclusive(&g_lock);
  g_watching = false;
  std::size_t count = g_count;
  g_count = 0;
  ::ReleaseSRWLockExclusive(&g_lock);
  for (std::size_t i = 0; i < count; ++i) ::operator delete(g_kept[i].memory);
}

bool FreedMemoryWatch::Untouched() const {
  ::AcquireSRWLockShared(&g_lock);
  bool untouched = true;
  for (std::size_t i = 0; i < g_count && untouched; ++i) {
    const auto* bytes = static_cast<const unsigned char*>(g_kept[i].memory);
    for (std::size_t b = 0; b < g_kept[i].size && untouched; ++b) untouched = bytes[b] == kPoison;
  }
  ::ReleaseSRWLockShared(&g_lock);
  return untouched;
}

int FreedMemoryWatch::Kept() const {
  ::AcquireSRWLockShared(&g_lock);
  int count = static_cast<int>(g_count);
  ::ReleaseSRWLockShared(&g_lock);
  return count;
}
