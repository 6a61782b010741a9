/*
 * Turns the text of an Internet message into fields and parts, and back again. The text sits in
 * message_memory_, and message_stream_ reads and writes it there. DecodeMessage reads the headers
 * into source_, fills the public fields and keeps a copy of them in snapshot_, with which
 * FieldChanged later compares them. BuildHeader uses the answer to repeat the original lines of
 * untouched fields and to format the others, WriteMessage adds the body, and EncodeMessage stores
 * the result. EncodeCanonical instead formats the headers from the fields and leaves the stored
 * text alone.
 */
#include "net/message.h"

#include <cstring>
#include <deque>
#include <unordered_map>

#include "framework/files.h"
#include "framework/strings.h"
#include "net/mime_fields.h"
#include "net/mime_internal.h"

using namespace IpMsgInternal;

// A new message gets its text stream at once, so Write works without a call to ClearMessage.
TIpMessage::TIpMessage() : TIpMimeEntity(nullptr) { NewMessageStream(); }

TIpMessage::~TIpMessage() = default;

void TIpMessage::Clear() {
  TIpMimeEntity::Clear();
  for (std::string* s : {&Date, &From, &InReplyTo, &Keywords, &MessageID, &Organization, &Control, &ReplyTo,
                         &ReturnPath, &Sender, &Subject, &nntp_posting_host_, &posting_host_})
    s->clear();
  for (TStringList* l : {&BCC, &CC, &Newsgroups, &Path, &Received, &MailTo, &References, &UserFields}) l->Clear();
  snapshot_ = MessageFields{};
  message_stream_.Reset();
  // The stream lets go of the memory before it is freed. Until NewMessageStream runs, the message
  // has no text: Write does nothing and ReadLine returns an empty string.
  message_stream_.SetStream(nullptr);
  message_memory_.reset();
}

void TIpMessage::NewMessageStream() {
  auto fresh = std::make_unique<TIpSharedMemoryStream>();
  message_stream_.Reset();
  // The stream moves to the new memory before the assignment below releases the old one, so it is
  // not left pointing at freed storage.
  message_stream_.SetStream(fresh.get());
  message_memory_ = std::move(fresh);
}

void TIpMessage::ClearMessage() {
  // The text's buffer is kept for the next message when no part shares it any more.
  std::unique_ptr<TIpSharedMemoryStream> memory = std::move(message_memory_);
  // Clear resets message_memory_, which would free the buffer; moving it out above keeps it alive
  // to be emptied and attached again.
  Clear();
  if (!memory) {
    NewMessageStream();
    return;
  }
  memory->Empty();
  message_stream_.Reset();
  message_stream_.SetStream(memory.get());
  message_memory_ = std::move(memory);
}

int64_t TIpMessage::GetPosition() { return message_stream_.Position(); }
void TIpMessage::SetPosition(int64_t offset) { message_stream_.Seek(offset, TSeekOrigin::soBeginning); }
int64_t TIpMessage::GetSize() { return message_stream_.Size(); }
// A missing stream counts as the end, so a read loop stops at once after Clear.
bool TIpMessage::AtEnd() { return message_stream_.Stream() == nullptr || message_stream_.AtEnd(); }

std::string TIpMessage::ReadLine() {
  std::string line;
  // A blank line and the end of the text both give an empty string; AtEnd tells them apart.
  if (message_stream_.Stream() != nullptr && !message_stream_.AtEnd()) message_stream_.ReadLine(line);
  return line;
}

std::string TIpMessage::ReadLineCRLF() { return ReadLine() + "\r\n"; }

