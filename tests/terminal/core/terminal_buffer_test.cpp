// The screen buffer: writing, wrapping, scrolling, the scroll region, erasing, sizes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "terminal/terminal_buffer.h"
#include "terminal/terminal_errors.h"

namespace {

// The whole row with its trailing blanks, for tests where the last columns matter. It takes one
// byte a cell and so fits only buffers created without wide characters.
std::string RowOf(TIpTerminalBuffer& b, int row) {
  const uint8_t* chars = b.GetLineCharPtr(row);
  return std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(b.ColCount()));
}

// For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased and
// "" returned.
std::string Trimmed(TIpTerminalBuffer& b, int row) {
  std::string text = RowOf(b, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

void Write(TIpTerminalBuffer& b, const std::string& text) {
  // The cast keeps characters above 127 from being sign-extended into large codes.
  for (char c : text) b.WriteChar(static_cast<uint8_t>(c));
}

// Row n of the screen holds "row n".
void FillRows(TIpTerminalBuffer& b) {
  // Leaves the cursor behind the text on the last row, so tests place it themselves before acting.
  for (int r = 1; r <= b.RowCount(); ++r) {
    b.SetCursorPosition(r, 1);
    Write(b, "row " + std::to_string(r));
  }
}

}  // namespace

// Default tab stops lie eight columns apart, starting at 1. A new buffer reports the whole screen
// as changed, and fetching the rectangle clears it.
TEST(TerminalBuffer, CreationSizesTabStopsAndWholeScreenChanged) {
  TIpTerminalBuffer b(false);
  EXPECT_EQ(b.ColCount(), 80);
  EXPECT_EQ(b.RowCount(), 24);
  EXPECT_EQ(b.SVRowCount(), 200);
  EXPECT_EQ(b.GetCursorRow(), 1);
  EXPECT_EQ(b.GetCursorCol(), 1);
  for (int col : {1, 9, 17, 73}) EXPECT_TRUE(b.HorzTabStop(col)) << col;
  EXPECT_FALSE(b.HorzTabStop(2));
  TIpTerminalRect r;
  ASSERT_TRUE(b.GetInvalidRect(r));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 24);
  EXPECT_FALSE(b.HasInvalidRect());
}

// The 80th character leaves the cursor on column 80 with the wrap only noted. The next character
// performs it, going to row 6, column 1, before it is written, so the cursor ends on column 2.
TEST(TerminalBuffer, EightyFirstCharacterWrapsToTheNextRow) {
  TIpTerminalBuffer b(false);
  b.SetCursorPosition(5, 1);
  Write(b, std::string(80, 'x'));
  EXPECT_EQ(b.GetCursorRow(), 5);  // wrap pending in the last column
  EXPECT_EQ(b.GetCursorCol(), 80);
  EXPECT_TRUE(b.WrapPending());
  Write(b, "y");
  EXPECT_EQ(Trimmed(b, 6), "y");
  EXPECT_EQ(b.GetCursorRow(), 6);
  EXPECT_EQ(b.GetCursorCol(), 2);
}

// The pending wrap has to scroll here because there is no row below. The x's overwrite row 24 and
// move to row 23 when "y" arrives. Row 0 is the newest line of the scroll-back.
TEST(TerminalBuffer, WrapOnTheBottomRowScrollsAsAVT100Does) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetCursorPosition(24, 1);
  Write(b, std::string(80, 'x') + "y");
  EXPECT_EQ(Trimmed(b, 24), "y");
  EXPECT_EQ(RowOf(b, 23), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(b, 0), "row 1");  // the top row went into the scroll-back
  EXPECT_EQ(Trimmed(b, 1), "row 2");
}

