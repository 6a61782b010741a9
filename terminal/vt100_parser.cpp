/*
 * Turns the host's bytes, one at a time, into characters and into commands with number arguments.
 * ProcessChar is a state machine: its result says what the byte completed, and the caller reads
 * the command and arguments before passing the next byte, which clears them. Control bytes act at
 * once even inside an escape sequence, which is set aside and resumed on the following byte.
 * Control sequences are collected whole and parsed only at their final byte, through a table that
 * gives the command and its argument rules. A VT52 flag, switched by the sequences themselves,
 * selects a second set of escapes.
 */
#include "terminal/vt100_parser.h"

#include <algorithm>
#include <cstring>

namespace {

// Only the bytes in use are copied; what lies beyond `length` is stale and must not be read.
void CopySequence(const auto& from, auto& to) {
  std::memcpy(to.bytes.data(), from.bytes.data(), from.length);
  to.length = from.length;
  to.overflow = from.overflow;
}

// With `fixed` set, the argument count is checked against the limits and gaps get the default.
// Without it the arguments reach the command as parsed, with kArgEmpty for an omitted one.
struct TCsiFinal {
  char final_byte;
  uint8_t command;
  bool fixed;
  int minimum, maximum;
  int32_t default_value;
};

// The defaults decide what a bare sequence means: ESC [H gets 1;1, the home position, and ESC [m
// gets 0, a reset of attributes. For 'n' the default of -1 matches no report, so a bare ESC [n is
// not answered.
constexpr TCsiFinal kCsiFinals[] = {
    {'@', kCmdInsertChars, true, 1, 1, 1},       {'A', kCmdCursorUp, true, 1, 1, 1},
    {'B', kCmdCursorDown, true, 1, 1, 1},        {'C', kCmdCursorForward, true, 1, 1, 1},
    {'D', kCmdCursorBack, true, 1, 1, 1},        {'H', kCmdCursorPosition, true, 2, 2, 1},
    {'f', kCmdCursorPosition, true, 2, 2, 1},    {'J', kCmdEraseDisplay, true, 1, 1, 0},
    {'K', kCmdEraseLine, true, 1, 1, 0},         {'L', kCmdInsertLines, true, 1, 1, 1},
    {'M', kCmdDeleteLines, true, 1, 1, 1},       {'P', kCmdDeleteChars, true, 1, 1, 1},
    {'X', kCmdEraseChars, true, 1, 1, 1},        {'c', kCmdIdentify, true, 1, 1, 0},
    {'g', kCmdClearTabStops, true, 1, 1, 0},     {'h', kCmdSetMode, false, 0, 0, 0},
    {'l', kCmdResetMode, false, 0, 0, 0},        {'m', kCmdAttributes, true, 1, 30000, 0},
    {'n', kCmdStatusReport, true, 1, 1, -1},     {'q', kCmdLoadLeds, true, 1, 30000, 0},
    {'r', kCmdScrollRegion, false, 0, 0, 0},     {'s', kCmdSaveCursor, false, 0, 0, 0},
    {'u', kCmdRestoreCursor, false, 0, 0, 0},    {'x', kCmdRequestParameters, true, 1, 1, -1},
    {'y', kCmdSelfTest, false, 0, 0, 0},
};

// Matched as a whole, from the escape byte on, before the table is consulted; the table has no
// entry for 'p'.
constexpr uint8_t kHardReset[] = {0x1B, '[', '6', '1', '"', 'p'};

}  // namespace

TIpVT100Parser::TIpVT100Parser(bool use_wide_chars) : TIpTerminalParser(use_wide_chars), args_(16, 0) {}

int32_t TIpVT100Parser::GetArgument(int index) const {
  return index >= 0 && index < arg_count_ ? args_[static_cast<size_t>(index)] : 0;
}

std::string TIpVT100Parser::GetSequence() const {
  if (command_ == kCmdNull) return {};
  return std::string(reinterpret_cast<const char*>(sequence_.bytes.data()), sequence_.length);
}

void TIpVT100Parser::Clear() {
  sequence_.length = 0;
  sequence_.overflow = false;
  command_ = kCmdNull;
  std::fill(args_.begin(), args_.begin() + arg_count_, 0);
  arg_count_ = 0;
}

// Bytes past the limit are dropped but remembered in `overflow`, so a cut sequence is later
// rejected instead of being run with part of its parameters.
void TIpVT100Parser::Append(uint8_t ch) {
  if (sequence_.length < kMaxSequence) {
    sequence_.bytes[sequence_.length++] = ch;
  } else {
    sequence_.overflow = true;
  }
}

