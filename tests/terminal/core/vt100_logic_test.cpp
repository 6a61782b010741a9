// The VT100 emulator's logic: commands on the buffer, replies to the host, key translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminal/core/test_tables.h"

namespace {

// Records what the logic asks of its host, so that a test can feed bytes first and check replies,
// beeps and repaints afterwards. Replies add up in one string; a test that feeds in stages clears
// it between them.
struct FakeHost : TIpVT100Host {
  bool master = true;
  std::string sent;
  int beeps = 0;
  std::vector<int> columns, rows_repainted;
  int screens_repainted = 0;
  // Must be set before a column change arrives, since SetColumns uses it without a check.
  TIpTerminalBuffer* buffer = nullptr;

  bool IsMasterTerminal() override { return master; }
  void SendReply(const std::string& bytes) override { sent += bytes; }
  void Beep() override { ++beeps; }
  void SetColumns(int value) override {
    columns.push_back(value);
    // The width goes on to the buffer as well as into the record, because ModesAndReset checks
    // both the calls and the buffer's own column count.
    buffer->tbSetColCount(value);
  }
  void RepaintRow(int row) override { rows_repainted.push_back(row); }
  void RepaintScreen() override { ++screens_repainted; }
};

class VT100Logic : public ::testing::Test {
 protected:
  VT100Logic() {
    LoadVT100Tables(logic);
    // The fake gets its buffer before the logic gets the fake, so it can resize from the first
    // call on.
    host.buffer = &logic.Buffer();
    logic.SetHost(&host);
  }
  std::string Row(int row) {
    std::string text = RowText(logic.Buffer(), row);
    // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole
    // text is erased and the row reads as "".
    return text.erase(text.find_last_not_of(' ') + 1);
  }
  // The bytes a key sends (echo flags dropped); "" when not translated.
  std::string Key(uint16_t key, unsigned modifiers = 0) {
    std::vector<TIpKeyByte> bytes;
    // The marker keeps an untranslated key apart from one that is translated but sends no bytes.
    if (!logic.TranslateKey(key, modifiers, bytes)) return "(none)";
    // TranslateKey takes the key by reference and sets it to 0 once it has handled it.
    EXPECT_EQ(key, 0);
    std::string text;
    for (const TIpKeyByte& b : bytes) text += static_cast<char>(b.byte);
    return text;
  }

  TIpVT100Logic logic;
  FakeHost host;
};

}  // namespace

TEST_F(VT100Logic, RepliesGoOutOnlyAsMasterTerminal) {
  Feed(logic, "\x1b[3;7H\x1b[6n");
  EXPECT_EQ(host.sent, "\x1b[3;7R");
  host.sent.clear();
  // In order: status report, device attributes, the same through ESC Z, ENQ with its answerback
  // text, and two parameter requests. Those two replies differ only in their first number: 2 for a
  // request without an argument, 3 for a request with 1.
  Feed(logic, "\x1b[5n\x1b[c\x1bZ\x05\x1b[x\x1b[1x");
  EXPECT_EQ(host.sent, "\x1b[0n\x1b[?1;0c\x1b[?1;0cRiduvavu\x1b[2;1;1;120;120;1;0x\x1b[3;1;1;120;120;1;0x");
  host.sent.clear();
  // The same kinds of request now produce nothing at all, not even a partial reply.
  host.master = false;
  Feed(logic, "\x1b[6n\x1b[c\x05");
  EXPECT_EQ(host.sent, "");
}

TEST_F(VT100Logic, OriginModeReportsRowsFromTheRegionTop) {
  // With the region at rows 5 to 20, row 1 in origin mode is screen row 5, and the report counts
  // from the region top too.
  Feed(logic, "\x1b[5;20r\x1b[?6h\x1b[1;1H\x1b[6n");
  EXPECT_EQ(host.sent, "\x1b[1;1R");
  EXPECT_EQ(logic.Buffer().CursorScreenRow(), 5);
  host.sent.clear();
  // Row 99 stops at the region's bottom, screen row 20, which is reported as 20 - 5 + 1 = 16.
  Feed(logic, "\x1b[99;1H\x1b[6n");
  EXPECT_EQ(host.sent, "\x1b[16;1R");
}

