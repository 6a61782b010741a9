// The VT100 parser: a state machine over the host's bytes that recognises ANSI escape and
// control sequences, the VT52 mode and the control characters. A control character inside
// a sequence is reported on its own and the sequence resumes after it. A sequence longer
// than kMaxSequence bytes, or with more than kMaxArguments parameters, is dropped when it
// ends: memory stays bounded whatever the host sends.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "terminal/terminal_parser.h"

// Command codes.
enum : uint8_t {
  kCmdNull = 0,
  kCmdChar = 1,
  kCmdCursorPosition = 2,
  kCmdCursorUp = 3,
  kCmdCursorDown = 4,
  kCmdCursorForward = 5,
  kCmdCursorBack = 6,
  kCmdSetMode = 13,
  kCmdAttributes = 16,
  kCmdSaveCursor = 17,
  kCmdRestoreCursor = 18,
  kCmdStatusReport = 19,
  kCmdHorzTab = 34,
  kCmdVertTab = 40,
  kCmdIdentify = 41,
  kCmdDeleteChars = 43,
  kCmdDeleteLines = 45,
  kCmdEraseChars = 49,
  kCmdEraseDisplay = 50,
  kCmdEraseLine = 52,
  kCmdSetTabStop = 65,
  kCmdInsertChars = 66,
  kCmdInsertLines = 67,
  kCmdNextLine = 76,
  kCmdReverseIndex = 88,
  kCmdReset = 89,
  kCmdResetMode = 90,
  kCmdClearTabStops = 106,
  kCmdScrollRegion = 113,
  kCmdAnswerback = 114,
  kCmdBell = 115,
  kCmdBackspace = 116,
  kCmdLineFeed = 117,
  kCmdCarriageReturn = 118,
  kCmdShiftOut = 119,
  kCmdShiftIn = 120,
  kCmdIndex = 121,
  kCmdAlignment = 122,
  kCmdDoubleHeight = 123,
  kCmdDoubleWidth = 124,
  kCmdLoadLeds = 125,
  kCmdRequestParameters = 126,
  kCmdSingleWidth = 127,
  kCmdSelfTest = 128,
  kCmdDesignateCharSet = 129,
};

constexpr int32_t kArgEmpty = -1;
constexpr int32_t kArgPrivate = -2;  // the "?" marker, always the first argument

class TIpVT100Parser final : public TIpTerminalParser {
 public:
  static constexpr size_t kMaxSequence = 1024;
  static constexpr int kMaxArguments = 256;
  static constexpr size_t kMaxParameterDigits = 255;

  explicit TIpVT100Parser(bool use_wide_chars);

  int32_t GetArgument(int index) const override;
  std::string GetSequence() const override;
  int ProcessChar(uint8_t ch) override;
  int ProcessWideChar(uint16_t ch) override { (void)ch; return kParseNothing; }
  void Clear() override;

  bool VT52Mode() const { return vt52_mode_; }
  int State() const { return state_; }

 private:
  enum : uint8_t {
    kGround = 0,
    kEscape = 1,
    kControlSequence = 2,
    kLineSize = 3,
    kDesignateG0 = 4,
    kDesignateG1 = 5,
    kSkippedDesignation = 6,
    kFinished = 7,
    kInterrupted = 8,
    kVT52Address = 9,
  };
  struct TSequence {
    std::array<uint8_t, kMaxSequence> bytes;
    size_t length = 0;
    bool overflow = false;  // bytes were lost: the sequence is dropped when it ends
  };

  void Append(uint8_t ch);
  void SetArguments(std::initializer_list<int32_t> values);
  void PushArgument(int32_t value);
  int ProcessControl(uint8_t ch);
  int ProcessEscape(uint8_t ch);
  int ProcessVT52(uint8_t ch);
  int ProcessCSIFinal(uint8_t final_byte);
  bool ParseCSIParameters();
  bool FixParameters(int minimum, int maximum, int32_t default_value);

  std::vector<int32_t> args_;
  bool vt52_mode_ = false;
  TSequence saved_sequence_;
  uint8_t saved_state_ = kGround;
  TSequence sequence_;
  uint8_t state_ = kGround;
};
