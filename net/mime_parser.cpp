// Reading a MIME entity's content: the child's header section, the body, and the
// parts of a multipart entity, keeping every byte it reads.
#include "framework/strings.h"
#include "net/mime_entity.h"
#include "net/mime_internal.h"

using namespace IpMsgInternal;

namespace {

// Moves the cursor over blank lines; returns the bytes passed.
std::string SkipBlankLines(LineCursor& cursor) {
  size_t start = cursor.Position();
  while (!cursor.AtEnd() && cursor.Text().empty()) cursor.Next();
  return std::string(cursor.Slice(start, cursor.Position()));
}

// Moves the cursor to the next delimiter line of any open multipart (or the end);
// returns the text passed.
std::string_view SkipToDelimiter(LineCursor& cursor, const ParseContext& context) {
  size_t start = cursor.Position();
  while (!cursor.AtEnd() && context.Match(cursor.Text()) < 0) cursor.Next();
  return cursor.Slice(start, cursor.Position());
}

}  // namespace

void TIpMimeEntity::ParseContent(LineCursor& cursor, ParseContext& context, int depth, bool is_child) {
  source_.decoded = true;
  std::string blanks = SkipBlankLines(cursor);
  // Only a part gathers "Content-" lines at its start; a message's body is text.
  bool header_section = is_child && !cursor.AtEnd() && IpMsg::StartsWithName(cursor.Text(), "Content-") &&
                        context.Match(cursor.Text()) < 0;
  if (header_section) {
    source_.lead = std::move(blanks);
    source_.has_header_section = true;
    ReadHeaderFields(cursor, &context, false, source_.headers, source_.header_end, context.error);
    DecodeContentHeaders(source_.headers, context.error);
    source_.body_lead = SkipBlankLines(cursor);
  } else if (is_child) {
    source_.lead = std::move(blanks);
  } else {
    source_.body_lead = std::move(blanks);
  }
  source_.snapshot = ContentFields();

  const bool multipart = IsMultipart && !Boundary.empty();
  if (multipart && depth >= kMaxNesting) context.Error("MIME parts nested too deeply");
  if (!multipart || depth >= kMaxNesting) {
    SetBodyText(context.source, SkipToDelimiter(cursor, context));
    return;
  }

  const int level = context.Push(Boundary);
  bool open = true;
  SetBodyText(context.source, SkipToDelimiter(cursor, context));  // the preamble
  while (!cursor.AtEnd()) {
    bool close = false;
    if (context.Match(cursor.Text(), close) != level) break;  // an enclosing multipart goes on
    if (close || context.parts >= kMaxParts) {
      if (close) {
        source_.close = cursor.Raw();
        source_.close_boundary = Boundary;
        cursor.Next();
      } else {
        context.Error("Too many MIME parts");
        source_.tail_after_parts = true;
      }
      context.Pop();
      open = false;
      source_.epilogue = SkipToDelimiter(cursor, context);
      break;
    }
    auto* part = new TIpMimeEntity(this);
    parts_.Add(part);
    ++context.parts;
    part->source_.delimiter = cursor.Raw();
    part->source_.delimiter_boundary = Boundary;
    cursor.Next();
    part->ParseContent(cursor, context, depth + 1, true);
  }
  if (open) context.Pop();
  // The epilogue belongs to the body too, after the preamble; the writer puts it back
  // after the closing delimiter.
  if (!source_.epilogue.empty()) {
    std::string body(BodyBytes());
    body += source_.epilogue;
    SetBodyBytes(body);
  }
}

void TIpMimeEntity::ParseSinglePart(LineCursor& cursor, ParseContext& context) {
  source_.decoded = true;
  source_.snapshot = ContentFields();
  auto* part = new TIpMimeEntity(this);
  parts_.Add(part);
  ++context.parts;
  part->ContentType = ContentType;
  part->ContentSubtype = ContentSubtype;
  part->ContentDisposition = ContentDisposition;
  part->ContentDescription = ContentDescription;
  part->ContentTransferEncoding = ContentTransferEncoding;
  part->CharSet = CharSet;
  part->CreationDate = CreationDate;
  part->FileName = FileName;
  part->ContentName = ContentName;
  part->ModificationDate = ModificationDate;
  part->MimeVersion = MimeVersion;
  part->Size = Size;
  part->ReadDate = ReadDate;
  part->IsMime = true;
  part->IsMultipart = false;
  part->ParseContent(cursor, context, 1, true);
  Body().Seek(0, TSeekOrigin::soBeginning);
}

namespace {

// The rest of a text stream from its position.
std::string RestOf(TIpAnsiTextStream& source) {
  int64_t start = source.Position();
  std::string rest(static_cast<size_t>(source.Size() - start), '\0');
  int64_t got = source.Read(rest.data(), static_cast<int64_t>(rest.size()));
  rest.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return rest;
}

int Depth(const TIpMimeEntity* entity) {
  int depth = 0;
  for (const TIpMimeEntity* e = entity->ParentEntity(); e != nullptr; e = e->ParentEntity()) ++depth;
  return depth;
}

}  // namespace

void TIpMimeEntity::DecodeEntity(TIpAnsiTextStream& source) {
  int64_t start = source.Position();
  std::string text = RestOf(source);
  LineCursor cursor(text);
  ParseContext context;
  if (!ParentBoundary.empty()) context.Push(ParentBoundary);
  ParseContent(cursor, context, Depth(this), parent_ != nullptr);
  source.Seek(start + static_cast<int64_t>(cursor.Position()), TSeekOrigin::soBeginning);
  Body().Seek(0, TSeekOrigin::soBeginning);
  if (!context.error.empty()) throw EIpBaseException(context.error);
}

void TIpMimeEntity::DecodeSinglePart(TIpAnsiTextStream& source) {
  int64_t start = source.Position();
  std::string text = RestOf(source);
  LineCursor cursor(text);
  ParseContext context;
  ParseSinglePart(cursor, context);
  source.Seek(start + static_cast<int64_t>(cursor.Position()), TSeekOrigin::soBeginning);
  if (!context.error.empty()) throw EIpBaseException(context.error);
}
