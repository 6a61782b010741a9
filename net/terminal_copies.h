// Copies of a socket's received bytes for terminal windows (message 4757).
//
// A terminal takes a connection only when it handles the connected notice (4754), and a
// host may write at once on accept: its first bytes can arrive before any terminal has
// registered. So while connected notices are on their way to terminal windows (a keeping
// period, ended by the control once those notices have been handled), the bytes are also
// kept, and a window that registers meanwhile gets them first, then the rest as it comes.
// What is kept is bounded: once a period has kept kMaxKept bytes, the socket reads no
// more until the period ends (the host waits; nothing is dropped).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TIpTerminalCopies {
 public:
  // Bytes a keeping period keeps before reading waits for its end (one more receipt may
  // come on top: a receipt is kept whole).
  static constexpr size_t kMaxKept = 1u << 20;

  // Adds a window (once); it gets the bytes kept so far at once.
  void Register(HWND window);
  void Deregister(HWND window);
  // A copy to every registered window, and kept while a keeping period runs.
  void Received(const uint8_t* data, size_t count);

  // Starts a keeping period (0 is none). A period that still runs goes on under the new
  // number, with what it kept.
  void StartKeeping(uint32_t period);
  // Ends the period with that number; nothing when another one runs.
  void StopKeeping(uint32_t period);
  uint32_t KeepingPeriod() const { return period_; }
  // A period runs and has kept kMaxKept bytes: read nothing more until it ends.
  bool Full() const { return period_ != 0 && kept_.size() >= kMaxKept; }
  // Ends the running period and hands over what it kept.
  std::string TakeKept();

 private:
  std::vector<HWND> windows_;
  uint32_t period_ = 0;
  std::string kept_;
};

// Posts a heap copy of the bytes to a terminal window (message 4757); false (and the copy
// freed) when the window cannot take it.
bool IpPostReceivedCopy(HWND window, const uint8_t* data, size_t count);
