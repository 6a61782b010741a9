// The peers of the client tests, the files their real servers deliver, and scripted
// dialogues for the hostile peers.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/engine_support/peers.h"

// The whole content of a file, "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The names of the plain files in a directory (Windows path, no trailing "\").
std::vector<std::string> FilesIn(const std::string& dir);

// A server's side of a dialogue for ScriptPeer: what it sends, and what it waits for
// before it goes on. Every wait and the whole run are bounded by the script's timeout.
class Dialogue {
 public:
  Dialogue& Send(const std::string& bytes);
  // Waits until the client has sent `text` (anywhere in what it sent so far).
  Dialogue& Await(const std::string& text);
  Dialogue& SleepMs(int ms);
  // N bytes without a line end.
  Dialogue& SendBig(int bytes);
  // Writes everything received so far to the peer's file `name`.
  Dialogue& Record(const std::string& name);
  Dialogue& WaitEof();
  std::string Script(int timeout_seconds = 20) const;

 private:
  std::string steps_;
};
