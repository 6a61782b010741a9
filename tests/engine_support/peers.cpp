/*
 * Gives tests the addresses of the running servers, read from environment variables, and direct
 * access to a user's Maildir on disk. Messages are placed and read back as files, so a test can
 * set up and inspect a mailbox without speaking the mail protocol.
 */
#include "tests/engine_support/peers.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"

std::string PeerEnv(const char* name) {
  char buffer[4096];
  DWORD n = ::GetEnvironmentVariableA(name, buffer, sizeof buffer);
  // The call returns 0 for a missing or empty variable and the needed size when the buffer is too
  // small. Both record a failure, but the caller goes on with an empty string, which PeerPort
  // turns into port 0.
  if (n == 0 || n >= sizeof buffer) {
    ADD_FAILURE() << name << " is not set: run the tests through ctest (their wrapper starts the servers)";
    return std::string();
  }
  return std::string(buffer, n);
}

std::string PeerAddress(const char* port_variable) { return "127.0.0.1:" + PeerEnv(port_variable); }

uint16_t PeerPort(const char* port_variable) {
  return static_cast<uint16_t>(std::atoi(PeerEnv(port_variable).c_str()));
}

Mailbox::Mailbox(const std::string& user) {
  std::string maildir = PeerEnv("PARLOX_POP3_MAILDIR");  // .../mail/tester/Maildir
  // The 6 is the length of "/mail/", so ".../mail/tester/Maildir" is cut after that part and
  // continued with the given user.
  maildir = maildir.substr(0, maildir.rfind("/mail/") + 6) + user + "/Maildir";
  dir_ = IncludeTrailingPathDelimiter(WinePath(maildir));
}

void Mailbox::Fill(const std::vector<std::string>& messages) {
  for (const char* sub : {"new\\", "cur\\"}) {
    for (const TSearchRec& f : FindFiles(dir_ + sub + "*")) DeleteFile(dir_ + sub + f.Name);
  }
  for (const std::string& m : messages) Add(m);
}

void Mailbox::Add(const std::string& message) {
  // Maildir names sort in the order the messages were added.
  static int serial = 0;
  ++serial;
  std::string name = Format("%d.M%d.P%d.test", 1800000000 + serial, serial, static_cast<int>(::GetCurrentProcessId()));
  // The message is written in "tmp" and then moved to "new", so the server does not find it half
  // written.
  WriteBytes(dir_ + "tmp\\" + name, message);
  RenameFile(dir_ + "tmp\\" + name, dir_ + "new\\" + name);
}

std::vector<std::string> Mailbox::Messages() const {
  std::vector<std::string> names;
  for (const char* sub : {"new\\", "cur\\"}) {
    for (const TSearchRec& f : FindFiles(dir_ + sub + "*")) names.push_back(ReadBytes(dir_ + sub + f.Name));
  }
  return names;
}
