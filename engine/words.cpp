/*
 * Splits text into words by scanning: skip a run of delimiters, then a run of other characters,
 * and repeat. Because whole runs are skipped, adjacent delimiters do not produce empty words.
 * WordStart does the search for both FindWordPosition and ExtractWord and works with 0-based
 * indexes; the public functions add 1 to the positions they report.
 */
#include "engine/words.h"

namespace {

bool IsDelimiter(char c, std::string_view delimiters) {
  return delimiters.find(c) != std::string_view::npos;
}

// Index (0-based) of the first character of the n-th word, or npos.
size_t WordStart(int n, std::string_view text, std::string_view delimiters) {
  if (n < 1) return std::string_view::npos;
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(text[i], delimiters)) ++i;
    if (i >= text.size()) break;
    // For "  ab,cd" with blank and comma as delimiters, word 2 starts at index 5.
    if (++count == n) return i;
    while (i < text.size() && !IsDelimiter(text[i], delimiters)) ++i;
  }
  return std::string_view::npos;
}

}  // namespace

int CountWords(std::string_view text, std::string_view delimiters) {
  int count = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsDelimiter(text[i], delimiters)) ++i;
    if (i >= text.size()) break;
    ++count;
    while (i < text.size() && !IsDelimiter(text[i], delimiters)) ++i;
  }
  return count;
}

// On failure position keeps its old value, unlike FindCharPosition, which sets it to 0.
bool FindWordPosition(int n, std::string_view text, std::string_view delimiters, int& position) {
  const size_t start = WordStart(n, text, delimiters);
  if (start == std::string_view::npos) return false;
  position = static_cast<int>(start) + 1;
  return true;
}

std::string ExtractWord(int n, std::string_view text, std::string_view delimiters) {
  const size_t start = WordStart(n, text, delimiters);
  if (start == std::string_view::npos) return {};
  size_t end = start;
  while (end < text.size() && !IsDelimiter(text[end], delimiters)) ++end;
  return std::string(text.substr(start, end - start));
}

bool FindCharPosition(std::string_view text, char c, int& position) {
  const size_t at = text.find(c);
  if (at == std::string_view::npos) {
    position = 0;
    return false;
  }
  position = static_cast<int>(at) + 1;
  return true;
}

std::string CopyMid(std::string_view text, int first, int count) {
  // Clamped before the cast below, which would turn a negative value into a huge one. The count is
  // not shortened: first -2 and count 3 on "hello" give "hel".
  if (first < 1) first = 1;
  if (count <= 0 || static_cast<size_t>(first) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(first) - 1, static_cast<size_t>(count)));
}
