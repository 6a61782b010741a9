/*
 * Supplies the parser with lines, delimiter matches and raw header fields. LineCursor marks out
 * one line at a time, ParseContext knows the boundaries of the multiparts now open, and
 * ReadHeaderFields draws on both to collect fields until a blank line or a delimiter. AddLine
 * applies the size limits for fields from a cursor and from a string list alike; past a limit the
 * bytes are still kept, but the field is no longer interpreted. Each Push needs its Pop, or an
 * inner boundary would go on matching in the outer part.
 */
#include "net/mime_internal.h"

#include <cstring>

#include "framework/strings.h"

// Gives an empty name when the first line has no colon: in "Foo" followed by the continuation " a:
// b" the colon comes after the line end and does not count.
std::string TIpRawHeader::Name() const {
  size_t colon = raw.find(':');
  size_t end = raw.find_first_of("\r\n");
  if (colon == std::string::npos || (end != std::string::npos && end < colon)) return {};
  return Trim(std::string_view(raw).substr(0, colon));
}

namespace IpMsgInternal {

void LineCursor::Scan() {
  if (pos_ >= data_.size()) {
    pos_ = text_end_ = raw_end_ = data_.size();
    return;
  }
  const void* lf = std::memchr(data_.data() + pos_, '\n', data_.size() - pos_);
  if (lf == nullptr) {
    text_end_ = raw_end_ = data_.size();
    return;
  }
  size_t at = static_cast<size_t>(static_cast<const char*>(lf) - data_.data());
  raw_end_ = at + 1;
  // Leaves a CR before the LF out of the text but inside the raw range. The test against pos_
  // keeps an empty line at the very start from reading before the data.
  text_end_ = (at > pos_ && data_[at - 1] == '\r') ? at - 1 : at;
}

// An inner multipart may reuse a boundary that is already open. The new level then hides the old
// one, whose number is kept for Pop: pushing A, B, A gives levels 0, 1, 2, and popping the last
// puts A back to 0.
int ParseContext::Push(const std::string& boundary) {
  int level = static_cast<int>(open_.size());
  auto it = levels_.find(boundary);
  open_.push_back({boundary, it == levels_.end() ? -1 : it->second});
  levels_[boundary] = level;
  return level;
}

void ParseContext::Pop() {
  if (open_.empty()) return;
  Open last = std::move(open_.back());
  open_.pop_back();
  if (last.shadowed >= 0) levels_[last.boundary] = last.shadowed;
  else levels_.erase(last.boundary);
}

int ParseContext::Lookup(std::string_view boundary) const {
  auto it = levels_.find(boundary);
  return it == levels_.end() ? -1 : it->second;
}

// Returns the level of the open multipart whose delimiter the line is, or -1. The exact text is
// tried first, then without trailing blanks, and last as a closing delimiter. So with b open,
// "--b-- " closes it, but if a boundary "b--" is open too, the same line opens a part of that one.
int ParseContext::Match(std::string_view line, bool& close) const {
  close = false;
  if (levels_.empty() || line.size() < 2 || line[0] != '-' || line[1] != '-') return -1;
  std::string_view rest = line.substr(2);
  int level = Lookup(rest);
  if (level >= 0) return level;
  std::string_view trimmed = rest;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.remove_suffix(1);
  if (trimmed.size() != rest.size()) {
    level = Lookup(trimmed);
    if (level >= 0) return level;
  }
  if (trimmed.size() >= 2 && trimmed.substr(trimmed.size() - 2) == "--") {
    level = Lookup(trimmed.substr(0, trimmed.size() - 2));
    if (level >= 0) {
      close = true;
      return level;
    }
  }
  return -1;
}

namespace {

void AddLine(std::vector<TIpRawHeader>& fields, std::string_view text, std::string_view raw, bool starts_field,
             std::string& error) {
  // Past the limit, a new field is added to the last one taken, which from then on is kept as raw
  // bytes alone. Nothing is lost for writing back, and the number of fields stops growing.
  if (starts_field && fields.size() >= static_cast<size_t>(TIpMimeEntity::kMaxHeaderFields)) {
    if (error.empty()) error = "Too many header fields";
    starts_field = false;
    fields.back().interpreted = false;
  }
  if (starts_field || fields.empty()) fields.emplace_back();
  TIpRawHeader& field = fields.back();
  field.raw.append(raw);
  if (!field.interpreted) return;
  // The length includes line ends and continuation lines. The split lines are released at once,
  // since just the raw bytes are still needed.
  if (field.raw.size() > TIpMimeEntity::kMaxHeaderFieldLength) {
    if (error.empty()) error = "Header field too long";
    field.interpreted = false;
    field.lines.clear();
    field.lines.shrink_to_fit();
    return;
  }
  field.lines.emplace_back(text);
}

}  // namespace

// The blank line that ends the section is consumed and returned in header_end; a delimiter is left
// under the cursor for the caller. With take_first, an empty first line is taken as a field
// instead of ending the section. At the end of the data header_end stays as it was.
void ReadHeaderFields(LineCursor& cursor, const ParseContext* boundaries, bool take_first,
                      std::vector<TIpRawHeader>& fields, std::string& header_end, std::string& error) {
  bool first = true;
  while (!cursor.AtEnd()) {
    std::string_view text = cursor.Text();
    if (text.empty() && !(first && take_first)) {
      header_end = cursor.Raw();
      cursor.Next();
      return;
    }
    if (boundaries != nullptr && boundaries->Match(text) >= 0) return;
    // The first line starts a field even when it is indented, as there is no field before it to
    // continue.
    bool continuation = !first && !text.empty() && (text[0] == ' ' || text[0] == '\t');
    AddLine(fields, text, cursor.Raw(), !continuation, error);
    first = false;
    cursor.Next();
  }
}

// An empty entry continues the field before it here, where ReadHeaderFields would end the section.
// Each line gets CR LF in the raw form. Limit errors are not reported; the fields concerned are
// marked as not interpreted.
std::vector<TIpRawHeader> FieldsFromLines(const TStringList& lines) {
  std::vector<TIpRawHeader> fields;
  std::string error;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string& text = lines[i];
    bool continuation = i > 0 && (text.empty() || text[0] == ' ' || text[0] == '\t');
    AddLine(fields, text, text + "\r\n", !continuation, error);
  }
  return fields;
}

