// The element pool: slot rounding, pages committed on demand, the limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/exceptions.h"
#include "html/html_pool.h"

TEST(HtmlPool, SlotsRoundUpToDivideAPage) {
  EXPECT_EQ(TIpHtmlPoolManager(48, 10).ItemSize(), 64u);
  EXPECT_EQ(TIpHtmlPoolManager(4096, 10).ItemSize(), 4096u);
  EXPECT_EQ(TIpHtmlPoolManager(1, 10).ItemSize(), 1u);
  EXPECT_EQ(TIpHtmlPoolManager(100, 10).ItemSize(), 128u);
  EXPECT_THROW(TIpHtmlPoolManager(0, 10), Exception);
  EXPECT_THROW(TIpHtmlPoolManager(4097, 10), Exception);
}

TEST(HtmlPool, PagesAreCommittedOnDemandAndZeroFilled) {
  TIpHtmlPoolManager pool(48, 1000);
  EXPECT_EQ(pool.CommittedBytes(), 0u);
  std::vector<unsigned char*> items;
  for (int i = 0; i < 64; ++i) items.push_back(static_cast<unsigned char*>(pool.NewItem()));
  EXPECT_EQ(pool.CommittedBytes(), 4096u);
  for (int i = 1; i < 64; ++i) EXPECT_EQ(items[i] - items[i - 1], 64);
  unsigned char zero[64] = {};
  EXPECT_EQ(std::memcmp(items[63], zero, 64), 0);
  items.push_back(static_cast<unsigned char*>(pool.NewItem()));
  EXPECT_EQ(pool.CommittedBytes(), 8192u);
  int visited = 0;
  pool.EnumerateItems([&](void* item) { EXPECT_EQ(item, items[visited++]); });
  EXPECT_EQ(visited, 65);
}

TEST(HtmlPool, OutOfMemoryAfterTheLastItem) {
  TIpHtmlPoolManager pool(48, 100);
  std::vector<char*> items;
  for (int i = 0; i < 100; ++i) items.push_back(static_cast<char*>(pool.NewItem()));
  try {
    pool.NewItem();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Out of memory");
  }
  // The items handed out stay usable.
  for (char* item : items) std::memset(item, 0x5A, 64);
  EXPECT_EQ(items[99][63], 0x5A);
}

// A large pool commits in growing steps (each commit is a system call), never past its
// reservations, and every item of a step is zero-filled and writable.
TEST(HtmlPool, LargePoolsCommitInGrowingSteps) {
  constexpr size_t kItems = 3 * TIpHtmlPoolManager::kChunkItems + 100;
  TIpHtmlPoolManager pool(64, kItems);
  size_t largest_step = 0;
  size_t committed = 0;
  unsigned char zero[64] = {};
  for (size_t i = 0; i < kItems; ++i) {
    auto* item = static_cast<unsigned char*>(pool.NewItem());
    ASSERT_EQ(std::memcmp(item, zero, 64), 0) << i;
    std::memset(item, 0xA5, 64);
    if (pool.CommittedBytes() != committed) {
      largest_step = std::max(largest_step, pool.CommittedBytes() - committed);
      committed = pool.CommittedBytes();
    }
  }
  // What was written stays (later steps are faulted in ahead on a helper thread).
  size_t changed = 0;
  pool.EnumerateItems([&](void* item) { changed += static_cast<unsigned char*>(item)[0] != 0xA5; });
  EXPECT_EQ(changed, 0u);
  EXPECT_GT(largest_step, 4096u * 16);
  EXPECT_LE(pool.CommittedBytes(), 3 * TIpHtmlPoolManager::kChunkItems * 64 + 8192);
  EXPECT_THROW(pool.NewItem(), Exception);
}
