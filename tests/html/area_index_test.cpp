// The index of page rectangles by position: the smallest key whose rectangle holds a point,
// checked against a walk over every rectangle, for lines of small rectangles, tall ones
// that reach over many bands, overlapping ones and keys refused by the caller.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "html/html_area_index.h"

namespace {

struct Keyed {
  THtmlRect rect;
  uint32_t key;
};

uint32_t Walk(const std::vector<Keyed>& all, THtmlPoint p, uint32_t refused = THtmlAreaIndex::kNone) {
  uint32_t best = THtmlAreaIndex::kNone;
  for (const Keyed& k : all) {
    const THtmlRect& r = k.rect;
    if (k.key == refused || p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
    best = std::min(best, k.key);
  }
  return best;
}

}  // namespace

TEST(HtmlAreaIndex, FindsTheSmallestKeyHoldingThePoint) {
  std::mt19937 random(7);
  std::vector<Keyed> all;
  // Lines of words, some keys given twice (a link across lines), out of key order.
  for (uint32_t i = 0; i < 800; ++i) {
    int32_t line = static_cast<int32_t>(i / 40), x = static_cast<int32_t>(i % 40) * 20;
    all.push_back({{x, line * 13, x + 15, line * 13 + 13}, (i * 7919) % 600});
  }
  // Tall pictures, overlapping the lines and each other, and rectangles at negative places.
  for (uint32_t i = 0; i < 30; ++i) {
    int32_t top = static_cast<int32_t>(random() % 1000) - 100;
    all.push_back({{static_cast<int32_t>(random() % 700), top, 0, top + 20000}, 100 + i});
    all.back().rect.right = all.back().rect.left + 40;
  }
  all.push_back({{-50, -40, -10, -1}, 5000});
  all.push_back({{10, 10, 10, 50}, 1});  // empty: never found
  THtmlAreaIndex index;
  for (const Keyed& k : all) index.Add(k.rect, k.key);
  index.Build();
  // Densely where the lines are, sparsely below them.
  for (int32_t y = -60; y < 20100; y += y < 400 ? 3 : 97) {
    for (int32_t x = -60; x < 820; x += 7) {
      ASSERT_EQ(index.Find({x, y}), Walk(all, {x, y})) << x << "," << y;
    }
  }
  // A key the caller refuses (a shape that does not hold the point) gives way to the next.
  for (int32_t y = 0; y < 300; y += 5) {
    for (int32_t x = 0; x < 800; x += 9) {
      uint32_t first = Walk(all, {x, y});
      if (first == THtmlAreaIndex::kNone) continue;
      ASSERT_EQ(index.Find({x, y}, [&](uint32_t key) { return key != first; }), Walk(all, {x, y}, first));
    }
  }
  index.Clear();
  EXPECT_TRUE(index.Empty());
  EXPECT_EQ(index.Find({20, 20}), THtmlAreaIndex::kNone);
}

// Rectangles stacked at the 32-bit limits neither overflow the bands nor take room by the
// page's height.
TEST(HtmlAreaIndex, RectanglesAtTheLimits) {
  THtmlAreaIndex index;
  index.Add({0, -2147483647, 10, -2147483600}, 3);
  index.Add({0, 2147483600, 10, 2147483647}, 2);
  index.Add({5, 0, 6, 1}, 1);
  index.Build();
  EXPECT_EQ(index.Find({1, -2147483640}), 3u);
  EXPECT_EQ(index.Find({1, 2147483646}), 2u);
  EXPECT_EQ(index.Find({5, 0}), 1u);
  EXPECT_EQ(index.Find({5, 1}), THtmlAreaIndex::kNone);
}
