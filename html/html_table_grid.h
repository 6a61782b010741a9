// Bookkeeping of a table's grid that costs by the cells, not by rows × columns: the columns
// that row spans from rows above cover, and per-column widths with their sums and maxima
// over column ranges. A table of 1000 columns and a hundred thousand rows of one cell each
// walks a hundred thousand cells, not a hundred million grid places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The columns covered by cells of earlier rows whose row span reaches the current row.
class THtmlSpanGrid {
 public:
  explicit THtmlSpanGrid(int32_t columns);
  int32_t Columns() const { return columns_; }
  // Goes on to the next row (the grid starts before the first): spans ending above it
  // free their columns.
  void NextRow();
  // The first column at or after `column` that no span from above covers; Columns() when
  // there is none.
  int32_t Free(int32_t column) const;
  // A cell whose first column is `column`: covers up to `colspan` columns from there on,
  // passing over covered ones, for the `rowspan` - 1 rows below. Returns the column after
  // the last one it took (its next cell starts there).
  int32_t Place(int32_t column, int32_t colspan, int32_t rowspan);

 private:
  bool Covered(int32_t column) const;
  void SetRange(int32_t first, int32_t end, bool covered);

  int32_t columns_;
  int64_t row_ = -1;
  std::vector<uint64_t> covered_;  // one bit per column
  // Runs of columns [first, end) to free when the given row starts.
  std::multimap<int64_t, std::pair<int32_t, int32_t>> ends_;
};

// The columns of a table as runs of neighbouring columns with equal values: what a table
// keeps and what its layout walks grows with the places where values differ (cell edges,
// a rounding remainder), not with the columns. COLSPAN 1000 in a small table is one run.
// A column's values are its content width minimum (`min`) and maximum (`max`), its final
// content width (`width`) and the x of its cell box (`start`, per column of the run).
class THtmlColumnRuns {
 public:
  struct Run {
    int32_t first = 0, count = 0;  // columns first .. first + count - 1
    int32_t min = 0, max = 0, width = 0;
    int64_t start = 0;   // x of the run's first column
    int64_t step = 0;    // from one column of the run to the next
  };
  using Field = int32_t Run::*;

  // `columns` columns, every value 0.
  void Reset(int32_t columns);
  int32_t Columns() const { return columns_; }
  int RunCount() const { return static_cast<int>(runs_.size()); }
  Run& RunAt(int index) { return runs_[static_cast<size_t>(index)]; }

  // The value of one column.
  int32_t Get(Field field, int32_t column) const;
  // The x of a column's cell box.
  int64_t Start(int32_t column) const;
  // The sum and the largest value over columns first .. end - 1 (0 for none).
  int64_t Sum(Field field, int32_t first, int32_t end) const;
  int32_t Max(Field field, int32_t first, int32_t end) const;
  // Makes columns first .. end - 1 whole runs; returns the indexes of those runs (from, to).
  std::pair<int, int> Range(int32_t first, int32_t end);
  // Splits the run holding `column` so that a run starts there.
  void Split(int32_t column);
  // Adds `amount` to `field` of the columns first .. end - 1.
  void Add(Field field, int32_t first, int32_t end, int64_t amount);
  // Raises `field` of the columns first .. first + span - 1 to add up to at least `value`:
  // in proportion to what they hold, then one pixel each from the first; empty columns
  // share it evenly (the first taking the remainder when `remainder_to_first`). Columns
  // that already add up to `value` are left at once.
  void Spread(Field field, int32_t first, int32_t span, int64_t value, bool remainder_to_first);
  // Every column's value, one a column (for tests and small tables).
  std::vector<int32_t> Values(Field field) const;
  std::vector<int64_t> Starts() const;

 private:
  int IndexOf(int32_t column) const;  // the run holding the column

  int32_t columns_ = 0;
  std::vector<Run> runs_;
};
