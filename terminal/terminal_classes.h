// The terminal's components as form resources name them.
#pragma once

// Registers TIpTerminal, TIpVT100Emulator, TIpTTYEmulator and the socket client TIpClient
// the terminal couples to (idempotent).
void RegisterTerminalClasses();
