// What the VT100 emulator paints, read back pixel by pixel from an off-screen paint of
// the terminal control: double-width and double-height rows after a lazy update of one
// character, the blink phases, reverse video, bold, underline and invisible text, the DEC
// line-drawing set, the 132-column mode, and the rows painted while the scroll-back is
// not frozen. Each cell is compared with the glyph and colours it should show, and a
// lazily updated picture with a full paint of the same screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/terminal/offscreen_terminal.h"
#include "tests/terminal/terminal_window.h"

namespace {

const COLORREF kSilver = RGB(192, 192, 192);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kMarker = RGB(255, 0, 255);
const std::string kLine = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

class TerminalPaint : public testing::Test {
 protected:
  // Bytes through the emulator as if received, without a pass through the message loop,
  // where the control's timer would paint the changes into its window first.
  void Feed(const std::string& bytes) {
    w.emulator->ProcessBlock(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  TIpTerminal& T() { return *w.terminal; }
  // How a cell of the picture differs from `ch` drawn there.
  std::string CellDifference(const OffscreenTerminal& shot, const RECT& cell, char ch, COLORREF text, COLORREF fill,
                             CellSize size, bool underline = false) {
    return BlockDifference(shot.Block(cell), ExpectedCell(T(), ch, text, fill, size, underline));
  }
  // How a picture differs from a full paint of the same screen.
  std::string DifferenceFromFullPaint(const OffscreenTerminal& shot) {
    OffscreenTerminal full(T());
    full.Paint();
    return BlockDifference(shot.All(), full.All());
  }

  TerminalWindow w;
};

// The picture with a rectangle filled in one colour.
PixelBlock WithFilled(PixelBlock block, const RECT& r, COLORREF color) {
  const uint32_t pixel = PixelOf(color);
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) block.pixels[static_cast<size_t>(y) * static_cast<size_t>(block.width) + static_cast<size_t>(x)] = pixel;
  }
  return block;
}

bool AnyPixel(const PixelBlock& b, const std::function<bool(int, int)>& inked) {
  for (int y = 0; y < b.height; ++y) {
    for (int x = 0; x < b.width; ++x) {
      if (inked(x, y)) return true;
    }
  }
  return false;
}

}  // namespace

TEST_F(TerminalPaint, DoubleWidthRowShowsALazilyChangedCharacterAtItsPlace) {
  Feed("\x1b[1;1H\x1b#6" + kLine + "\x1b[2;1Hnormal");
  OffscreenTerminal shot(T());
  shot.Paint();
  shot.LazyPaint();  // nothing is left to paint lazily
  EXPECT_EQ(CellDifference(shot, shot.WideCell(30, 1), '3', kSilver, kBlack, CellSize::kDoubleWidth), "");

  Feed("\x1b[1;30HX");
  shot.LazyPaint();
  shot.Save("terminal-double-width-lazy");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(30, 1), 'X', kSilver, kBlack, CellSize::kDoubleWidth), "");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(15, 1), 'O', kSilver, kBlack, CellSize::kDoubleWidth), "");
  EXPECT_EQ(DifferenceFromFullPaint(shot), "");
}

TEST_F(TerminalPaint, DoubleHeightRowsShowALazilyChangedCharacterAtItsPlace) {
  Feed("\x1b[3;1H\x1b#3" + kLine + "\x1b[4;1H\x1b#4" + kLine);
  OffscreenTerminal shot(T());
  shot.Paint();
  shot.LazyPaint();

  // The host writes both halves, as it writes the whole pair.
  Feed("\x1b[3;30HX\x1b[4;30HX");
  shot.LazyPaint();
  shot.Save("terminal-double-height-lazy");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(30, 3), 'X', kSilver, kBlack, CellSize::kDoubleTop), "");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(30, 4), 'X', kSilver, kBlack, CellSize::kDoubleBottom), "");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(15, 3), 'O', kSilver, kBlack, CellSize::kDoubleTop), "");
  EXPECT_EQ(DifferenceFromFullPaint(shot), "");
}

