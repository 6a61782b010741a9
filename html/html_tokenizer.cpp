/*
 * Reads characters through three layers: bytes with their counters, then push-back and white-space
 * folding, then whole tokens. Start sets the input, and NextToken leaves its result in CurToken,
 * with the token text and attribute slots beside it, until the next call. Folding depends on
 * InPre, which this code reads but does not set, and on CurToken, which keeps its old value while
 * the next token is being read. Character 0 means the end of input throughout, and reading past
 * the end goes on giving 0, so the skipping loops stop at htEof.
 */
#include "html/html_tokenizer.h"

#include "framework/exceptions.h"
#include "html/html_text_case.h"
#include "html/html_exception.h"

namespace {

bool IsLetter(int ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool StartsTag(int ch) { return ch == '!' || ch == '/' || IsLetter(ch); }
char UpperAscii(int ch) { return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch); }

const std::string kEmpty;

}  // namespace

// InPre, InBodyText and FlagErrors keep their values here, so a caller that starts a second
// document has to reset them itself.
void TIpHtmlTokenizer::Start(std::string_view input) {
  input_ = input;
  position_ = 0;
  CharCount = 0;
  LineNumber = 1;
  LinePos = 0;
  char_stack_count_ = 0;
  last_was_space_ = false;
  have_token_ = false;
  CurToken = htEof;
  token_text_.clear();
  ClearAttributes();
}

// A mark holds no pushed-back characters, so the return is exact only for a mark taken while none
// were pending; a text run that stops at a tag leaves two. CurToken, the token text and the
// attributes stay as they were until the next NextToken.
void TIpHtmlTokenizer::ResetTo(const Mark& mark) {
  position_ = mark.position;
  CharCount = mark.char_count;
  LineNumber = mark.line_number;
  LinePos = mark.line_pos;
  char_stack_count_ = 0;
  last_was_space_ = false;
  have_token_ = false;
}

// The counters move only here, so a character that is pushed back and read again counts once.
int TIpHtmlTokenizer::GetByte() {
  if (position_ >= input_.size()) return 0;
  auto b = static_cast<unsigned char>(input_[position_++]);
  ++CharCount;
  if (b == 10) {
    ++LineNumber;
    LinePos = 0;
  } else {
    ++LinePos;
  }
  return b == 0 ? ' ' : b;
}

int TIpHtmlTokenizer::GetHtmlChar() {
  for (;;) {
    int ch = char_stack_count_ > 0 ? char_stack_[--char_stack_count_] : GetByte();
    // The CurToken test keeps the text right after a PRE tag unfolded even before InPre has been
    // raised. Outside PRE, "a", blank, line feed, blank, "b" gives "a", one blank, "b".
    if (InPre <= 0 && CurToken != htPRE) {
      // Each run of white space and control characters becomes one blank, after a tag too.
      if (ch >= 1 && ch <= 32) {
        if (last_was_space_) continue;
        last_was_space_ = true;
        return ' ';
      }
      last_was_space_ = false;
    }
    return ch;
  }
}

void TIpHtmlTokenizer::PushBackHtmlChar(int ch) {
  if (char_stack_count_ >= kCharStackSize) throw EIpHtmlException("Character stack overflow");
  char_stack_[char_stack_count_++] = ch;
}

void TIpHtmlTokenizer::PushToken(TIpHtmlToken token) {
  if (have_token_) throw EIpHtmlException("Token stack overflow");
  saved_token_ = token;
  have_token_ = true;
}

int TIpHtmlTokenizer::CharAfterLessThan() {
  int ch;
  // Matters only while folding is off: otherwise a control character arrives as a blank, which
  // ends the loop and makes the "<" plain text.
  do {
    ch = GetHtmlChar();
  } while (ch >= 1 && ch <= 31);
  return ch;
}

bool TIpHtmlTokenizer::ReadTextRun(int first) {
  bool noted_break = false;
  int ch = first;
  while (ch != 0) {
    if (ch == '<') {
      int next = CharAfterLessThan();
      if (StartsTag(next)) {
        // The stack gives back the last character pushed first, so the "<" goes on second and the
        // next read sees "<" and then the tag's first character.
        PushBackHtmlChar(next);
        PushBackHtmlChar('<');
        break;
      }
      token_text_ += '<';
      ch = next;  // looked at again: it may be another "<"
      continue;
    }
    // Line breaks arrive here only while folding is off. When that is due to CurToken alone, with
    // InPre still 0, they are left out of the text, and a run of nothing but white space is
    // reported as a comment.
    if (ch == 10 || ch == 13) {
      noted_break = true;
      if (InPre > 0) token_text_ += static_cast<char>(ch);
    } else {
      token_text_ += static_cast<char>(ch);
    }
    // A longer run goes on in the next text token.
    if (token_text_.size() >= kMaxTokenText) break;
    ch = GetHtmlChar();
  }
  return noted_break && InPre <= 0 && TokenTextIsWhite();
}