// The "x" goes into column 80 of row 10, and "y" wraps and scrolls rows 5 to 10 up by one, taking
// "x" to row 9. The line pushed out at row 5 is dropped rather than saved, because only a scroll
// of the whole screen feeds the scroll-back.
TEST(TerminalBuffer, WrapOnTheRegionsBottomScrollsOnlyTheRegion) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetScrollRegion(5, 10);
  b.SetCursorPosition(10, 80);
  Write(b, "xy");
  EXPECT_EQ(Trimmed(b, 10), "y");
  EXPECT_EQ(RowOf(b, 9).back(), 'x');
  EXPECT_EQ(Trimmed(b, 5), "row 6");
  EXPECT_EQ(Trimmed(b, 11), "row 11");
  EXPECT_EQ(Trimmed(b, 0), "");  // scroll-back untouched
}

// With the delay off, writing the last column wraps in the same step, so no wrap is left pending.
TEST(TerminalBuffer, WithoutWrapDelayTheCursorMovesOnAtOnce) {
  TIpTerminalBuffer b(false);
  b.UseAutoWrapDelay = false;
  b.SetCursorPosition(3, 80);
  Write(b, "z");
  EXPECT_EQ(b.GetCursorRow(), 4);
  EXPECT_EQ(b.GetCursorCol(), 1);
}

// "a" lands in column 79, "b" in column 80, and "c" replaces "b" because the cursor cannot leave
// the last column.
TEST(TerminalBuffer, WithoutAutoWrapTheLastColumnIsOverwritten) {
  TIpTerminalBuffer b(false);
  b.UseAutoWrap = false;
  b.SetCursorPosition(3, 79);
  Write(b, "abc");
  EXPECT_EQ(RowOf(b, 3).substr(78), "ac");
  EXPECT_EQ(b.GetCursorRow(), 3);
}

// The same line feed on two bottoms: that of the screen saves the top row in the scroll-back, that
// of a region drops the region's top row and leaves the rows outside it in place.
TEST(TerminalBuffer, LineFeedOnTheBottomRowFillsTheScrollBack) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetCursorPosition(24, 1);
  b.DoLineFeed();
  EXPECT_EQ(Trimmed(b, 0), "row 1");
  EXPECT_EQ(Trimmed(b, 1), "row 2");
  EXPECT_EQ(Trimmed(b, 24), "");

  TIpTerminalBuffer region(false);
  FillRows(region);
  region.SetScrollRegion(5, 20);
  region.SetCursorPosition(20, 1);
  region.DoLineFeed();
  EXPECT_EQ(Trimmed(region, 0), "");
  EXPECT_EQ(Trimmed(region, 4), "row 4");
  EXPECT_EQ(Trimmed(region, 5), "row 6");
  EXPECT_EQ(Trimmed(region, 20), "");
  EXPECT_EQ(Trimmed(region, 21), "row 21");
}

// Each erase pushes all 24 rows up, blank ones too. After two, row n lies at n - 48: row 1 at -47
// and row 24 at -24, with the blank screen of the second erase at -23 to 0.
TEST(TerminalBuffer, EraseScreenTwicePutsTwoScreenfulsIntoTheScrollBack) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.EraseScreen();
  b.EraseScreen();
  EXPECT_EQ(Trimmed(b, -47), "row 1");
  EXPECT_EQ(Trimmed(b, -24), "row 24");
  EXPECT_EQ(Trimmed(b, -23), "");
  EXPECT_EQ(Trimmed(b, 0), "");
  EXPECT_EQ(Trimmed(b, 1), "");
}

// Setting the whole screen as region turns the region off. It moves the cursor home only if a
// region was on before, which is why the first call leaves it on row 7 and the last one homes it.
TEST(TerminalBuffer, WholeScreenRegionLeavesRegionOffAndHomesOnlyFromARegion) {
  TIpTerminalBuffer b(false);
  b.SetCursorPosition(7, 7);
  b.SetScrollRegion(1, 24);
  EXPECT_FALSE(b.UseScrollRegion());
  EXPECT_EQ(b.GetCursorRow(), 7);
  b.SetScrollRegion(3, 9);
  EXPECT_TRUE(b.UseScrollRegion());
  EXPECT_EQ(b.GetCursorRow(), 3);
  b.SetCursorPosition(7, 7);
  b.SetScrollRegion(24, 1);  // swapped: the whole screen
  EXPECT_FALSE(b.UseScrollRegion());
  EXPECT_EQ(b.GetCursorRow(), 1);
  EXPECT_EQ(b.GetCursorCol(), 1);
}

