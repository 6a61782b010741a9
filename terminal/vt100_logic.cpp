// The VT100 commands executed on the screen buffer.
#include "terminal/vt100_logic.h"

#include <algorithm>
#include <cstdio>

namespace {

// Indexed by the colour code less 30 or 40, with red in the low byte: code 31 picks entry 1,
// 0x000080, a dark red.
constexpr uint32_t kAnsiColors[8] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0};

// The line-drawing letter of an OEM box-drawing byte 0xB0-0xDA.
constexpr char kUpperLetters[] = "aaaxuuukkuxkjjjk" "mvwtqnttmlvwtqnv" "vwwmmllnnjl";
// The range holds 43 bytes and needs 43 letters; the -1 leaves out the terminating null.
// WriteUpperChar indexes the table without any other check than its range test.
static_assert(sizeof(kUpperLetters) - 1 == 0xDA - 0xB0 + 1);

// snprintf returns the length the full text would have had, or a negative number on error. The
// clamp to 0-95 keeps the string within the buffer, cutting longer text short.
std::string Format(const char* format, auto... values) {
  char text[96];
  const int length = std::snprintf(text, sizeof(text), format, values...);
  return std::string(text, static_cast<size_t>(std::clamp(length, 0, static_cast<int>(sizeof(text)) - 1)));
}

}  // namespace

// The code is used directly as the index, so the order of the names must match the character-set
// codes; a code of 5 or more gets the first name.
const std::string& CharSetName(uint8_t code) {
  static const std::string names[] = {"VT100-USASCII", "VT100-UK", "VT100-linedraw", "VT100-ROM1", "VT100-ROM2"};
  return names[code < 5 ? code : 0];
}

// Line sizes are kept apart from the cells, so the buffer's scroll event has to move them too.
// Without it a double-width setting would stay on its screen row while the text it belongs to
// moved away.
TIpVT100Logic::TIpVT100Logic() {
  buffer_.OnScrollRows = TIpBufferScrollRowsEvent::FromCallable(
      [this](TIpTerminalBuffer*, int count, int top, int bottom) { line_attrs_.ScrollLineAttrs(count, top, bottom); });
}

// A command runs as soon as its last byte is parsed, because the parser drops the command and its
// arguments on the next byte. The parser keeps its state between calls, so a sequence may be split
// over two blocks.
void TIpVT100Logic::ProcessBlock(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    switch (parser_.ProcessChar(bytes[i])) {
      case kParseChar:
        buffer_.WriteChar(bytes[i]);
        break;
      case kParseUpperChar:
        if (DisplayUpperASCII) {
          buffer_.WriteChar(bytes[i]);
        } else {
          WriteUpperChar(bytes[i]);
        }
        break;
      case kParseCommand:
        ExecuteCommand();
        break;
      default:
        break;
    }
  }
}

// The letter is written with the line-drawing set selected for that one character, then the
// previous set comes back. For example 0xC4 is index 20, the letter 'q', which that set shows as a
// horizontal line.
void TIpVT100Logic::WriteUpperChar(uint8_t ch) {
  if (ch < 0xB0 || ch > 0xDA) return;
  const uint8_t saved = buffer_.CharSet();
  buffer_.SetCharSet(kCharSetLineDraw);
  buffer_.WriteChar(static_cast<uint8_t>(kUpperLetters[ch - 0xB0]));
  buffer_.SetCharSet(saved);
}

void TIpVT100Logic::Reply(const std::string& bytes) {
  if (host_ && host_->IsMasterTerminal()) host_->SendReply(bytes);
}

// The limit keeps a huge count from the host from running a long loop: a cursor-up of 9999 on a
// 24-row screen makes 24 moves. Negative values count as 1 too.
int TIpVT100Logic::Count(int limit) const {
  const int32_t n = parser_.GetArgument(0);
  return n <= 0 ? 1 : static_cast<int>(std::min<int32_t>(n, limit));
}

