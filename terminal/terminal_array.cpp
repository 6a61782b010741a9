/*
 * Stores the cells in one block and finds each row through a table of physical row numbers.
 * SetSize builds both, with the table in plain order; ScrollRows later permutes the table, so code
 * that needs a given row must go through ItemPtrUnchecked. Resizing, clearing, shifting and
 * scrolling fill the exposed cells with default_item_, which therefore has to be set before them.
 * The editing methods clip or ignore positions outside the grid, while GetItemPtr throws for them
 * once cells are allocated.
 */
#include "terminal/terminal_array.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "terminal/terminal_errors.h"

namespace {

// Rounds a row up to whole 32-bit words: 81 one-byte columns take 84 cells, 81 two-byte columns
// take 82.
int RoundedWidth(int cols, int item_size) {
  if (item_size == 1) return (cols + 3) / 4 * 4;
  if (item_size == 2) return (cols + 1) / 2 * 2;
  return cols;
}

}  // namespace

TIpTerminalArray::TIpTerminalArray(int item_size)
    : item_size_(item_size == 1 || item_size == 2 || item_size == 4 ? item_size : 1) {}

void TIpTerminalArray::SetColCount(int value) {
  if (value != col_count_) SetSize(row_count_, value);
}

void TIpTerminalArray::SetRowCount(int value) {
  if (value != row_count_) SetSize(value, col_count_);
}

void TIpTerminalArray::SetSize(int rows, int cols) {
  rows = std::max(rows, 0);
  cols = std::max(cols, 0);
  if (rows == row_count_ && cols == col_count_) return;
  const int width = RoundedWidth(cols, item_size_);
  // The row count must be unchanged because the table and block are sized by it. Going from 132 to
  // 80 columns keeps alloc_width_ at 132 and the hidden cells in memory, so widening again has to
  // clear them first.
  if (rows == row_count_ && !data_.empty() && width <= alloc_width_) {
    // Columns within the allocated width (80 and 132 back and forth): in place, the
    // columns that appear cleared.
    for (int r = 0; r < rows && cols > col_count_; ++r) FillCells(ItemPtrUnchecked(r, col_count_), cols - col_count_, default_item_);
    col_count_ = cols;
    return;
  }
  std::vector<uint32_t> data;
  std::vector<uint32_t> table;
  if (rows > 0 && width > 0) {
    data.resize(static_cast<size_t>(rows) * static_cast<size_t>(width) * static_cast<size_t>(item_size_) / 4);
    table.resize(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) table[static_cast<size_t>(r)] = static_cast<uint32_t>(r);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(data.data());
    FillCells(bytes, rows * width, default_item_);
    if (!data_.empty()) {
      const int kept_rows = std::min(row_count_, rows);
      const size_t kept_bytes = static_cast<size_t>(std::min(col_count_, cols)) * static_cast<size_t>(item_size_);
      // Rows are matched from the bottom: going from 24 to 30 rows, i = 1 copies row 23 to 29 and
      // i = 24 copies row 0 to 6, leaving 0 to 5 at the default. The source is read through the
      // old table, so a scrolled grid comes out in plain order.
      for (int i = 1; i <= kept_rows; ++i) {
        uint8_t* to = bytes + static_cast<size_t>(rows - i) * static_cast<size_t>(width) * static_cast<size_t>(item_size_);
        std::memcpy(to, ItemPtrUnchecked(row_count_ - i, 0), kept_bytes);
      }
    }
  }
  // The members are replaced only after the copy, because ItemPtrUnchecked reads the old block,
  // table and width until then.
  data_ = std::move(data);
  rows_ = std::move(table);
  alloc_width_ = data_.empty() ? -1 : width;
  // The counts are kept even when nothing is allocated, such as 24 rows of 0 columns. Other
  // methods therefore test data_.empty() and do not rely on the row count.
  row_count_ = rows;
  col_count_ = cols;
}

void TIpTerminalArray::CheckCell(int row, int col) const {
  if (row < 0 || row >= row_count_ || col < 0 || col >= col_count_)
    throw EIpTerminalError("TIpTerminalArray: cell " + std::to_string(row) + "," + std::to_string(col) +
                           " outside the grid");
}

uint8_t* TIpTerminalArray::GetItemPtr(int row, int col) {
  // This comes before the range check, so an unallocated grid returns nullptr for any indices
  // instead of throwing.
  if (data_.empty()) return nullptr;
  switch (item_size_) {
    case 1:
    case 2:
    case 4:
      break;
    default:
      throw EIpTerminalError("TIpTerminalArray.GetItemPtr: invalid item size");
  }
  CheckCell(row, col);
  return ItemPtrUnchecked(row, col);
}

const uint8_t* TIpTerminalArray::GetItemPtr(int row, int col) const {
  // The non-const overload changes nothing, so the cast only shares its checks.
  return const_cast<TIpTerminalArray*>(this)->GetItemPtr(row, col);
}

// count is in cells, not bytes, and the cells must be contiguous, so a range may cross rows only
// when it covers physical rows in full. Small cells take the low bits of value.
void TIpTerminalArray::FillCells(uint8_t* cells, int count, uint32_t value) {
  if (count <= 0) return;
  switch (item_size_) {
    case 1:
      std::memset(cells, static_cast<int>(value & 0xFF), static_cast<size_t>(count));
      break;
    case 2: {
      const uint16_t v = static_cast<uint16_t>(value);
      for (int i = 0; i < count; ++i) std::memcpy(cells + 2 * i, &v, 2);
      break;
    }
    default:
      for (int i = 0; i < count; ++i) std::memcpy(cells + 4 * static_cast<size_t>(i), &value, 4);
      break;
  }
}

