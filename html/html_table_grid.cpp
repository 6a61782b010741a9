/*
 * Tracks which columns row spans from above still occupy, and stores column values as runs that
 * are split only where a change needs an edge. For each row a caller advances the span grid with
 * NextRow, finds a gap with Free and takes it with Place, which sets bits and books the row that
 * clears them. The runs stay sorted, adjoin and together cover all columns, so a column is found
 * by binary search. Changes to a span of columns first split the runs at both ends; runs are not
 * merged again until Reset.
 */
#include "html/html_table_grid.h"

#include "html/html_values.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace {

constexpr int32_t kWordBits = 64;

int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

}  // namespace

// ---- Spans from rows above ----

THtmlSpanGrid::THtmlSpanGrid(int32_t columns)
    : columns_(std::max(columns, 0)), covered_(static_cast<size_t>((columns_ + kWordBits - 1) / kWordBits), 0) {}

// Needed before the first row too, as row_ starts at -1. A cell with rowspan 3 placed in row 0 is
// booked under 3, so it covers rows 1 and 2 and is released here when row 3 starts.
void THtmlSpanGrid::NextRow() {
  ++row_;
  while (!ends_.empty() && ends_.begin()->first <= row_) {
    SetRange(ends_.begin()->second.first, ends_.begin()->second.second, false);
    ends_.erase(ends_.begin());
  }
}

bool THtmlSpanGrid::Covered(int32_t column) const {
  return (covered_[static_cast<size_t>(column / kWordBits)] >> (column % kWordBits)) & 1;
}

int32_t THtmlSpanGrid::Free(int32_t column) const {
  if (column < 0) column = 0;
  while (column < columns_) {
    // Inverting makes free columns ones, so the trailing zeros count the covered columns to skip:
    // with 0 to 2 covered, Free(1) finds 2 zeros and returns 3. Zeros shifted in at the top read
    // as covered, which sends the search to the next word.
    uint64_t word = ~covered_[static_cast<size_t>(column / kWordBits)] >> (column % kWordBits);
    if (word != 0) return std::min(columns_, column + std::countr_zero(word));
    column = (column / kWordBits + 1) * kWordBits;
  }
  return columns_;
}

// With column 1 covered, a colspan of 3 placed at 0 takes columns 0, 2 and 3 and returns 4. When
// the columns run out, the rest of the span is dropped.
int32_t THtmlSpanGrid::Place(int32_t column, int32_t colspan, int32_t rowspan) {
  int32_t left = colspan;
  while (left > 0) {
    column = Free(column);
    if (column >= columns_) break;
    // The free run from here: up to the next covered column.
    int32_t end = column;
    while (end < columns_) {
      uint64_t word = covered_[static_cast<size_t>(end / kWordBits)] >> (end % kWordBits);
      if (word != 0) {
        end = std::min(columns_, end + std::countr_zero(word));
        break;
      }
      end = (end / kWordBits + 1) * kWordBits;
    }
    end = std::min(end, columns_);
    int32_t take = std::min(left, end - column);
    // A one-row cell sets no bits. Only the returned column keeps the next cell of the row off it,
    // so callers must pass that on.
    if (rowspan > 1) {
      SetRange(column, column + take, true);
      ends_.emplace(row_ + rowspan, std::make_pair(column, column + take));
    }
    column += take;
    left -= take;
  }
  return column;
}

void THtmlSpanGrid::SetRange(int32_t first, int32_t end, bool covered) {
  while (first < end) {
    int32_t bit = first % kWordBits;
    int32_t count = std::min(end - first, kWordBits - bit);
    // A full word needs its own case because shifting a 64-bit value by 64 is undefined.
    uint64_t mask = (count == kWordBits ? ~uint64_t{0} : ((uint64_t{1} << count) - 1)) << bit;
    uint64_t& word = covered_[static_cast<size_t>(first / kWordBits)];
    word = covered ? word | mask : word & ~mask;
    first += count;
  }
}

// ---- Columns as runs ----

void THtmlColumnRuns::Reset(int32_t columns) {
  columns_ = std::max(columns, 0);
  runs_.clear();
  if (columns_ > 0) runs_.push_back(Run{0, columns_});
}

// The run before the first one that starts past `column`. Callers check the range first: a
// negative column would give -1, and one past the end the last run.
int THtmlColumnRuns::IndexOf(int32_t column) const {
  auto it = std::upper_bound(runs_.begin(), runs_.end(), column,
                             [](int32_t c, const Run& run) { return c < run.first; });
  return static_cast<int>(it - runs_.begin()) - 1;
}

int32_t THtmlColumnRuns::Get(Field field, int32_t column) const {
  if (column < 0 || column >= columns_) return 0;
  return runs_[static_cast<size_t>(IndexOf(column))].*field;
}

int64_t THtmlColumnRuns::Start(int32_t column) const {
  if (column < 0 || column >= columns_) return 0;
  const Run& run = runs_[static_cast<size_t>(IndexOf(column))];
  return run.start + run.step * (column - run.first);
}