// The first field of that name decides: when it was not interpreted the result is nullptr, even if
// a later one could be read. The pointer goes into the vector and is lost when that grows.
TIpRawHeader* FindField(std::vector<TIpRawHeader>& fields, std::string_view name) {
  for (TIpRawHeader& field : fields) {
    if (!IpMsg::StartsWithName(field.raw, name)) continue;
    return field.interpreted ? &field : nullptr;
  }
  return nullptr;
}

// Continuation lines are joined with their leading blank or TAB. A first line shorter than the
// name adds nothing, as the cut is held to its length.
std::string FieldValue(const TIpRawHeader& field, std::string_view name) {
  if (field.lines.empty()) return {};
  std::string value = field.lines[0].substr(std::min(name.size(), field.lines[0].size()));
  for (size_t i = 1; i < field.lines.size(); ++i) value += field.lines[i];
  return value;
}

// Line receives each line that lacks a CR LF end, without its line end. For "a" CR LF "b" LF "c",
// the first line is written as it stands, then b and c go through Line.
void MimeSink::CanonicalLines(std::string_view text) {
  // Runs of lines that already end in CR LF are written in one piece.
  size_t run = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf != std::string_view::npos && lf > pos && text[lf - 1] == '\r') {
      pos = lf + 1;
      continue;
    }
    Write(text.substr(run, pos - run));
    if (lf == std::string_view::npos) {
      Line(text.substr(pos));
      return;
    }
    Line(text.substr(pos, lf - pos));
    pos = run = lf + 1;
  }
  // Writes the last run when the text ends in CR LF; after a bare LF at the end this is empty.
  Write(text.substr(run, pos - run));
}

}  // namespace IpMsgInternal