void TIpVT100Logic::ExecuteCommand() {
  const int args = parser_.ArgumentCount();
  const int32_t arg0 = parser_.GetArgument(0);
  const int rows = buffer_.RowCount(), cols = buffer_.ColCount();
  switch (parser_.Command()) {
    case kCmdCursorPosition:
      if (args == 2) buffer_.SetCursorPosition(arg0, parser_.GetArgument(1));
      break;
    case kCmdCursorUp:
      if (args == 1) for (int n = Count(rows); n > 0; --n) buffer_.MoveCursorUp(false);
      break;
    case kCmdCursorDown:
      if (args == 1) for (int n = Count(rows); n > 0; --n) buffer_.MoveCursorDown(false);
      break;
    case kCmdCursorForward:
      if (args == 1) for (int n = Count(cols); n > 0; --n) buffer_.MoveCursorRight(false, false);
      break;
    case kCmdCursorBack:
      if (args == 1) for (int n = Count(cols); n > 0; --n) buffer_.MoveCursorLeft(false, false);
      break;
    case kCmdSetMode:
      SetModes(true);
      break;
    case kCmdResetMode:
      SetModes(false);
      break;
    case kCmdAttributes:
      Attributes();
      break;
    case kCmdSaveCursor:
      // The values are given by position and must follow the field order of TSavedCursor. A
      // restore without an earlier save uses that struct's defaults: row 1, column 1, no
      // attributes.
      saved_ = TSavedCursor{buffer_.CharAttrs(), buffer_.BackColor(), buffer_.CharSet(), buffer_.GetCursorCol(),
                            buffer_.ForeColor(), buffer_.GetCursorRow()};
      break;
    case kCmdRestoreCursor:
      buffer_.SetCharAttrs(saved_.attrs);
      buffer_.SetBackColor(saved_.back_color);
      buffer_.SetCharSet(saved_.char_set);
      buffer_.SetForeColor(saved_.fore_color);
      buffer_.SetCursorPosition(saved_.row, saved_.col);
      break;
    case kCmdStatusReport:
      if (args == 1 && arg0 == 5) Reply("\x1b[0n");
      // Row comes before column, both as the buffer reports them: row 5, column 10 is answered
      // with ESC [5;10R.
      if (args == 1 && arg0 == 6) Reply(Format("\x1b[%d;%dR", buffer_.GetCursorRow(), buffer_.GetCursorCol()));
      break;
    case kCmdHorzTab:
      for (int n = Count(cols); n > 0; --n) buffer_.DoHorzTab();
      break;
    case kCmdVertTab:
      for (int n = Count(rows); n > 0; --n) buffer_.DoVertTab();
      break;
    case kCmdIdentify:
      // The parser passes 0 for an ANSI request and 52 for one made in VT52 mode, which needs the
      // VT52 form of the answer.
      if (args == 1 && arg0 == 0) Reply("\x1b[?1;0c");
      if (args == 1 && arg0 == 52) Reply("\x1b/Z");
      break;
    case kCmdDeleteChars:
      buffer_.DeleteChars(Count(cols));
      break;
    case kCmdDeleteLines:
      buffer_.DeleteLines(Count(rows));
      break;
    case kCmdEraseChars:
      buffer_.EraseChars(Count(rows * cols));
      break;
    case kCmdEraseDisplay:
      if (arg0 == 0) buffer_.EraseToEOW();
      if (arg0 == 1) buffer_.EraseFromBOW();
      if (arg0 == 2) buffer_.EraseScreen();
      break;
    case kCmdEraseLine:
      if (arg0 == 0) buffer_.EraseToEOL();
      if (arg0 == 1) buffer_.EraseFromBOL();
      if (arg0 == 2) buffer_.EraseLine();
      break;
    case kCmdSetTabStop:
      buffer_.SetHorzTabStop();
      break;
    case kCmdInsertChars:
      buffer_.InsertChars(Count(cols));
      break;
    case kCmdInsertLines:
      buffer_.InsertLines(Count(rows));
      break;
    case kCmdNextLine:
      buffer_.DoLineFeed();
      // In new-line mode the line feed is relied on to return the carriage by itself, through the
      // buffer's UseNewLineMode.
      if (!new_line_mode_) buffer_.DoCarriageReturn();
      break;
    case kCmdReverseIndex:
      buffer_.MoveCursorUp(true);
      break;
    case kCmdReset:
      Reset();
      break;
    case kCmdClearTabStops:
      if (arg0 == 0) buffer_.ClearHorzTabStop();
      if (arg0 == 3) buffer_.ClearAllHorzTabStops();
      break;
    case kCmdScrollRegion: {
      // A missing or zero top means row 1 and a missing or zero bottom means the last row. On 24
      // rows, 5;100 becomes 5-24, while 10;5 or 7;7 is ignored because a region needs at least two
      // rows.
      int top = arg0, bottom = args >= 2 ? parser_.GetArgument(1) : 0;
      if (top <= 0) top = 1;
      if (bottom <= 0) bottom = rows;
      top = std::min(top, rows);
      bottom = std::min(bottom, rows);
      if (top < bottom) buffer_.SetScrollRegion(top, bottom);
      break;
    }
    case kCmdAnswerback:
      Reply(Answerback);
      break;
    case kCmdBell:
      if (host_) host_->Beep();
      break;
    case kCmdBackspace:
      buffer_.DoBackspace();
      break;
    case kCmdLineFeed:
      buffer_.DoLineFeed();
      break;
    case kCmdCarriageReturn:
      buffer_.DoCarriageReturn();
      break;
    case kCmdShiftOut:
      // VT52 mode has no G0 and G1 here: shift-out goes straight to line drawing and shift-in to
      // US ASCII. g1_active_ is recorded in both modes, since DesignateCharSet uses it to decide
      // whether a new set shows at once.
      buffer_.SetCharSet(ansi_mode_ ? g1_ : uint8_t{kCharSetLineDraw});
      g1_active_ = true;
      break;
    case kCmdShiftIn:
      buffer_.SetCharSet(ansi_mode_ ? g0_ : uint8_t{kCharSetUSASCII});
      g1_active_ = false;
      break;
    case kCmdIndex:
      buffer_.MoveCursorDown(true);
      break;
    case kCmdAlignment: {
      // Erasing fills the cells with the default character, so making it 'E' for one erase fills
      // the screen with the test pattern. It has to be put back, or later erases would also write
      // 'E'.
      const uint16_t saved = buffer_.DefaultChar();
      buffer_.SetDefaultChar('E');
      buffer_.EraseScreen();
      buffer_.SetDefaultChar(saved);
      break;
    }
    case kCmdDoubleHeight:
      // The parser sends 0 for the top half and 1 for the bottom half.
      SetLineSize(arg0 == 0 ? kLineDoubleTop : kLineDoubleBottom);
      break;
    case kCmdDoubleWidth:
      SetLineSize(kLineDoubleWidth);
      break;
    case kCmdSingleWidth:
      SetLineSize(kLineNormal);
      break;
    case kCmdLoadLeds:
      // Arguments apply in order and add to the lamps already lit: 1;3 sets bits 0 and 2, value 5,
      // while 0;2 first clears all and leaves only lamp 2. Other numbers are ignored.
      for (int i = 0; i < args; ++i) {
        const int32_t led = parser_.GetArgument(i);
        if (led == 0) leds_ = 0;
        if (led >= 1 && led <= 4) leds_ = static_cast<uint8_t>(leds_ | (1u << (led - 1)));
      }
      break;
    case kCmdRequestParameters: {
      // A request of 0 is answered with 2 and a request of 1 with 3; values outside that range are
      // clamped first. A request of 0 therefore sends ESC [2;1;1;120;120;1;0x.
      const int s = std::clamp<int32_t>(arg0, 0, 1) == 1 ? 3 : 2;
      Reply(Format("\x1b[%d;%d;%d;%d;%d;%d;%dx", s, 1, 1, 120, 120, 1, 0));
      break;
    }
    case kCmdDesignateCharSet:
      DesignateCharSet();
      break;
    default:
      break;
  }
}

