// Text renderings of the debug log: the time prefix, hex dumps, Telnet lines, the file
// header and the built-in entry kinds.
#pragma once

#include <cstdint>
#include <string>

#include "net/debug_log.h"

// "%07.7d : " of the milliseconds with a point before the last three digits
// ("0012.345 : ", "12345.678 : ").
std::string IpDebugTimePrefix(uint32_t milliseconds);
// One line per 16 bytes: "  OOOOOO: XX XX .. XX  XX .. XX : cccccccccccccccc" + CR LF.
std::string IpDebugHexDump(const uint8_t* data, uint32_t length);
// "[<socket>] Telnet <command> <option> <direction>".
std::string IpDebugTelnetText(uint32_t socket, uint32_t direction, uint32_t command_option);
// The header's platform text: "Win32s on Windows ", "Win32 on Windows ", "Windows NT " or
// (any other platform id) "Unknown", then major "." minor " " and the service pack.
std::string IpDebugPlatformText(uint32_t platform_id, uint32_t major, uint32_t minor,
                                const std::string& service_pack);
// The seven header lines written at the top of an empty debug-log file.
std::string IpDebugLogHeader();
// The text of an entry: its renderer's, else the built-in kinds'.
std::string IpDebugEntryText(const TIpDebugEntry& entry);