// The 100 cells run from column 75: 6 in row 10, all 80 of row 11 and 14 in row 12.
TEST(TerminalBuffer, EraseCharsRunsOnToTheFollowingRows) {
  TIpTerminalBuffer b(false);
  for (int r = 1; r <= 24; ++r) {
    b.SetCursorPosition(r, 1);
    Write(b, std::string(80, '#'));
  }
  b.SetCursorPosition(10, 75);
  b.EraseChars(100);
  EXPECT_EQ(RowOf(b, 10), std::string(74, '#') + std::string(6, ' '));
  EXPECT_EQ(RowOf(b, 11), std::string(80, ' '));
  EXPECT_EQ(RowOf(b, 12), std::string(14, ' ') + std::string(66, '#'));
  EXPECT_EQ(RowOf(b, 13), std::string(80, '#'));
  b.SetCursorPosition(24, 1);
  b.EraseChars(0x7FFFFFFF);  // stops at the screen's last row
  EXPECT_EQ(RowOf(b, 24), std::string(80, ' '));
}

// Erased cells take the current background and attributes, not the defaults. Column 5 is index 4,
// so index 3 shows that the cell before the cursor kept its old background.
TEST(TerminalBuffer, ErasingUsesTheCurrentAttributesAndColours) {
  TIpTerminalBuffer b(false);
  b.SetBackColor(0x800000);
  b.SetCharAttrs(kAttrReverse);
  b.SetCursorPosition(2, 5);
  b.EraseToEOL();
  EXPECT_EQ(b.GetLineBackColorPtr(2)[4], 0x800000u);
  EXPECT_EQ(b.GetLineBackColorPtr(2)[3], 0u);
  EXPECT_EQ(b.GetLineAttrPtr(2)[79], kAttrReverse);
}

// The cursor stands on the "w" of "row 5", and its cell is erased in both directions: erasing to
// the end leaves "ro", erasing from the start leaves four blanks and "5". Only the two
// whole-window variants reach into the neighbouring rows.
TEST(TerminalBuffer, EraseInDisplayAndLine) {
  struct Case {
    void (TIpTerminalBuffer::*erase)();
    const char* row4;
    const char* row5;
    const char* row6;
  } cases[] = {
      {&TIpTerminalBuffer::EraseToEOW, "row 4", "ro", ""},
      {&TIpTerminalBuffer::EraseFromBOW, "", "    5", "row 6"},
      {&TIpTerminalBuffer::EraseToEOL, "row 4", "ro", "row 6"},
      {&TIpTerminalBuffer::EraseFromBOL, "row 4", "    5", "row 6"},
      {&TIpTerminalBuffer::EraseLine, "row 4", "", "row 6"},
  };
  for (const Case& c : cases) {
    TIpTerminalBuffer b(false);
    FillRows(b);
    b.SetCursorPosition(5, 3);
    (b.*c.erase)();
    EXPECT_EQ(Trimmed(b, 4), c.row4);
    EXPECT_EQ(Trimmed(b, 5), c.row5);
    EXPECT_EQ(Trimmed(b, 6), c.row6);
  }
}

// A cursor that starts in the region, or enters it on the way, stops at the region's far edge:
// from row 2 down it ends at 20, from row 22 up at 5. Moving away from the region it stops at the
// edge of the screen, and asking for scrolling there does not carry it further.
TEST(TerminalBuffer, CursorMovesStopAtTheRegionInsideAndTheScreenOutside) {
  struct Case {
    int start_row;
    bool up;
    bool scroll;
    int expected;
  } cases[] = {
      {10, true, false, 5},  {10, false, false, 20}, {2, true, false, 1},   {2, false, false, 5 + 15},
      {22, false, false, 24}, {22, true, false, 5}, {24, false, true, 24}, {1, true, true, 1},
  };
  for (const Case& c : cases) {
    TIpTerminalBuffer b(false);
    b.SetScrollRegion(5, 20);
    b.SetCursorPosition(c.start_row, 1);
    // A hundred steps are more than the screen has rows, so each case reaches its limit.
    for (int i = 0; i < 100; ++i) c.up ? b.MoveCursorUp(c.scroll) : b.MoveCursorDown(c.scroll);
    EXPECT_EQ(b.GetCursorRow(), c.expected) << c.start_row << (c.up ? " up" : " down");
  }
}

