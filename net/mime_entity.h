// TIpMimeEntity: one node of a MIME tree. It holds the content headers of a message or
// body part, its body (still transfer-encoded) and its child parts.
//
// Decoding keeps everything it read: the header lines as they stood (folding, order,
// unknown fields), the blank lines around them, the delimiter lines, the preamble and the
// epilogue (both in Body of a multipart entity). Encoding writes an entity whose content
// fields were not changed back byte for byte; a changed header is rewritten from its
// fields, the rest stays as it was. Bodies keep their bytes and line ends as received;
// a decoded part's Body reads the message text in place until it is written to.
//
// Typical use by the engine:
//   walk Parts(); a part with FileName (or ContentName) is an attachment;
//   part->DecodeBodyFile(path) / DecodeBodyStream(stream) gives its bytes;
//   replace a body: ContentTransferEncoding = ...; EncodeBodyStrings(lines, "").
//
// Hostile input is bounded: parts nest at most kMaxNesting deep and a message holds at
// most kMaxParts parts; what lies beyond stays as body text of the innermost part taken.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/lists.h"
#include "framework/streams.h"
#include "net/mime_headers.h"
#include "net/shared_memory_stream.h"
#include "net/text_stream.h"

class TIpMimeEntity;
namespace IpMsgInternal {
class MimeSink;
class LineCursor;
struct ParseContext;
}  // namespace IpMsgInternal

// The child parts of an entity; owns them.
class TIpMimeParts : public TObject {
 public:
  // owner: the entity whose parts these are; it hears of every part that leaves.
  explicit TIpMimeParts(TIpMimeEntity* owner) : owner_(owner) {}
  ~TIpMimeParts() override;
  int Add(TIpMimeEntity* entity);
  int Count() const { return static_cast<int>(items_.size()); }
  TIpMimeEntity* Items(int index) const;  // nullptr when out of range
  TIpMimeEntity* operator[](int index) const { return Items(index); }
  void Delete(int index);                 // frees the entity; out of range does nothing
  void Remove(TIpMimeEntity* entity);     // takes it out without freeing
  void Clear();                           // frees all, last first

 private:
  void Left(TIpMimeEntity* entity);

  TIpMimeEntity* owner_;
  std::vector<TIpMimeEntity*> items_;
};

// One header field as it stood in the source (internal to the MIME classes).
struct TIpRawHeader {
  std::string raw;                 // exact bytes, line ends included
  std::vector<std::string> lines;  // its lines without line ends; empty when not interpreted
  int field = -1;                  // the known field decoded from it, -1 for none
  bool interpreted = true;         // false for fields too long or beyond the field limit
  std::string Name() const;        // the text before the first ":", trimmed
};

// The content fields that make up the content header lines.
struct TIpMimeContentFields {
  std::string MimeVersion, ContentType, ContentSubtype, Boundary, ContentName, CharSet;
  std::string RelatedType, RelatedSubtype, RelatedStart, RelatedStartInfo;
  std::string ContentDescription, ContentID, ContentDisposition, FileName;
  std::string CreationDate, ModificationDate, ReadDate;
  TIpMimeEncodingMethod ContentTransferEncoding = em7Bit;
  int32_t Size = 0;
  bool IsMultipart = false;
};

class TIpMimeEntity : public TPersistent {
 public:
  static constexpr int kMaxNesting = 100;
  static constexpr int kMaxParts = 10000;
  static constexpr size_t kMaxHeaderFieldLength = 1 << 20;
  static constexpr int kMaxHeaderFields = 10000;

  explicit TIpMimeEntity(TIpMimeEntity* parent_entity);
  ~TIpMimeEntity() override;

  uint8_t ProgressPercent = 0;
  uint8_t LastNotifiedPercent = 0;
  std::string ParentBoundary;  // the enclosing multipart's boundary, copied at creation
  std::string ContentName;     // "name=" of Content-Type (form data: the field name)
  std::string Boundary;
  std::string CharSet;
  std::string ContentDescription;
  std::string ContentDisposition;  // the disposition type only ("attachment")
  std::string ContentID;
  std::string ContentSubtype;  // after "/"
  std::string ContentType;     // before "/" ("multipart")
  std::string CreationDate;
  TIpMimeEncodingMethod ContentTransferEncoding = em7Bit;
  std::string FileName;  // without path
  bool IsMime = false;
  bool IsMultipart = false;
  std::string ModificationDate;
  std::string MimeVersion;
  TIpCodingProgressEvent OnCodingProgress;
  int32_t Size = 0;  // "size=", or the size of the data last encoded
  std::string ReadDate;
  std::string RelatedType, RelatedSubtype, RelatedStart, RelatedStartInfo;

  TIpMimeParts& Parts() { return parts_; }
  const TIpMimeParts& Parts() const { return parts_; }
  // The body lines, still transfer-encoded; for a multipart entity the preamble followed
  // by the epilogue.
  TIpAnsiTextStream& Body() { return body_; }
  TIpMimeEntity* ParentEntity() const { return parent_; }
  // Text after a multipart's closing delimiter, as received (the end of Body).
  const std::string& Epilogue() const { return source_.epilogue; }

  // Empties body, parts and every field except ParentBoundary; encoding emUnknown.
  virtual void Clear();
  // A part left Parts (freed, or taken out); classes that keep a part at hand forget it.
  virtual void PartLeft(TIpMimeEntity* part) { (void)part; }
  void ClearBodyStream();

