/*
 * Translates between field ids and header names through one table indexed by id, searched from the
 * start for the way back.
 */
#include "net/mime_fields.h"

#include "framework/strings.h"

namespace IpMsgFields {

namespace {
// The strings must stand in the order of the enumeration, since a field id is the index.
// FieldOfName cuts two characters off each name it compares, so a new entry has to end in a colon
// and a blank.
const char* const kHeaderNames[kFieldCount] = {
    "Return-Path: ", "Received: ", "Path: ", "Newsgroups: ", "Message-ID: ", "From: ", "Reply-To: ",
    "Date: ", "To: ", "Subject: ", "Organization: ", "Control: ", "CC: ", "BCC: ", "In-Reply-To: ",
    "References: ", "Sender: ", "Keywords: ", "X-", "MIME-Version: ", "Content-Type: ",
    "Content-Description: ", "Content-ID: ", "Content-Transfer-Encoding: ", "Content-Disposition: ",
};
}  // namespace

const char* HeaderName(int field) {
  return field >= 0 && field < kFieldCount ? kHeaderNames[field] : "";
}

int FieldOfName(std::string_view name) {
  for (int f = 0; f < kFieldCount; ++f) {
    // "X-" is a prefix, not a name: without its last two characters it would be empty and be
    // compared as such.
    if (f == kUserFields) continue;
    std::string_view known = kHeaderNames[f];
    known.remove_suffix(2);  // ": "
    if (SameText(name, known)) return f;
  }
  return -1;
}

}  // namespace IpMsgFields
