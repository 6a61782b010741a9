// TStringList as text: line breaks, comma/delimited text, files and streams.
#include "framework/lists.h"
#include "framework/streams.h"

namespace {

// Turns the list into text and back, either as lines ended by CR LF or as one delimited row with
// quoting, and carries the line form through streams and files. Loading gathers the whole stream
// before SetText splits it, and saving writes the result of Text. Both parsers clear the list and
// pass their items to Add inside an update block, so a sorted list orders what it reads and the
// change event waits for the end.
bool IsBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

// Reads a quoted item from text[at] (the opening quote); doubled quotes stand for one.
// Moves `at` past the closing quote (or to the end when there is none).
std::string ExtractQuoted(std::string_view text, size_t& at, char quote) {
  std::string item;
  ++at;
  while (at < text.size()) {
    if (text[at] == quote) {
      // Two quotes in a row are content, one alone closes the item: "a""b" yields a"b.
      if (at + 1 < text.size() && text[at + 1] == quote) {
        item += quote;
        at += 2;
        continue;
      }
      ++at;
      break;
    }
    item += text[at++];
  }
  return item;
}

}  // namespace

std::string TStringList::Text() const {
  std::string text;
  for (const Item& item : items_) {
    text += item.text;
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(std::string_view text) {
  BeginUpdate();
  Clear();
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    Add(std::string(text.substr(at, end - at)));
    at = end;
    // CR, LF and CR LF each count as one break, so "a\r\n\r\nb" gives a, an empty line and b. A
    // break at the very end adds no line, which matches the one Text writes after the last item.
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  EndUpdate();
}

std::string TStringList::DelimitedText(char delimiter, char quote) const {
  // A single empty item is written as two quotes, since an empty text would read back as no items.
  if (Count() == 1 && items_[0].text.empty()) return std::string(2, quote);
  std::string text;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += delimiter;
    const std::string& s = items_[i].text;
    bool needs_quotes = false;
    for (char c : s) {
      // Blanks need quotes too, because the parser also splits items at them.
      if (static_cast<unsigned char>(c) <= ' ' || c == delimiter || c == quote) needs_quotes = true;
    }
    if (!needs_quotes) {
      text += s;
      continue;
    }
    text += quote;
    for (char c : s) {
      text += c;
      if (c == quote) text += quote;
    }
    text += quote;
  }
  return text;
}

// Items are separated by the delimiter or by blanks; a quoted item may hold either.
// A delimiter at the very end adds an empty item.
void TStringList::SetDelimitedText(std::string_view text, char delimiter, char quote) {
  BeginUpdate();
  Clear();
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  while (at < text.size()) {
    std::string item;
    if (text[at] == quote) {
      item = ExtractQuoted(text, at, quote);
    } else {
      size_t start = at;
      while (at < text.size() && !IsBlank(text[at]) && text[at] != delimiter) ++at;
      item = std::string(text.substr(start, at - start));
    }
    Add(item);
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == delimiter) {
      // For "a," the loop would end right after this delimiter, so the empty last item is added
      // here. In "a,,b" the middle one comes from the unquoted branch with zero length.
      if (at + 1 == text.size()) Add(std::string());
      ++at;
      while (at < text.size() && IsBlank(text[at])) ++at;
    }
  }
  EndUpdate();
}

std::string TStringList::CommaText() const { return DelimitedText(',', '"'); }
void TStringList::SetCommaText(std::string_view text) { SetDelimitedText(text, ',', '"'); }

void TStringList::LoadFromStream(TStream& stream) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    int64_t n = stream.Read(buffer, sizeof buffer);
    // A short read is not the end of the stream, so reading goes on until nothing more arrives.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  // The list is touched only now, so an exception while reading leaves the old lines in place.
  SetText(bytes);
}

void TStringList::LoadFromFile(const std::string& file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TStringList::SaveToStream(TStream& stream) const { stream.WriteString(Text()); }

void TStringList::SaveToFile(const std::string& file_name) const {
  TFileStream stream(file_name, fmCreate);
  SaveToStream(stream);
}