  // Reads the content headers from raw header lines. Raises EIpBaseException
  // "No Mime boundary" for a multipart type without a boundary.
  void DecodeMimeHeaders(const TStringList& header_lines);
  // Appends the content header lines (nothing when ContentType is empty).
  void EncodeMimeHeaders(TStringList& lines) const;

  // Takes the rest of Source (from its position) as this entity's content: for a child
  // entity its "Content-" header lines first, then the body and, when multipart, the
  // parts. Raises the first decoding error after everything has been taken in.
  void DecodeEntity(TIpAnsiTextStream& source);
  // For a message that is itself an attachment: one child takes over the content
  // attributes and the rest of Source as its body.
  void DecodeSinglePart(TIpAnsiTextStream& source);
  // Writes this entity and its parts as MIME text; LastBoundary receives the boundary
  // the entity was written under.
  void EncodeEntity(TStream& target, std::string& last_boundary);

  // Body from a stream, string list or file, encoded by ContentTransferEncoding.
  void EncodeBodyStream(TStream& source, const std::string& file_name);
  void EncodeBodyStrings(const TStringList& lines, const std::string& file_name);
  // Type and encoding by extension when not set; the file is opened read-only.
  void EncodeBodyFile(const std::string& file_name);
  // The decoded body appended to Target. Coder errors raise EIpBaseException.
  void DecodeBodyStream(TStream& target);
  void DecodeBodyStrings(TStringList& lines);
  // Writes the decoded body to a file, replacing it only once decoding succeeded.
  void DecodeBodyFile(const std::string& file_name);

  // Makes this entity multipart (new boundary when it has none) and adds a child.
  TIpMimeEntity* NewPart();
  TIpMimeEntity* FindPart(const std::string& content_type, const std::string& content_subtype,
                          bool create_if_missing, const std::string& content_id = {});
  TIpMimeEntity* FindPartRecursive(const std::string& content_type, const std::string& content_subtype,
                                   const std::string& content_id = {});

  // Coders report progress here; the top-level entity calls OnCodingProgress at most
  // once per ten-percent step.
  void DoProgress(int64_t done, int64_t total, bool& abort);

  // The body's bytes as stored (buffered writes flushed first); valid until the body
  // is written to or replaced.
  std::string_view BodyBytes();

 protected:
  friend class TIpMessage;
  friend class TIpMimeParts;
  friend class IpMsgInternal::LineCursor;

  // What decoding saw, so that an unchanged entity is written back as it was.
  struct SourceForm {
    bool decoded = false;
    std::string lead;  // blank lines before the header section
    std::vector<TIpRawHeader> headers;
    bool has_header_section = false;
    std::string header_end;  // the blank line that ended the header section
    std::string body_lead;   // blank lines between header section and body
    std::string delimiter;   // the line that opened this part
    std::string delimiter_boundary;
    std::string close;  // this multipart's closing delimiter line
    std::string close_boundary;
    bool tail_after_parts = false;  // the part limit was reached: the rest follows the parts as text
    std::string epilogue;
    TIpMimeContentFields snapshot;
    std::vector<std::string> extra_type_params;
    std::vector<std::string> extra_disposition_params;
  };

  TIpMimeContentFields ContentFields() const;
  // Decodes the content headers from raw header fields, marking the ones it used.
  // Errors go to `error` (first one kept) instead of being raised.
  void DecodeContentHeaders(std::vector<TIpRawHeader>& headers, std::string& error);
  // Formats one content header (one of the IpMsgFields content ids) into lines.
  void FormatContentHeader(int field, TStringList& lines, bool with_extras) const;
  bool ContentHeaderChanged(int field) const;

  // The parser: content of this entity from the cursor on.
  void ParseContent(IpMsgInternal::LineCursor& cursor, IpMsgInternal::ParseContext& context, int depth,
                    bool is_child);
  void ParseSinglePart(IpMsgInternal::LineCursor& cursor, IpMsgInternal::ParseContext& context);
  // The writers: lossless, and the fixed form the duplicate databases fingerprint.
  void WriteEntity(IpMsgInternal::MimeSink& sink, std::string& last_boundary);
  void WriteCanonical(IpMsgInternal::MimeSink& sink, std::string& last_boundary);
  void WriteHeaderSection(IpMsgInternal::MimeSink& sink);
  // The end of the body that is the epilogue read, written after the parts (empty when
  // the body no longer ends with it).
  std::string_view EpilogueOfBody();
  void SetBodyBytes(std::string_view bytes);
  // The body as a window onto Text, which lies in Source when Source is given (no copy).
  void SetBodyText(const TIpSharedMemoryStream* source, std::string_view text);

  SourceForm source_;

 private:
  TIpMimeParts parts_;
  std::unique_ptr<TIpSharedMemoryStream> body_memory_;
  TIpAnsiTextStream body_;
  TIpMimeEntity* parent_ = nullptr;
};

// A multipart/form-data entity.
class TIpFormDataEntity : public TIpMimeEntity {
 public:
  explicit TIpFormDataEntity(TIpMimeEntity* parent_entity);
  TIpMimeEntity* FilesPart = nullptr;  // one of Parts, created by the first AddFile
  void PartLeft(TIpMimeEntity* part) override;
  void AddFormData(const std::string& name, const std::string& text);
  void AddFile(const std::string& file_name, const std::string& content_type, TIpMimeEncodingMethod encoding,
               const std::string& content_subtype);
};
