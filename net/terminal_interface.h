// What the socket layer needs of a terminal control, and the window messages the two
// exchange. The terminal control implements IIpTelnetTerminal; the socket layer never
// sees more of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

class IIpTelnetTerminal {
 public:
  // The terminal type its emulator announces over Telnet ("vt100", "dumb"); empty while
  // the terminal runs on its internal default emulator.
  virtual std::string TelnetTermType() const = 0;
  // Appends four bytes: columns high, columns low, rows high, rows low.
  virtual void GetTelnetWindowSize(std::string& text) const = 0;

 protected:
  ~IIpTelnetTerminal() = default;
};

enum : UINT {
  // To terminal windows: wParam a socket, lParam low word 1 connected / 2 disconnected,
  // high word 1.
  kIpMsgConnectionStatus = 4754,
  // To terminal windows: wParam a copy of received bytes (the receiver frees it with
  // IpFreeReceivedCopy), lParam their count.
  kIpMsgReceivedBytes = 4757,
  // From a terminal window to its socket control's window after a resize: wParam the
  // terminal's socket, lParam 0. The socket answers with the Telnet window size.
  kIpMsgTerminalResized = 4758,
};

constexpr LPARAM kIpStatusConnected = 0x00010001;
constexpr LPARAM kIpStatusDisconnected = 0x00010002;

// The heap copy carried by kIpMsgReceivedBytes.
inline uint8_t* IpAllocReceivedCopy(const uint8_t* data, size_t count) {
  auto* copy = new uint8_t[count ? count : 1];
  if (count) std::memcpy(copy, data, count);
  return copy;
}
inline void IpFreeReceivedCopy(WPARAM copy) { delete[] reinterpret_cast<uint8_t*>(copy); }