// Each recognised mode is stored twice where the buffer needs it: here for the accessors and the
// keys, and in the buffer, which acts on it. A private mode arrives as two arguments, the
// kArgPrivate marker and then the number.
void TIpVT100Logic::SetModes(bool on) {
  const int args = parser_.ArgumentCount();
  const int32_t arg0 = parser_.GetArgument(0);
  if (args == 1 && arg0 == 4) {
    insert_mode_ = on;
    buffer_.UseInsertMode = on;
  } else if (args == 1 && arg0 == 20) {
    new_line_mode_ = on;
    buffer_.UseNewLineMode = on;
  } else if (args == 2 && arg0 == kArgPrivate) {
    SetPrivateMode(parser_.GetArgument(1), on);
  }
}

void TIpVT100Logic::SetPrivateMode(int32_t mode, bool on) {
  switch (mode) {
    case 1: cursor_keys_app_ = on; break;
    // The parser keeps its own VT52 flag and changes it as it parses the same sequence. This one
    // steers key translation and the shift commands, so the two must change together.
    case 2: ansi_mode_ = on; break;
    case 3: SetColumns132(on); break;
    case 4: smooth_scroll_ = on; break;
    case 5:
      // The whole screen is repainted only when the value really changes.
      if (reverse_screen_ != on) {
        reverse_screen_ = on;
        if (host_) host_->RepaintScreen();
      }
      break;
    case 6:
      if (origin_mode_ != on) {
        origin_mode_ = on;
        // The buffer's flag has the opposite sense: origin mode on means addresses are not
        // absolute.
        buffer_.UseAbsAddress = !on;
      }
      break;
    case 7:
      auto_wrap_ = on;
      buffer_.UseAutoWrap = on;
      break;
    case 8: auto_repeat_ = on; break;
    case 9: interlace_ = on; break;
    // 999 is the number the parser gives to ESC = and ESC >, so that the keypad mode takes the
    // same path as the other private modes.
    case 999: keypad_app_ = on; break;
    default: break;
  }
}

