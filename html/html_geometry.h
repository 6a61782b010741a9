// Page geometry of the engine: 32-bit signed pixels, y downwards.
#pragma once

#include <cstdint>

struct THtmlPoint {
  int32_t x = 0, y = 0;
  friend bool operator==(const THtmlPoint&, const THtmlPoint&) = default;
};

struct THtmlSize {
  int32_t cx = 0, cy = 0;
  friend bool operator==(const THtmlSize&, const THtmlSize&) = default;
};

struct THtmlRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // The right edge lies outside: left 2 and right 5 are 3 wide.
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  // Inverted rectangles count as empty too: left 5 and right 3, where Width() gives -2.
  bool IsEmpty() const { return left >= right || top >= bottom; }
  // Stricter than IsEmpty: left and right both 7 is empty but not zero.
  bool IsZero() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  friend bool operator==(const THtmlRect&, const THtmlRect&) = default;
};
