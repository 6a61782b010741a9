// Objects that live in a document's node memory (nodes and the value objects they own):
// made with new (document) and freed with delete as usual; the memory itself returns with
// the whole tree when the document clears it, so building a tree costs no heap call per
// object.
#pragma once

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

#include "html/html_page_toucher.h"

class TIpHtml;

class TIpHtmlNodeMemoryObject {
 public:
  static void* operator new(size_t size, TIpHtml& document);
  static void operator delete(void*, TIpHtml&) noexcept {}
  static void operator delete(void*) noexcept {}
};

// The node memory of a document: chunks handed out front to back, given back all at once
// (Reset) and then used again. A block of a power-of-two size given back singly (a grown
// child array) is kept for the next request of its size. Once a tree has grown to large
// chunks, the next chunk is made ahead and faulted in while the last one fills.
class TIpHtmlNodeArena : public std::pmr::memory_resource {
 public:
  static constexpr size_t kFirstChunk = size_t{1} << 16;
  static constexpr size_t kLargestChunk = size_t{1} << 20;
  void Reset();

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* block, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  // Blocks of a power-of-two size given back, by size (the first word of each links the
  // next), used again before fresh memory.
  static constexpr int kSizeClasses = 48;
  static int SizeClassOf(size_t bytes, size_t alignment);
  void* free_blocks_[kSizeClasses] = {};

  struct Chunk {
    std::unique_ptr<std::byte[]> data;
    size_t size;
  };
  std::vector<Chunk> chunks_;
  size_t current_ = 0;
  size_t used_ = 0;
  // The next chunk of the largest size, being faulted in by toucher_ (declared before it:
  // the toucher is done with it before it goes).
  std::unique_ptr<std::byte[]> ahead_;
  THtmlPageToucher toucher_;
};