// The value is cut to the cell's width before comparing, so 0x141 matches a one-byte cell holding
// 0x41.
bool TIpTerminalArray::CellEquals(const uint8_t* cell, uint32_t value) const {
  switch (item_size_) {
    case 1:
      return *cell == static_cast<uint8_t>(value);
    case 2: {
      uint16_t v;
      std::memcpy(&v, cell, 2);
      return v == static_cast<uint16_t>(value);
    }
    default: {
      uint32_t v;
      std::memcpy(&v, cell, 4);
      return v == value;
    }
  }
}

// last_col is inclusive. In an 80-column row, -3 to 200 is clipped to 0 to 79.
void TIpTerminalArray::ClearItems(int row, int first_col, int last_col) {
  if (data_.empty() || row < 0 || row >= row_count_) return;
  first_col = std::max(first_col, 0);
  last_col = std::min(last_col, col_count_ - 1);
  if (first_col > last_col) return;
  FillCells(ItemPtrUnchecked(row, first_col), last_col - first_col + 1, default_item_);
}

void TIpTerminalArray::ClearAllItems() {
  // Fills the block in physical order, including columns beyond col_count_. The row table can keep
  // its scrolled order because all rows end up equal.
  if (!data_.empty()) FillCells(Bytes(), row_count_ * alloc_width_, default_item_);
}

void TIpTerminalArray::InsertItems(int count, int row, int col) {
  if (data_.empty() || row < 0 || row >= row_count_ || col < 0 || col >= col_count_) return;
  count = std::min(count, col_count_ - col);
  if (count <= 0) return;
  uint8_t* at = ItemPtrUnchecked(row, col);
  const size_t moved = static_cast<size_t>(col_count_ - col - count) * static_cast<size_t>(item_size_);
  // Source and target overlap, hence memmove. In 80 columns, inserting 3 cells at column 10 moves
  // 67 cells to column 13; inserting 20 at column 70 is limited to 10 and moves none.
  std::memmove(at + static_cast<size_t>(count) * static_cast<size_t>(item_size_), at, moved);
  FillCells(at, count, default_item_);
}

void TIpTerminalArray::DeleteItems(int count, int row, int col) {
  if (data_.empty() || row < 0 || row >= row_count_ || col < 0 || col >= col_count_) return;
  count = std::min(count, col_count_ - col);
  if (count <= 0) return;
  uint8_t* at = ItemPtrUnchecked(row, col);
  const size_t moved = static_cast<size_t>(col_count_ - col - count) * static_cast<size_t>(item_size_);
  std::memmove(at, at + static_cast<size_t>(count) * static_cast<size_t>(item_size_), moved);
  // After the tail has moved left, the last count cells still hold their old content and must be
  // blanked.
  FillCells(ItemPtrUnchecked(row, col_count_ - count), count, default_item_);
}

void TIpTerminalArray::ReplaceItems(uint32_t old_item, uint32_t new_item) {
  if (data_.empty()) return;
  for (int r = 0; r < row_count_; ++r) {
    uint8_t* cell = ItemPtrUnchecked(r, 0);
    // Only visible columns are visited; hidden ones beyond col_count_ are reset when SetSize shows
    // them again.
    for (int c = 0; c < col_count_; ++c, cell += item_size_) {
      if (CellEquals(cell, old_item)) FillCells(cell, 1, new_item);
    }
  }
}

void TIpTerminalArray::ScrollRows(int count, int first_row, int last_row) {
  if (count == 0 || data_.empty()) return;
  if (first_row > last_row) std::swap(first_row, last_row);
  first_row = std::max(first_row, 0);
  last_row = std::min(last_row, row_count_ - 1);
  if (first_row > last_row) return;
  const int band = last_row - first_row + 1;
  auto begin = rows_.begin() + first_row;
  auto end = rows_.begin() + last_row + 1;
  // A shift of the full band or more leaves nothing to keep, and it would put the rotation point
  // below outside the band.
  if (count >= band || count <= -band) {
    for (int r = first_row; r <= last_row; ++r) ClearItems(r, 0, col_count_ - 1);
  } else if (count > 0) {
    // For rows 0 to 4 and count 2 the table 0 1 2 3 4 becomes 2 3 4 0 1. The rows scrolled out are
    // reused at the bottom, so they are cleared only after the rotation.
    std::rotate(begin, begin + count, end);
    for (int r = last_row - count + 1; r <= last_row; ++r) ClearItems(r, 0, col_count_ - 1);
  } else {
    // count is negative here, so end + count is the first of the rows that wrap to the top: with
    // -2, 0 1 2 3 4 becomes 3 4 0 1 2.
    std::rotate(begin, end + count, end);
    for (int r = first_row; r < first_row - count; ++r) ClearItems(r, 0, col_count_ - 1);
  }
}

// The column comes before the row here, unlike in InsertItems and DeleteItems. source must hold
// the clipped number of cells in this grid's item size, since the bytes are copied unconverted.
void TIpTerminalArray::WriteItems(const void* source, int count, int col, int row) {
  if (data_.empty() || row < 0 || row >= row_count_ || col < 0 || col >= col_count_) return;
  count = std::min(count, col_count_ - col);
  if (count <= 0) return;
  std::memcpy(ItemPtrUnchecked(row, col), source, static_cast<size_t>(count) * static_cast<size_t>(item_size_));
}