void TIpMessage::Write(std::string_view text) {
  if (message_stream_.Stream() == nullptr || text.empty()) return;
  message_stream_.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TIpMessage::WriteLine(std::string_view text) {
  if (message_stream_.Stream() == nullptr) return;
  message_stream_.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
  message_stream_.WriteBuffer("\r\n", 2);
}

// ---- decoding ----

TIpMessage::MessageFields TIpMessage::Fields() const {
  // Lists are copied into vectors, so later edits to a list cannot reach the snapshot.
  auto list = [](const TStringList& l) {
    std::vector<std::string> v;
    v.reserve(static_cast<size_t>(l.Count()));
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
  };
  MessageFields f;
  f.ReturnPath = ReturnPath;
  f.MessageID = MessageID;
  f.From = From;
  f.ReplyTo = ReplyTo;
  f.Date = Date;
  f.Subject = Subject;
  f.Organization = Organization;
  f.Control = Control;
  f.InReplyTo = InReplyTo;
  f.Sender = Sender;
  f.Keywords = Keywords;
  f.Received = list(Received);
  f.Path = list(Path);
  f.Newsgroups = list(Newsgroups);
  f.MailTo = list(MailTo);
  f.CC = list(CC);
  f.BCC = list(BCC);
  f.References = list(References);
  f.UserFields = list(UserFields);
  return f;
}

void TIpMessage::DecodeFields(std::vector<TIpRawHeader>& headers) {
  using namespace IpMsgFields;
  auto single = [&headers](int field, std::string_view name, std::string& value) {
    TIpRawHeader* h = FindField(headers, name);
    // A missing header empties the field, so no value from an earlier decode stays behind.
    value = h != nullptr ? FieldValue(*h, name) : std::string();
    // The header is tied to its field so that BuildHeader can repeat its raw text; a field of -1
    // skips this.
    if (h != nullptr && field >= 0) h->field = field;
  };
  single(kDate, "Date: ", Date);
  single(kFrom, "From: ", From);
  single(kInReplyTo, "In-Reply-To: ", InReplyTo);
  single(kKeywords, "Keywords: ", Keywords);
  single(kMessageID, "Message-ID: ", MessageID);
  single(-1, "NNTP-Posting-Host: ", nntp_posting_host_);  // read only: never written
  single(kOrganization, "Organization: ", Organization);
  single(kControl, "Control: ", Control);
  single(-1, "Posting-Host: ", posting_host_);
  single(kReplyTo, "Reply-To: ", ReplyTo);
  single(kReturnPath, "Return-Path: ", ReturnPath);
  single(kSender, "Sender: ", Sender);
  single(kSubject, "Subject: ", Subject);

  // The value and each continuation line as entries of their own.
  auto value_list = [&headers](int field, std::string_view name, TStringList& list) {
    TIpRawHeader* h = FindField(headers, name);
    if (h == nullptr) return;
    h->field = field;
    // Entries are appended, so the lists must be empty beforehand; LoadFromFile and Assign clear
    // the message first.
    list.Add(h->lines[0].substr(name.size()));
    for (size_t i = 1; i < h->lines.size(); ++i) list.Add(h->lines[i]);
  };
  value_list(kNewsgroups, "Newsgroups: ", Newsgroups);
  value_list(kReferences, "References: ", References);
  value_list(kPath, "Path: ", Path);

  for (TIpRawHeader& h : headers) {
    if (!h.interpreted || h.lines.empty()) continue;
    if (IpMsg::StartsWithName(h.raw, "X-")) {
      h.field = kUserFields;
      // The whole first line is kept, name included, which is why FormatField adds user fields
      // without a name in front. Continuation lines are not part of the entry.
      UserFields.Add(h.lines[0]);
    } else if (IpMsg::StartsWithName(h.raw, "Received: ")) {
      h.field = kReceived;
      Received.Add(FieldValue(h, "Received: "));
    }
  }

  auto addresses = [&headers](int field, std::string_view name, TStringList& list) {
    TIpRawHeader* h = FindField(headers, name);
    if (h == nullptr) return;
    h->field = field;
    for (std::string& address : IpMsg::SplitAddressList(FieldValue(*h, name))) list.Add(address);
  };
  addresses(kBCC, "BCC: ", BCC);
  addresses(kCC, "CC: ", CC);
  addresses(kTo, "To: ", MailTo);
}

void TIpMessage::DecodeMessage() {
  source_ = SourceForm{};
  std::string_view text;
  if (message_memory_ != nullptr) {
    // Pending writes have to reach the memory before its bytes are viewed.
    message_stream_.Flush();
    text = message_memory_->Bytes();
  }
  LineCursor cursor(text);
  ParseContext context;
  context.source = message_memory_.get();  // the parts' bodies are windows onto the text
  if (!text.empty()) ReadHeaderFields(cursor, nullptr, true, source_.headers, source_.header_end, context.error);
  source_.has_header_section = !source_.headers.empty();
  DecodeFields(source_.headers);
  DecodeContentHeaders(source_.headers, context.error);
  // Taken once the fields are filled, so that any later difference from it is a change made since
  // decoding.
  snapshot_ = Fields();
  if (IsMime && ContentDisposition == "attachment") ParseSinglePart(cursor, context);
  else ParseContent(cursor, context, 0, false);
  Body().Seek(0, TSeekOrigin::soBeginning);
  // The stream is left at the end so that later writes append to the text.
  message_stream_.Seek(0, TSeekOrigin::soEnd);
  // An error collected in the context is thrown only here, when the fields, snapshot and stream
  // positions are already in place; callers can catch it and still use them.
  if (!context.error.empty()) throw EIpBaseException(context.error);
}

// ---- encoding ----

bool TIpMessage::FieldChanged(int field) const {
  using namespace IpMsgFields;
  // Without a decoded source there are no original lines to repeat, so the field counts as changed
  // and is formatted.
  if (!source_.decoded) return true;
  auto same = [](const TStringList& l, const std::vector<std::string>& v) {
    // Order counts: the same addresses in another order are a change.
    if (static_cast<size_t>(l.Count()) != v.size()) return false;
    for (int i = 0; i < l.Count(); ++i)
      if (l[i] != v[static_cast<size_t>(i)]) return false;
    return true;
  };
  const MessageFields& s = snapshot_;
  switch (field) {
    case kReturnPath: return ReturnPath != s.ReturnPath;
    case kReceived: return !same(Received, s.Received);
    case kPath: return !same(Path, s.Path);
    case kNewsgroups: return !same(Newsgroups, s.Newsgroups);
    case kMessageID: return MessageID != s.MessageID;
    case kFrom: return From != s.From;
    case kReplyTo: return ReplyTo != s.ReplyTo;
    case kDate: return Date != s.Date;
    case kTo: return !same(MailTo, s.MailTo);
    case kSubject: return Subject != s.Subject;
    case kOrganization: return Organization != s.Organization;
    case kControl: return Control != s.Control;
    case kCC: return !same(CC, s.CC);
    case kBCC: return !same(BCC, s.BCC);
    case kInReplyTo: return InReplyTo != s.InReplyTo;
    case kReferences: return !same(References, s.References);
    case kSender: return Sender != s.Sender;
    case kKeywords: return Keywords != s.Keywords;
    case kUserFields: return !same(UserFields, s.UserFields);
  }
  // Fields not listed above are content headers, which have their own comparison.
  return ContentHeaderChanged(field);
}

void TIpMessage::FormatField(int field, TStringList& lines) const {
  using namespace IpMsgFields;
  const char* name = HeaderName(field);
  switch (field) {
    case kReturnPath: IpMsg::AddHeader(name, lines, ReturnPath); break;
    case kReceived: IpMsg::AddFoldedHeaders(name, lines, Received, true, '\t'); break;
    case kPath: IpMsg::AddListHeader(name, lines, Path, true, ','); break;
    case kNewsgroups: IpMsg::AddListHeader(name, lines, Newsgroups, true, ','); break;
    case kMessageID: IpMsg::AddHeader(name, lines, MessageID); break;
    case kFrom: IpMsg::AddHeader(name, lines, From); break;
    case kReplyTo: IpMsg::AddHeader(name, lines, ReplyTo); break;
    case kDate: IpMsg::AddHeader(name, lines, Date); break;
    case kTo: IpMsg::AddListHeader(name, lines, MailTo, true, ','); break;
    case kSubject: IpMsg::AddHeader(name, lines, Subject); break;
    case kOrganization: IpMsg::AddHeader(name, lines, Organization); break;
    case kControl: IpMsg::AddHeader(name, lines, Control); break;
    case kCC: IpMsg::AddListHeader(name, lines, CC, false, ','); break;
    case kBCC: IpMsg::AddListHeader(name, lines, BCC, false, ','); break;
    case kInReplyTo: IpMsg::AddHeader(name, lines, InReplyTo); break;
    case kReferences: IpMsg::AddListHeader(name, lines, References, false, '\0'); break;
    case kSender: IpMsg::AddHeader(name, lines, Sender); break;
    case kKeywords: IpMsg::AddHeader(name, lines, Keywords); break;
    case kUserFields: lines.AddStrings(UserFields); break;
    default: FormatContentHeader(field, lines, true); break;
  }
}

namespace {

// The posting host a server noted on an article is read, but never written: an article
// that goes out again must not carry it.
bool NeverWritten(const TIpRawHeader& h) {
  return IpMsg::StartsWithName(h.raw, "NNTP-Posting-Host: ") || IpMsg::StartsWithName(h.raw, "Posting-Host: ");
}

}  // namespace

std::string TIpMessage::BuildHeader() {
  using namespace IpMsgFields;
  const std::vector<TIpRawHeader>& raw = source_.headers;
  std::string header;
  bool field_changed[kFieldCount];
  bool changed = false;
  // Each flag is stored as well as combined, because the loops below look them up one by one; a
  // short-circuiting || would leave some unset.
  for (int f = 0; f < kFieldCount; ++f) changed |= field_changed[f] = FieldChanged(f);
  // With nothing changed, the original lines go out byte for byte in their original order, apart
  // from posting hosts.
  if (!changed) {
    for (const TIpRawHeader& h : raw)
      if (!NeverWritten(h)) header += h.raw;
    return header;
  }
  // A blank first line is a header line only where it stands: it stays first.
  const bool blank_first = !raw.empty() && (raw[0].raw == "\r\n" || raw[0].raw == "\n");
  if (blank_first) header += raw[0].raw;
  auto add_lines = [&header](const TStringList& lines) {
    for (int i = 0; i < lines.Count(); ++i) header.append(lines[i]).append("\r\n");
  };
  auto add_raw = [&header, &raw](int field) {
    for (const TIpRawHeader& h : raw)
      if (h.field == field) header += h.raw;
  };
  for (int f = 0; f < kFieldCount; ++f) {
    // When IsMime is off, content fields are not formatted: their original lines stay, whatever
    // the fields hold now.
    if (f >= kFirstContentField && !IsMime) {
      add_raw(f);
      continue;
    }
    if (!field_changed[f]) {
      add_raw(f);
      continue;
    }
    if (f == kReceived || f == kUserFields) {
      // Entries that stand as they were decoded keep their original lines.
      const TStringList& list = f == kReceived ? Received : UserFields;
      // Say the decoded entries were A, B, A and the list now holds B, A, C. B and the first A get
      // their raw text, C is formatted, and the second A is left out. The queue of indexes keeps
      // equal entries in their original order and uses each raw field once.
      std::unordered_map<std::string, std::deque<size_t>> unused;  // decoded entry -> its fields
      for (size_t k = 0; k < raw.size(); ++k)
        if (raw[k].field == f)
          unused[f == kReceived ? FieldValue(raw[k], "Received: ") : raw[k].lines[0]].push_back(k);
      for (int i = 0; i < list.Count(); ++i) {
        auto it = unused.find(list[i]);
        if (it != unused.end() && !it->second.empty()) {
          header += raw[it->second.front()].raw;
          it->second.pop_front();
          continue;
        }
        TStringList one, lines;
        one.Add(list[i]);
        if (f == kReceived) IpMsg::AddFoldedHeaders(HeaderName(f), lines, one, true, '\t');
        else lines.AddStrings(one);
        add_lines(lines);
      }
      continue;
    }
    TStringList lines;
    FormatField(f, lines);
    add_lines(lines);
  }
  // Every other header line follows in its original order; a stray copy of a header
  // rewritten from its field is dropped.
  for (const TIpRawHeader& h : raw) {
    // Headers tied to a field were dealt with in the loop above, and the blank first line is
    // already out.
    if (h.field >= 0 || NeverWritten(h) || (blank_first && &h == &raw[0])) continue;
    int f = FieldOfName(h.Name());
    // A content header is dropped only when IsMime is set, to match the loop above, which formats
    // content fields only then.
    if (f >= 0 && (f < kFirstContentField || IsMime) && field_changed[f]) continue;
    // A raw header can lack its line break, as when the text ends right after it; without one
    // here, two headers would run together.
    if (!header.empty() && header.back() != '\n') header += "\r\n";
    header += h.raw;
  }
  return header;
}

void TIpMessage::WriteMessage(MimeSink& sink) {
  std::string header = BuildHeader();
  // Without any header text nothing is written, not even the body.
  if (header.empty()) return;
  sink.Write(header);
  sink.LineStartBeforeMore();
  bool unchanged_header = source_.decoded && source_.has_header_section;
  for (int f = 0; f < IpMsgFields::kFieldCount && unchanged_header; ++f) unchanged_header = !FieldChanged(f);
  // An unchanged header keeps its own separator, even an empty one, so the bytes match the source.
  // A changed header reuses a separator that is not empty and otherwise gets CRLF.
  if (unchanged_header || !source_.header_end.empty()) sink.Write(source_.header_end);
  else sink.Write("\r\n");
  std::string boundary;
  WriteEntity(sink, boundary);
}

void TIpMessage::EncodeMessage() {
  // This has to come before the first WriteMessage, because BuildHeader formats content fields
  // only when IsMime is set.
  if (!ContentType.empty()) {
    IsMime = true;
    MimeVersion = "1.0";
  }
  // WriteMessage runs up to three times: to count the bytes, to compare them with the current text
  // and to store them. The runs must give the same bytes, so nothing may change the message
  // between them.
  MimeSink counter(nullptr);
  WriteMessage(counter);
  // A message written back as it stood keeps its text (and the parts' windows onto it).
  if (message_memory_ != nullptr) {
    message_stream_.Flush();
    // The length is the cheap test; the bytes are compared only when it matches.
    if (message_memory_->Size() == counter.Count()) {
      MimeSink compare(message_memory_->Bytes());
      WriteMessage(compare);
      if (compare.Same()) {
        message_stream_.Reset();
        message_stream_.Seek(0, TSeekOrigin::soEnd);
        return;
      }
    }
  }
  // The new text goes into fresh memory because part bodies can still be windows onto the old text
  // while it is written.
  NewMessageStream();
  // Sizing the memory from the count up front spares it from growing during the write.
  message_memory_->SetSize(counter.Count());
  message_memory_->SetPosition(0);
  MimeSink sink(message_memory_.get());
  WriteMessage(sink);
  message_memory_->SetSize(sink.Count());
  // The memory was filled without going through message_stream_, so the stream is reset before its
  // next use.
  message_stream_.Reset();
  message_stream_.Seek(0, TSeekOrigin::soEnd);
}

void TIpMessage::EncodeCanonical(TStream& target) {
  using namespace IpMsgFields;
  // Worked out in a local variable: unlike EncodeMessage, this method leaves IsMime as it was.
  const bool is_mime = IsMime || !ContentType.empty();
  TStringList lines;
  // The loop stops at kUserFields; content headers come from EncodeMimeHeaders, and only for a
  // MIME message.
  for (int f = 0; f <= kUserFields; ++f) FormatField(f, lines);
  if (is_mime) {
    std::string version = MimeVersion;
    // MimeVersion is changed just for EncodeMimeHeaders and then put back, so encoding to another
    // stream does not alter the field.
    if (!ContentType.empty()) MimeVersion = "1.0";
    EncodeMimeHeaders(lines);
    MimeVersion = version;
  }
  if (lines.Count() == 0) return;
  MimeSink sink(&target);
  for (int i = 0; i < lines.Count(); ++i) sink.Line(lines[i]);
  sink.Line("");
  if (is_mime) {
    std::string boundary;
    WriteCanonical(sink, boundary);
  } else {
    sink.CanonicalLines(BodyBytes());
  }
}

// ---- files, copies, parts ----

void TIpMessage::LoadFromFile(const std::string& file_name) {
  // The old message is dropped before the file is opened, so an error on opening reaches the
  // caller and leaves an empty message. Only decoding errors are caught below.
  Clear();
  NewMessageStream();
  {
    TFileStream file(file_name, fmOpenRead | fmShareDenyWrite);
    int64_t size = file.Size();
    message_memory_->SetSize(size);
    // The file is read straight into the memory, past message_stream_, which is why the stream is
    // reset before decoding.
    if (size > 0) file.ReadBuffer(message_memory_->MutableData(), size);
  }
  message_stream_.Reset();
  try {
    DecodeMessage();
  } catch (const Exception&) {
    // A malformed message keeps what was decoded; its text stays whole.
  }
}

void TIpMessage::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TIpMessage*>(&source);
  if (other == nullptr) {
    TIpMimeEntity::Assign(source);
    return;
  }
  // Without this check, ClearMessage would wipe the source before it is copied.
  if (other == this) return;
  ClearMessage();
  // Only the text is copied, and DecodeMessage rebuilds the fields and parts from it. Field edits
  // in the source that EncodeMessage has not yet written are therefore not carried over. The
  // const_cast lets the source's stream be flushed.
  auto* from = const_cast<TIpMessage*>(other);
  if (from->message_memory_ != nullptr) {
    from->message_stream_.Flush();  // its position is not moved
    std::string_view bytes = from->message_memory_->Bytes();
    message_memory_->SetSize(static_cast<int64_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(message_memory_->MutableData(), bytes.data(), bytes.size());
  }
  message_stream_.Reset();
  try {
    DecodeMessage();
  } catch (const Exception&) {
  }
}

TIpMimeEntity* TIpMessage::GetBodyPlain(bool create_if_missing) {
  TIpMimeEntity* alternative = FindPartRecursive("multipart", "alternative");
  // Once a multipart/alternative is found, the search is confined to it: if it has no text/plain
  // part, the rest of the message is not tried, and create_if_missing applies inside it.
  return (alternative != nullptr ? alternative : this)->FindPart("text", "plain", create_if_missing);
}

TIpMimeEntity* TIpMessage::GetBodyHtml(bool create_if_missing) {
  TIpMimeEntity* alternative = FindPartRecursive("multipart", "alternative");
  // The same rule as in GetBodyPlain, for text/html.
  return (alternative != nullptr ? alternative : this)->FindPart("text", "html", create_if_missing);
}

void TIpMessage::AttachFile(const std::string& file_name) {
  TIpMimeEntity* part = NewPart();
  // Only the file's own name goes into the part, without its directory: "docs/a.txt" gives
  // "a.txt".
  part->ContentName = ExtractFileName(file_name);
  part->ContentDisposition = "attachment";
  // This fills the part only; EncodeMessage must run before the message text holds the attachment.
  part->EncodeBodyFile(file_name);
}