TEST_F(VT100Logic, VT52IdentifiesAsVT52) {
  // After ESC [ ? 2 l the same ESC Z gets the VT52 answer, and ESC < brings ANSI mode back.
  Feed(logic, "\x1b[?2l\x1bZ");
  EXPECT_EQ(host.sent, "\x1b/Z");
  EXPECT_FALSE(logic.AnsiMode());
  Feed(logic, "\x1b<");
  EXPECT_TRUE(logic.AnsiMode());
}

TEST_F(VT100Logic, AlignmentFillsTheScreenWithEAndKeepsThePreviousScreen) {
  Feed(logic, "hello\x1b#8");
  EXPECT_EQ(Row(1), std::string(80, 'E'));
  EXPECT_EQ(Row(24), std::string(80, 'E'));
  // The old screen moves up into the history by its full 24 rows, so what was row 1 is now row 1 -
  // 24 = -23.
  EXPECT_EQ(Row(-23), "hello");
  Feed(logic, "\x1b[2J");
  EXPECT_EQ(Row(1), "");  // the default character is a blank again
}

TEST_F(VT100Logic, CharacterSetsThroughG0AndG1) {
  // ESC ) 0 puts line drawing into G1. SO (0x0E) selects G1 for the first q and SI (0x0F) goes
  // back to G0 for the second. The buffer holds a plain q both times; only the set stored beside
  // each cell tells them apart.
  Feed(logic, "\x1b)0\x0eq\x0fq");
  EXPECT_EQ(Row(1), "qq");
  EXPECT_EQ(logic.Buffer().GetLineCharSetPtr(1)[0], kCharSetLineDraw);
  EXPECT_EQ(logic.Buffer().GetLineCharSetPtr(1)[1], kCharSetUSASCII);
  // G0 is still selected after the SI, so each new designation shows in the very next character,
  // in cells 2 to 5.
  Feed(logic, "\x1b(A#\x1b(B#\x1b(1a\x1b(2a");
  const uint8_t* sets = logic.Buffer().GetLineCharSetPtr(1);
  EXPECT_EQ(sets[2], kCharSetUK);
  EXPECT_EQ(sets[3], kCharSetUSASCII);
  EXPECT_EQ(sets[4], kCharSetROM1);
  EXPECT_EQ(sets[5], kCharSetROM2);
  // Saved with the cursor and restored.
  Feed(logic, "\x1b(0\x1b" "7\x1b(B\x1b" "8x");
  EXPECT_EQ(logic.Buffer().GetLineCharSetPtr(1)[6], kCharSetLineDraw);
}

TEST_F(VT100Logic, UpperBytesShowAsLineDrawingUnlessDisplayedAsTheyAre) {
  // 0xC4, 0xB3 and 0xDA become the line-drawing letters q, x and l, while 0x80 and 0xDB leave
  // nothing visible in the row.
  Feed(logic, "\xc4\xb3\xda\x80\xdb");
  EXPECT_EQ(Row(1), "qxl");
  EXPECT_EQ(logic.Buffer().GetLineCharSetPtr(1)[0], kCharSetLineDraw);
  // The switch to line drawing holds only for the converted characters; the current set stays as
  // it was.
  EXPECT_EQ(logic.Buffer().CharSet(), kCharSetUSASCII);
  logic.DisplayUpperASCII = true;
  Feed(logic, "\r\n\xc4");
  EXPECT_EQ(Row(2), "\xc4");
  EXPECT_EQ(logic.Buffer().GetLineCharSetPtr(2)[0], kCharSetUSASCII);
}

TEST_F(VT100Logic, AttributesAndColours) {
  // Codes 22 to 28 take back the attributes but leave the colours, so B is still red on blue. Code
  // 0 resets both, and 37 gives D the same foreground as that reset.
  Feed(logic, "\x1b[1;4;5;7;8;31;44mA\x1b[22;24;25;27;28mB\x1b[0mC\x1b[37;40mD");
  TIpTerminalBuffer& b = logic.Buffer();
  EXPECT_EQ(b.GetLineAttrPtr(1)[0], kAttrBold | kAttrUnderline | kAttrBlink | kAttrReverse | kAttrInvisible);
  // Colours keep red in the lowest byte: 0x000080 is dark red and 0x800000 dark blue.
  EXPECT_EQ(b.GetLineForeColorPtr(1)[0], 0x000080u);
  EXPECT_EQ(b.GetLineBackColorPtr(1)[0], 0x800000u);
  EXPECT_EQ(b.GetLineAttrPtr(1)[1], 0);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[1], 0x000080u);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[2], 0xC0C0C0u);
  EXPECT_EQ(b.GetLineBackColorPtr(1)[2], 0u);
  EXPECT_EQ(b.GetLineForeColorPtr(1)[3], 0xC0C0C0u);
}

