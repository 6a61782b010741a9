/*
 * Turns Telnet command and option numbers into text, falling back to the number in brackets so
 * that unknown values still show: option 60 gives "[60]".
 */
#include "net/telnet_names.h"

#include <array>

#include "framework/format.h"

namespace {

// The position is the option number, so entries must stay in order: index 24 is "terminal type".
// With fewer than 50 names the rest would be null pointers, from which no std::string can be made.
constexpr std::array<const char*, 50> kOptionNames = {
    "transmit binary", "echo", "reconnect", "suppress go-ahead", "approx msg size", "status",
    "timing mark", "remote trans & echo", "output line width", "output page size",
    "output C/R disp", "output horz tabs", "output horz tab disp", "output FF disp",
    "output vert tabs", "output vert tab disp", "output linefeed disp", "extended ASCII",
    "logout", "byte macro", "data entry terminal subcommands", "SUPDUP", "SUPDUP output",
    "send location", "terminal type", "end of record", "TACACS user ID", "output marking",
    "terminal loc num", "Telnet3270 Regime", "X.3-Pad operations",
    "negotiate about window size", "terminal speed", "toggle flow control", "line mode",
    "X display location", "environment variables", "authentication", "encryption option",
    "new environment variables", "TN3270E", "XAUTH", "character set",
    "telnet remote serial port (RSP)", "com port control option", "telnet suppress local echo",
    "telnet start TLS", "KERMIT", "SEND-URL", "FORWARD_X",
};

}  // namespace

std::string IpTelnetCommandName(int command) {
  switch (command) {
    case 251: return "WILL";
    case 252: return "WON'T";
    case 253: return "DO";
    case 254: return "DON'T";
    default: return Format("[%d]", command);
  }
}

std::string IpTelnetOptionName(int option) {
  // Both bounds are needed, as option is signed; the cast keeps the comparison signed as well.
  if (option >= 0 && option < static_cast<int>(kOptionNames.size())) return kOptionNames[option];
  return Format("[%d]", option);
}