// Below the region there is nothing to scroll, so line feeds on row 24 leave the cursor and the
// text where they are. The wrap after column 80 returns to column 1 of the same row, where "y"
// replaces the "r" of "row 24".
TEST(TerminalBuffer, CursorBelowTheRegionNeverScrollsIt) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetScrollRegion(5, 20);
  b.SetCursorPosition(24, 1);
  for (int i = 0; i < 3; ++i) b.DoLineFeed();
  b.SetCursorPosition(24, 80);
  Write(b, "xy");  // wraps onto the same last row
  EXPECT_EQ(b.GetCursorRow(), 24);
  EXPECT_EQ(Trimmed(b, 24), "yow 24" + std::string(73, ' ') + "x");
  EXPECT_EQ(Trimmed(b, 5), "row 5");
  // Inserting and deleting lines has no effect while the cursor is outside the region.
  b.InsertLines(3);
  b.DeleteLines(3);
  EXPECT_EQ(Trimmed(b, 21), "row 21");
  EXPECT_EQ(Trimmed(b, 20), "row 20");
}

// In origin mode row 1 is the region's top, so it becomes screen row 5, and row 100 is held at the
// region's bottom, 20. The extreme values show that the limit holds even where adding the region's
// offset to the given row would overflow an int.
TEST(TerminalBuffer, CursorPositionsAreClampedToTheScreenOrTheRegion) {
  struct Case {
    bool origin;
    int row, col;
    int expected_screen_row, expected_col;
  } cases[] = {
      {false, 0, 0, 1, 1},      {false, -2, 500, 1, 80}, {false, 999, 3, 24, 3},
      {true, 1, 1, 5, 1},       {true, 0, 0, 5, 1},      {true, 100, 1, 20, 1},
      {true, 0x7FFFFFFF, 1, 20, 1}, {false, -0x7FFFFFFF, 1, 1, 1},
  };
  for (const Case& c : cases) {
    TIpTerminalBuffer b(false);
    b.SetScrollRegion(5, 20);
    b.UseAbsAddress = !c.origin;
    b.SetCursorPosition(c.row, c.col);
    EXPECT_EQ(b.CursorScreenRow(), c.expected_screen_row) << c.row << "," << c.col;
    EXPECT_EQ(b.GetCursorCol(), c.expected_col) << c.row << "," << c.col;
  }
}

// Inserting two lines at row 7 moves rows 7 and 8 to 9 and 10, and the old rows 9 and 10 fall out
// of the region. Deleting 1000 is limited to rows 7 to 10, so row 11 stays. The column is kept.
TEST(TerminalBuffer, InsertAndDeleteLinesWithinTheRegion) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetScrollRegion(5, 10);
  b.SetCursorPosition(7, 4);
  b.InsertLines(2);
  EXPECT_EQ(Trimmed(b, 7), "");
  EXPECT_EQ(Trimmed(b, 9), "row 7");
  EXPECT_EQ(Trimmed(b, 10), "row 8");
  EXPECT_EQ(Trimmed(b, 11), "row 11");
  EXPECT_EQ(b.GetCursorCol(), 4);
  b.DeleteLines(1000);
  EXPECT_EQ(Trimmed(b, 6), "row 6");
  EXPECT_EQ(Trimmed(b, 7), "");
  EXPECT_EQ(Trimmed(b, 10), "");
  EXPECT_EQ(Trimmed(b, 11), "row 11");
}

