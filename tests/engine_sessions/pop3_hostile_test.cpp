#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/pop3_session.h"
#include "engine/spool_files.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "session_fixture.h"

namespace {

// A POP3 server as a script: the greeting, then for each command the reply.
std::string Pop3Script(const std::vector<std::pair<std::string, std::string>>& dialogue) {
  std::string steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  for (const auto& [command, reply] : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(command + "\r\n") + "}";
    if (!reply.empty()) steps += ", {\"send\": " + JsonString(reply) + "}";
  }
  steps += ", {\"wait_eof\": true}, {\"record\": \"received\"}";
  return "{\"timeout\": 20, \"steps\": [" + steps + "]}";
}

const std::vector<std::pair<std::string, std::string>> kLogon = {
    {"USER u", "+OK\r\n"}, {"PASS p", "+OK\r\n"}};

std::vector<std::pair<std::string, std::string>> Logon(std::vector<std::pair<std::string, std::string>> more) {
  std::vector<std::pair<std::string, std::string>> all = kLogon;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

class Pop3Hostile : public SessionTest {
 protected:
  void Serve(const std::string& script) {
    peer = std::make_unique<ScriptPeer>(script);
    box->Pop3Server = peer->Address();
    box->Pop3User = "u";
    box->Pop3Pass = "p";
    SpoolFileCounter = 0;
  }
  bool Fetch() { return RunSession(std::make_unique<TXPPOP3Client>()); }
  std::string Received() { return peer->WaitForFile("received"); }
  std::unique_ptr<ScriptPeer> peer;
};

TEST_F(Pop3Hostile, AListingThatCannotBeTrustedEndsTheSession) {
  struct Case {
    const char* stat;
    const char* list;
    std::string error;
  } cases[] = {
      {"+OK 3 30\r\n", "+OK\r\n1 10\r\n2 10\r\n.\r\n", "STAT meldet 3 Nachrichten, LIST nur 2"},
      {"+OK 2 20\r\n", "+OK\r\n1 10\r\n2\r\n.\r\n", "Ung\xfcltige LIST-Zeile \"2\""},
      {"+OK 1 10\r\n", "+OK\r\neins 10\r\n.\r\n", "Ung\xfcltige LIST-Zeile \"eins 10\""},
      {"+OK viele 10\r\n", "+OK\r\n1 10\r\n.\r\n", "STAT nennt keine Anzahl"},
  };
  for (const Case& c : cases) {
    said.clear();
    Serve(Pop3Script(Logon({{"STAT", c.stat}, {"LIST", c.list}, {"QUIT", "+OK\r\n"}})));
    ASSERT_TRUE(Fetch()) << c.error;
    EXPECT_EQ(said.back(), "Error auf " + box->Pop3Server + ": " + c.error) << SaidAll();
    const std::string received = Received();
    EXPECT_EQ(received.find("RETR"), std::string::npos) << received;
    EXPECT_NE(received.find("QUIT"), std::string::npos) << received;
  }
}

TEST_F(Pop3Hostile, AServerWithLastFetchesOnlyWhatFollowsTheLastRead) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 3 30\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n3 10\r\n.\r\n"},
                          {"LAST", "+OK 2\r\n"},
                          {"RETR 3", "+OK\r\nSubject: drei\r\n\r\nText\r\n.\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  box->Pop3Keep = box->Pop3OnlyNew = true;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_TRUE(Said("Empfange Nachricht 3 von 3 Nachrichten")) << SaidAll();
  ASSERT_EQ(SpoolFiles(), std::vector<std::string>{"m0.msg"});
  EXPECT_NE(ReadBytes(spool / "m0.msg").find("Subject: drei\r\n\r\nText\r\n"), std::string::npos);
  EXPECT_FALSE(FileExists(dir / "box.uidl"));
}

// The server falls silent in the middle of a message: the session ends at its idle time,
// nothing half-received is written and nothing is deleted.
TEST_F(Pop3Hostile, ASilentServerEndsTheSessionAndLosesNothing) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                          {"RETR 1", "+OK\r\nSubject: eins\r\n\r\nText\r\n.\r\n"},
                          {"RETR 2", "+OK\r\nSubject: zwei\r\n\r\nhalb"}})));
  box->Pop3Timeout = 1;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(said.back(), "Error: Socket Timeout");
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{"m0.msg"});
  EXPECT_EQ(Received().find("DELE"), std::string::npos);
}

TEST_F(Pop3Hostile, ARefusedRetrieveEndsTheSessionWithTheServersText) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 1 10\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n.\r\n"},
                          {"RETR 1", "-ERR no such message\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(said.back(), "Error auf " + box->Pop3Server + ": no such message");
  EXPECT_TRUE(SpoolFiles().empty());
}

// The spool file cannot be written: the session ends with the exception's text, and no
// DELE goes out for mail that was never saved.
TEST_F(Pop3Hostile, AMessageThatCannotBeSavedIsNotDeleted) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                          {"RETR 1", "+OK\r\nSubject: eins\r\n\r\nText\r\n.\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  CreateDir(spool / "m0.tmp");
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(Copy(said.back(), 1, 19), "Exception Thread 1:") << SaidAll();
  EXPECT_EQ(Received().find("DELE"), std::string::npos);
  EXPECT_EQ(SpoolFiles("*.msg"), std::vector<std::string>{});
}

// Deletion waits for the last message: a DELE only follows messages on the disk.
TEST_F(Pop3Hostile, DeletesFollowTheLastSavedMessage) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                          {"RETR 1", "+OK\r\nSubject: eins\r\n\r\n..Punkt\r\n.\r\n"},
                          {"RETR 2", "+OK\r\nSubject: zwei\r\n\r\nText\r\n.\r\n"},
                          {"DELE 1", "+OK\r\n"},
                          {"DELE 2", "+OK\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  ASSERT_TRUE(Fetch()) << SaidAll();
  const std::string received = Received();
  EXPECT_LT(received.find("RETR 2"), received.find("DELE 1")) << received;
  EXPECT_NE(received.find("DELE 2\r\nQUIT\r\n"), std::string::npos) << received;
  EXPECT_NE(ReadBytes(spool / "m0.msg").find("\r\n.Punkt\r\n"), std::string::npos);
}

}  // namespace
