// The content header lines of an entity: reading them, and writing them from the
// fields (all of them, or one header at a time for an entity that was decoded).
#include "framework/strings.h"
#include "net/mime_entity.h"
#include "net/mime_fields.h"
#include "net/mime_internal.h"

using namespace IpMsgInternal;

namespace {

// The value of the first parameter item that begins with Name (quotes removed).
std::string Param(const std::vector<std::string>& items, std::string_view name) {
  for (const std::string& item : items)
    if (IpMsg::StartsWithName(item, name)) return IpMsg::UnquoteParamValue(std::string_view(item).substr(name.size()));
  return {};
}

// Items after the first that none of the given names reads (their "*" forms included).
std::vector<std::string> ExtraParams(const std::vector<std::string>& items,
                                     std::initializer_list<std::string_view> known) {
  std::vector<std::string> extra;
  // Starts at 1 because item 0 is the header's main value, such as "text/plain", and no parameter.
  for (size_t i = 1; i < items.size(); ++i) {
    std::string_view item = items[i];
    // Cutting at "*" as well as "=" reduces "filename*0=abc" to "filename", so split and extended
    // forms of a known parameter are not kept as extras.
    std::string_view name = item.substr(0, item.find_first_of("=*"));
    bool is_known = false;
    for (std::string_view k : known) is_known = is_known || SameText(Trim(name), k);
    if (!is_known) extra.push_back(items[i]);
  }
  return extra;
}

// Only the first slash divides: "text/plain" gives "text" and "plain", "a/b/c" gives "a" and
// "b/c", and "text" alone leaves `after` empty.
void Split(const std::string& text, std::string& before, std::string& after) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) {
    before = text;
    after.clear();
  } else {
    before = text.substr(0, slash);
    after = text.substr(slash + 1);
  }
}


}  // namespace

// Content-Type decides everything: when it is absent or empty the entity is not MIME, and the
// other content headers are neither read nor marked. A fault is put into `error` instead of
// thrown, so that the caller can finish its work first; an error already there is kept.
void TIpMimeEntity::DecodeContentHeaders(std::vector<TIpRawHeader>& headers, std::string& error) {
  using namespace IpMsgFields;
  // Reads one header's value and marks its field as taken.
  auto read = [&headers](int field, std::string_view name) {
    // A missing header gives an empty string, which the callers below store, so an older
    // MimeVersion, ContentDescription or ContentID does not survive.
    TIpRawHeader* h = FindField(headers, name);
    if (h == nullptr) return std::string();
    h->field = field;
    return FieldValue(*h, name);
  };

  TIpRawHeader* type_header = FindField(headers, "Content-Type: ");
  std::string v = type_header != nullptr ? FieldValue(*type_header, "Content-Type: ") : std::string();
  if (v.empty()) {
    IsMime = false;
    return;
  }
  type_header->field = kContentType;
  IsMime = true;
  std::vector<std::string> items = IpMsg::SplitParams(v);
  ContentType.clear();
  ContentSubtype.clear();
  if (!items.empty()) Split(items[0], ContentType, ContentSubtype);
  IsMultipart = SameText(ContentType, "multipart");
  ContentName = Param(items, "name=");
  Boundary = Param(items, "boundary=");
  CharSet = Param(items, "charset=");
  std::string related = Param(items, "type=");
  // "start" and "start-info" are read only together with "type", just as FormatContentHeader
  // writes them only when RelatedType is set.
  if (!related.empty()) {
    Split(related, RelatedType, RelatedSubtype);
    RelatedStart = Param(items, "start=");
    RelatedStartInfo = Param(items, "start-info=");
  }
  // Kept as whole text, so a Content-Type line rebuilt after a change still carries them:
  // "text/plain; charset=utf-8; format=flowed" leaves "format=flowed" here.
  source_.extra_type_params =
      ExtraParams(items, {"name", "boundary", "charset", "type", "start", "start-info"});
  // A multipart body cannot be divided without its boundary. IsMultipart stays true, but the
  // headers below are left unread and unmarked.
  if (IsMultipart && Boundary.empty()) {
    if (error.empty()) error = "No Mime boundary";
    return;
  }

  MimeVersion = read(kMimeVersion, "MIME-Version: ");
  ContentTransferEncoding = IpMsg::StringToEncoding(read(kContentTransferEncoding, "Content-Transfer-Encoding: "));
  ContentDescription = read(kContentDescription, "Content-Description: ");
  ContentID = read(kContentID, "Content-ID: ");

  std::string d = read(kContentDisposition, "Content-Disposition: ");
  // Without a disposition the file name, dates and Size keep the values they had.
  if (!d.empty()) {
    std::vector<std::string> parts = IpMsg::SplitParams(d);
    ContentDisposition = parts.empty() ? std::string() : parts[0];
    if (parts.size() > 1) {
      FileName = Param(parts, "filename=");
      CreationDate = Param(parts, "creation-date=");
      ModificationDate = Param(parts, "modification-date=");
      ReadDate = Param(parts, "read-date=");
      // A missing or unreadable number becomes 0, the value for which FormatContentHeader writes
      // no "size" item.
      Size = StrToIntDef(Param(parts, "size="), 0);
    }
    source_.extra_disposition_params =
        ExtraParams(parts, {"filename", "creation-date", "modification-date", "read-date", "size"});
  }
}

// Throws only after the fields have been filled as far as the fault allowed. The marks made on the
// headers are dropped with the local list.
void TIpMimeEntity::DecodeMimeHeaders(const TStringList& header_lines) {
  std::vector<TIpRawHeader> headers = FieldsFromLines(header_lines);
  std::string error;
  DecodeContentHeaders(headers, error);
  if (!error.empty()) throw EIpBaseException(error);
}

