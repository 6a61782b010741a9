// The tiles of a page's background picture: laid from the page origin over the page or the
// view, whichever reaches further, and only those that meet the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_background_tiles.h"

namespace {

std::vector<std::string> Tiles(THtmlSize tile, int32_t right, int32_t bottom, const THtmlRect& view) {
  std::vector<std::string> out;
  ForEachBackgroundTile(tile, right, bottom, view, [&out](THtmlPoint at) {
    out.push_back(std::to_string(at.x) + "," + std::to_string(at.y));
  });
  return out;
}

using T = std::vector<std::string>;

}  // namespace

TEST(HtmlBackgroundTiles, TilesMeetingTheView) {
  struct Case {
    THtmlSize tile;
    int32_t right, bottom;
    THtmlRect view;
    T tiles;
  } cases[] = {
      // A page of 25 x 25 seen whole: three columns and rows, the last ones cut.
      {{10, 10}, 25, 25, {0, 0, 25, 25}, {"0,0", "10,0", "20,0", "0,10", "10,10", "20,10", "0,20", "10,20", "20,20"}},
      // Scrolled down to 15: the first row lies above the view.
      {{10, 10}, 20, 40, {0, 15, 20, 30}, {"0,10", "10,10", "0,20", "10,20"}},
      // A row that ends where the view begins, and one that begins where it ends, are not seen.
      {{10, 10}, 10, 40, {0, 10, 10, 20}, {"0,10"}},
      // Scrolled right: the columns of the view only.
      {{8, 100}, 64, 100, {20, 0, 30, 100}, {"16,0", "24,0"}},
      // No tile without a size.
      {{0, 10}, 100, 100, {0, 0, 100, 100}, {}},
      {{10, -1}, 100, 100, {0, 0, 100, 100}, {}},
      // Nothing beyond the page's and the view's extent.
      {{10, 10}, 0, 0, {0, 0, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tiles(c.tile, c.right, c.bottom, c.view), c.tiles)
        << c.tile.cx << "x" << c.tile.cy << " view " << c.view.left << "," << c.view.top;
  }
}

// A one-pixel picture on a page of two billion pixels: only the tiles of the view are
// visited.
TEST(HtmlBackgroundTiles, AHugePageVisitsTheViewOnly) {
  int count = 0;
  THtmlPoint first{-1, -1};
  ForEachBackgroundTile({1, 1}, 2000000000, 2000000000, {1999999000, 1999999990, 1999999010, 2000000000},
                        [&](THtmlPoint at) {
                          if (count++ == 0) first = at;
                        });
  EXPECT_EQ(count, 100);
  EXPECT_EQ(first, (THtmlPoint{1999999000, 1999999990}));
}
