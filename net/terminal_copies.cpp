/*
 * Hands received socket bytes to terminal windows as heap copies posted in messages, one copy per
 * window. Received feeds the registered windows and, while period_ is not 0, also kept_, from
 * which Register serves windows that come later.
 */
#include "net/terminal_copies.h"

#include <algorithm>
#include <utility>

#include "net/terminal_interface.h"

bool IpPostReceivedCopy(HWND window, const uint8_t* data, size_t count) {
  uint8_t* copy = IpAllocReceivedCopy(data, count);
  if (::PostMessageW(window, kIpMsgReceivedBytes, reinterpret_cast<WPARAM>(copy), static_cast<LPARAM>(count))) {
    return true;
  }
  // A message that was not posted has no receiver to free the copy.
  IpFreeReceivedCopy(reinterpret_cast<WPARAM>(copy));
  return false;
}

void TIpTerminalCopies::Register(HWND window) {
  if (std::find(windows_.begin(), windows_.end(), window) != windows_.end()) return;
  windows_.push_back(window);
  // kept_ is not emptied, so a further window registering in the same period gets these bytes too.
  if (!kept_.empty()) IpPostReceivedCopy(window, reinterpret_cast<const uint8_t*>(kept_.data()), kept_.size());
}

void TIpTerminalCopies::Deregister(HWND window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
}

void TIpTerminalCopies::Received(const uint8_t* data, size_t count) {
  if (count == 0) return;
  for (HWND window : windows_) IpPostReceivedCopy(window, data, count);
  if (period_ != 0) kept_.append(reinterpret_cast<const char*>(data), count);
}

void TIpTerminalCopies::StartKeeping(uint32_t period) { period_ = period; }

void TIpTerminalCopies::StopKeeping(uint32_t period) {
  if (period == 0 || period != period_) return;
  period_ = 0;
  std::string().swap(kept_);
}

std::string TIpTerminalCopies::TakeKept() {
  period_ = 0;
  return std::exchange(kept_, std::string());
}
