/*
 * Turns comma-separated text into numbers, one field at a time from left to right. ParseMapCoords
 * cuts the text at commas and hands each piece to ParseField; the first piece that is not a number
 * ends the parse, and the numbers before it are kept.
 */
#include "html/html_map_coords.h"

#include "html/html_values.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One field: optional blanks and sign, digits, optional "%", optional blanks.
bool ParseField(std::string_view field, THtmlMapCoord& coord) {
  size_t i = 0, n = field.size();
  while (i < n && IsBlank(field[i])) ++i;
  while (n > i && IsBlank(field[n - 1])) --n;
  bool negative = false;
  if (i < n && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  if (i == n || field[i] < '0' || field[i] > '9') return false;
  int64_t value = 0;
  while (i < n && field[i] >= '0' && field[i] <= '9') {
    // Growth stops one step past the limit, so a long number cannot overflow; its remaining digits
    // are still consumed and the value is clamped below.
    if (value <= kMaxHtmlPixels) value = value * 10 + (field[i] - '0');
    ++i;
  }
  coord.percent = i < n && field[i] == '%';
  if (coord.percent) ++i;
  if (i != n) return false;
  if (value > kMaxHtmlPixels) value = kMaxHtmlPixels;
  coord.value = static_cast<int32_t>(negative ? -value : value);
  return true;
}

}  // namespace

THtmlMapCoords ParseMapCoords(std::string_view text) {
  THtmlMapCoords coords;
  size_t start = 0;
  while (start <= text.size() && coords.values.size() < kMaxMapCoords) {
    size_t comma = text.find(',', start);
    std::string_view field = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    THtmlMapCoord coord;
    if (!ParseField(field, coord)) {
      // A blank last field (an empty text, a trailing comma) just ends the list.
      bool blank = field.find_first_not_of(" \t\r\n") == std::string_view::npos;
      // "10,20," gives 10 and 20 with bad false; "10,,20" gives only 10 with bad true, because a
      // comma follows the blank field.
      coords.bad = !(blank && comma == std::string_view::npos);
      break;
    }
    coords.values.push_back(coord);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return coords;
}