void TIpHtmlTokenizer::SkipComment() {
  int ch = GetHtmlChar();
  if (ch == '-') {
    ch = GetHtmlChar();
    if (ch != '-' && FlagErrors) ReportParseError("- expected");
    // Up to "-->" (also after more than two dashes) or the end of input.
    int dashes = 0;
    for (;;) {
      ch = GetHtmlChar();
      if (ch == 0) return;
      if (ch == '-') {
        ++dashes;
      } else if (ch == '>' && dashes >= 2) {
        // The two dashes must stand directly before the ">": "--->" ends the comment, "-- >" does
        // not, as the blank sets the count back to 0. The opening dashes are not counted, so
        // "<!-->" is still open.
        return;
      } else {
        dashes = 0;
      }
    }
  }
  while (ch != 0 && ch != '>') ch = GetHtmlChar();
}

// Slots past parm_count_ still hold strings of earlier tags. They are overwritten before the count
// takes them in, so lookups must stop at parm_count_.
void TIpHtmlTokenizer::AddAttribute(const std::string& name, const std::string& value) {
  if (parm_count_ == parm_names_.size()) {
    parm_names_.emplace_back();
    parm_values_.emplace_back();
  }
  parm_names_[parm_count_] = name;
  parm_values_[parm_count_] = value;
  ++parm_count_;
}

void TIpHtmlTokenizer::ReadAttributes() {
  std::string name, value;
  bool have_name = false;  // a name being read, or ended and waiting for its value
  bool in_name = false;
  bool after_equals = false;
  bool in_value = false;
  bool quoted = false;
  int quote = 0;
  auto append = [](std::string& to, int ch) {
    if (to.size() < kMaxAttributeText) to += static_cast<char>(ch);
  };
  // Adds the attribute and goes back to waiting for a name. An empty quoted value is dropped, so
  // after ALT="" HasAttribute("alt") is false; a value without a name is dropped too.
  auto end_value = [&] {
    if (have_name && !(quoted && value.empty())) AddAttribute(name, value);
    name.clear();
    value.clear();
    have_name = in_value = after_equals = quoted = false;
    quote = 0;
  };
  for (;;) {
    int ch = GetHtmlChar();
    if (ch == 0) break;
    if (quote != 0) {
      if (ch == quote) {
        quote = 0;
      } else if (ch < 32) {
        // Reached only while folding is off, as inside PRE: a control character ends an unclosed
        // quote there. Elsewhere it has become a blank and is part of the value.
        end_value();
      } else {
        append(value, ch);
      }
      continue;
    }
    if (ch == '>') break;
    if (ch == '<') {
      // An unquoted "<" ends an unfinished tag and is given back, so the next token starts at it.
      PushBackHtmlChar('<');
      break;
    }
    if (ch <= 32) {
      if (in_name) {
        in_name = false;
        after_equals = false;
      } else if (in_value) {
        end_value();
      }
      continue;
    }
    if (ch == '=') {
      if (in_value) {
        append(value, ch);
      } else {
        // Also without a name: what follows is a value of no attribute.
        in_name = false;
        // have_name stays set, so blanks around the sign do no harm: "WIDTH = 5" still gives WIDTH
        // the value 5.
        after_equals = true;
      }
      continue;
    }
    if (ch == '"' || ch == '\'') {
      // The closing quote does not end the value, only a blank or the tag's end does: A="b"c gives
      // "bc".
      quote = ch;
      quoted = true;
      if (!in_value) {
        in_value = true;
        after_equals = false;
        value.clear();
      }
      continue;
    }
    if (in_name) {
      append(name, ch);
    } else if (in_value) {
      append(value, ch);
    } else if (after_equals) {
      in_value = true;
      after_equals = false;
      append(value, ch);
    } else {
      // A name left without value stands for itself ("<TD NOWRAP WIDTH=5>").
      if (have_name) AddAttribute(name, name);
      name.clear();
      append(name, ch);
      have_name = in_name = true;
    }
  }
  // Settles what the tag's end cut off: an open value is added, a bare name stands for itself, and
  // a name followed by "=" and nothing else is dropped.
  if (in_value) {
    end_value();
  } else if (have_name && !after_equals) {
    AddAttribute(name, name);
  }
}

