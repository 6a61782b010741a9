/*
 * Builds the JSON script that a scripted peer plays, and reads files and directory listings back
 * for comparison. Each Dialogue call appends one single-key object to the same comma-separated
 * string and returns the same object, so the order of a chain is the order of its steps. Script
 * only wraps that string, so a Dialogue can still grow afterwards.
 */
#include "peer_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // This also drops "." and "..", which the pattern matches.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (::FindNextFileA(h, &data));
  ::FindClose(h);
  return names;
}

namespace {

// The value goes in as it stands, so callers quote text with JsonString first; Step("sleep_ms",
// "200") gives {"sleep_ms": 200}.
std::string Step(const std::string& kind, const std::string& value) {
  return "{\"" + kind + "\": " + value + "}";
}

}  // namespace

Dialogue& Dialogue::Send(const std::string& bytes) {
  steps_ += (steps_.empty() ? "" : ", ") + Step("send", JsonString(bytes));
  return *this;
}

Dialogue& Dialogue::Await(const std::string& text) {
  steps_ += (steps_.empty() ? "" : ", ") + Step("recv_until", JsonString(text));
  return *this;
}

Dialogue& Dialogue::SleepMs(int ms) {
  steps_ += (steps_.empty() ? "" : ", ") + Step("sleep_ms", std::to_string(ms));
  return *this;
}

Dialogue& Dialogue::SendBig(int bytes) {
  steps_ += (steps_.empty() ? "" : ", ") + Step("send_big", "{\"bytes\": " + std::to_string(bytes) + "}");
  return *this;
}

Dialogue& Dialogue::Record(const std::string& name) {
  steps_ += (steps_.empty() ? "" : ", ") + Step("record", JsonString(name));
  return *this;
}

Dialogue& Dialogue::WaitEof() {
  steps_ += (steps_.empty() ? "" : ", ") + Step("wait_eof", "true");
  return *this;
}

std::string Dialogue::Script(int timeout_seconds) const {
  return "{\"timeout\": " + std::to_string(timeout_seconds) + ", \"steps\": [" + steps_ + "]}";
}
