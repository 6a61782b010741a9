// The cell grid: bottom-aligned resizing, insert, delete, scroll and replace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/terminal_array.h"
#include "terminal/terminal_errors.h"

namespace {

// A 1-byte grid filled row by row with "a", "b", ... so that moves show.
TIpTerminalArray Letters(int rows, int cols) {
  TIpTerminalArray grid(1);
  // The default has to be set before the size, since SetSize fills the new cells with it.
  grid.SetDefaultItem('.');
  grid.SetSize(rows, cols);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) *grid.GetItemPtr(r, c) = static_cast<uint8_t>('a' + r);
  }
  return grid;
}

// Reads one byte a cell, so it suits only grids with an item size of 1.
std::string Row(TIpTerminalArray& grid, int row) {
  return std::string(reinterpret_cast<const char*>(grid.GetItemPtr(row, 0)), static_cast<size_t>(grid.ColCount()));
}

std::string Rows(TIpTerminalArray& grid) {
  std::string all;
  for (int r = 0; r < grid.RowCount(); ++r) all += Row(grid, r) + "|";
  return all;
}

}  // namespace

// An item size of 3 falls back to 1. With no rows there are no cells, so even item (0, 0) gives
// null instead of raising.
TEST(TerminalArray, OtherItemSizesBecomeOneAndNothingAllocatedGivesNull) {
  TIpTerminalArray odd(3);
  EXPECT_EQ(odd.ItemSize(), 1);
  EXPECT_EQ(odd.GetItemPtr(0, 0), nullptr);
  odd.SetSize(0, 10);
  EXPECT_EQ(odd.GetItemPtr(0, 0), nullptr);
}

// Once cells exist, a row or column outside the grid raises; row 2 is the first one past a two-row
// grid.
TEST(TerminalArray, CellsOutsideTheGridRaise) {
  TIpTerminalArray grid = Letters(2, 3);
  EXPECT_THROW(grid.GetItemPtr(2, 0), EIpTerminalError);
  EXPECT_THROW(grid.GetItemPtr(0, -1), EIpTerminalError);
}

// Rows are lost and added at the top, columns at the right. Going from 3 rows to 2 drops "aaaa",
// and growing to 4 puts two default rows above "bbbb". Cells cut off by narrowing do not return:
// "bbbb" becomes "bb" and then "bb...".
TEST(TerminalArray, ResizingKeepsTheBottomRows) {
  TIpTerminalArray grid = Letters(3, 4);
  grid.SetRowCount(2);
  EXPECT_EQ(Rows(grid), "bbbb|cccc|");
  grid.SetRowCount(4);
  EXPECT_EQ(Rows(grid), "....|....|bbbb|cccc|");
  grid.SetColCount(2);
  EXPECT_EQ(Rows(grid), "..|..|bb|cc|");
  grid.SetColCount(5);
  EXPECT_EQ(Rows(grid), ".....|.....|bb...|cc...|");
}

// Inserting 2 at column 1 pushes the last two cells off the row, and deleting fills up from the
// right with defaults. A count of 99 is limited to the cells from the column to the row's end;
// zero and negative counts change nothing.
TEST(TerminalArray, InsertAndDeleteAreLimitedToTheRow) {
  struct Case {
    bool insert;
    int count, col;
    const char* row;
  } cases[] = {
      {true, 2, 1, "a..aa"}, {true, 99, 3, "aaa.."}, {true, 0, 1, "aaaaa"},
      {false, 2, 1, "aaa.."}, {false, 99, 0, "....."}, {false, -1, 0, "aaaaa"},
  };
  for (const Case& c : cases) {
    TIpTerminalArray grid = Letters(1, 5);
    if (c.insert) {
      grid.InsertItems(c.count, 0, c.col);
    } else {
      grid.DeleteItems(c.count, 0, c.col);
    }
    EXPECT_EQ(Row(grid, 0), c.row) << c.insert << " " << c.count << " " << c.col;
  }
}

// Positive counts move rows up, negative ones down, and rows outside the band stay. The case {2,
// 3, 1} gives the band backwards and is taken as rows 1 to 3: "d" moves up two places and two
// default rows follow. A count larger than the band clears it.
TEST(TerminalArray, ScrollRowsInBothDirectionsAndBeyondTheBand) {
  struct Case {
    int count, first, last;
    const char* rows;
  } cases[] = {
      {1, 0, 3, "b|c|d|.|"},  {-1, 0, 3, ".|a|b|c|"}, {2, 3, 1, "a|d|.|.|"},
      {-5, 1, 2, "a|.|.|d|"}, {0, 0, 3, "a|b|c|d|"}, {9, 0, 3, ".|.|.|.|"},
  };
  for (const Case& c : cases) {
    TIpTerminalArray grid = Letters(4, 1);
    grid.ScrollRows(c.count, c.first, c.last);
    EXPECT_EQ(Rows(grid), c.rows) << c.count << " " << c.first << " " << c.last;
  }
}

TEST(TerminalArray, WideAndColourCellsClearToTheirDefaultAndReplace) {
  TIpTerminalArray colours(4);
  colours.SetDefaultItem(0xC0C0C0);
  colours.SetSize(2, 3);
  uint32_t red = 0x0000FF;
  colours.WriteItems(&red, 1, 2, 1);
  // Only cells equal to the old value change, so the red cell in column 2 survives while the
  // default cells take the new colour.
  colours.ReplaceItems(0xC0C0C0, 0x123456);
  uint32_t cells[3];
  // The grid hands out byte pointers, so wider cells are copied out rather than read through a
  // cast pointer.
  std::memcpy(cells, colours.GetItemPtr(1, 0), sizeof(cells));
  EXPECT_EQ(cells[0], 0x123456u);
  EXPECT_EQ(cells[2], 0x0000FFu);

  TIpTerminalArray wide(2);
  wide.SetDefaultItem(0x2500);
  wide.SetSize(1, 3);
  uint16_t first;
  std::memcpy(&first, wide.GetItemPtr(0, 0), 2);
  EXPECT_EQ(first, 0x2500);
}
