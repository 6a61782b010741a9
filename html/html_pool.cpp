/*
 * Hands out fixed-size slots by moving a pointer through reserved address space, under a lock.
 * NewItem fills the last chunk, adds a chunk when that one is full, and calls ReadyStep when it
 * reaches the end of the ready pages. In each chunk next never passes ready_top, and ready_top
 * never passes commit_top.
 */
#include "html/html_pool.h"

#include <algorithm>

#include "framework/exceptions.h"
#include "html/html_virtual_memory.h"

namespace {

[[noreturn]] void OutOfMemory() { throw Exception("Out of memory"); }

}  // namespace

TIpHtmlPoolManager::TIpHtmlPoolManager(size_t item_size, size_t max_items) : max_items_(max_items) {
  if (item_size < 1 || item_size > html_vm::kPageSize) throw Exception("Invalid pool item size");
  while (html_vm::kPageSize % item_size != 0) ++item_size;
  // As the size divides the page, next lands exactly on each page boundary, which the equality
  // test in NewItem relies on. A size of 100 becomes 128.
  item_size_ = item_size;
}

TIpHtmlPoolManager::~TIpHtmlPoolManager() {
  std::lock_guard<std::mutex> hold(lock_);
  // The toucher must be done before its pages are released.
  toucher_.Wait();
  for (Chunk& chunk : chunks_) html_vm::Release(chunk.base, chunk.reserved);
}

void TIpHtmlPoolManager::AddChunk() {
  size_t items = max_items_ - count_;
  if (items > kChunkItems) items = kChunkItems;
  size_t bytes = items * item_size_;
  // Rounded up to whole pages: 100 items of 64 bytes need 6400 bytes and reserve 8192, while limit
  // stays at 6400.
  size_t reserved = (bytes + html_vm::kPageSize - 1) / html_vm::kPageSize * html_vm::kPageSize;
  auto* base = static_cast<uint8_t*>(html_vm::Reserve(reserved));
  if (base == nullptr) OutOfMemory();
  chunks_.push_back({base, reserved, base + bytes, base, base, base});
}

// With 1 MiB committed, an eighth is 128 KiB, or 32 pages.
size_t TIpHtmlPoolManager::TryCommitStep(Chunk& chunk) {
  // A page at a time while the pool is small, then an eighth of what it holds (each commit
  // is a system call, and a large page had tens of thousands): untouched pages take no
  // memory.
  size_t step = committed_ / 8 / html_vm::kPageSize * html_vm::kPageSize;
  step = std::clamp(step, html_vm::kPageSize, kMaxStep);
  step = std::min(step, chunk.reserved - static_cast<size_t>(chunk.commit_top - chunk.base));
  if (!html_vm::Commit(chunk.commit_top, step)) return 0;
  chunk.commit_top += step;
  committed_ += step;
  return step;
}

void TIpHtmlPoolManager::ReadyStep(Chunk& chunk) {
  size_t step;
  // These pages were committed earlier, so only the toucher has to finish.
  if (chunk.ready_top < chunk.commit_top) {
    step = static_cast<size_t>(chunk.commit_top - chunk.ready_top);
    toucher_.Wait();
  } else {
    step = TryCommitStep(chunk);
    if (step == 0) OutOfMemory();
  }
  chunk.ready_top = chunk.commit_top;
  if (step >= kMaxStep / 4) {
    // A commit refused here is met again when the items get there.
    uint8_t* ahead = chunk.commit_top;
    for (int i = 0; i < kStepsAhead && chunk.commit_top < chunk.limit; ++i) {
      if (TryCommitStep(chunk) == 0) break;
    }
    toucher_.Start(ahead, static_cast<size_t>(chunk.commit_top - ahead));
  }
}

void* TIpHtmlPoolManager::NewItem() {
  std::lock_guard<std::mutex> hold(lock_);
  if (count_ >= max_items_) OutOfMemory();
  if (chunks_.empty() || chunks_.back().next >= chunks_.back().limit) AddChunk();
  Chunk& chunk = chunks_.back();
  if (chunk.next == chunk.ready_top) ReadyStep(chunk);
  void* item = chunk.next;
  chunk.next += item_size_;
  ++count_;
  return item;
}

// The callback must not call NewItem, since a new chunk can move the vector being walked.
void TIpHtmlPoolManager::EnumerateItems(const std::function<void(void*)>& callback) const {
  for (const Chunk& chunk : chunks_) {
    for (uint8_t* item = chunk.base; item < chunk.next; item += item_size_) callback(item);
  }
}

