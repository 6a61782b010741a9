// TIpAnsiTextStream: line reading and writing over a byte stream, with a choice of line
// terminators and a sparse line index for seeking to a line number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/buffered_stream.h"

class TIpAnsiTextStream : public TIpBufferedStream {
 public:
  static constexpr int32_t kUnknownLineCount = 0x7FFFFFFF;

  explicit TIpAnsiTextStream(TStream* stream);  // null raises "Stream not assigned"
  TIpAnsiTextStream();                          // without an inner stream

  char LineTermChar = '\n';        // the terminator of ltOther
  int32_t FixedLineLength = 80;    // record length of ltNone
  TIpLineTerminator LineTerminator = ltCRLF;

  bool AtEnd() { return CurrentPosition() >= KnownSize(); }
  // kUnknownLineCount until a SeekLine has reached the end.
  int32_t GetLineCount() const { return line_count_ < 0 ? kUnknownLineCount : line_count_; }

  // The next line without its terminator (ltCRLF: an LF ends a line, a CR before it is
  // dropped, a lone CR is text). ltNone: exactly FixedLineLength characters, padded
  // with blanks. Empty at the end. The line index is not changed.
  void ReadLine(std::string& line);
  std::string ReadLine() {
    std::string line;
    ReadLine(line);
    return line;
  }
  // Moves to the start of line N (0-based) and returns the line reached: the line count
  // when N lies beyond the end (the stream is then at its end).
  int32_t SeekLine(int32_t line_number);

  // Writes the text and the terminator (an empty text writes the terminator alone).
  // ltNone writes exactly FixedLineLength bytes, padded with blanks or cut.
  void WriteLine(std::string_view text);
  void WriteLine(const char* text) { WriteLine(std::string_view(text != nullptr ? text : "")); }
  void WriteLine(const void* buffer, int64_t length) {
    WriteLine(std::string_view(static_cast<const char*>(buffer), static_cast<size_t>(length)));
  }

  void Reset() override;

 private:
  struct LineBounds {
    int64_t start = 0;
    int64_t end = 0;     // position after the terminator
    int64_t length = 0;  // bytes of text
  };
  LineBounds FindLineBounds(std::string* text);
  void InitLineIndex();
  void AddIndexPair(int32_t line, int64_t offset);

  static constexpr int kIndexSlots = 2048;  // pairs: line number, offset
  int32_t line_count_ = -1;
  int32_t current_line_ = 0;
  int64_t current_offset_ = 0;
  std::vector<int64_t> line_index_;
  int32_t index_step_ = 1;
  int last_pair_slot_ = 0;
};
