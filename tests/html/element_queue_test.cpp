// A block's element queue across its first array and its chunks: order, indexing,
// iteration, clearing and use after clearing.
#include <gtest/gtest.h>

#include <vector>

#include "html/html_element.h"
#include "html/html_element_queue.h"

TEST(HtmlElementQueue, KeepsOrderAcrossItsChunks) {
  const size_t chunk = TIpHtmlElementQueue::kChunk;
  std::vector<TIpHtmlElement> elements(3 * chunk + 5);
  for (size_t count : {size_t{0}, size_t{1}, chunk - 1, chunk, chunk + 1, 2 * chunk, elements.size()}) {
    SCOPED_TRACE(count);
    TIpHtmlElementQueue queue;
    for (int round = 0; round < 2; ++round) {  // the second after clearing
      for (size_t i = 0; i < count; ++i) queue.push_back(&elements[i]);
      ASSERT_EQ(queue.size(), count);
      EXPECT_EQ(queue.empty(), count == 0);
      size_t seen = 0;
      for (TIpHtmlElement* e : queue) EXPECT_EQ(e, &elements[seen++]);
      EXPECT_EQ(seen, count);
      for (size_t i = 0; i < count; ++i) ASSERT_EQ(queue[i], &elements[i]) << i;
      if (count > 0) {
        queue[count - 1] = &elements[0];
        EXPECT_EQ(static_cast<const TIpHtmlElementQueue&>(queue)[count - 1], &elements[0]);
      }
      queue.clear();
      EXPECT_TRUE(queue.empty());
      EXPECT_EQ(queue.size(), 0u);
    }
  }
}

// One entry lives in the queue itself; moving a queue of each size hands its entries on.
TEST(HtmlElementQueue, MovesWithItsEntriesAtEverySize) {
  std::vector<TIpHtmlElement> elements(TIpHtmlElementQueue::kChunk + 3);
  for (size_t count : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, elements.size()}) {
    SCOPED_TRACE(count);
    TIpHtmlElementQueue queue;
    for (size_t i = 0; i < count; ++i) queue.push_back(&elements[i]);
    TIpHtmlElementQueue moved(std::move(queue));
    EXPECT_TRUE(queue.empty());
    TIpHtmlElementQueue assigned{&elements[0], &elements[1], &elements[2]};
    assigned = std::move(moved);
    ASSERT_EQ(assigned.size(), count);
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(assigned[i], &elements[i]) << i;
    queue.push_back(&elements[1]);  // a moved-from queue takes entries again
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0], &elements[1]);
  }
}

TEST(HtmlElementQueue, TakesAListOfElements) {
  TIpHtmlElement a, b;
  TIpHtmlElementQueue queue;
  for (int i = 0; i < 5000; ++i) queue.push_back(&a);
  queue = {&b, &a};
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0], &b);
  EXPECT_EQ(queue[1], &a);
}