void TIpVT100Parser::PushArgument(int32_t value) {
  // Grows by half when full, 16 to 24 to 36, and is not shrunk again.
  if (static_cast<size_t>(arg_count_) == args_.size()) args_.resize(args_.size() * 3 / 2, 0);
  args_[static_cast<size_t>(arg_count_++)] = value;
}

void TIpVT100Parser::SetArguments(std::initializer_list<int32_t> values) {
  arg_count_ = 0;
  for (int32_t v : values) PushArgument(v);
}

int TIpVT100Parser::ProcessChar(uint8_t ch) {
  // The finished command is cleared here and not when it is returned, so the caller can still read
  // it after the call.
  if (state_ == kFinished) {
    arg_count_ = 0;
    sequence_.length = 0;
    sequence_.overflow = false;
    command_ = kCmdNull;
    state_ = kGround;
  } else if (state_ == kInterrupted) {
    // Drops the control byte's own command and takes up the interrupted sequence. In ESC [3,
    // backspace, 1m the backspace runs first and the rest still parses as 31, because the
    // parameters are read from the collected bytes at the end.
    arg_count_ = 0;
    command_ = kCmdNull;
    CopySequence(saved_sequence_, sequence_);
    state_ = saved_state_;
  }
  // Tested before Append so that control bytes never enter the collected sequence.
  if (ch < 0x20) return ProcessControl(ch);
  Append(ch);
  switch (state_) {
    case kGround:
      state_ = kFinished;
      command_ = kCmdChar;
      return ch >= 127 ? kParseUpperChar : kParseChar;
    case kEscape:
      if (vt52_mode_) {
        state_ = kFinished;
        return ProcessVT52(ch);
      }
      return ProcessEscape(ch);
    case kControlSequence:
      // Bytes below 0x40 are parameters or intermediates and are only collected; the first byte
      // from 0x40 to 0x7E ends the sequence.
      if (ch < 0x40 || ch >= 0x7F) return kParseIncomplete;
      state_ = kFinished;
      return ProcessCSIFinal(ch);
    case kLineSize:
      state_ = kFinished;
      switch (ch) {
        case '3': command_ = kCmdDoubleHeight; SetArguments({0}); return kParseCommand;
        case '4': command_ = kCmdDoubleHeight; SetArguments({1}); return kParseCommand;
        case '5': command_ = kCmdSingleWidth; return kParseCommand;
        case '6': command_ = kCmdDoubleWidth; return kParseCommand;
        case '8': command_ = kCmdAlignment; return kParseCommand;
        default: return kParseNothing;
      }
    case kDesignateG0:
    case kDesignateG1: {
      if (ch < 0x30 || ch > 0x7E) return kParseIncomplete;
      const int32_t g = state_ == kDesignateG0 ? 0 : 1;
      state_ = kFinished;
      // A valid designation is exactly three bytes, such as ESC ( B. One with an extra
      // intermediate byte is read to its end and then ignored, so that its last byte is not shown
      // as text.
      if (!sequence_.overflow && sequence_.length == 3 && std::strchr("012AB", ch) != nullptr) {
        const int32_t set = ch == 'A' ? 65 : ch == 'B' ? 66 : ch - '0';
        command_ = kCmdDesignateCharSet;
        SetArguments({g, set});
        return kParseCommand;
      }
      arg_count_ = 0;
      command_ = kCmdNull;
      return kParseNothing;
    }
    // Designations for other sets are swallowed up to their final byte, which would otherwise
    // appear on the screen.
    case kSkippedDesignation:
      if (ch < 0x30 || ch > 0x7E) return kParseIncomplete;
      state_ = kFinished;
      arg_count_ = 0;
      command_ = kCmdNull;
      return kParseNothing;
    case kVT52Address:
      // Row and then column each come as one byte, 31 above the 1-based value: a space, 32, is 1,
      // and '%', 37, is row 6. The first byte only stores the row; the second completes the
      // command.
      if (arg_count_ == 0) {
        SetArguments({ch - 31});
        return kParseIncomplete;
      }
      PushArgument(ch - 31);
      command_ = kCmdCursorPosition;
      state_ = kFinished;
      return kParseCommand;
    default:
      state_ = kFinished;
      return kParseNothing;
  }
}

