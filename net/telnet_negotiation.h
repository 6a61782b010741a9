// Telnet option negotiation: the six option sets of a connection and the table that
// answers a received WILL, WONT, DO or DONT.
#pragma once

#include <bitset>
#include <cstdint>

struct TIpTelnetOptionSets {
  TIpTelnetOptionSets();
  std::bitset<256> LocalSupported;  // options this side agrees to enable
  std::bitset<256> LocalEnabled;
  std::bitset<256> LocalPending;    // this side asked and waits for the answer
  std::bitset<256> RemoteSupported; // options the peer may enable
  std::bitset<256> RemoteEnabled;
  std::bitset<256> RemotePending;
};

struct TIpTelnetAnswer {
  uint8_t Reply = 0;             // the command to send back with the option; 0 for none
  bool EnabledLocally = false;   // the option was just enabled on this side
};

// Applies a received negotiation command to the sets; commands other than WILL, WONT,
// DO and DONT change nothing.
TIpTelnetAnswer IpTelnetNegotiate(TIpTelnetOptionSets& sets, uint8_t command, uint8_t option);
