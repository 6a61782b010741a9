// The emulator's screen in the cell format of tests/terminal/pyte_screens.py, and the
// screens python3-pyte shows for the same recorded session, for cell-by-cell comparison.
#pragma once

#include <string>
#include <vector>

#include "terminal/vt100_logic.h"

struct TScreenCells {
  int columns = 0;
  std::vector<std::string> rows;  // 7 characters a cell
};

// One row of the emulator's screen.
std::string RowCells(TIpVT100Logic& logic, int row);
TScreenCells ScreenCells(TIpVT100Logic& logic);
// The recorded chunks of a session (tests/terminal/sessions/<name>/NNN.bin), in order.
std::vector<std::string> SessionChunks(const std::string& name);
// pyte's screen after each chunk of the session in a directory (each chunk on a screen of
// its own when `separate`).
std::vector<TScreenCells> PyteScreensInDir(const std::string& session_dir, bool separate = false);
// pyte's screen after each chunk of a session.
std::vector<TScreenCells> PyteScreens(const std::string& name);
// pyte's screen after each of the byte streams, each on a fresh screen.
std::vector<TScreenCells> PyteScreensOf(const std::vector<std::string>& streams);
// The characters of a cell row as text (line drawing as the letter), for failure messages.
std::string CellsText(const std::string& cells);
// The differing rows of two screens, both rows shown, "" when they are equal.
std::string ScreenDifferences(const TScreenCells& ours, const TScreenCells& theirs);