// ProcessChar has already left the finished and interrupted states, so the state saved here is one
// that can be resumed. The control byte then becomes a one-byte sequence of its own.
int TIpVT100Parser::ProcessControl(uint8_t ch) {
  saved_state_ = state_;
  CopySequence(sequence_, saved_sequence_);
  state_ = kInterrupted;
  sequence_.length = 1;
  sequence_.bytes[0] = ch;
  sequence_.overflow = false;
  switch (ch) {
    case 5: command_ = kCmdAnswerback; return kParseCommand;
    case 7: command_ = kCmdBell; return kParseCommand;
    case 8: command_ = kCmdBackspace; return kParseCommand;
    case 9: command_ = kCmdHorzTab; SetArguments({1}); return kParseCommand;
    case 10: command_ = kCmdLineFeed; return kParseCommand;
    case 11: command_ = kCmdVertTab; SetArguments({1}); return kParseCommand;
    case 12: command_ = kCmdEraseDisplay; SetArguments({2}); return kParseCommand;
    case 13: command_ = kCmdCarriageReturn; return kParseCommand;
    case 14: command_ = kCmdShiftOut; return kParseCommand;
    case 15: command_ = kCmdShiftIn; return kParseCommand;
    case 27:  // a new escape sequence; the interrupted one is abandoned
      // Replacing kInterrupted with kEscape means the saved sequence is not restored. The
      // collected sequence now starts with the escape byte, which is why parameters begin at index
      // 2.
      arg_count_ = 0;
      state_ = kEscape;
      return kParseIncomplete;
    default:  // CAN and SUB included: the interrupted sequence resumes
      sequence_.length = 0;
      return kParseNothing;
  }
}

int TIpVT100Parser::ProcessEscape(uint8_t ch) {
  switch (ch) {
    case '*': case '+': case '-': case '.': case '/':
      state_ = kSkippedDesignation;
      return kParseIncomplete;
    case '[': state_ = kControlSequence; return kParseIncomplete;
    case '#': state_ = kLineSize; return kParseIncomplete;
    case '(': state_ = kDesignateG0; return kParseIncomplete;
    case ')': state_ = kDesignateG1; return kParseIncomplete;
    default: break;
  }
  // Set before the final byte is looked up, so an unknown escape also ends here and the next byte
  // is ordinary text.
  state_ = kFinished;
  switch (ch) {
    case '1': case '2': command_ = kCmdNull; return kParseCommand;
    case '7': command_ = kCmdSaveCursor; return kParseCommand;
    case '8': command_ = kCmdRestoreCursor; return kParseCommand;
    case '=': command_ = kCmdSetMode; SetArguments({kArgPrivate, 999}); return kParseCommand;
    case '>': command_ = kCmdResetMode; SetArguments({kArgPrivate, 999}); return kParseCommand;
    case 'D': command_ = kCmdIndex; return kParseCommand;
    case 'E': command_ = kCmdNextLine; return kParseCommand;
    case 'H': command_ = kCmdSetTabStop; return kParseCommand;
    case 'M': command_ = kCmdReverseIndex; return kParseCommand;
    case 'Z': command_ = kCmdIdentify; SetArguments({0}); return kParseCommand;
    case 'c': command_ = kCmdReset; return kParseCommand;
    default: return kParseNothing;
  }
}

int TIpVT100Parser::ProcessVT52(uint8_t ch) {
  switch (ch) {
    // Leaving VT52 mode takes both the flag here and the mode command, which updates the logic's
    // own copy.
    case '<': command_ = kCmdSetMode; SetArguments({kArgPrivate, 2}); vt52_mode_ = false; return kParseCommand;
    case '=': command_ = kCmdSetMode; SetArguments({kArgPrivate, 999}); return kParseCommand;
    case '>': command_ = kCmdResetMode; SetArguments({kArgPrivate, 999}); return kParseCommand;
    case 'A': case 'B': case 'C': case 'D':
      // Needs the up, down, forward and back commands to have consecutive values in that order:
      // 'C' adds 2 and gives cursor forward.
      command_ = static_cast<uint8_t>(kCmdCursorUp + (ch - 'A'));
      SetArguments({1});
      return kParseCommand;
    case 'F': command_ = kCmdShiftOut; return kParseCommand;
    case 'G': command_ = kCmdShiftIn; return kParseCommand;
    case 'H': command_ = kCmdCursorPosition; SetArguments({1, 1}); return kParseCommand;
    case 'I': command_ = kCmdReverseIndex; return kParseCommand;
    case 'J': command_ = kCmdEraseDisplay; SetArguments({0}); return kParseCommand;
    case 'K': command_ = kCmdEraseLine; SetArguments({0}); return kParseCommand;
    case 'Z': command_ = kCmdIdentify; SetArguments({52}); return kParseCommand;
    case 'Y':
      // Replaces the finished state set by the caller, since two address bytes are still to come.
      state_ = kVT52Address;
      command_ = kCmdCursorPosition;
      arg_count_ = 0;
      return kParseIncomplete;
    default: return kParseNothing;
  }
}

