/*
 * Cuts a text into the runs before, inside and after its highlighted stretch, and measures or
 * draws them in two fonts. HighlightedTextExtent finds the stretch by the markers still in the
 * text; DrawHighlightedText takes the plain text with the start and length that SplitHighlight
 * returned. The runs are views into the caller's text, so that text must outlive them.
 */
#include "controls/dc_highlight.h"

#include <algorithm>

#include "framework/strings.h"

namespace {

constexpr char kMarker = '~';
constexpr char kColumnSeparator = '|';

struct Runs {
  std::string_view before, inside, after;
};

// The runs of a plain text cut by a 1-based start and a length.
Runs CutRuns(std::string_view text, int start, int length) {
  // Start 0 is what SplitHighlight reports for a text without markers: all of it becomes the first
  // run.
  if (start <= 0) return {text, {}, {}};
  // Both values are clamped to the text: "abcd" with start 2 and length 2 gives "a", "bc", "d";
  // with length 9 it gives "a", "bcd" and an empty run.
  size_t from = std::min(static_cast<size_t>(start) - 1, text.size());
  size_t count = std::min(static_cast<size_t>(std::max(length, 0)), text.size() - from);
  return {text.substr(0, from), text.substr(from, count), text.substr(from + count)};
}

// The runs of a text holding its markers.
Runs MarkedRuns(std::string_view text) {
  size_t first = text.find(kMarker);
  if (first == std::string_view::npos) return {text, {}, {}};
  size_t second = text.find(kMarker, first + 1);
  // A lone marker highlights to the end: "a~bc" gives "a" and "bc".
  if (second == std::string_view::npos) return {text.substr(0, first), text.substr(first + 1), {}};
  // Later markers stay as ordinary characters: "a~b~c~d" leaves "c~d" in the last run.
  return {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
}

SIZE Measure(HDC dc, std::string_view text) {
  SIZE size{0, 0};
  TextExtent(dc, text, size);
  return size;
}

}  // namespace

void SplitHighlight(std::string_view text, int& start, int& length, std::string& plain) {
  Runs runs = MarkedRuns(text);
  size_t first = text.find(kMarker);
  // The stretch moves into the marker's place once that is removed, so this is also its 1-based
  // start in plain: "a~bc~d" gives start 2, length 2 and "abcd". Both count chars of the string,
  // not wide characters.
  start = first == std::string_view::npos ? 0 : static_cast<int>(first) + 1;
  length = static_cast<int>(runs.inside.size());
  plain = std::string(runs.before) + std::string(runs.inside) + std::string(runs.after);
}

void DrawHighlightedText(HDC dc, HFONT normal_font, HFONT highlight_font, bool right_aligned, int start, int length,
                         std::string_view text, RECT& rect) {
  Runs runs = CutRuns(text, start, length);
  struct Run {
    std::string_view text;
    HFONT font;
  };
  Run order[] = {{runs.before, normal_font}, {runs.inside, highlight_font}, {runs.after, normal_font}};
  if (right_aligned) std::reverse(std::begin(order), std::end(order));
  UINT format = right_aligned ? DT_RIGHT : DT_LEFT;
  HGDIOBJ previous = ::SelectObject(dc, normal_font);
  for (const Run& run : order) {
    ::SelectObject(dc, run.font);
    std::wstring wide = ToWide(run.text);
    ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect, format);
    // Measured while the run's own font is still selected, because this width decides where the
    // next run begins.
    SIZE size = Measure(dc, run.text);
    if (right_aligned) {
      rect.right -= size.cx;
    } else {
      rect.left += size.cx;
    }
  }
  ::SelectObject(dc, previous);
}

void HighlightedTextExtent(HDC dc, HFONT normal_font, HFONT highlight_font, SIZE& size, std::string_view text) {
  Runs runs = MarkedRuns(text);
  HGDIOBJ previous = ::SelectObject(dc, normal_font);
  SIZE before = Measure(dc, runs.before), after = Measure(dc, runs.after);
  ::SelectObject(dc, highlight_font);
  SIZE inside = Measure(dc, runs.inside);
  ::SelectObject(dc, previous);
  size.cx = before.cx + inside.cx + after.cx;
  // An empty run has height 0, so the height comes from the runs that hold text.
  size.cy = std::max({before.cy, inside.cy, after.cy});
}

void ExtractColumn(std::string_view text, int& position, std::string& part) {
  size_t from = position < 1 ? 0 : static_cast<size_t>(position) - 1;
  if (from >= text.size()) {
    part.clear();
    position = static_cast<int>(text.size()) + 1;
    return;
  }
  size_t bar = text.find(kColumnSeparator, from);
  size_t end = bar == std::string_view::npos ? text.size() : bar;
  part = std::string(text.substr(from, end - from));
  // The 0-based end needs one step to become 1-based and one more to pass the bar: "ab|c" from 1
  // gives "ab" and position 4, then "c" and position 6, which lies past the text and ends a
  // caller's loop.
  position = static_cast<int>(end) + 2;
}

void TextExtent(HDC dc, std::string_view text, SIZE& size) {
  size = SIZE{0, 0};
  if (text.empty()) return;
  // The extent call counts UTF-16 units, so the length must come from the converted text.
  std::wstring wide = ToWide(text);
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
}
