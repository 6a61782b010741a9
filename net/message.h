// TIpMessage: a MIME entity that also carries the RFC 822 / RFC 1036 header fields of
// a mail message or news article, and the whole message as text in its message
// stream. TIpMailMessage and TIpNewsArticle are the same message under the names the
// mail and news clients use.
//
// Typical use:
//   msg.NewMessageStream(); msg.WriteLine(...) per received line; msg.DecodeMessage();
//   ... read or change fields and parts ...; msg.EncodeMessage(); read MessageStream().
//
// EncodeMessage is lossless: a message that was decoded and not changed is written
// back with the same header lines and body bytes. When fields were changed, the known
// headers are written from the fields (unchanged ones still as they stood), followed
// by every other header line of the original in its original order.
//
// EncodeCanonical writes the fixed form the duplicate databases fingerprint ("dupes.crc",
// "dupes.md5"): exactly the known header set in its fixed order and formatting, then the
// body and parts with CR LF line ends. It changes nothing in the message.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/lists.h"
#include "framework/streams.h"
#include "net/mime_entity.h"
#include "net/shared_memory_stream.h"

class TIpMessage : public TIpMimeEntity {
 public:
  TIpMessage();
  ~TIpMessage() override;

  TStringList BCC;         // "BCC: ", one address per entry
  TStringList CC;          // "CC: "
  std::string Date;        // "Date: "
  std::string From;        // "From: "
  std::string InReplyTo;   // "In-Reply-To: "
  std::string Keywords;    // "Keywords: "
  std::string MessageID;   // "Message-ID: "
  TStringList Newsgroups;  // "Newsgroups: ", the value and each continuation line
  const std::string& NNTPPostingHost() const { return nntp_posting_host_; }  // read only
  std::string Organization;  // "Organization: "
  std::string Control;       // "Control: "
  TStringList Path;          // "Path: "
  const std::string& PostingHost() const { return posting_host_; }  // read only
  TStringList Received;      // "Received: ", one entry per header
  TStringList MailTo;        // "To: "
  TStringList References;    // "References: "
  std::string ReplyTo;       // "Reply-To: "
  std::string ReturnPath;    // "Return-Path: "
  std::string Sender;        // "Sender: "
  std::string Subject;       // "Subject: "
  TStringList UserFields;    // every "X-" header line, whole

  // The whole message text (none after Clear until NewMessageStream).
  TIpAnsiTextStream& MessageStream() { return message_stream_; }

  // The entity's Clear, every header field emptied and the message stream dropped.
  void Clear() override;
  void NewMessageStream();
  void ClearMessage();  // Clear, then NewMessageStream

  // Message-stream access; no-ops or empty results without a message stream.
  int64_t GetPosition();
  void SetPosition(int64_t offset);
  int64_t GetSize();
  bool AtEnd();
  std::string ReadLine();      // next line without its line end; empty at the end
  std::string ReadLineCRLF();  // next line with CR LF
  void WriteLine(std::string_view text);  // text and CR LF
  void Write(std::string_view text);      // text alone

  // Message stream into header fields, body and parts. Does not clear first: single
  // values are replaced, list values added. A decoding fault (EIpBaseException, e.g.
  // "No Mime boundary") is raised after the whole message has been taken in, so
  // EncodeMessage still writes every byte of it.
  virtual void DecodeMessage();
  // Fields, body and parts into a new message stream (left at its end).
  virtual void EncodeMessage();
  // The fingerprint form (see above) written to Target.
  void EncodeCanonical(TStream& target);

  // Clear, then the file (opened read-only, others may read) into the message stream
  // and DecodeMessage; decoding faults are swallowed, open errors reach the caller.
  void LoadFromFile(const std::string& file_name);
  // From another message: its whole text, decoded (faults swallowed).
  void Assign(const TPersistent& source) override;

  // The text/plain or text/html part (inside multipart/alternative when there is one).
  TIpMimeEntity* GetBodyPlain(bool create_if_missing);
  TIpMimeEntity* GetBodyHtml(bool create_if_missing);
  // A new part holding the file, typed by its extension.
  void AttachFile(const std::string& file_name);

 private:
  struct MessageFields {
    std::string ReturnPath, MessageID, From, ReplyTo, Date, Subject, Organization, Control;
    std::string InReplyTo, Sender, Keywords;
    std::vector<std::string> Received, Path, Newsgroups, MailTo, CC, BCC, References, UserFields;
  };
  MessageFields Fields() const;
  void DecodeFields(std::vector<TIpRawHeader>& headers);
  bool FieldChanged(int field) const;
  void FormatField(int field, TStringList& lines) const;
  // The header lines as EncodeMessage writes them (line ends included).
  std::string BuildHeader();
  void WriteMessage(IpMsgInternal::MimeSink& sink);

  std::string nntp_posting_host_;
  std::string posting_host_;
  MessageFields snapshot_;
  std::unique_ptr<TIpSharedMemoryStream> message_memory_;
  TIpAnsiTextStream message_stream_;
};

class TIpMailMessage : public TIpMessage {};
class TIpNewsArticle : public TIpMessage {};
