// The HTML tokenizer: turns the bytes of a document into text runs, tags with their
// attributes, and the end of input. It folds white space outside PRE, skips comments and
// declarations, and keeps the counters that error messages report.
//
// Limits: a text run is delivered in pieces of at most kMaxTokenText characters (nothing
// is dropped); a tag name keeps its first kMaxTagName characters; an attribute name or value
// keeps its first kMaxAttributeText characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "html/html_tags.h"

class TIpHtmlTokenizer {
 public:
  static constexpr size_t kMaxTokenText = 65535;
  static constexpr size_t kMaxTagName = 255;
  static constexpr size_t kMaxAttributeText = 1 << 20;
  static constexpr int kCharStackSize = 8;

  // Starts reading `input` (not copied: it must outlive the reading) from its beginning.
  void Start(std::string_view input);
  // Where reading stands, and a return to such a place (the document's re-read rule).
  struct Mark {
    size_t position;
    int64_t char_count;
    int32_t line_number, line_pos;
  };
  Mark GetMark() const { return {position_, CharCount, LineNumber, LinePos}; }
  void ResetTo(const Mark& mark);

  // Report grammar and value errors (raise) instead of repairing silently.
  bool FlagErrors = false;
  int32_t InPre = 0;       // depth of PRE elements being parsed
  int32_t InBodyText = 0;  // depth of body-content loops being run

  int64_t CharCount = 0;   // bytes read
  int32_t LineNumber = 1;  // from 1
  int32_t LinePos = 0;     // characters since the last line feed

  TIpHtmlToken CurToken = htEof;
  // The current tag's attributes: names as written, values with their entities.
  size_t ParmCount() const { return parm_count_; }
  const std::string& ParmName(size_t index) const { return parm_names_[index]; }
  const std::string& ParmValue(size_t index) const { return parm_values_[index]; }

  // The next character after push-back and white-space folding; 0 at the end of input.
  // A NUL byte in the input is read as a blank, so it never ends the document.
  int GetHtmlChar();
  // Raises EIpHtmlException "Character stack overflow" for a ninth pending character.
  void PushBackHtmlChar(int ch);
  // Makes `token` the next token; "Token stack overflow" when one is already pending.
  void PushToken(TIpHtmlToken token);
  void NextToken();
  // NextToken while the current token is text after the call (the first call always).
  void SkipTextTokens();
  // The same, stopping at a text token that holds a character above 32.
  void NextNonWhiteToken();
  // NextToken while the current token is text (possibly not at all).
  void SkipText();
  // Consumes `end_token` when it is current; otherwise, unless the current token is in
  // `end_set`, reports "<end tag> expected" under FlagErrors.
  void EnsureClosure(TIpHtmlToken end_token, const TIpHtmlTokenSet& end_set);

  const std::string& TokenText() const { return token_text_; }
  bool TokenTextIsWhite() const;
  // The value of the first attribute of the current tag named `name` (without regard to
  // case); empty when there is none.
  const std::string& FindAttributeValue(std::string_view name) const;
  bool HasAttribute(std::string_view name) const;

  // Raise Exception "Error "<message>" at line <n>, position <n>".
  [[noreturn]] void ReportParseError(std::string_view message) const;
  [[noreturn]] void ReportExpected(std::string_view name) const;
  [[noreturn]] void ReportExpectedToken(TIpHtmlToken token) const;

 private:
  int GetByte();
  // Reads a text run into the token text; true when it counts as a comment (a white run
  // with a line break outside PRE).
  bool ReadTextRun(int first);
  // The character after a "<", skipping characters 1 to 31.
  int CharAfterLessThan();
  void SkipComment();
  void ReadTag(int first);
  void ReadAttributes();
  void AddAttribute(const std::string& name, const std::string& value);
  void ClearAttributes() { parm_count_ = 0; }

  std::string_view input_;
  size_t position_ = 0;
  int char_stack_[kCharStackSize] = {};
  int char_stack_count_ = 0;
  bool last_was_space_ = false;
  bool have_token_ = false;
  TIpHtmlToken saved_token_ = htEof;
  std::string token_text_;
  // Attribute slots are kept between tags, so that their strings keep their room.
  std::vector<std::string> parm_names_, parm_values_;
  size_t parm_count_ = 0;
};
