// The emulator against an independent VT100 model, python3-pyte: recorded sessions
// (vttest's cursor and screen-feature menus, a shell, top, vim) fed to both and the screens
// compared cell by cell after every chunk.
//
// Where the two may differ, and why (each shown by a case below):
// Intended: the emulator differs from a real VT100 here.
//   DECCOLM      switching 80/132 columns keeps the screen; a VT100 clears it.
//   VT           goes to the scroll region's bottom row; a VT100 takes it as a line feed.
//   FF           clears the screen; a VT100 takes it as a line feed.
//   DECSTBM      homes the cursor to the new region's top row (to the screen's only when a
//                region was on); a VT100 homes to the top of the screen.
//   DECOM        switching origin mode does not home the cursor.
//   ED 2         pushes the screen into the scroll-back (the screen shows the same).
//   ECH          runs on into the following rows.
//   DA           answers ESC [ ? 1 ; 0 c (a VT100 without options); pyte answers as a VT102.
// pyte's own simplifications, where the emulator does what a VT100 does:
//   NEL          pyte moves down without going to column 1.
//   EL/ED while a wrap is pending: a VT100 erases the last column; pyte does not.
//   DECSCNM      pyte writes the reverse screen into the cells, wiping reverse attributes.
//   DECSC/DECRC  save and restore the character set; pyte does not.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "tests/terminal/core/screen_cells.h"
#include "tests/terminal/core/test_tables.h"

namespace {

// Screens of a session allowed to differ, with the difference that explains it.
struct TAcceptedDifference {
  const char* session;
  size_t chunk;
  const char* reason;
};

constexpr TAcceptedDifference kAccepted[] = {
    {"vttest-cursor", 1, "NEL"},     {"vttest-cursor", 2, "NEL"},     {"vttest-cursor", 3, "DECCOLM"},
    {"vttest-cursor", 4, "DECCOLM"}, {"vttest-cursor", 5, "VT"},      {"vttest-screen", 13, "DECSCNM"},
    {"vttest-screen", 14, "DECSCNM"}, {"vttest-screen", 15, "DECSC/DECRC"},
};

bool Accepted(const std::string& session, size_t chunk) {
  for (const TAcceptedDifference& a : kAccepted) {
    if (session == a.session && chunk == a.chunk) return true;
  }
  return false;
}

// Top writes full rows and erases after them with a wrap pending: column 80 differs.
TScreenCells WithoutLastColumn(TScreenCells screen) {
  for (std::string& row : screen.rows) {
    if (row.size() >= 7) row.resize(row.size() - 7);
  }
  return screen;
}

void CompareSession(const std::string& name, bool last_column_differs = false) {
  const std::vector<std::string> chunks = SessionChunks(name);
  const std::vector<TScreenCells> theirs = PyteScreens(name);
  ASSERT_FALSE(chunks.empty()) << name;
  ASSERT_EQ(theirs.size(), chunks.size()) << name;
  TIpVT100Logic logic;
  LoadVT100Tables(logic);
  for (size_t n = 0; n < chunks.size(); ++n) {
    Feed(logic, chunks[n]);
    if (Accepted(name, n)) continue;
    TScreenCells ours = ScreenCells(logic), pyte = theirs[n];
    if (last_column_differs) {
      ours = WithoutLastColumn(ours);
      pyte = WithoutLastColumn(pyte);
    }
    EXPECT_EQ(ScreenDifferences(ours, pyte), "") << name << ", screen after chunk " << n;
  }
}

std::string OurRow(TIpVT100Logic& logic, int row) { return CellsText(RowCells(logic, row)); }

}  // namespace

TEST(PyteComparison, Shell) { CompareSession("shell"); }
TEST(PyteComparison, Top) { CompareSession("top", true); }
TEST(PyteComparison, Vim) { CompareSession("vi"); }
TEST(PyteComparison, VttestCursorMovements) { CompareSession("vttest-cursor"); }
TEST(PyteComparison, VttestScreenFeatures) { CompareSession("vttest-screen"); }

// Each accepted difference, on a few bytes: the row the emulator shows, and pyte's.
TEST(PyteComparison, EachDifferenceShownByACase) {
  struct Case {
    const char* name;
    std::string bytes;
    int row;
    std::string ours, pyte;
  } cases[] = {
      {"DECCOLM", "kept\x1b[?3h", 1, "kept", ""},
      {"VT", "a\x0b" "b", 24, " b", ""},
      {"FF", "a\x0c" "b", 1, " b", "a"},
      {"DECSTBM", "\x1b[5;9H\x1b[3;10rX", 3, "X", ""},
      {"DECOM", "\x1b[5;9H\x1b[3;10r\x1b[7;7H\x1b[?6hX", 7, "      X", ""},
      {"ECH", std::string(160, 'e') + "\x1b[1;75H\x1b[10X", 2, std::string(80, 'e').replace(0, 4, "    "), std::string(80, 'e')},
      {"NEL", "ab\x1b" "Ec", 2, "c", "  c"},
      {"EL with a wrap pending", std::string(80, 'w') + "\x1b[K", 1, std::string(79, 'w'), std::string(80, 'w')},
      {"DECSCNM", "\x1b[7mr\x1b[m\x1b[?5h\x1b[?5l", 1, "r", "r"},
      {"DECSC/DECRC", "\x1b(0\x1b" "7\x1b(B\x1b" "8q", 1, "q", "q"},
  };
  std::vector<std::string> streams;
  for (const Case& c : cases) streams.push_back(c.bytes);
  const std::vector<TScreenCells> screens = PyteScreensOf(streams);
  ASSERT_EQ(screens.size(), streams.size());
  for (size_t n = 0; n < streams.size(); ++n) {
    const Case& c = cases[n];
    TIpVT100Logic logic;
    LoadVT100Tables(logic);
    Feed(logic, c.bytes);
    const TScreenCells& pyte = screens[n];
    ASSERT_EQ(pyte.rows.size(), 24u) << c.name;
    auto trimmed = [](std::string text) { return text.erase(text.find_last_not_of(' ') + 1); };
    EXPECT_EQ(trimmed(OurRow(logic, c.row)), c.ours) << c.name;
    EXPECT_EQ(trimmed(CellsText(pyte.rows[static_cast<size_t>(c.row - 1)])), c.pyte) << c.name;
    EXPECT_NE(RowCells(logic, c.row), pyte.rows[static_cast<size_t>(c.row - 1)]) << c.name;
  }
}
