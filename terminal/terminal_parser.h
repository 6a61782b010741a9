// The parser interface of the terminal emulators: fed one byte at a time, it reports
// printable characters and complete commands (a code and an argument list). The base
// recognises nothing.
#pragma once

#include <cstdint>
#include <string>

// Results of ProcessChar.
enum : int {
  kParseNothing = 0,    // byte ignored or sequence dropped
  kParseChar = 1,       // a printable character (command 1)
  kParseUpperChar = 2,  // a character of code 127 or above (command 1)
  kParseIncomplete = 3, // inside a sequence
  kParseCommand = 4,    // Command() and the arguments describe a complete command
};

class TIpTerminalParser {
 public:
  explicit TIpTerminalParser(bool use_wide_chars) : use_wide_chars_(use_wide_chars) {}
  virtual ~TIpTerminalParser() = default;
  TIpTerminalParser(const TIpTerminalParser&) = delete;
  TIpTerminalParser& operator=(const TIpTerminalParser&) = delete;

  int ArgumentCount() const { return arg_count_; }
  uint8_t Command() const { return command_; }
  bool UseWideChars() const { return use_wide_chars_; }

  // The argument, or 0 for an index outside 0 .. count - 1.
  virtual int32_t GetArgument(int index) const { (void)index; return 0; }
  // The bytes of the last sequence.
  virtual std::string GetSequence() const { return {}; }
  virtual int ProcessChar(uint8_t ch) { (void)ch; return kParseNothing; }
  virtual int ProcessWideChar(uint16_t ch) { (void)ch; return kParseNothing; }
  virtual void Clear() {}

 protected:
  int arg_count_ = 0;
  uint8_t command_ = 0;
  bool use_wide_chars_;
};