TEST_F(TerminalPaint, BlinkOffPhaseClearsOnlyTheBlinkingCells) {
  Feed("\x1b[6;1Hab\x1b[5mCD\x1b[0mef\x1b[8;1H\x1b#6ab\x1b[5mCD\x1b[0mef");
  ASSERT_TRUE(w.emulator->HasBlinkingText());
  OffscreenTerminal shot(T());
  shot.Paint();
  const PixelBlock on = shot.All();
  EXPECT_EQ(CellDifference(shot, shot.WideCell(3, 8), 'C', kSilver, kBlack, CellSize::kDoubleWidth), "");

  shot.BlinkPaint(false);
  shot.Save("terminal-blink-off");
  PixelBlock off = WithFilled(on, shot.Cell(3, 6, 2), kBlack);
  off = WithFilled(off, shot.Cell(5, 8, 4), kBlack);  // line columns 3 and 4 of the double-width row
  EXPECT_EQ(BlockDifference(shot.All(), off), "");

  shot.BlinkPaint(true);
  EXPECT_EQ(BlockDifference(shot.All(), on), "");
}

TEST_F(TerminalPaint, RenditionsTakeTheirColoursAndLines) {
  // Normal, reverse, bold, underline, bold reverse, bold underline, invisible.
  Feed("\x1b[10;1HN \x1b[7mR\x1b[0m \x1b[1mB\x1b[0m \x1b[4mU\x1b[0m \x1b[1;7mZ\x1b[0m \x1b[1;4mW\x1b[0m \x1b[8mI\x1b[0m");
  OffscreenTerminal shot(T());
  shot.Paint();
  shot.Save("terminal-renditions");
  struct Case {
    int col;
    char ch;
    COLORREF text, fill;
    bool underline;
  } cases[] = {
      {1, 'N', kSilver, kBlack, false}, {3, 'R', kBlack, kSilver, false}, {5, 'B', kWhite, kBlack, false},
      {7, 'U', kSilver, kBlack, true},  {9, 'Z', kBlack, kWhite, false},  {11, 'W', kWhite, kBlack, true},
      {13, ' ', kBlack, kBlack, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellDifference(shot, shot.Cell(c.col, 10), c.ch, c.text, c.fill, CellSize::kNormal, c.underline), "")
        << "column " << c.col;
  }

  // The reverse screen swaps the colours of every cell, the blank ones included.
  Feed("\x1b[?5h");
  shot.LazyPaint();
  shot.Save("terminal-reverse-screen");
  EXPECT_EQ(CellDifference(shot, shot.Cell(1, 10), 'N', kBlack, kSilver, CellSize::kNormal), "");
  EXPECT_EQ(CellDifference(shot, shot.Cell(3, 10), 'R', kSilver, kBlack, CellSize::kNormal), "");
  EXPECT_EQ(CellDifference(shot, shot.Cell(40, 20), ' ', kBlack, kSilver, CellSize::kNormal), "");
  EXPECT_EQ(DifferenceFromFullPaint(shot), "");
}

TEST_F(TerminalPaint, LineDrawingSetDrawsJoinedBoxLines) {
  // A box of two by one inner cells: corners, horizontal and vertical lines.
  Feed("\x1b(0\x1b[12;1Hlqqk\x1b[13;1Hx  x\x1b[14;1Hmqqj\x1b(B");
  OffscreenTerminal shot(T());
  shot.Paint();
  shot.Save("terminal-line-drawing");
  const int w = T().CharWidth();
  auto ink = [](const PixelBlock& b, int x, int y) { return b.At(x, y) != 0; };
  // The top edge: one pixel row inked from the middle of the left corner to the middle of
  // the right one, across both horizontal lines.
  const PixelBlock top = shot.Block(RECT{w / 2 + 1, shot.Cell(1, 12).top, 3 * w + w / 2, shot.Cell(1, 12).bottom});
  bool joined = false;
  for (int y = 0; y < top.height && !joined; ++y) {
    bool all = true;
    for (int x = 0; x < top.width; ++x) all = all && ink(top, x, y);
    joined = all;
  }
  EXPECT_TRUE(joined) << "the top edge of the box is not one line";
  // The vertical lines run through the whole height of their cells.
  const PixelBlock side = shot.Block(shot.Cell(1, 13));
  bool through = false;
  for (int x = 0; x < side.width && !through; ++x) {
    bool all = true;
    for (int y = 0; y < side.height; ++y) all = all && ink(side, x, y);
    through = all;
  }
  EXPECT_TRUE(through) << "the left side of the box is broken";
  // A corner draws nothing left of and above its lines; the box's inside stays empty.
  const PixelBlock corner = shot.Block(shot.Cell(1, 12));
  EXPECT_FALSE(AnyPixel(corner, [&](int x, int y) { return (x == 0 || y == 0) && ink(corner, x, y); }));
  EXPECT_TRUE(AnyPixel(corner, [&](int x, int y) { return (x == w - 1 || y == corner.height - 1) && ink(corner, x, y); }));
  EXPECT_EQ(CellDifference(shot, shot.Cell(2, 13), ' ', kBlack, kBlack, CellSize::kNormal), "");
  EXPECT_EQ(CellDifference(shot, shot.Cell(3, 13), ' ', kBlack, kBlack, CellSize::kNormal), "");
}