// Insert mode shifts the rest of the row before each character, so "XY" typed at column 2 turns
// "abcdef" into "aXYbcdef". Later, the huge insert at column 79 can only blank columns 79 and 80,
// which are blank already, and the negative delete does nothing.
TEST(TerminalBuffer, InsertModeAndCharacterInsertDelete) {
  TIpTerminalBuffer b(false);
  Write(b, "abcdef");
  b.SetCursorPosition(1, 2);
  b.UseInsertMode = true;
  Write(b, "XY");
  EXPECT_EQ(Trimmed(b, 1), "aXYbcdef");
  b.UseInsertMode = false;
  b.SetCursorPosition(1, 1);
  b.DeleteChars(3);
  EXPECT_EQ(Trimmed(b, 1), "bcdef");
  b.InsertChars(2);
  EXPECT_EQ(Trimmed(b, 1), "  bcdef");
  b.SetCursorPosition(1, 79);
  b.InsertChars(0x7FFFFFFF);
  b.DeleteChars(-5);
  EXPECT_EQ(Trimmed(b, 1), "  bcdef");
}

// From column 10 the added stop at 12 comes before the default one at 17. With no stops left a tab
// goes to the last column and stays there. Without a region the vertical tab goes to the last row
// of the screen.
TEST(TerminalBuffer, TabStops) {
  TIpTerminalBuffer b(false);
  b.DoHorzTab();
  EXPECT_EQ(b.GetCursorCol(), 9);
  b.SetCursorPosition(1, 12);
  b.SetHorzTabStop();
  b.SetCursorPosition(1, 10);
  b.DoHorzTab();
  EXPECT_EQ(b.GetCursorCol(), 12);
  b.ClearAllHorzTabStops();
  b.DoHorzTab();
  EXPECT_EQ(b.GetCursorCol(), 80);
  b.DoHorzTab();
  EXPECT_EQ(b.GetCursorCol(), 80);
  b.SetCursorPosition(3, 1);
  b.DoVertTab();
  EXPECT_EQ(b.GetCursorRow(), 24);
}

// The message is checked by its full text, so the wording in the buffer code is part of what
// callers can rely on. Unlike sizes below two, a row count above the 200 rows held in all is
// ignored without an error.
TEST(TerminalBuffer, SizeSettersRaiseBelowTwoAndIgnoreTooManyRows) {
  TIpTerminalBuffer b(false);
  try {
    b.tbSetColCount(1);
    FAIL();
  } catch (const EIpTerminalError& e) {
    EXPECT_STREQ(e.what(), "TIpTerminalBuffer.tbSetColCount: new count too small");
  }
  EXPECT_THROW(b.tbSetRowCount(0), EIpTerminalError);
  EXPECT_THROW(b.tbSetSVRowCount(1), EIpTerminalError);
  EXPECT_EQ(b.ColCount(), 80);
  b.tbSetRowCount(201);
  EXPECT_EQ(b.RowCount(), 24);
}

// The total includes the screen's rows, so it cannot be smaller than the screen. The bottom rows
// are kept, so "row 24" and the cursor on it both move to row 10. Raising the total again adds
// scroll-back only; the screen stays at 10 rows.
TEST(TerminalBuffer, ShrinkingTheScrollBackBelowTheScreenShrinksTheScreen) {
  TIpTerminalBuffer b(false);
  FillRows(b);
  b.SetCursorPosition(24, 5);
  b.tbSetSVRowCount(10);
  EXPECT_EQ(b.RowCount(), 10);
  EXPECT_EQ(b.SVRowCount(), 10);
  EXPECT_EQ(Trimmed(b, 10), "row 24");
  EXPECT_EQ(b.GetCursorRow(), 10);
  b.tbSetSVRowCount(300);
  EXPECT_EQ(Trimmed(b, 10), "row 24");
  EXPECT_EQ(b.GetCursorRow(), 10);
}