// Adds at most one header, built from the fields. `with_extras` also appends the parameters that
// decoding kept without a field of their own.
void TIpMimeEntity::FormatContentHeader(int field, TStringList& lines, bool with_extras) const {
  using namespace IpMsgFields;
  // Mirrors decoding: without a content type the entity is not MIME, so no content header is
  // written, MIME-Version included.
  if (ContentType.empty()) return;
  switch (field) {
    case kMimeVersion:
      IpMsg::AddHeader(IpMsgFields::HeaderName(field), lines, MimeVersion);
      return;
    case kContentType: {
      // The order of the pushes is the order in the line. ContentType "text", ContentSubtype
      // "html" and CharSet "utf-8" give the items "text/html" and "charset=utf-8", joined with
      // ";".
      std::vector<std::string> items;
      items.push_back(ContentSubtype.empty() ? ContentType : ContentType + "/" + ContentSubtype);
      // Tied to IsMultipart and not to Boundary being set, so a boundary left on a plain entity
      // stays out of the line.
      if (IsMultipart) items.push_back(IpMsg::FormatParam("boundary=", Boundary, true));
      if (!ContentName.empty()) items.push_back(IpMsg::FormatParam("name=", ContentName, true));
      if (!CharSet.empty()) items.push_back("charset=" + CharSet);
      if (!RelatedType.empty()) {
        std::string related = RelatedSubtype.empty() ? RelatedType : RelatedType + "/" + RelatedSubtype;
        items.push_back(IpMsg::FormatParam("type=", related, true));
        if (!RelatedStart.empty()) items.push_back(IpMsg::FormatParam("start=", RelatedStart, true));
        if (!RelatedStartInfo.empty()) items.push_back(IpMsg::FormatParam("start-info=", RelatedStartInfo, true));
      }
      if (with_extras)
        items.insert(items.end(), source_.extra_type_params.begin(), source_.extra_type_params.end());
      IpMsg::AddListHeader(IpMsgFields::HeaderName(field), lines, items, false, ';');
      return;
    }
    case kContentDescription:
      IpMsg::AddHeader(IpMsgFields::HeaderName(field), lines, ContentDescription);
      return;
    case kContentID:
      IpMsg::AddHeader(IpMsgFields::HeaderName(field), lines, ContentID);
      return;
    case kContentTransferEncoding:
      IpMsg::AddHeader(IpMsgFields::HeaderName(field), lines, IpMsg::EncodingToString(ContentTransferEncoding));
      return;
    case kContentDisposition: {
      // The parameters have no line of their own: with no disposition, FileName, the dates and
      // Size are not written at all.
      if (ContentDisposition.empty()) return;
      std::vector<std::string> items{ContentDisposition};
      if (!FileName.empty()) items.push_back(IpMsg::FormatParam("filename=", FileName, false));
      if (!CreationDate.empty()) items.push_back(IpMsg::FormatParam("creation-date=", CreationDate, false));
      if (!ModificationDate.empty())
        items.push_back(IpMsg::FormatParam("modification-date=", ModificationDate, false));
      if (!ReadDate.empty()) items.push_back(IpMsg::FormatParam("read-date=", ReadDate, false));
      if (Size > 0) items.push_back("size=" + IntToStr(Size));
      if (with_extras)
        items.insert(items.end(), source_.extra_disposition_params.begin(),
                     source_.extra_disposition_params.end());
      IpMsg::AddListHeader(IpMsgFields::HeaderName(field), lines, items, false, ';');
      return;
    }
  }
}

// The lines come out in the numeric order of the field constants, so renumbering those alters the
// output. Parameters without a field are left out here.
void TIpMimeEntity::EncodeMimeHeaders(TStringList& lines) const {
  for (int field = IpMsgFields::kFirstContentField; field <= IpMsgFields::kLastContentField; ++field)
    FormatContentHeader(field, lines, false);
}

// Tells whether a header's fields still equal the snapshot. Each header is judged alone: a new
// FileName changes Content-Disposition but not Content-Type. A field that FormatContentHeader
// writes must be compared here too, or a change to it goes unnoticed.
bool TIpMimeEntity::ContentHeaderChanged(int field) const {
  using namespace IpMsgFields;
  // An entity that was not decoded has no original lines to fall back on, so every header counts
  // as changed.
  if (!source_.decoded) return true;
  const TIpMimeContentFields& s = source_.snapshot;
  switch (field) {
    case kMimeVersion:
      return MimeVersion != s.MimeVersion;
    case kContentType:
      // Boundary is compared only for a multipart entity, as it is written only then.
      return ContentType != s.ContentType || ContentSubtype != s.ContentSubtype ||
             IsMultipart != s.IsMultipart || (IsMultipart && Boundary != s.Boundary) ||
             ContentName != s.ContentName || CharSet != s.CharSet || RelatedType != s.RelatedType ||
             RelatedSubtype != s.RelatedSubtype || RelatedStart != s.RelatedStart ||
             RelatedStartInfo != s.RelatedStartInfo;
    case kContentDescription:
      return ContentDescription != s.ContentDescription;
    case kContentID:
      return ContentID != s.ContentID;
    case kContentTransferEncoding:
      return ContentTransferEncoding != s.ContentTransferEncoding;
    case kContentDisposition:
      return ContentDisposition != s.ContentDisposition || FileName != s.FileName ||
             CreationDate != s.CreationDate || ModificationDate != s.ModificationDate ||
             ReadDate != s.ReadDate || Size != s.Size;
  }
  // Numbers outside the content headers have no fields here to compare.
  return false;
}
