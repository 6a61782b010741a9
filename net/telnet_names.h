// Names of Telnet commands and options, as the debug log writes them.
#pragma once

#include <string>

// "WILL", "WON'T", "DO", "DON'T", else "[<n>]".
std::string IpTelnetCommandName(int command);
// The option's name for 0-49 ("echo", "terminal type"), else "[<n>]".
std::string IpTelnetOptionName(int option);
