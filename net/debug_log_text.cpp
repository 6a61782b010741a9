/*
 * Turns debug log entries into readable text. An entry goes first to the renderer its id names;
 * without one, its kind picks a built-in form, and an unlisted kind gets a line with its raw
 * numbers. Nothing is remembered from one entry to the next.
 */
#include "net/debug_log_text.h"

#include <windows.h>

#include "framework/format.h"
#include "framework/strings.h"
#include "net/ip_utils.h"
#include "net/telnet_names.h"
#include "net/winsock_access.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::string PlatformText() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!::GetVersionExA(&info)) return "Unknown";
#pragma GCC diagnostic pop
  return IpDebugPlatformText(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, info.szCSDVersion);
}

}  // namespace

std::string IpDebugPlatformText(uint32_t platform_id, uint32_t major, uint32_t minor,
                                const std::string& service_pack) {
  const char* platform = "Unknown";
  switch (platform_id) {
    case 0: platform = "Win32s on Windows "; break;
    case 1: platform = "Win32 on Windows "; break;
    case 2: platform = "Windows NT "; break;
    default: break;
  }
  // The blank after a known name is part of that name. 2, 6, 1 and "Service Pack 1" give "Windows
  // NT 6.1 Service Pack 1"; an empty service pack leaves a blank at the end.
  return platform + UIntToStr(major) + "." + UIntToStr(minor) + " " + service_pack;
}

std::string IpDebugTimePrefix(uint32_t milliseconds) {
  // At least seven digits, so there are always three to put behind the point: 75 becomes
  // "0000075", then "0000.075".
  std::string digits = Format("%07.7d", milliseconds);
  digits.insert(digits.size() - 3, ".");
  return digits + " : ";
}

std::string IpDebugHexDump(const uint8_t* data, uint32_t length) {
  static const std::string kPattern =
      "  000000: 00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00 : 0000000000000000\r\n";
  constexpr size_t kHexStart = 10;
  constexpr size_t kCharStart = 61;
  std::string text;
  for (uint32_t offset = 0; offset < length; offset += 16) {
    std::string line = kPattern;
    // Highest digit first: d = 0 shifts by 20 bits, d = 5 by none. Offsets from 0x1000000 on show
    // only their low six digits.
    for (int d = 0; d < 6; ++d) line[2 + d] = kHexDigits[(offset >> (4 * (5 - d))) & 0xF];
    for (uint32_t j = 0; j < 16; ++j) {
      // Three columns a byte, plus one for the gap after the eighth: byte 7 lands at column 31,
      // byte 8 at 35.
      const size_t hex = kHexStart + j * 3 + (j >= 8 ? 1 : 0);
      if (offset + j < length) {
        const uint8_t b = data[offset + j];
        line[hex] = kHexDigits[b >> 4];
        line[hex + 1] = kHexDigits[b & 0xF];
        line[kCharStart + j] = (b >= 32 && b <= 126) ? static_cast<char>(b) : '.';
      } else {
        // In a short last row the unused places are blanked, as the pattern's zeros would read as
        // data.
        line[hex] = line[hex + 1] = ' ';
        line[kCharStart + j] = ' ';
      }
    }
    text += line;
  }
  return text;
}

std::string IpDebugTelnetText(uint32_t socket, uint32_t direction, uint32_t command_option) {
  std::string dir;
  switch (direction) {
    case 1: dir = "received."; break;
    case 2: dir = "sent."; break;
    default: dir = "[" + IntToHex(direction, 8) + "]"; break;
  }
  // The high byte is the command, the low byte the option: 0xFD01 looks up command 253 and option
  // 1.
  return Format("[%d] Telnet %s %s %s", socket, IpTelnetCommandName((command_option >> 8) & 0xFF),
                IpTelnetOptionName(command_option & 0xFF), dir);
}

std::string IpDebugLogHeader() {
  std::string description, status;
  uint16_t version = 0;
  try {
    const WSADATA& data = IpWinSockAccess().WsaData();
    description = data.szDescription;
    status = data.szSystemStatus;
    version = data.wVersion;
  } catch (const Exception&) {
    // Without WinSock the header still describes the program and the system.
  }
  std::string text;
  text += "Parlox Internet Library " + IpUtils::GetVersionString() + " compiled with GCC\r\n";
  text += "Operating System : " + PlatformText() + "\r\n";
  text += "Description : " + description + "\r\n";
  text += "Negotiated Version : $" + IntToHex(version, 4) + "\r\n";
  text += "System Status : " + status + "\r\n";
  text += std::string(77, '=') + "\r\n";
  text += "\r\n";
  return text;
}

std::string IpDebugEntryText(const TIpDebugEntry& entry) {
  if (entry.Renderer != 0) {
    // An id that finds no renderer falls through to the built-in kinds.
    if (TIpDebugRenderer renderer = IpDebugRendererById(entry.Renderer)) return renderer(entry);
  }
  switch (entry.Kind) {
    case kIpDebugText:
      // Built from the stored length, so the bytes need no terminating zero; the text must bring
      // its own line end.
      return std::string(reinterpret_cast<const char*>(entry.Data), entry.Length);
    case kIpDebugEnabled:
      return "**** Logging Enabled\r\n";
    case kIpDebugDisabled:
      return "**** Logging Disabled\r\n";
    case kIpDebugTelnet:
      // The three plain values arrive as Socket, Value and Length; here Length is command * 256 +
      // option, not a size.
      return IpDebugTelnetText(entry.Socket, entry.Value, entry.Length);
    default:
      return Format("!!!! Unknown log entry : [%d][%s][%s][%s]\r\n", entry.Socket,
                    IntToHex(entry.Kind, 8), IntToHex(entry.Value, 8), IntToHex(entry.Length, 8));
  }
}
