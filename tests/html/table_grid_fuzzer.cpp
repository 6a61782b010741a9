// The table grid's run structures against plain per-column bookkeeping: rows of cells with
// arbitrary column and row spans, and widths spread, added and read over arbitrary column
// ranges, must give the same columns and the same values either way.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "html/html_table_grid.h"
#include "html/html_values.h"

namespace {

// Reads the fuzz bytes as a list of operations and carries each out twice, on the run-based grid
// and column structures and on plain arrays with one entry a column. Any difference ends the
// process. The first byte sets the number of columns; after that each round takes an operation
// byte and its arguments. Once the bytes run out, reads give 0, so an operation that has begun
// still completes and the loop stops after it.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint32_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() { return Byte() | (Byte() << 8) | (Byte() << 16); }

 private:
  const uint8_t* data_;
  size_t size_, at_ = 0;
};

// Aborts instead of using assert, so the check also works in builds that define NDEBUG, and the
// fuzzer sees a crash.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Covered columns as a count of rows still covered, decreased as rows pass.
struct ReferenceSpans {
  // For each column, how many rows from the current one on are still taken by a cell that started
  // further up.
  std::vector<int32_t> rows_left;
  int32_t columns;
  // Passing a covered column uses up one of its rows, so within a row each column may be passed
  // just once.
  void Skip(int32_t& column) {
    while (column < columns && rows_left[static_cast<size_t>(column)] != 0) {
      --rows_left[static_cast<size_t>(column)];
      ++column;
    }
  }
  // The span counts free columns and jumps over covered ones. With 4 columns and column 1 covered,
  // a cell of colspan 2 at column 0 takes 0 and 2 and leaves the position at 3.
  void Mark(int32_t& column, int32_t colspan, int32_t rowspan) {
    for (int32_t k = 0; k < colspan; ++k) {
      Skip(column);
      if (column >= columns) break;
      // One less, because the row the cell starts in is already served.
      rows_left[static_cast<size_t>(column)] = rowspan - 1;
      ++column;
    }
  }
  // Columns right of the last cell were not passed by Skip, so their count for this row is taken
  // off here.
  void EndRow(int32_t column) {
    for (; column < columns; ++column) {
      if (rows_left[static_cast<size_t>(column)] > 0) --rows_left[static_cast<size_t>(column)];
    }
  }
};

// Saturates at the 32-bit limits instead of wrapping.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// One value a column.
void ReferenceSpread(std::vector<int32_t>& columns, int32_t first, int32_t span, int64_t value, bool remainder_to_first) {
  if (span < 1) return;
  auto at = [&](int32_t k) -> int32_t& { return columns[static_cast<size_t>(first + k)]; };
  int64_t sum = 0;
  for (int32_t k = 0; k < span; ++k) sum += at(k);
  if (sum != 0) {
    // A range that is already wide enough is left as it is.
    if (value <= sum) return;
    int64_t extra = value - sum;
    for (int32_t k = 0; k < span; ++k) {
      // Each column grows in proportion to its width. Columns of 1 and 3 spread to 10 have 6 to
      // share: 1.5 rounds to 2 and 4.5 to 4, giving 3 and 7. Widths may be negative, which can
      // make the sum tiny and a share huge; the clamp keeps the addition within 64 bits.
      int64_t share = std::clamp<int64_t>(MulDivRoundHalfEven(at(k), extra, sum), -(int64_t{1} << 40), int64_t{1} << 40);
      at(k) = Clamp32(at(k) + share);
    }
    int64_t now = 0;
    for (int32_t k = 0; k < span; ++k) now += at(k);
    // Rounding can fall short: 1, 1, 1 spread to 4 gives shares of 0, so the first column gets the
    // missing unit.
    for (int32_t k = 0; now < value && k < span; ++k, ++now) at(k) = Clamp32(int64_t{at(k)} + 1);
    if (now < value) at(0) = Clamp32(at(0) + (value - now));
  } else {
    // Also reached when negative and positive widths cancel out; the old values are then
    // overwritten. 10 over 3 columns gives 3, 3, 3, or 4, 3, 3 with the remainder.
    for (int32_t k = 0; k < span; ++k) at(k) = Clamp32(value / span);
    if (remainder_to_first) at(0) = Clamp32(at(0) + value % span);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const int32_t columns = static_cast<int32_t>(1 + in.Byte() % 80);
  THtmlSpanGrid grid(columns);
  ReferenceSpans reference{std::vector<int32_t>(static_cast<size_t>(columns), 0), columns};
  THtmlColumnRuns runs;
  runs.Reset(columns);
  std::vector<int32_t> widths(static_cast<size_t>(columns), 0);
  const THtmlColumnRuns::Field field = &THtmlColumnRuns::Run::width;
  while (in.More()) {
    switch (in.Byte() % 4) {
      case 0: {  // a row of cells
        grid.NextRow();
        int32_t column = grid.Free(0), expected = 0;
        reference.Skip(expected);
        Check(column == expected);
        for (uint32_t cells = in.Byte() % 12; cells > 0; --cells) {
          uint32_t c = in.Byte(), r = in.Byte();
          // Mostly small spans, including 0, and now and then one of 1000 or more, far past the 80
          // columns possible, to test the cut at the right edge.
          int32_t colspan = c < 200 ? static_cast<int32_t>(c % 6) : static_cast<int32_t>(c * 5);
          int32_t rowspan = r < 200 ? static_cast<int32_t>(1 + r % 5) : static_cast<int32_t>(r * 300);
          column = grid.Free(column);
          reference.Skip(expected);
          Check(column == expected);
          column = grid.Place(column, colspan, rowspan);
          reference.Mark(expected, colspan, rowspan);
          Check(column == expected);
        }
        reference.EndRow(expected);
        break;
      }
      case 1: {  // widths spread over a range
        int32_t first = static_cast<int32_t>(in.Byte() % columns);
        // May be 0, and never reaches past the last column.
        int32_t span = static_cast<int32_t>(in.Byte() % (columns - first + 1));
        int64_t value = in.Word() % 100000;
        bool remainder = in.Byte() & 1;
        runs.Spread(field, first, span, value, remainder);
        ReferenceSpread(widths, first, span, value, remainder);
        break;
      }
      case 2: {  // an amount added to a range
        int32_t first = static_cast<int32_t>(in.Byte() % columns);
        int32_t end = first + static_cast<int32_t>(in.Byte() % (columns - first + 1));
        // Ranges from -100 to 155, so widths can turn negative.
        int32_t amount = static_cast<int32_t>(in.Byte()) - 100;
        runs.Add(field, first, end, amount);
        for (int32_t c = first; c < end; ++c) widths[static_cast<size_t>(c)] = Clamp32(int64_t{widths[static_cast<size_t>(c)]} + amount);
        break;
      }
      default: {  // sums and maxima of a range
        int32_t first = static_cast<int32_t>(in.Byte() % columns);
        int32_t end = first + static_cast<int32_t>(in.Byte() % (columns - first + 1));
        int64_t sum = 0;
        // An empty range has maximum 0. Otherwise the search starts at the lowest value, since all
        // widths in it may be negative.
        int32_t max = end > first ? INT32_MIN : 0;
        for (int32_t c = first; c < end; ++c) {
          sum += widths[static_cast<size_t>(c)];
          max = std::max(max, widths[static_cast<size_t>(c)]);
        }
        Check(runs.Sum(field, first, end) == sum);
        Check(runs.Max(field, first, end) == max);
        break;
      }
    }
    // Compares every column after each operation, so a difference shows up in the round that
    // caused it.
    Check(runs.Values(field) == widths);
  }
  return 0;
}