int TIpVT100Parser::ProcessCSIFinal(uint8_t final_byte) {
  if (sequence_.overflow) return kParseNothing;
  if (sequence_.length == sizeof(kHardReset) && std::memcmp(sequence_.bytes.data(), kHardReset, sizeof(kHardReset)) == 0) {
    command_ = kCmdReset;
    return kParseCommand;
  }
  const TCsiFinal* entry = nullptr;
  for (const TCsiFinal& f : kCsiFinals) {
    if (f.final_byte == static_cast<char>(final_byte)) entry = &f;
  }
  if (entry == nullptr || !ParseCSIParameters()) {
    arg_count_ = 0;
    return kParseNothing;
  }
  command_ = entry->command;
  if (entry->fixed && !FixParameters(entry->minimum, entry->maximum, entry->default_value)) {
    command_ = kCmdNull;
    arg_count_ = 0;
    return kParseNothing;
  }
  // The next escape is already read as VT52. The command is still returned, so the logic can
  // follow the change.
  if (final_byte == 'l' && arg_count_ == 2 && args_[0] == kArgPrivate && args_[1] == 2) vt52_mode_ = true;
  return kParseCommand;
}

// Splits the collected bytes after ESC [ at the semicolons. 1;31 gives the arguments 1 and 31; ;5
// gives kArgEmpty and 5. A leading '?' becomes a first argument of kArgPrivate. Any failure makes
// the caller ignore the whole sequence.
bool TIpVT100Parser::ParseCSIParameters() {
  arg_count_ = 0;
  size_t pos = 2;
  if (sequence_.length > 2 && sequence_.bytes[2] == '?') {
    PushArgument(kArgPrivate);
    pos = 3;
  }
  char digits[kMaxParameterDigits + 1];
  size_t digit_count = 0;
  auto store = [&]() -> bool {
    if (arg_count_ >= kMaxArguments) return false;
    if (digit_count == 0) {
      PushArgument(kArgEmpty);
      return true;
    }
    int64_t value = 0;
    for (size_t i = 0; i < digit_count; ++i) {
      value = value * 10 + (digits[i] - '0');
      // The 64-bit sum is tested after each digit, so it is caught just above the 32-bit limit,
      // long before it could overflow itself.
      if (value > INT32_MAX) return false;
    }
    PushArgument(static_cast<int32_t>(value));
    digit_count = 0;
    return true;
  };
  for (; pos < sequence_.length; ++pos) {
    const uint8_t b = sequence_.bytes[pos];
    if ((b >= 0x20 && b <= 0x2F) || (b >= 0x40 && b <= 0x7E)) break;
    if (b == ';') {
      if (!store()) return false;
    } else if (b >= '0' && b <= '9') {
      // Leading zeros count towards the digit limit as well.
      if (digit_count == kMaxParameterDigits) return false;
      digits[digit_count++] = static_cast<char>(b);
    } else {
      // Anything else, such as ':' or a '?' that is not first, rejects the sequence.
      return false;
    }
  }
  // The last parameter has no semicolon after it and is stored here. A sequence without parameters
  // therefore still has one argument, kArgEmpty.
  return store();
}

// Too many arguments reject the sequence instead of being cut: 1;2 fails for cursor up, which
// takes one. The private marker counts too, so ESC [?6n is refused. For a cursor position, ;5
// becomes 1;5 and 7 becomes 7;1.
bool TIpVT100Parser::FixParameters(int minimum, int maximum, int32_t default_value) {
  if (arg_count_ > maximum) return false;
  while (arg_count_ < minimum) PushArgument(default_value);
  for (int i = 0; i < arg_count_; ++i) {
    if (args_[static_cast<size_t>(i)] == kArgEmpty) args_[static_cast<size_t>(i)] = default_value;
  }
  return true;
}
