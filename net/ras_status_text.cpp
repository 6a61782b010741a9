// Texts of the RAS connection states, as the dialer shows them.
#include <array>
#include <string>

#include "net/ras_dialer.h"

namespace {

// The index is the RASCONNSTATE value itself, so the order is fixed: state 5 gives "Authenticate"
// and 23 the last text.
const std::array<const char*, 24> kProgressTexts = {
    "Open port",
    "Port opened",
    "Connect device",
    "Device connected",
    "All devices connected",
    "Authenticate",
    "Authenticate notify",
    "Authenticate retry",
    "Authenticate callback",
    "Authenticate change password",
    "Authenticate project",
    "Authenticate link speed",
    "Authenticate acknowledged",
    "Re-authenticate",
    "Authenticated",
    "Prepare for callback",
    "Wait for modem reset",
    "Wait for callback",
    "Projected",
    "Start authentication",
    "Callback complete",
    "Logon network",
    "Sub-entry connected",
    "Sub-entry disconnected",
};
// Indexed by the state minus 0x1000, where RAS numbers its paused states.
const std::array<const char*, 4> kPausedTexts = {
    "Paused",
    "Retry authentication",
    "Callback set by caller",
    "Password expired",
};
// RASCS_Connected is 0x2000 and RASCS_Disconnected 0x2001, hence indexes 0 and 1.
const std::array<const char*, 2> kEndTexts = {"Connected", "Disconnected"};

}  // namespace

// Tries three separate ranges and subtracts the base of the one that fits: 0x1002 becomes index 2,
// "Callback set by caller". Negative values and gaps such as 24 or 0x1004 fall through to "Unknown
// status".
void TIpCustomRasDialer::GetStatusText(int32_t state, std::string& text) {
  if (state >= 0 && state < static_cast<int32_t>(kProgressTexts.size()))
    text = kProgressTexts[static_cast<size_t>(state)];
  else if (state >= 0x1000 && state < 0x1000 + static_cast<int32_t>(kPausedTexts.size()))
    text = kPausedTexts[static_cast<size_t>(state - 0x1000)];
  else if (state >= 0x2000 && state < 0x2000 + static_cast<int32_t>(kEndTexts.size()))
    text = kEndTexts[static_cast<size_t>(state - 0x2000)];
  else
    text = "Unknown status";
}