TEST_F(VT100Logic, HugeRepeatCountsAreClampedToTheScreen) {
  // 2147483647 is the largest 32-bit int, so adding it to a cursor position before clamping would
  // overflow.
  Feed(logic, "\x1b[2147483647C\x1b[2147483647B");
  EXPECT_EQ(logic.Buffer().GetCursorCol(), 80);
  EXPECT_EQ(logic.Buffer().GetCursorRow(), 24);
  // The first two moves bring the cursor to row 1, column 1; the erase, delete and line commands
  // after them must cope with the same count and leave it there.
  Feed(logic, "\x1b[2147483647A\x1b[2147483647D\x1b[2147483647X\x1b[2147483647P\x1b[2147483647L\x1b[2147483647M");
  EXPECT_EQ(logic.Buffer().GetCursorRow(), 1);
  EXPECT_EQ(logic.Buffer().GetCursorCol(), 1);
  // A count of 0 moves by one, from 1 to 2 in both directions.
  Feed(logic, "\x1b[0C\x1b[0B");
  EXPECT_EQ(logic.Buffer().GetCursorCol(), 2);
  EXPECT_EQ(logic.Buffer().GetCursorRow(), 2);
}

TEST_F(VT100Logic, ZeroCountsCountAsOne) {
  // The delete removes the a, and the insert then puts one blank in front of bcdef.
  Feed(logic, "abcdef\x1b[1;1H\x1b[0P\x1b[0@");
  EXPECT_EQ(Row(1), " bcdef");
  // The parser passes the zeros on unchanged, so it is after parsing that 0;0 becomes row 1,
  // column 1.
  Feed(logic, "\x1b[0;0HX");
  EXPECT_EQ(Row(1), "Xbcdef");
}

TEST_F(VT100Logic, ScrollRegionIsClampedAndEmptyRegionsIgnored) {
  // The bottom row 100 is cut to the last row, 24.
  Feed(logic, "\x1b[5;100r");
  EXPECT_TRUE(logic.Buffer().UseScrollRegion());
  EXPECT_EQ(logic.Buffer().RegionTopRow(), 5);
  EXPECT_EQ(logic.Buffer().RegionBottomRow(), 24);
  Feed(logic, "\x1b[9;9r\x1b[12;3r\x1b[?r");
  EXPECT_EQ(logic.Buffer().RegionTopRow(), 1);  // "?r": the whole screen
  EXPECT_FALSE(logic.Buffer().UseScrollRegion());
  // A region whose top isn't above its bottom is ignored, so 9;9 leaves 3 to 6 in force.
  Feed(logic, "\x1b[3;6r\x1b[9;9r");
  EXPECT_EQ(logic.Buffer().RegionTopRow(), 3);
  EXPECT_EQ(logic.Buffer().RegionBottomRow(), 6);
}

TEST_F(VT100Logic, ModesAndReset) {
  // Each mode is switched away from its state after a reset, so that the ESC c further down has
  // something to undo.
  Feed(logic, "\x1b[?1h\x1b[?3h\x1b[?4h\x1b[?5h\x1b[?6h\x1b[?7l\x1b[?8l\x1b[?9h\x1b=\x1b[4h\x1b[20h");
  EXPECT_TRUE(logic.CursorKeysApplication());
  EXPECT_EQ(host.columns, (std::vector<int>{132}));
  EXPECT_EQ(logic.Buffer().ColCount(), 132);
  EXPECT_TRUE(logic.SmoothScroll());
  EXPECT_TRUE(logic.ReverseScreen());
  // All these modes together ask for one whole repaint.
  EXPECT_EQ(host.screens_repainted, 1);
  EXPECT_TRUE(logic.OriginMode());
  // The buffer holds origin mode the other way round: absolute addressing is off while origin mode
  // is on.
  EXPECT_FALSE(logic.Buffer().UseAbsAddress);
  EXPECT_FALSE(logic.Buffer().UseAutoWrap);
  EXPECT_FALSE(logic.AutoRepeat());
  EXPECT_TRUE(logic.Interlace());
  EXPECT_TRUE(logic.KeypadApplication());
  EXPECT_TRUE(logic.Buffer().UseInsertMode);
  EXPECT_TRUE(logic.Buffer().UseNewLineMode);
  Feed(logic, "\x1b[?1;7h");  // two modes at once: nothing
  EXPECT_FALSE(logic.Buffer().UseAutoWrap);
  Feed(logic, "\x1b""c");
  // The reset returns to 80 columns through the host as well, hence the second entry.
  EXPECT_EQ(host.columns, (std::vector<int>{132, 80}));
  EXPECT_FALSE(logic.CursorKeysApplication());
  EXPECT_FALSE(logic.OriginMode());
  EXPECT_TRUE(logic.Buffer().UseAbsAddress);
  EXPECT_TRUE(logic.Buffer().UseAutoWrap);
  EXPECT_TRUE(logic.AutoRepeat());
  EXPECT_FALSE(logic.KeypadApplication());
  EXPECT_FALSE(logic.Buffer().UseInsertMode);
}

