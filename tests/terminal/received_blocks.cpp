/*
 * Replaces the global array new and delete, so that a block of exactly kMarkedBlockSize bytes is
 * in a fixed table from allocation to release. The lock guards the table and g_count; g_live is
 * atomic, so it can be read without the lock.
 */
#include "tests/terminal/received_blocks.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <new>

#include "net/terminal_interface.h"

namespace {

// A fixed table: nothing here may allocate.
SRWLOCK g_lock = SRWLOCK_INIT;
std::array<void*, 4096> g_blocks{};
size_t g_count = 0;
std::atomic<int> g_live{0};

void Track(void* block) {
  ::AcquireSRWLockExclusive(&g_lock);
  if (g_count < g_blocks.size()) {
    g_blocks[g_count++] = block;
    ++g_live;
  }
  ::ReleaseSRWLockExclusive(&g_lock);
}

void Forget(void* block) {
  ::AcquireSRWLockExclusive(&g_lock);
  auto end = g_blocks.begin() + static_cast<std::ptrdiff_t>(g_count);
  auto it = std::find(g_blocks.begin(), end, block);
  // The last entry fills the gap, as order does not matter; an untracked address is ignored.
  if (it != end) {
    *it = g_blocks[--g_count];
    --g_live;
  }
  ::ReleaseSRWLockExclusive(&g_lock);
}

}  // namespace

void* operator new[](size_t size) {
  void* block = ::operator new(size);
  if (size == kMarkedBlockSize) Track(block);
  return block;
}

void operator delete[](void* block) noexcept {
  // Forgotten before it is freed: afterwards another thread could be given the same address and
  // track it.
  if (block && g_live.load() > 0) Forget(block);
  ::operator delete(block);
}

void operator delete[](void* block, size_t) noexcept { operator delete[](block); }

int LiveMarkedBlocks() { return g_live.load(); }

void PostMarkedBlock(HWND terminal, char fill) {
  const std::string bytes(kMarkedBlockSize, fill);
  uint8_t* copy = IpAllocReceivedCopy(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // A block that could not be posted has no receiver to free it.
  if (!::PostMessageW(terminal, kIpMsgReceivedBytes, reinterpret_cast<WPARAM>(copy), static_cast<LPARAM>(bytes.size())))
    IpFreeReceivedCopy(reinterpret_cast<WPARAM>(copy));
}
