// Identifiers of the header fields the message classes know, in the order a message
// writes them (internal to the MIME classes).
#pragma once

#include <string_view>

namespace IpMsgFields {

enum : int {
  kReturnPath,
  kReceived,
  kPath,
  kNewsgroups,
  kMessageID,
  kFrom,
  kReplyTo,
  kDate,
  kTo,
  kSubject,
  kOrganization,
  kControl,
  kCC,
  kBCC,
  kInReplyTo,
  kReferences,
  kSender,
  kKeywords,
  kUserFields,
  // The content headers, in the order EncodeMimeHeaders writes them.
  kMimeVersion,
  kContentType,
  kContentDescription,
  kContentID,
  kContentTransferEncoding,
  kContentDisposition,
  kFieldCount,
};

constexpr int kFirstContentField = kMimeVersion;
constexpr int kLastContentField = kContentDisposition;

// The header name of a field with its colon and blank ("Content-Type: ").
const char* HeaderName(int field);
// The field a header name (without colon) belongs to, without regard to case; -1 for none.
int FieldOfName(std::string_view name);

}  // namespace IpMsgFields