TEST_F(VT100Logic, LineSizesFollowTheRowsAndScrollWithThem) {
  Feed(logic, "\x1b[3;1H\x1b#6\x1b[4;1H\x1b#3\x1b[5;1H\x1b#4");
  TIpLineAttrArray& sizes = logic.LineAttrs();
  EXPECT_EQ(sizes.GetLineAttr(3), kLineDoubleWidth);
  EXPECT_EQ(sizes.GetLineAttr(4), kLineDoubleTop);
  EXPECT_EQ(sizes.GetLineAttr(5), kLineDoubleBottom);
  EXPECT_EQ(host.rows_repainted, (std::vector<int>{3, 4, 5}));
  // A line feed on the last row scrolls the screen by one, and the sizes of rows 3 and 4 move to
  // rows 2 and 3 with their text.
  Feed(logic, "\x1b[24;1H\n");
  EXPECT_EQ(sizes.GetLineAttr(2), kLineDoubleWidth);
  EXPECT_EQ(sizes.GetLineAttr(3), kLineDoubleTop);
  Feed(logic, "\x1b[2;1H\x1b#5");
  EXPECT_EQ(sizes.GetLineAttr(2), kLineNormal);
  // A row far outside the screen reads as normal size.
  EXPECT_EQ(sizes.GetLineAttr(999), kLineNormal);
  // Erasing from row 2 to the end of the screen also resets the sizes of the rows below, so row 3
  // is no longer a double-height top.
  Feed(logic, "\x1b[J");
  EXPECT_EQ(sizes.GetLineAttr(3), kLineNormal);
}

TEST_F(VT100Logic, ControlsBellTabsAndNextLine) {
  // The tab goes from column 1 to column 9, which leaves eight blanks before the x. ESC E moves to
  // the start of the next row, and ESC [ 3 g clears all tab stops.
  Feed(logic, "\a\tx\x1b" "E\x1b[3g");
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(Row(1), "        x");
  EXPECT_EQ(logic.Buffer().GetCursorRow(), 2);
  EXPECT_EQ(logic.Buffer().GetCursorCol(), 1);
  // With no stops left a tab goes to the last column, so y lands in column 80.
  Feed(logic, "\ty");
  EXPECT_EQ(Row(2), std::string(79, ' ') + "y");
}

TEST_F(VT100Logic, LedsAreStored) {
  // LED n is bit n - 1: 1 and 3 give 0x1 + 0x4 = 0x5. In the next sequence the 0 clears them all
  // before 4 sets 0x8.
  Feed(logic, "\x1b[1;3q");
  EXPECT_EQ(logic.Leds(), 0x5);
  Feed(logic, "\x1b[0;4q");
  EXPECT_EQ(logic.Leds(), 0x8);
}

TEST_F(VT100Logic, CursorKeysInEveryMode) {
  EXPECT_EQ(Key(0x26), "\x1b[A");
  Feed(logic, "\x1b[?1h");
  EXPECT_EQ(Key(0x26), "\x1bOA");
  // Application cursor mode is still on here, yet VT52 mode takes precedence and drops the O.
  Feed(logic, "\x1b[?2l");
  EXPECT_EQ(Key(0x26), "\x1b" "A");
  EXPECT_EQ(Key(0x28), "\x1b" "B");
}

