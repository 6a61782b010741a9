// Random operation sequences on the buffer and random bytes through the VT100 logic: the
// cursor stays on the screen and every cell access stays in the grid (the native build runs
// this under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <random>

#include "tests/terminal/core/test_tables.h"

namespace {

// Uses the screen row, which counts from the top of the screen even when addressing is relative to
// the scroll region. A failed ASSERT leaves only this helper, so the calling loop goes on.
void CheckCursor(TIpTerminalBuffer& b) {
  ASSERT_GE(b.CursorScreenRow(), 1);
  ASSERT_LE(b.CursorScreenRow(), b.RowCount());
  ASSERT_GE(b.GetCursorCol(), 1);
  ASSERT_LE(b.GetCursorCol(), b.ColCount());
}

// Both ends are included, so Any(random, 0, 1) yields either value and serves as a coin toss.
int Any(std::mt19937& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

}  // namespace

// The fixed seed repeats the same sequence on each run with the same library, so a failure can be
// reproduced.
TEST(RandomOperations, BufferOperationsKeepTheCursorOnTheScreen) {
  std::mt19937 random(20240501);
  for (int round = 0; round < 40; ++round) {
    // Rounds 3, 10, 17, 24, 31 and 38 use a wide-character buffer, the others a byte buffer.
    TIpTerminalBuffer b(round % 7 == 3);
    for (int step = 0; step < 3000; ++step) {
      // Ranges from -98303 to 98601. A zero first factor, one draw in seven, leaves just -2 to
      // 300, so counts near the screen size turn up as well as far too large and negative ones.
      const int big = Any(random, -3, 3) * Any(random, 0, 0x7FFF) + Any(random, -2, 300);
      switch (Any(random, 0, 33)) {
        case 0: b.WriteChar(static_cast<uint16_t>(Any(random, 32, 255))); break;
        case 1: b.DoBackspace(); break;
        case 2: b.DoCarriageReturn(); break;
        case 3: b.DoHorzTab(); break;
        case 4: b.DoVertTab(); break;
        case 5: b.DoLineFeed(); break;
        case 6: b.MoveCursorUp(Any(random, 0, 1)); break;
        case 7: b.MoveCursorDown(Any(random, 0, 1)); break;
        case 8: b.MoveCursorLeft(Any(random, 0, 1), Any(random, 0, 1)); break;
        case 9: b.MoveCursorRight(Any(random, 0, 1), Any(random, 0, 1)); break;
        case 10: b.SetCursorPosition(big, Any(random, -5, 300)); break;
        case 11: b.EraseChars(big); break;
        case 12: b.EraseToEOL(); break;
        case 13: b.EraseFromBOL(); break;
        case 14: b.EraseLine(); break;
        case 15: b.EraseToEOW(); break;
        case 16: b.EraseFromBOW(); break;
        // Drawn down to one time in 21, as is done more strongly for the clearing, resizing and
        // reset cases below, so that content and modes build up between them.
        case 17: if (Any(random, 0, 20) == 0) b.EraseScreen(); break;
        case 18: if (Any(random, 0, 50) == 0) b.ClearAll(); break;
        case 19: b.InsertChars(big); break;
        case 20: b.DeleteChars(big); break;
        case 21: b.InsertLines(big); break;
        case 22: b.DeleteLines(big); break;
        case 23: b.SetScrollRegion(Any(random, -5, 40), Any(random, -5, 40)); break;
        case 24: b.SetUseScrollRegion(Any(random, 0, 1)); break;
        case 25: b.SetHorzTabStop(); b.ClearHorzTabStop(); break;
        case 26: b.UseAbsAddress = Any(random, 0, 1); break;
        case 27: b.UseAutoWrap = Any(random, 0, 1); b.UseAutoWrapDelay = Any(random, 0, 1); break;
        case 28: b.UseInsertMode = Any(random, 0, 1); b.UseNewLineMode = Any(random, 0, 1); break;
        // Two is the smallest size the setters accept; a lower one raises and would end the test.
        case 29: if (Any(random, 0, 40) == 0) b.tbSetColCount(Any(random, 2, 140)); break;
        case 30: if (Any(random, 0, 40) == 0) b.tbSetRowCount(Any(random, 2, 60)); break;
        case 31: if (Any(random, 0, 60) == 0) b.tbSetSVRowCount(Any(random, 2, 260)); break;
        case 32: if (Any(random, 0, 80) == 0) b.Reset(); break;
        default: {
          TIpTerminalRect r;
          if (b.GetInvalidRect(r)) {
            ASSERT_LE(r.left, r.right);
            ASSERT_LE(r.top, r.bottom);
            // Rows above the screen count down from 0 into the scroll-back. With 24 rows on screen
            // and 200 in all, the topmost valid row is 24 - 200 + 1 = -175.
            ASSERT_GE(r.top, b.RowCount() - b.SVRowCount() + 1);
          }
        }
      }
      CheckCursor(b);
    }
  }
}

TEST(RandomOperations, RandomBytesThroughTheVT100Logic) {
  std::mt19937 random(77);
  // Some literals are split because a hex escape takes in every hex digit that follows: "\x1b7"
  // would be read as one escape, not as ESC and "7".
  const std::string pieces[] = {"\x1b[", "\x1b[?", ";", "0", "1", "9", "99", "2147483647", "H", "J", "K", "r",
                                "A", "B", "C", "D", "L", "M", "P", "X", "@", "m", "h", "l", "3", "6", "\x1b#",
                                "\x1b(0", "\x1b)0", "\x0e", "\x0f", "\r", "\n", "\t", "\x08", "\x1b" "7",
                                "\x1b" "8", "\x1b" "D", "\x1b" "M", "\x1b" "E", "\x1b" "c", "x", "\xc4",
                                "\x1bY", "\x1b<", "\x1b[?2l", "\x1b[?3h", "\x1b[?3l", "\x1b[?6h", "\x1b=",
                                "\x05", "\x1b[6n", "\x18", "\x7f"};
  for (int round = 0; round < 30; ++round) {
    TIpVT100Logic logic;
    LoadVT100Tables(logic);
    std::string stream;
    for (int i = 0; i < 4000; ++i) stream += pieces[Any(random, 0, static_cast<int>(std::size(pieces)) - 1)];
    // Overwriting 500 positions with arbitrary bytes, zero included, breaks up sequences the
    // pieces would otherwise form whole.
    for (int i = 0; i < 500; ++i) stream[static_cast<size_t>(Any(random, 0, static_cast<int>(stream.size()) - 1))] =
        static_cast<char>(Any(random, 0, 255));
    Feed(logic, stream);
    CheckCursor(logic.Buffer());
  }
}