int64_t THtmlColumnRuns::Sum(Field field, int32_t first, int32_t end) const {
  first = std::max(first, 0);
  end = std::min(end, columns_);
  int64_t sum = 0;
  if (first >= end) return sum;
  for (size_t i = static_cast<size_t>(IndexOf(first)); i < runs_.size() && runs_[i].first < end; ++i) {
    const Run& run = runs_[i];
    // Only the overlap counts, so a sum never has to split a run: ten columns of 5 each give 10
    // for columns 8 and 9.
    int32_t from = std::max(first, run.first), to = std::min(end, run.first + run.count);
    sum += int64_t{to - from} * (run.*field);
  }
  return sum;
}

int32_t THtmlColumnRuns::Max(Field field, int32_t first, int32_t end) const {
  first = std::max(first, 0);
  end = std::min(end, columns_);
  if (first >= end) return 0;
  int32_t max = INT32_MIN;
  for (size_t i = static_cast<size_t>(IndexOf(first)); i < runs_.size() && runs_[i].first < end; ++i) {
    max = std::max(max, runs_[i].*field);
  }
  return max;
}

void THtmlColumnRuns::Split(int32_t column) {
  if (column <= 0 || column >= columns_) return;
  int index = IndexOf(column);
  Run& run = runs_[static_cast<size_t>(index)];
  if (run.first == column) return;
  Run rest = run;
  rest.first = column;
  rest.count = run.first + run.count - column;
  rest.start = run.start + run.step * (column - run.first);
  run.count = column - run.first;
  // Inserting may reallocate and leave `run` dangling, so both halves are finished before it.
  runs_.insert(runs_.begin() + index + 1, rest);
}

std::pair<int, int> THtmlColumnRuns::Range(int32_t first, int32_t end) {
  first = std::max(first, 0);
  end = std::min(end, columns_);
  if (first >= end) return {0, 0};
  Split(first);
  Split(end);
  // Indexes are looked up only after both splits, since a split shifts the runs behind it. They go
  // stale at the next split.
  int from = IndexOf(first);
  int to = end >= columns_ ? static_cast<int>(runs_.size()) : IndexOf(end);
  return {from, to};
}

void THtmlColumnRuns::Add(Field field, int32_t first, int32_t end, int64_t amount) {
  auto [from, to] = Range(first, end);
  for (int i = from; i < to; ++i) {
    Run& run = runs_[static_cast<size_t>(i)];
    run.*field = Clamp32(run.*field + amount);
  }
}

namespace {
constexpr int64_t kShareBound = int64_t{1} << 40;
}  // namespace

// Columns of 10 and 30 raised to 60 share the extra 20 as 5 and 15. Empty columns raised to 10
// over three get 3 each, and the first a fourth with `remainder_to_first`. The layout passes false
// only for spans of one column, which leave no remainder.
void THtmlColumnRuns::Spread(Field field, int32_t first, int32_t span, int64_t value, bool remainder_to_first) {
  if (span < 1) return;
  const int32_t end = first + span;
  int64_t sum = Sum(field, first, end);
  if (sum != 0) {
    if (value <= sum) return;
    int64_t extra = value - sum;
    auto [from, to] = Range(first, end);
    for (int i = from; i < to; ++i) {
      Run& run = runs_[static_cast<size_t>(i)];
      // Held well inside 64 bits first: the sum is clamped to 32 bits anyway.
      int64_t share = std::clamp<int64_t>(MulDivRoundHalfEven(run.*field, extra, sum), -kShareBound, kShareBound);
      run.*field = Clamp32(run.*field + share);
    }
    // Rounding can fall short: two columns of 1 raised to 3 each gain half a pixel, which rounds
    // to 0, so the first gets the missing one. Rounding up may also overshoot `value`, and that is
    // kept.
    int64_t now = Sum(field, first, end);
    if (now < value) {
      int64_t ones = std::min<int64_t>(value - now, span);
      Add(field, first, Clamp32(first + ones), 1);
      now += ones;
    }
    // Rounding down everywhere can leave more than one pixel per column short.
    if (now < value) Add(field, first, first + 1, value - now);
  } else {
    auto [from, to] = Range(first, end);
    for (int i = from; i < to; ++i) runs_[static_cast<size_t>(i)].*field = Clamp32(value / span);
    if (remainder_to_first) Add(field, first, first + 1, value % span);
  }
}

std::vector<int32_t> THtmlColumnRuns::Values(Field field) const {
  std::vector<int32_t> values;
  values.reserve(static_cast<size_t>(columns_));
  for (const Run& run : runs_) values.insert(values.end(), static_cast<size_t>(run.count), run.*field);
  return values;
}

std::vector<int64_t> THtmlColumnRuns::Starts() const {
  std::vector<int64_t> starts;
  starts.reserve(static_cast<size_t>(columns_));
  for (const Run& run : runs_) {
    for (int32_t k = 0; k < run.count; ++k) starts.push_back(run.start + run.step * k);
  }
  return starts;
}
