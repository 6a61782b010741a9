// The real servers the wrapper started, and scripted peers started by a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/engine_support/pump.h"
#include "tests/engine_support/scratch.h"
#include "tests/engine_support/script_peer.h"
#include "tests/engine_support/wine_paths.h"

// A PARLOX_* variable of the wrapper; a missing one fails the test (peers never skip).
std::string PeerEnv(const char* name);
// "127.0.0.1:<port>" of a PARLOX_*_PORT variable.
std::string PeerAddress(const char* port_variable);
// The port of a PARLOX_*_PORT variable.
uint16_t PeerPort(const char* port_variable);

// The Maildir of a dovecot user, emptied and filled with the given messages.
class Mailbox {
 public:
  explicit Mailbox(const std::string& user);
  void Fill(const std::vector<std::string>& messages);
  void Add(const std::string& message);
  // The messages left on the server (new and cur), sorted by name.
  std::vector<std::string> Messages() const;

 private:
  std::string dir_;  // Windows path of the Maildir, with "\"
};
