// Strips Telnet commands out of received bytes and hands them to a handler. Bytes of
// an unfinished command stay pending until the next read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum : uint8_t {
  kTelnetIAC = 255,
  kTelnetDONT = 254,
  kTelnetDO = 253,
  kTelnetWONT = 252,
  kTelnetWILL = 251,
  kTelnetSB = 250,
  kTelnetSE = 240,
};

enum : uint8_t {
  kTelnetOptBinary = 0,
  kTelnetOptEcho = 1,
  kTelnetOptSuppressGoAhead = 3,
  kTelnetOptStatus = 5,
  kTelnetOptTerminalType = 24,
  kTelnetOptNaws = 31,
};

class IIpTelnetHandler {
 public:
  // A command with its option byte; true when the command takes the option (WILL,
  // WONT, DO, DONT), false when only the command byte is consumed.
  virtual bool HandleTelnetCommand(uint8_t command, uint8_t option) = 0;
  // The bytes between IAC SB and IAC SE (option first), IAC IAC undoubled.
  virtual void HandleTelnetSubOption(const std::string& payload) = 0;
  // Whether the peer's TRANSMIT-BINARY is enabled (CR NUL is then taken as CR).
  virtual bool TelnetRemoteBinary() const = 0;

 protected:
  ~IIpTelnetHandler() = default;
};

class TIpTelnetFilter {
 public:
  // A sub-negotiation that has not ended after this many bytes is dropped, and the
  // bytes after it are read as data again.
  static constexpr size_t kMaxSubNegotiation = 4096;

  // Filters `count` received bytes in place; returns how many data bytes are left at
  // the start of `data` (never more than `count`).
  size_t Filter(uint8_t* data, size_t count, IIpTelnetHandler& handler);
  size_t PendingCount() const { return pending_.size(); }
  void Clear() { pending_.clear(); }

  // A copy of a block with every byte 255 doubled.
  static std::string Escape(const void* data, size_t count);
  static std::string Escape(const std::string& text) { return Escape(text.data(), text.size()); }

 private:
  std::vector<uint8_t> pending_;
};