void TIpHtmlTokenizer::ReadTag(int first) {
  int ch = first;
  while (ch > 32 && ch != '>') {
    if (token_text_.size() < kMaxTagName) token_text_ += UpperAscii(ch);
    ch = GetHtmlChar();
  }
  if (ch != '>') ReadAttributes();
  bool self_closing = false;
  // Only a slash that touches the name counts. In "<P />" the name has ended at the blank, and the
  // slash is read as an attribute.
  if (!token_text_.empty() && token_text_.back() == '/') {
    token_text_.pop_back();
    self_closing = true;
  }
  // Set only after the attributes are read, so the tag's own characters were folded according to
  // the token before it.
  CurToken = LookupTag(token_text_);
  if (self_closing && CurToken != htUnknown && CurToken != htDT && HasEndTag(CurToken)) {
    PushToken(static_cast<TIpHtmlToken>(CurToken + 1));
  }
}

void TIpHtmlTokenizer::NextToken() {
  // Returns before anything is cleared, so the end token pushed for "<P/>" still shows the start
  // tag's text and attributes.
  if (have_token_) {
    CurToken = saved_token_;
    have_token_ = false;
    return;
  }
  for (;;) {
    token_text_.clear();
    ClearAttributes();
    int ch = GetHtmlChar();
    if (ch == 0) {
      CurToken = htEof;
      return;
    }
    if (ch == '<') {
      int next = CharAfterLessThan();
      if (next == '!') {
        SkipComment();  // token "!--": never delivered
        continue;
      }
      if (StartsTag(next)) {
        ReadTag(next);
        return;
      }
      // "<" that starts no tag is text.
      token_text_ += '<';
      ch = next;
    }
    bool comment = ch == 0 ? false : ReadTextRun(ch);
    CurToken = htText;
    if (comment) continue;
    // White text between tags is dropped unless a body-content loop or PRE is active, so other
    // parsing code does not meet it.
    if (InBodyText <= 0 && InPre <= 0 && TokenTextIsWhite()) continue;
    return;
  }
}

void TIpHtmlTokenizer::SkipTextTokens() {
  do {
    NextToken();
  } while (CurToken == htText);
}

void TIpHtmlTokenizer::NextNonWhiteToken() {
  do {
    NextToken();
  } while (CurToken == htText && TokenTextIsWhite());
}

void TIpHtmlTokenizer::SkipText() {
  while (CurToken == htText) NextToken();
}

// When the end tag is missing, the current token stays in place for the caller to handle, whether
// or not an error is raised.
void TIpHtmlTokenizer::EnsureClosure(TIpHtmlToken end_token, const TIpHtmlTokenSet& end_set) {
  if (CurToken == end_token) {
    NextToken();
  } else if (!end_set.Contains(CurToken) && FlagErrors) {
    ReportExpectedToken(end_token);
  }
}

bool TIpHtmlTokenizer::TokenTextIsWhite() const {
  for (char c : token_text_) {
    // The cast keeps bytes from 128 up from counting as white where char is signed. An empty text
    // counts as white.
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

// The reference points into a slot that a later tag may overwrite or move, so copy the value
// before reading on.
const std::string& TIpHtmlTokenizer::FindAttributeValue(std::string_view name) const {
  for (size_t i = 0; i < parm_count_; ++i) {
    if (HtmlSameText(parm_names_[i], name)) return parm_values_[i];
  }
  return kEmpty;
}

bool TIpHtmlTokenizer::HasAttribute(std::string_view name) const {
  for (size_t i = 0; i < parm_count_; ++i) {
    if (HtmlSameText(parm_names_[i], name)) return true;
  }
  return false;
}

// The numbers tell where reading stands, which is usually past the token that caused the error.
void TIpHtmlTokenizer::ReportParseError(std::string_view message) const {
  throw Exception("Error \"" + std::string(message) + "\" at line " + std::to_string(LineNumber) +
                  ", position " + std::to_string(LinePos));
}

void TIpHtmlTokenizer::ReportExpected(std::string_view name) const {
  ReportParseError(std::string(name) + " expected");
}

void TIpHtmlTokenizer::ReportExpectedToken(TIpHtmlToken token) const { ReportExpected(TokenName(token)); }
