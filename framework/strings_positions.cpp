// 1-based positions: Pos, Copy, Delete, Insert with the usual clamping.
#include "framework/strings.h"

// Finds, copies, removes and inserts text by 1-based positions, subtracting one for the 0-based
// string calls. Pos is PosEx from position 1. Positions outside the text lead to a clamped index,
// an empty result or no change, not to an exception.
int PosEx(std::string_view sub, std::string_view text, int offset) {
  if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > text.size()) return 0;
  size_t at = text.find(sub, static_cast<size_t>(offset - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int Pos(std::string_view sub, std::string_view text) { return PosEx(sub, text, 1); }

std::string Copy(std::string_view text, int index, int count) {
  if (index < 1) index = 1;
  // A count past the end is cut by substr: Copy("hello", 4, 10) gives "lo".
  if (count <= 0 || static_cast<size_t>(index) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

std::string Copy(std::string_view text, int index) {
  if (index < 1) index = 1;
  if (static_cast<size_t>(index) > text.size()) return {};
  return std::string(text.substr(static_cast<size_t>(index - 1)));
}

void Delete(std::string& text, int index, int count) {
  // An index below 1 changes nothing here, whereas Copy and Insert take it as 1.
  if (index < 1 || count <= 0 || static_cast<size_t>(index) > text.size()) return;
  text.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(std::string_view sub, std::string& text, int index) {
  if (index < 1) index = 1;
  size_t at = static_cast<size_t>(index - 1);
  // An index past the end appends.
  if (at > text.size()) at = text.size();
  text.insert(at, sub);
}
