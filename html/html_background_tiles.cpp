#include "html/html_background_tiles.h"

#include <algorithm>
#include <cstdint>

namespace {

// The first multiple of `step` (from 0) that is at least `from`, never below 0.
int64_t FirstStepFrom(int64_t from, int64_t step) {
  if (from <= 0) return 0;
  return (from + step - 1) / step * step;
}

}  // namespace

void ForEachBackgroundTile(THtmlSize tile, int32_t extent_right, int32_t extent_bottom, const THtmlRect& view,
                           const std::function<void(THtmlPoint)>& draw) {
  if (tile.cx <= 0 || tile.cy <= 0) return;
  const int64_t w = tile.cx, h = tile.cy;
  // A tile meets the view when it starts less than its size before the view's edge and
  // before its far edge.
  const int64_t right = std::min(extent_right, view.right);
  const int64_t bottom = std::min(extent_bottom, view.bottom);
  for (int64_t y = FirstStepFrom(int64_t{view.top} - h + 1, h); y < bottom; y += h) {
    for (int64_t x = FirstStepFrom(int64_t{view.left} - w + 1, w); x < right; x += w) {
      draw({static_cast<int32_t>(x), static_cast<int32_t>(y)});
    }
  }
}
