/*
 * Reads the request file whole, collects the Message-IDs of the active records meant for one box,
 * and writes the records back with raised counters. One open handle that denies writing to others
 * spans all of this, so no foreign change can come between the reading and the writing back and be
 * overwritten.
 */
#include "engine/msgid_requests.h"

#include <algorithm>
#include <vector>

#include "framework/checked.h"
#include "framework/files.h"
#include "framework/lists.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// "NEWS.cfg" gives "news". A name without a dot gives an empty box name, which matches the "*"
// records and those whose own box name is empty.
std::string BoxNameOf(const std::string& config_file_name) {
  const std::string name = ExtractFileName(config_file_name);
  const size_t dot = name.find('.');
  return dot == std::string::npos ? std::string() : AnsiLowerCase(name.substr(0, dot));
}

// A length-prefixed string of a record; a damaged length byte is clamped to its field.
std::string FieldText(uint8_t length, const char* chars, size_t field_size) {
  return std::string(chars, std::min<size_t>(length, field_size));
}

bool IsForBox(const TMsgIDRequestRecord& record, const std::string& box) {
  const std::string name = FieldText(record.BoxNameLength, record.BoxName, sizeof(record.BoxName));
  return (!name.empty() && name[0] == '*') || AnsiLowerCase(name) == box;
}

// A Message-ID that the NNTP command line can carry.
bool IsUsableID(const std::string& id) {
  // The length 3 keeps the NUL in the set; from the literal alone the string would end before it.
  // A CR or LF within an ID would end the command line early.
  return !id.empty() && id.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

void ReadMsgIDRequests(const std::string& config_file_name, TStringList& ids) {
  ReadMsgIDRequestsFrom(kMsgIDRequestFile, config_file_name, ids);
}

void ReadMsgIDRequestsFrom(const std::string& request_file, const std::string& config_file_name,
                           TStringList& ids) {
  if (!FileExists(request_file)) return;
  const std::string box = BoxNameOf(config_file_name);

  TFileStream file(request_file, fmOpenReadWrite | fmShareDenyWrite);
  // The division drops a partial record at the end: 600 bytes hold 2 records of 267, so 534 bytes
  // are read and written.
  const int64_t record_count = file.Size() / static_cast<int64_t>(sizeof(TMsgIDRequestRecord));
  if (record_count == 0) return;
  std::vector<TMsgIDRequestRecord> records(checked::Cast<size_t>(record_count));
  const int64_t bytes = record_count * static_cast<int64_t>(sizeof(TMsgIDRequestRecord));
  file.SetPosition(0);
  file.ReadBuffer(records.data(), bytes);

  for (TMsgIDRequestRecord& record : records) {
    if (record.Active != 0 && IsForBox(record, box)) {
      const std::string id = FieldText(record.MsgIDLength, record.MsgID, sizeof(record.MsgID));
      if (IsUsableID(id)) ids.Add(id);
    }
    // Inactive records and those of other boxes count too; the limit keeps the byte from wrapping
    // to 0.
    if (record.Counter < 255) ++record.Counter;
  }

  // By now the IDs are in the list, so a failed write raises with ids already filled.
  file.SetPosition(0);
  file.WriteBuffer(records.data(), bytes);
}