TEST_F(TerminalPaint, Columns132ShowTheirRightEndScrolledIn) {
  Feed("\x1b[?3h");
  PumpFor(150);  // the layout for the new width settles
  ASSERT_EQ(T().Columns(), 132);
  Feed("\x1b[5;1Hleft\x1b[5;128Hright\x1b[7;1H\x1b#6" + kLine + kLine.substr(0, 26));
  for (int i = 0; i < 4; ++i) ::SendMessageW(T().Handle(), WM_HSCROLL, SB_PAGEDOWN, 0);
  ASSERT_EQ(T().FirstVisibleCol(), 132 - T().FullyVisibleCols() + 1);
  // On an even first column the double-width row starts with the right half of a cell.
  if (T().FirstVisibleCol() % 2 != 0) ::SendMessageW(T().Handle(), WM_HSCROLL, SB_LINEUP, 0);
  ASSERT_EQ(T().FirstVisibleCol() % 2, 0);
  OffscreenTerminal shot(T());
  shot.Paint();
  shot.LazyPaint();
  const char* right = "right";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CellDifference(shot, shot.Cell(128 + i, 5), right[i], kSilver, kBlack, CellSize::kNormal), "") << i;
  }
  EXPECT_EQ(CellDifference(shot, shot.WideCell(66, 7), kLine[25], kSilver, kBlack, CellSize::kDoubleWidth), "");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(40, 7), kLine[39], kSilver, kBlack, CellSize::kDoubleWidth), "");

  // A lazy update of the double-width row while the view is scrolled.
  Feed("\x1b[7;60HX");
  shot.LazyPaint();
  shot.Save("terminal-132-columns");
  EXPECT_EQ(CellDifference(shot, shot.WideCell(60, 7), 'X', kSilver, kBlack, CellSize::kDoubleWidth), "");
  EXPECT_EQ(DifferenceFromFullPaint(shot), "");
}

TEST_F(TerminalPaint, ScrollBackNotFrozenShiftsThePaintedRows) {
  for (int row = 1; row <= 24; ++row) Feed("\x1b[" + std::to_string(row) + ";1Hrow " + std::to_string(row));
  T().SetScrollback(true);
  for (int i = 0; i < 5; ++i) ::SendMessageW(T().Handle(), WM_VSCROLL, SB_LINEUP, 0);
  ASSERT_EQ(T().FirstVisibleRow(), -4);
  const int last_visible = T().FirstVisibleRow() + T().VisibleRows() - 1;
  OffscreenTerminal shot(T());
  auto painted = [&](int col, int row) { return shot.Block(shot.Cell(col, row)).At(0, 0) != PixelOf(kMarker); };

  // Frozen (the default), a paint covers every visible row.
  shot.Paint();
  for (int row = -4; row <= last_visible; ++row) EXPECT_TRUE(painted(1, row)) << row;

  // Not frozen, the rows move by the scroll position, 5 up, and the last by one more.
  T().FreezeScrollBack = false;
  shot.Fill(kMarker);
  shot.Paint();
  for (int row = -4; row <= last_visible; ++row) EXPECT_EQ(painted(1, row), row <= last_visible - 4) << row;

  shot.Fill(kMarker);
  shot.LazyPaint();  // what the paints above left behind
  shot.Fill(kMarker);
  Feed("\x1b[10;5HQ");
  shot.LazyPaint();
  EXPECT_FALSE(painted(5, 4));
  EXPECT_TRUE(painted(5, 5));
  EXPECT_TRUE(painted(5, 6));
  EXPECT_FALSE(painted(5, 7));
  EXPECT_FALSE(painted(5, 10));
}
