// Articles that CrossPoint's user ordered by Message-ID: the shared request file
// "request.id" (fixed records, no header), which the program reads and in which it counts
// every read. Nothing but the counters is ever changed.
#pragma once

#include <cstdint>
#include <string>

class TStringList;

#pragma pack(push, 1)
struct TMsgIDRequestRecord {
  uint8_t Active;          // 0: done or deleted
  uint8_t Counter;         // reads so far; stays at 255 once there
  uint8_t BoxNameLength;   // 0..8
  char BoxName[8];         // "*..." addresses every box
  uint8_t MsgIDLength;     // 0..255
  char MsgID[255];
};
#pragma pack(pop)
static_assert(sizeof(TMsgIDRequestRecord) == 267, "CrossPoint's record size");

inline constexpr const char* kMsgIDRequestFile = "request.id";

// Appends to ids the Message-IDs of the open requests of the box whose configuration file is
// config_file_name (box name: its file name up to the first ".", lower case), and increments
// the counter of every whole record in "request.id" of the current directory. A missing file
// does nothing; a trailing partial record is neither read nor written. Raises on file errors.
void ReadMsgIDRequests(const std::string& config_file_name, TStringList& ids);
// The same over a request file at the given path.
void ReadMsgIDRequestsFrom(const std::string& request_file, const std::string& config_file_name,
                           TStringList& ids);
