// A resizable grid of fixed-size cells (1, 2 or 4 bytes). Rows are reached through a row
// table, so scrolling a band of rows moves row numbers, never the cells themselves: a
// line feed on a full scroll-back costs the same as on an empty one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TIpTerminalArray {
 public:
  // Any item size other than 1, 2 or 4 becomes 1.
  explicit TIpTerminalArray(int item_size);

  int ItemSize() const { return item_size_; }
  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  // Equal values change nothing. The content is kept bottom-aligned: the last rows keep
  // their place counted from the bottom; rows lost at the top, new rows blank at the top.
  void SetColCount(int value);
  void SetRowCount(int value);
  void SetSize(int rows, int cols);

  // The value cleared cells get (only the low 8 or 16 bits count for small cells).
  uint32_t DefaultItem() const { return default_item_; }
  void SetDefaultItem(uint32_t value) { default_item_ = value; }

  // Address of a cell; nullptr while nothing is allocated. Row and column are 0-based and
  // must lie inside the grid (EIpTerminalError otherwise).
  uint8_t* GetItemPtr(int row, int col);
  const uint8_t* GetItemPtr(int row, int col) const;
  // The same without checks, for the buffer's hot paths (indices already clamped).
  uint8_t* ItemPtrUnchecked(int row, int col) {
    return Bytes() + (static_cast<size_t>(rows_[static_cast<size_t>(row)]) * static_cast<size_t>(alloc_width_) +
                           static_cast<size_t>(col)) * static_cast<size_t>(item_size_);
  }

  void ClearItems(int row, int first_col, int last_col);
  void ClearAllItems();
  // Count is limited to ColCount - col; cells pushed past the end are lost.
  void InsertItems(int count, int row, int col);
  void DeleteItems(int count, int row, int col);
  // Every cell equal to old_item becomes new_item.
  void ReplaceItems(uint32_t old_item, uint32_t new_item);
  // Count > 0 moves the band's rows up (the last count rows cleared), count < 0 down (the
  // first |count| rows cleared); |count| beyond the band clears it. Bounds in either order.
  void ScrollRows(int count, int first_row, int last_row);
  // Copies min(count, ColCount - col) cells into the row.
  void WriteItems(const void* source, int count, int col, int row);

 private:
  void FillCells(uint8_t* cells, int count, uint32_t value);
  bool CellEquals(const uint8_t* cell, uint32_t value) const;
  void CheckCell(int row, int col) const;

  int alloc_width_ = -1;
  int col_count_ = 0;
  uint32_t default_item_ = 0;
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(data_.data()); }
  // Cells are stored in 32-bit words (a row is a whole number of them), so the colour
  // grids are read as uint32_t without breaking aliasing rules.
  std::vector<uint32_t> data_;
  std::vector<uint32_t> rows_;  // row number -> physical row in data_
  int item_size_ = 1;
  int row_count_ = 0;
};
