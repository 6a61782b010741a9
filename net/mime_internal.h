// Building blocks of the MIME parser and writers, shared by the entity and message
// classes (not for use outside net/).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/streams.h"
#include "net/mime_entity.h"

namespace IpMsgInternal {

// Walks the lines of a contiguous text. A line ends after LF (a CR before the LF
// belongs to the line end; a lone CR is text) or at the end of the text.
class LineCursor {
 public:
  explicit LineCursor(std::string_view data, size_t position = 0) : data_(data), pos_(position) { Scan(); }
  bool AtEnd() const { return pos_ >= data_.size(); }
  std::string_view Text() const { return data_.substr(pos_, text_end_ - pos_); }  // without line end
  std::string_view Raw() const { return data_.substr(pos_, raw_end_ - pos_); }    // with line end
  size_t Position() const { return pos_; }
  void Next() {
    pos_ = raw_end_;
    Scan();
  }
  std::string_view Slice(size_t from, size_t to) const { return data_.substr(from, to - from); }

 private:
  void Scan();
  std::string_view data_;
  size_t pos_;
  size_t text_end_ = 0;
  size_t raw_end_ = 0;
};

// The multipart boundaries open while parsing, innermost last, and the limits.
struct ParseContext {
  std::string error;  // the first decoding error; raised once the whole input is taken in
  int parts = 0;
  const TIpSharedMemoryStream* source = nullptr;  // the text parsed, when bodies may share it

  void Error(const std::string& text) {
    if (error.empty()) error = text;
  }
  // Opens a boundary; returns its level.
  int Push(const std::string& boundary);
  void Pop();
  // The level of the open boundary this line delimits, or -1; Close tells a closing
  // delimiter ("--" boundary "--") from a part delimiter. Trailing blanks and TABs
  // after a delimiter are allowed.
  int Match(std::string_view line, bool& close) const;
  int Match(std::string_view line) const {
    bool close;
    return Match(line, close);
  }

 private:
  int Lookup(std::string_view boundary) const;
  struct Open {
    std::string boundary;
    int shadowed;  // the level this boundary text pointed to before, or -1
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<Open> open_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> levels_;
};

// Reads a header section into fields: lines up to a blank line (taken into
// `header_end`), the end of the text, or, with a context, a delimiter line. A line
// that begins with a blank or TAB continues the field before it. With
// `take_first` the first line is taken even when it is blank.
void ReadHeaderFields(LineCursor& cursor, const ParseContext* boundaries, bool take_first,
                      std::vector<TIpRawHeader>& fields, std::string& header_end, std::string& error);
// Fields from header lines given as a list (each line without its line end).
std::vector<TIpRawHeader> FieldsFromLines(const TStringList& lines);

// The first interpreted field whose first line begins with Name, or nullptr.
TIpRawHeader* FindField(std::vector<TIpRawHeader>& fields, std::string_view name);
// Its value: the first line after Name, continuation lines appended unchanged.
std::string FieldValue(const TIpRawHeader& field, std::string_view name);

// Where encoded text goes: a stream; or nowhere while only counting bytes; or a
// comparison with text already there (Same() tells whether every byte matched).
class MimeSink {
 public:
  explicit MimeSink(TStream* target) : target_(target) {}
  MimeSink(std::string_view compare_with) : compare_(compare_with), comparing_(true) {}
  void Write(std::string_view bytes) {
    if (bytes.empty()) return;
    if (line_start_due_) {
      line_start_due_ = false;
      if (count_ > 0 && last_ != '\n') Write("\r\n");
    }
    if (target_ != nullptr) {
      target_->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    } else if (comparing_ && same_) {
      same_ = static_cast<size_t>(count_) + bytes.size() <= compare_.size() &&
              compare_.compare(static_cast<size_t>(count_), bytes.size(), bytes) == 0;
    }
    count_ += static_cast<int64_t>(bytes.size());
    last_ = bytes.back();
  }
  void Line(std::string_view text) {
    Write(text);
    Write("\r\n");
  }
  // What is written next starts a line of its own; nothing is added when nothing follows
  // (a text that ended without a line end is written back so).
  void LineStartBeforeMore() { line_start_due_ = true; }
  // Each line of Text with CR LF, whatever its line ends were.
  void CanonicalLines(std::string_view text);
  int64_t Count() const { return count_; }
  char Last() const { return last_; }
  bool Same() const { return comparing_ && same_ && static_cast<size_t>(count_) == compare_.size(); }

 private:
  TStream* target_ = nullptr;
  std::string_view compare_;
  bool comparing_ = false;
  bool same_ = true;
  int64_t count_ = 0;
  char last_ = '\0';
  bool line_start_due_ = false;
};

}  // namespace IpMsgInternal
