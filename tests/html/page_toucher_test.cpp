// Memory faulted in ahead on a helper thread: only the range given is written, and memory
// handed out by the node memory and the element pool keeps what its users wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "html/html_node_memory.h"
#include "html/html_pool.h"

TEST(HtmlPageToucher, WritesZerosInsideTheRangeOnly) {
  constexpr size_t kBytes = 5 * 256 * 1024 + 4096 * 3 + 100;
  std::vector<unsigned char> memory(kBytes + 2 * 4096, 0xEE);
  // Unaligned at both ends; a page straddles each end.
  unsigned char* begin = memory.data() + 4096 + 123;
  const size_t bytes = kBytes - 123 - 77;
  std::memset(begin, 0, bytes);
  {
    THtmlPageToucher toucher;
    toucher.Start(begin, bytes);
    toucher.Start(begin, 0);
    toucher.Wait();
    toucher.Start(begin, bytes / 2);
  }  // waits
  for (size_t i = 0; i < memory.size(); ++i) {
    const bool inside = memory.data() + i >= begin && memory.data() + i < begin + bytes;
    ASSERT_EQ(memory[i], inside ? 0 : 0xEE) << i;
  }
}

TEST(HtmlPageToucher, NodeMemoryKeepsWhatWasWritten) {
  TIpHtmlNodeArena arena;
  for (int round = 0; round < 2; ++round) {
    // About 40 MB in blocks of node sizes and some larger than a chunk, each marked as soon
    // as it is handed out.
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    const size_t sizes[] = {48, 176, 64, 24, 4096};
    for (size_t i = 0; i < 30000; ++i) {
      size_t size = i % 600 == 7 ? 3 * TIpHtmlNodeArena::kLargestChunk / 2 : sizes[i % 5];
      auto* block = static_cast<unsigned char*>(arena.allocate(size, alignof(void*)));
      std::memset(block, static_cast<int>(0x40 + i % 64), size);
      blocks.emplace_back(block, size);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
      auto [block, size] = blocks[i];
      for (size_t at = 0; at < size; at += 512) ASSERT_EQ(block[at], 0x40 + i % 64) << i << " " << at;
      ASSERT_EQ(block[size - 1], 0x40 + i % 64) << i;
    }
    arena.Reset();
  }
}