// Changing the column count homes the cursor. Column 129 would fit the spacing of eight, but
// columns added by widening get no default stops. A position beyond the new width is held at
// column 40, and cutting 50 rows to 10 takes the cursor along to row 10.
TEST(TerminalBuffer, ResizingColumnsAndRowsKeepsTheCursorOnTheScreen) {
  TIpTerminalBuffer b(false);
  b.SetCursorPosition(20, 70);
  b.tbSetColCount(132);
  EXPECT_EQ(b.GetCursorRow(), 1);
  EXPECT_EQ(b.GetCursorCol(), 1);
  EXPECT_TRUE(b.HorzTabStop(129) == false);
  b.SetCursorPosition(24, 132);
  b.tbSetColCount(40);
  b.SetCursorPosition(30, 200);
  EXPECT_EQ(b.GetCursorCol(), 40);
  b.tbSetRowCount(50);
  b.SetCursorPosition(50, 1);
  EXPECT_EQ(b.GetCursorRow(), 50);
  b.tbSetRowCount(10);
  EXPECT_EQ(b.CursorScreenRow(), 10);
}

TEST(TerminalBuffer, InvalidRectMergesSeparateWrites) {
  TIpTerminalBuffer b(false);
  TIpTerminalRect r;
  // Takes away the whole-screen rectangle a new buffer starts with, which would otherwise swallow
  // the three writes.
  b.GetInvalidRect(r);
  b.SetCursorPosition(1, 1);
  Write(b, "a");
  b.SetCursorPosition(5, 10);
  Write(b, "b");
  b.SetCursorPosition(3, 80);
  Write(b, "c");
  // One rectangle encloses all three writes: columns 1 to 80 and rows 1 to 5, including cells that
  // were not written.
  ASSERT_TRUE(b.GetInvalidRect(r));
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 1);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 5);
  EXPECT_FALSE(b.GetInvalidRect(r));
}

TEST(TerminalBuffer, CursorMovedEventAndFlag) {
  TIpTerminalBuffer b(false);
  // Reading the flag clears it, so this call drops any state left from creation and the later
  // checks see only the moves made here.
  b.GetCursorMoved();
  std::vector<std::pair<int, int>> moves;
  b.OnCursorMoved = TIpBufferCursorMovedEvent::FromCallable([&](TIpTerminalBuffer*, int row, int col) {
    moves.emplace_back(row, col);
  });
  // The cursor is already at row 1, column 1, so no event is sent.
  b.SetCursorPosition(1, 1);
  EXPECT_TRUE(moves.empty());
  b.SetCursorPosition(2, 3);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0], std::make_pair(2, 3));
  EXPECT_TRUE(b.GetCursorMoved());
  EXPECT_FALSE(b.GetCursorMoved());
}

// A new default colour is applied to cells that hold the old default, written or blank, so "a" and
// the empty sixth cell change while the red "b" stays. Reset restores the modes and clears the
// text, but goes back to the newly set default colour and not to the one from creation.
TEST(TerminalBuffer, DefaultColoursRecolourCellsAndResetRestoresDefaults) {
  TIpTerminalBuffer b(false);
  Write(b, "a");
  b.SetForeColor(0x0000FF);
  Write(b, "b");
  b.SetDefaultForeColor(0xFFFFFF);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[0], 0xFFFFFFu);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[1], 0x0000FFu);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[5], 0xFFFFFFu);
  b.SetScrollRegion(3, 4);
  b.UseInsertMode = true;
  b.Reset();
  EXPECT_EQ(b.ForeColor(), 0xFFFFFFu);
  EXPECT_FALSE(b.UseScrollRegion());
  EXPECT_FALSE(b.UseInsertMode);
  EXPECT_EQ(Trimmed(b, 1), "");
}

TEST(TerminalBuffer, WideCharacters) {
  TIpTerminalBuffer b(true);
  b.WriteChar(0x2500);
  uint16_t cell;
  // In a wide buffer each cell takes two bytes, while the row pointer is still a byte pointer, so
  // the first cell is copied out as a pair.
  std::memcpy(&cell, b.GetLineCharPtr(1), 2);
  EXPECT_EQ(cell, 0x2500);
}
