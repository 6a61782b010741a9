/*
 * Turns the emulator's screen and pyte's screens into the same text form, seven characters a cell,
 * so that they can be compared as strings. RowCells encodes the emulator's side from the buffer's
 * parallel arrays. For pyte, a Python script is run on a directory of numbered chunk files and its
 * output file is parsed back into screens. Byte streams made up by a test are first written out as
 * such a directory, so both sources take the same path. ScreenDifferences then finds the first
 * unequal cell of each row and shows both rows as text.
 */
#include "tests/terminal/core/screen_cells.h"

#include <cstdio>
#include <sstream>

#include "tests/terminal/core/linux_command.h"

namespace {

// The index is the digit written into a cell. Red is in the low byte, so entry 1 is 0x000080.
constexpr uint32_t kColors[8] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0};

// The default is tested first because 0xC0C0C0 is also palette entry 7: as a foreground it gives
// 9, as a background 7. A colour outside the palette gives 8.
int ColorDigit(uint32_t color, uint32_t default_color) {
  if (color == default_color) return 9;
  for (int i = 0; i < 8; ++i) {
    if (kColors[i] == color) return i;
  }
  return 8;
}

std::string SessionDir(const std::string& name) { return std::string(PARLOX_SOURCE_DIR) + "/tests/terminal/sessions/" + name; }

}  // namespace

// Rows count from 1, columns in the arrays from 0. Characters are read one byte a cell, so this is
// for a byte buffer. A cell is four hex digits of character, then flags, foreground and
// background: a bold "A" in default colours is "0041199".
std::string RowCells(TIpVT100Logic& logic, int row) {
  TIpTerminalBuffer& b = logic.Buffer();
  const uint8_t* chars = b.GetLineCharPtr(row);
  const uint8_t* sets = b.GetLineCharSetPtr(row);
  const uint8_t* attrs = b.GetLineAttrPtr(row);
  const uint32_t* fore = b.GetLineForeColorPtr(row);
  const uint32_t* back = b.GetLineBackColorPtr(row);
  std::string out;
  for (int col = 0; col < b.ColCount(); ++col) {
    unsigned code = chars[col];
    // Line-drawing codes move to 0xE000 and up so that they never equal the plain letter: "q"
    // (0x71) becomes e071. Code 0x5F is the blank of that set and becomes an ordinary space.
    if ((sets[col] == kCharSetLineDraw || sets[col] == kCharSetROM2) && code >= 0x5F && code <= 0x7E)
      code = code == 0x5F ? 0x20 : 0xE000 + code;
    int flags = ((attrs[col] & kAttrBold) ? 1 : 0) | ((attrs[col] & kAttrUnderline) ? 2 : 0) |
                ((attrs[col] & kAttrReverse) ? 4 : 0);
    // Reverse video on a reversed screen cancels out, so the flag is flipped rather than set.
    if (logic.ReverseScreen()) flags ^= 4;
    char cell[16];
    std::snprintf(cell, sizeof(cell), "%04x%d%d%d", code, flags, ColorDigit(fore[col], 0xC0C0C0),
                  ColorDigit(back[col], 0x000000));
    out += cell;
  }
  return out;
}

TScreenCells ScreenCells(TIpVT100Logic& logic) {
  TScreenCells screen;
  screen.columns = logic.Buffer().ColCount();
  for (int row = 1; row <= logic.Buffer().RowCount(); ++row) screen.rows.push_back(RowCells(logic, row));
  return screen;
}

std::vector<std::string> SessionChunks(const std::string& name) {
  std::vector<std::string> chunks;
  // The first missing number ends the session, so chunk files must be numbered from 000 without a
  // gap. An empty file still counts as a chunk.
  for (int n = 0;; ++n) {
    char file[16];
    std::snprintf(file, sizeof(file), "/%03d.bin", n);
    bool exists = false;
    std::string bytes = ReadLinuxFile(SessionDir(name) + file, &exists);
    if (!exists) break;
    chunks.push_back(std::move(bytes));
  }
  return chunks;
}

// Returns no screens when the script cannot be run, which callers notice by comparing the number
// of screens with the number of chunks.
std::vector<TScreenCells> PyteScreensInDir(const std::string& session_dir, bool separate) {
  const std::string out = LinuxScratchDir() + "/screens.txt";
  std::vector<TScreenCells> screens;
  if (!RunLinuxCommand("/usr/bin/python3 " + std::string(PARLOX_SOURCE_DIR) + "/tests/terminal/pyte_screens.py " +
                       session_dir + " " + out + (separate ? " --separate" : "")))
    return screens;
  std::istringstream in(ReadLinuxFile(out));
  std::string line;
  while (std::getline(in, line)) {
    int chunk = 0, columns = 0;
    // A "screen <chunk> <columns>" line opens a new screen and each other line is a row of the
    // latest one. Lines before the first header are dropped.
    if (std::sscanf(line.c_str(), "screen %d %d", &chunk, &columns) == 2) {
      screens.push_back(TScreenCells{columns, {}});
    } else if (!screens.empty()) {
      screens.back().rows.push_back(line);
    }
  }
  RunLinuxCommand("rm -f " + out);
  return screens;
}

std::vector<TScreenCells> PyteScreens(const std::string& name) { return PyteScreensInDir(SessionDir(name)); }

std::vector<TScreenCells> PyteScreensOf(const std::vector<std::string>& streams) {
  const std::string dir = LinuxScratchDir();
  for (size_t n = 0; n < streams.size(); ++n) {
    char file[16];
    std::snprintf(file, sizeof(file), "/%03zu.bin", n);
    WriteLinuxFile(dir + file, streams[n]);
  }
  std::vector<TScreenCells> screens = PyteScreensInDir(dir, true);
  RunLinuxCommand("rm -rf " + dir);
  return screens;
}

std::string CellsText(const std::string& cells) {
  std::string text;
  // An incomplete cell at the end is left out.
  for (size_t i = 0; i + 7 <= cells.size(); i += 7) {
    const unsigned code = static_cast<unsigned>(std::stoul(cells.substr(i, 4), nullptr, 16));
    // Undoes the shift of line-drawing codes, so e071 shows as "q"; other codes outside 0x20 to
    // 0xFF show as "?".
    text += code >= 0xE000 ? static_cast<char>(code - 0xE000) : code < 0x20 || code > 0xFF ? '?' : static_cast<char>(code);
  }
  return text;
}

std::string ScreenDifferences(const TScreenCells& ours, const TScreenCells& theirs) {
  std::ostringstream out;
  if (ours.columns != theirs.columns) out << "columns: ours " << ours.columns << ", pyte " << theirs.columns << "\n";
  for (size_t row = 0; row < ours.rows.size() && row < theirs.rows.size(); ++row) {
    const std::string& a = ours.rows[row];
    const std::string& b = theirs.rows[row];
    if (a == b) continue;
    // Advances by whole cells: a first difference at character 15 lies in cell 2 and is reported
    // as column 3. Where one row has already ended, "-" stands for its cell.
    size_t col = 0;
    while (col * 7 < a.size() && col * 7 < b.size() && a.compare(col * 7, 7, b, col * 7, 7) == 0) ++col;
    out << "row " << row + 1 << " column " << col + 1 << ": ours " << (col * 7 < a.size() ? a.substr(col * 7, 7) : "-")
        << ", pyte " << (col * 7 < b.size() ? b.substr(col * 7, 7) : "-") << "\n  ours: [" << CellsText(a)
        << "]\n  pyte: [" << CellsText(b) << "]\n";
  }
  return out.str();
}
