// Fixed-size items handed out from reservations of address space, committed on demand (a
// page at a time at first, then in larger steps); items are never freed one by one, only
// all together with the pool.
// Address space is reserved in chunks of up to kChunkItems items as the pool fills, up to
// the pool's maximum count. Once the steps are large, the next step is committed ahead and
// faulted in while the last one fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "html/html_page_toucher.h"
#include "html/html_virtual_memory.h"

class TIpHtmlPoolManager {
 public:
  static constexpr size_t kChunkItems = 65536;
  // The largest commit step, and how many steps are faulted in ahead once steps are large.
  static constexpr size_t kMaxStep = 64 * html_vm::kPageSize;
  static constexpr int kStepsAhead = 4;

  // The item size is rounded up until it divides the page size (48 becomes 64); it must
  // lie between 1 and 4096.
  TIpHtmlPoolManager(size_t item_size, size_t max_items);
  ~TIpHtmlPoolManager();
  TIpHtmlPoolManager(const TIpHtmlPoolManager&) = delete;
  TIpHtmlPoolManager& operator=(const TIpHtmlPoolManager&) = delete;

  // A fresh slot, zero-filled when its page was first committed. Raises Exception
  // "Out of memory" after the maximum count or when address space or a commit is refused.
  void* NewItem();
  // Calls `callback` for every slot handed out so far, in the order handed out.
  void EnumerateItems(const std::function<void(void*)>& callback) const;
  // The same, with the callback inlined (a page's million elements cost a call each).
  template <typename Callback>
  void ForEachItem(Callback&& callback) const {
    for (const Chunk& chunk : chunks_) {
      for (uint8_t* item = chunk.base; item < chunk.next; item += item_size_) callback(static_cast<void*>(item));
    }
  }

  size_t ItemSize() const { return item_size_; }
  size_t CommittedBytes() const { return committed_; }
  size_t ItemCount() const { return count_; }

 private:
  struct Chunk {
    uint8_t* base;
    size_t reserved;
    uint8_t* limit;
    uint8_t* commit_top;
    uint8_t* ready_top;  // items below it may be handed out; up to commit_top being faulted in
    uint8_t* next;
  };
  void AddChunk();
  // Commits the next step of the chunk; returns its size, 0 when the commit is refused.
  size_t TryCommitStep(Chunk& chunk);
  // Makes the next step ready to hand out.
  void ReadyStep(Chunk& chunk);

  std::mutex lock_;
  size_t item_size_;
  size_t max_items_;
  size_t count_ = 0;
  size_t committed_ = 0;
  std::vector<Chunk> chunks_;
  THtmlPageToucher toucher_;
};
