// Where a menu window goes on a monitor's work area: beside its opener, flipped or
// shrunk when it does not fit, never shorter than one item row.
#include <gtest/gtest.h>

#include "bars/submenu_control.h"

// Runs a table of openings through dxBarPlaceMenu and compares the rectangle and both flip flags
// with values worked out by hand. Each row gives the opening point, the wanted size, the offsets
// that clear the opener and the work area. Every row prefers right and down (1, 1), so a flag set
// to true means left or above.
TEST(MenuPlacement, MenusFlipMoveOrShrinkToStayOnTheWorkArea) {
  const RECT primary{0, 0, 800, 600};
  const RECT left_monitor{-1024, 0, 0, 768};
  // At y 35 with a vertical offset of 30, only 5 pixels remain below (40 - 35) and 5 above (35 -
  // 30).
  const RECT tiny{0, 0, 800, 40};
  struct Case {
    const char* what;
    POINT position;
    SIZE size;
    // A flip also steps back over the offset: 700 - 120 - 150 puts the left edge at 430, and 500 -
    // 20 - 300 puts the top at 180.
    int horizontal_offset, vertical_offset, horizontal_direction, vertical_direction;
    RECT work;
    RECT placed;
    bool flipped_h, flipped_v;
  } cases[] = {
      {"fits", {100, 100}, {150, 200}, 0, 0, 1, 1, primary, {100, 100, 250, 300}, false, false},
      {"point at the right edge: moved left", {700, 100}, {150, 200}, 0, 0, 1, 1, primary, {650, 100, 800, 300},
       false, false},
      {"sub-menu at the right edge: opens left of its opener", {700, 100}, {150, 200}, 120, 0, 1, 1, primary,
       {430, 100, 580, 300}, true, false},
      {"sub-menu with more room right: pushed left to fit", {150, 100}, {700, 200}, 120, 0, 1, 1, primary,
       {100, 100, 800, 300}, false, false},
      {"point near the bottom: opens upward", {100, 550}, {150, 200}, 0, 0, 1, 1, primary, {100, 350, 250, 550},
       false, true},
      {"point near the top and bottom: moved up to fit", {100, 150}, {150, 500}, 0, 0, 1, 1, primary,
       {100, 100, 250, 600}, false, false},
      {"title menu near the bottom: opens above its title", {100, 500}, {150, 300}, 0, 20, 1, 1, primary,
       {100, 180, 250, 480}, false, true},
      {"title menu taller than the room: shrinks below and scrolls", {100, 200}, {150, 900}, 0, 20, 1, 1, primary,
       {100, 200, 250, 600}, false, false},
      {"monitor left of the primary: stays there", {-100, 100}, {150, 200}, 0, 0, 1, 1, left_monitor,
       {-150, 100, 0, 300}, false, false},
      {"before the left edge of the left monitor", {-1100, 100}, {150, 200}, 0, 0, 1, 1, left_monitor,
       {-1024, 100, -874, 300}, false, false},
      {"no room at all: one item row kept", {100, 35}, {150, 300}, 0, 30, 1, 1, tiny, {100, 10, 250, 40}, false,
       false},
  };
  // In the last row this minimum beats the room left, so the top moves up to 40 - 30 = 10.
  const int min_height = 30;
  for (const Case& c : cases) {
    TdxBarMenuPlacement p = dxBarPlaceMenu(c.position, c.size, c.horizontal_offset, c.vertical_offset,
                                           c.horizontal_direction, c.vertical_direction, c.work, min_height);
    // EXPECT lets the remaining rows run after a mismatch, and the label tells which one failed.
    EXPECT_EQ(p.rect.left, c.placed.left) << c.what;
    EXPECT_EQ(p.rect.top, c.placed.top) << c.what;
    EXPECT_EQ(p.rect.right, c.placed.right) << c.what;
    EXPECT_EQ(p.rect.bottom, c.placed.bottom) << c.what;
    EXPECT_EQ(p.flipped_horizontally, c.flipped_h) << c.what;
    EXPECT_EQ(p.flipped_vertically, c.flipped_v) << c.what;
    EXPECT_GE(p.rect.bottom - p.rect.top, min_height) << c.what;
  }
}