void TIpVT100Logic::SetColumns132(bool on) {
  // Asking for the current width does nothing, so no resize is triggered.
  if (columns_132_ == on) return;
  columns_132_ = on;
  const int columns = on ? 132 : 80;
  if (host_) {
    // With a host the terminal control is asked to change its width; only without one is the
    // buffer resized directly.
    host_->SetColumns(columns);
  } else {
    buffer_.tbSetColCount(columns);
  }
}

// The attributes are read and written back for each code, so the codes build on one another. For
// 0;1;31 the first clears attributes and colours, the second adds bold and the third sets the text
// colour to 0x000080. An empty list arrives as a single 0 and resets everything.
void TIpVT100Logic::Attributes() {
  for (int i = 0; i < parser_.ArgumentCount(); ++i) {
    const int32_t a = parser_.GetArgument(i);
    uint8_t attrs = buffer_.CharAttrs();
    switch (a) {
      case 0:
        attrs = 0;
        buffer_.SetForeColor(buffer_.DefaultForeColor());
        buffer_.SetBackColor(buffer_.DefaultBackColor());
        break;
      case 1: attrs |= kAttrBold; break;
      case 4: attrs |= kAttrUnderline; break;
      case 5: attrs |= kAttrBlink; break;
      case 7: attrs |= kAttrReverse; break;
      case 8: attrs |= kAttrInvisible; break;
      case 22: attrs &= static_cast<uint8_t>(~kAttrBold); break;
      case 24: attrs &= static_cast<uint8_t>(~kAttrUnderline); break;
      case 25: attrs &= static_cast<uint8_t>(~kAttrBlink); break;
      case 27: attrs &= static_cast<uint8_t>(~kAttrReverse); break;
      case 28: attrs &= static_cast<uint8_t>(~kAttrInvisible); break;
      default:
        if (a >= 30 && a <= 37) buffer_.SetForeColor(kAnsiColors[a - 30]);
        if (a >= 40 && a <= 47) buffer_.SetBackColor(kAnsiColors[a - 40]);
        break;
    }
    buffer_.SetCharAttrs(attrs);
  }
}

void TIpVT100Logic::SetLineSize(uint8_t size) {
  const int row = buffer_.CursorScreenRow();
  line_attrs_.SetLineAttr(row, size);
  if (host_) host_->RepaintRow(row);
}

void TIpVT100Logic::DesignateCharSet() {
  // The parser sends the sets A and B as their character codes, 65 and 66, and the digits 0-2 as
  // their values.
  if (parser_.ArgumentCount() != 2) return;
  const int32_t g = parser_.GetArgument(0), set = parser_.GetArgument(1);
  uint8_t code;
  switch (set) {
    case 66: code = kCharSetUSASCII; break;
    case 65: code = kCharSetUK; break;
    case 0: code = kCharSetLineDraw; break;
    case 1: code = kCharSetROM1; break;
    case 2: code = kCharSetROM2; break;
    default: return;
  }
  if (g == 0) {
    g0_ = code;
    // A set assigned to the half in use must reach the buffer now; otherwise it would wait for the
    // next shift-in or shift-out.
    if (!g1_active_) buffer_.SetCharSet(code);
  } else if (g == 1) {
    g1_ = code;
    if (g1_active_) buffer_.SetCharSet(code);
  }
}

void TIpVT100Logic::Reset() {
  buffer_.Reset();
  line_attrs_.Clear();
  ansi_mode_ = true;
  cursor_keys_app_ = false;
  keypad_app_ = false;
  auto_repeat_ = true;
  // Goes through the setter instead of clearing the flag, so that a 132-column terminal is really
  // brought back to 80 columns.
  SetColumns132(false);
  insert_mode_ = interlace_ = new_line_mode_ = origin_mode_ = reverse_screen_ = smooth_scroll_ = false;
  auto_wrap_ = true;
  g1_active_ = false;
  g0_ = g1_ = kCharSetUSASCII;
  // Painted last, when buffer, line sizes and modes all have their new values.
  if (host_) host_->RepaintScreen();
}

// Modes, character sets and the saved cursor keep their values, unlike in Reset.
void TIpVT100Logic::ClearAll() {
  buffer_.ClearAll();
  line_attrs_.Clear();
}