TEST_F(VT100Logic, KeypadNumericAndApplication) {
  EXPECT_EQ(Key(0x65), "5");
  EXPECT_EQ(Key(0x6E), ".");
  EXPECT_EQ(Key(0x6E, kKeyCtrl), ",");
  EXPECT_EQ(Key(0x2B), "\r");      // VK_EXECUTE: the keypad's Enter
  EXPECT_EQ(Key(0x70), "\x1bOP");  // F1 is PF1
  EXPECT_EQ(Key(0x90), "\x1bOP");  // NumLock is PF1 as well
  Feed(logic, "\x1b=");
  // The application code is ESC O and the digit plus 0x40: '5' is 0x35, and 0x75 is u. VT52 mode
  // below replaces the O with a question mark.
  EXPECT_EQ(Key(0x65), "\x1bOu");
  EXPECT_EQ(Key(0x6B), "\x1bOm");
  EXPECT_EQ(Key(0x2B), "\x1bOM");
  Feed(logic, "\x1b[?2l");
  EXPECT_EQ(Key(0x65), "\x1b?u");
  EXPECT_EQ(Key(0x70), "\x1bP");
  Feed(logic, "\x1b>");
  EXPECT_EQ(Key(0x65), "5");
}

TEST_F(VT100Logic, BackspaceEnterAndFunctionKeys) {
  EXPECT_EQ(Key(0x08), "\x7f");
  EXPECT_EQ(Key(0x08, kKeyShift), "\x08");
  EXPECT_EQ(Key(0x7A), "\x08");  // F11
  EXPECT_EQ(Key(0x7B), "\n");    // F12
  EXPECT_EQ(Key(0x0D, kKeyShift), "\n");
  // The string is built with a length because a "\0" literal would convert to an empty string and
  // the NUL would be lost.
  EXPECT_EQ(Key(0x20, kKeyCtrl), std::string(1, '\0'));
  EXPECT_EQ(Key(0x0D), "(none)");  // plain Enter is a character
  EXPECT_EQ(Key(0x41), "(none)");
  EXPECT_EQ(Key(0x26, kKeyShift | kKeyCtrl), "(none)");
}

TEST_F(VT100Logic, NewLineModeSendsCrLfAndEchoStopsAtEscape) {
  Feed(logic, "\x1b[20h");
  std::vector<TIpKeyByte> bytes;
  uint16_t key = 0x2B;
  ASSERT_TRUE(logic.TranslateKey(key, 0, bytes));
  // The second member is the echo flag, set here for both bytes of the new line.
  EXPECT_EQ(bytes, (std::vector<TIpKeyByte>{{'\r', true}, {'\n', true}}));
  key = 0x26;
  // The vector isn't cleared between calls, so TranslateKey has to replace its contents. The key
  // must be set again each time, as the call before has zeroed it.
  ASSERT_TRUE(logic.TranslateKey(key, 0, bytes));
  // From the ESC on, no byte is echoed, not even the printable [ and A.
  EXPECT_EQ(bytes, (std::vector<TIpKeyByte>{{0x1B, false}, {'[', false}, {'A', false}}));
  key = 0x35 + 0x30;  // keypad 5
  ASSERT_TRUE(logic.TranslateKey(key, 0, bytes));
  EXPECT_EQ(bytes, (std::vector<TIpKeyByte>{{'5', true}}));
}

TEST_F(VT100Logic, AutoRepeatedKeysDroppedWhenRepeatIsOff) {
  // While repeat is on, the repeat bit makes no difference to what the key sends.
  EXPECT_EQ(Key(0x26 | kKeyRepeatBit), "\x1b[A");
  Feed(logic, "\x1b[?8l");
  uint16_t key = 0x26 | kKeyRepeatBit;
  std::vector<TIpKeyByte> bytes;
  // A dropped repeat still counts as handled: the result is true, the key is 0 and there are no
  // bytes, so the caller doesn't treat it as an untranslated key.
  EXPECT_TRUE(logic.TranslateKey(key, 0, bytes));
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(bytes.empty());
}

TEST_F(VT100Logic, KeysWithoutTablesAreNotTranslated) {
  TIpVT100Logic bare;
  uint16_t key = 0x26;
  std::vector<TIpKeyByte> bytes;
  EXPECT_FALSE(bare.TranslateKey(key, 0, bytes));
  // A key that isn't translated keeps its value, which leaves it to the caller.
  EXPECT_EQ(key, 0x26);
}
