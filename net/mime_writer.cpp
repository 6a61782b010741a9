// Writing a MIME entity: the lossless form (unchanged parts as they were read) and the
// fixed form the duplicate databases fingerprint.
#include "framework/strings.h"
#include "net/mime_entity.h"
#include "net/mime_fields.h"
#include "net/mime_internal.h"

using namespace IpMsgInternal;

namespace {

// A delimiter line must start a line of its own, also after a text that ended without one.
void EnsureLineStart(MimeSink& sink) {
  if (sink.Count() > 0 && sink.Last() != '\n') sink.Write("\r\n");
}

std::string_view DropFirstLine(std::string_view text) {
  size_t lf = text.find('\n');
  return lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
}

}  // namespace

std::string_view TIpMimeEntity::EpilogueOfBody() {
  std::string_view body = BodyBytes();
  const std::string& epilogue = source_.epilogue;
  if (epilogue.empty() || body.size() < epilogue.size() ||
      body.compare(body.size() - epilogue.size(), epilogue.size(), epilogue) != 0)
    return {};
  return body.substr(body.size() - epilogue.size());
}

void TIpMimeEntity::WriteHeaderSection(MimeSink& sink) {
  using namespace IpMsgFields;
  bool changed = false;
  // A part under an empty boundary (a message that is itself an attachment) has no
  // header section to rewrite: what its text began with is written back as it was.
  if (!ParentBoundary.empty())
    for (int f = kFirstContentField; f <= kLastContentField && !changed; ++f) changed = ContentHeaderChanged(f);
  if (!changed) {
    sink.Write(source_.lead);
    for (const TIpRawHeader& h : source_.headers) sink.Write(h.raw);
    sink.Write(source_.header_end);
    return;
  }

  // The lead of a part without header lines begins with the line that ended its empty
  // header section; the lines written now bring their own.
  sink.Write(source_.has_header_section ? std::string_view(source_.lead) : DropFirstLine(source_.lead));
  for (int f = kFirstContentField; f <= kLastContentField; ++f) {
    if (ContentHeaderChanged(f)) {
      TStringList lines;
      FormatContentHeader(f, lines, true);
      for (int i = 0; i < lines.Count(); ++i) sink.Line(lines[i]);
      continue;
    }
    for (const TIpRawHeader& h : source_.headers)
      if (h.field == f) sink.Write(h.raw);
  }
  // Unknown fields follow; a stray copy of a header just rewritten is dropped.
  for (const TIpRawHeader& h : source_.headers) {
    if (h.field >= 0) continue;
    int f = IpMsgFields::FieldOfName(h.Name());
    if (f >= kFirstContentField && f <= kLastContentField && ContentHeaderChanged(f)) continue;
    sink.Write(h.raw);
  }
  EnsureLineStart(sink);
  if (source_.has_header_section && !source_.header_end.empty()) sink.Write(source_.header_end);
  else sink.Write("\r\n");
}

void TIpMimeEntity::WriteEntity(MimeSink& sink, std::string& last_boundary) {
  last_boundary = ParentBoundary;
  if (parent_ != nullptr) {
    if (!source_.delimiter.empty() && source_.delimiter_boundary == ParentBoundary) {
      EnsureLineStart(sink);
      sink.Write(source_.delimiter);
      sink.LineStartBeforeMore();
    } else if (!ParentBoundary.empty()) {
      EnsureLineStart(sink);
      sink.Line("--" + ParentBoundary);
    }
    WriteHeaderSection(sink);
  }
  sink.Write(source_.body_lead);
  std::string_view body = BodyBytes();
  const std::string_view epilogue = EpilogueOfBody();
  body.remove_suffix(epilogue.size());
  if (!body.empty()) {
    sink.Write(body);
    EnsureLineStart(sink);  // a body ends with a line end
  }
  std::string boundary = Boundary;
  for (int i = 0; i < parts_.Count(); ++i) {
    // Parts are written under this entity's boundary, also when it was changed.
    if (IsMultipart && !Boundary.empty()) parts_[i]->ParentBoundary = Boundary;
    parts_[i]->WriteEntity(sink, boundary);
  }
  const std::string& closing = parts_.Count() > 0 ? boundary : Boundary;
  // A multipart read from a text is closed only where that text closed it; one built
  // here gets its closing line.
  const bool parsed = source_.decoded && source_.snapshot.IsMultipart && !source_.snapshot.Boundary.empty();
  if (!source_.close.empty() && source_.close_boundary == closing) {
    EnsureLineStart(sink);
    sink.Write(source_.close);
  } else if (parts_.Count() > 0 && !source_.tail_after_parts && !closing.empty() &&
             (!parsed || !source_.close.empty())) {
    EnsureLineStart(sink);
    sink.Line("--" + closing + "--");
  }
  sink.Write(epilogue);
}

void TIpMimeEntity::WriteCanonical(MimeSink& sink, std::string& last_boundary) {
  last_boundary = ParentBoundary;
  if (!ParentBoundary.empty()) {
    sink.Line("--" + ParentBoundary);
    TStringList lines;
    EncodeMimeHeaders(lines);
    for (int i = 0; i < lines.Count(); ++i)
      if (!lines[i].empty()) sink.Line(lines[i]);
    sink.Line("");
  }
  sink.CanonicalLines(BodyBytes());  // the preamble and the epilogue
  if (parts_.Count() == 0) return;
  std::string boundary = Boundary;
  for (int i = 0; i < parts_.Count(); ++i) parts_[i]->WriteCanonical(sink, boundary);
  sink.Line("--" + boundary + "--");
}

void TIpMimeEntity::EncodeEntity(TStream& target, std::string& last_boundary) {
  MimeSink sink(&target);
  WriteEntity(sink, last_boundary);
}
