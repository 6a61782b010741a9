#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/pop3_session.h"
#include "engine/spool_files.h"
#include "engine/spool_writer.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "session_fixture.h"

namespace {

// One exchange of a scripted POP3 server: the command it waits for, JSON steps it then
// takes (optional), and its reply.
struct Exchange {
  std::string command;
  std::string reply;
  std::string then = "";
};

// A POP3 server as a script: the greeting, then for each command the reply.
std::string Pop3Script(const std::vector<Exchange>& dialogue) {
  std::string steps = "{\"send\": " + JsonString("+OK POP3 scripted\r\n") + "}";
  for (const Exchange& e : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(e.command + "\r\n") + "}";
    if (!e.then.empty()) steps += ", " + e.then;
    if (!e.reply.empty()) steps += ", {\"send\": " + JsonString(e.reply) + "}";
  }
  steps += ", {\"wait_eof\": true}, {\"record\": \"received\"}";
  return "{\"timeout\": 20, \"steps\": [" + steps + "]}";
}

const std::vector<Exchange> kLogon = {{"USER u", "+OK\r\n"}, {"PASS p", "+OK\r\n"}};

std::vector<Exchange> Logon(std::vector<Exchange> more) {
  std::vector<Exchange> all = kLogon;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// The reply to CAPA of a server that does not know it.
const Exchange kNoCapa = {"CAPA", "-ERR unknown command\r\n"};
const Exchange kPipelining = {"CAPA", "+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n"};

std::string Retrieved(int n) { return "+OK\r\nSubject: " + std::to_string(n) + "\r\n\r\nText\r\n.\r\n"; }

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

// A size past 2 GiB in the listing is a size like any other: with Pop3MaxLen set, that
// message is fetched in part, the others as usual.
TEST_F(Pop3Hostile, ListedSizesPast2GiBAreFetchedInPart) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 3000000000\r\n2 10\r\n.\r\n"},
                          kNoCapa,
                          {"TOP 1 50", Retrieved(1)},
                          {"RETR 2", Retrieved(2)},
                          {"QUIT", "+OK\r\n"}})));
  box->Pop3MaxLen = 1000;
  box->Pop3Keep = true;
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_TRUE(Said("Nachricht 1 (3000000000 Bytes) ist gr\xf6\xdf" "er als 1000 Bytes und wird nur teilweise geholt"))
      << SaidAll();
  EXPECT_TRUE(Said("Empfange Nachricht 2 von 2 Nachrichten")) << SaidAll();
  EXPECT_EQ(SpoolFiles(), (std::vector<std::string>{"m0.msg", "m1.msg"}));
  EXPECT_NE(ReadBytes(spool / "m0.msg").find("von Parlox"), std::string::npos);
}

TEST_F(Pop3Hostile, AServerWithLastFetchesOnlyWhatFollowsTheLastRead) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 3 30\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n3 10\r\n.\r\n"},
                          kNoCapa,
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
                          kNoCapa,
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
                          kNoCapa,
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
                          kNoCapa,
                          {"RETR 1", "+OK\r\nSubject: eins\r\n\r\nText\r\n.\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  CreateDir(spool / "m0.tmp");
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(Copy(said.back(), 1, 19), "Exception Thread 1:") << SaidAll();
  EXPECT_EQ(Received().find("DELE"), std::string::npos);
  EXPECT_EQ(SpoolFiles("*.msg"), std::vector<std::string>{});
}

// A later spool file cannot be written (its files are written while the next messages
// come): the session ends with the exception's text before any DELE, and the message
// saved before it is kept and reported.
TEST_F(Pop3Hostile, ALaterMessageThatCannotBeSavedStopsEveryDelete) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                          kNoCapa,
                          {"RETR 1", Retrieved(1)},
                          {"RETR 2", Retrieved(2)},
                          {"QUIT", "+OK\r\n"}})));
  CreateDir(spool / "m1.tmp");
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(Copy(said.back(), 1, 19), "Exception Thread 1:") << SaidAll();
  EXPECT_EQ(Received().find("DELE"), std::string::npos);
  EXPECT_EQ(SpoolFiles("*.msg"), std::vector<std::string>{"m0.msg"});
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].substr(0, saved[0].find('\x01')), spool / "m0.msg");
}

// Deletion waits for the last message: a DELE only follows messages on the disk.
TEST_F(Pop3Hostile, DeletesFollowTheLastSavedMessage) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                          kNoCapa,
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

// A server that lists PIPELINING gets the next requests before it replies: this one
// answers nothing until the third RETR has come. Texts, files and DELEs are those of one
// request at a time.
TEST_F(Pop3Hostile, APipeliningServerGetsTheRequestsAhead) {
  Serve(Pop3Script(Logon({{"STAT", "+OK 3 30\r\n"},
                          {"LIST", "+OK\r\n1 10\r\n2 10\r\n3 10\r\n.\r\n"},
                          kPipelining,
                          {"RETR 3", Retrieved(1) + Retrieved(2) + Retrieved(3)},
                          {"DELE 3", "+OK\r\n+OK\r\n+OK\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(said, ThreeFetchedAndDeleted());
  ASSERT_EQ(SpoolFiles(), (std::vector<std::string>{"m0.msg", "m1.msg", "m2.msg"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(ReadBytes(spool / ("m" + std::to_string(i) + ".msg")).find("Subject: " + std::to_string(i + 1)),
              std::string::npos);
  }
  EXPECT_NE(Received().find("RETR 1\r\nRETR 2\r\nRETR 3\r\nDELE 1\r\nDELE 2\r\nDELE 3\r\nQUIT\r\n"),
            std::string::npos);
}

// Without PIPELINING in the reply to CAPA (or without CAPA) the next request waits for
// the reply to the one before.
TEST_F(Pop3Hostile, OtherServersGetOneRequestAtATime) {
  for (const Exchange& capa : {kNoCapa, Exchange{"CAPA", "+OK\r\nTOP\r\nUIDL\r\n.\r\n"}}) {
    Serve(Pop3Script(Logon({{"STAT", "+OK 2 20\r\n"},
                            {"LIST", "+OK\r\n1 10\r\n2 10\r\n.\r\n"},
                            capa,
                            {"RETR 1", Retrieved(1), "{\"sleep_ms\": 300}, {\"record\": \"early\"}"},
                            {"RETR 2", Retrieved(2)},
                            {"QUIT", "+OK\r\n"}})));
    box->Pop3Keep = true;
    ASSERT_TRUE(Fetch()) << SaidAll();
    EXPECT_EQ(peer->WaitForFile("early").find("RETR 2"), std::string::npos) << capa.reply;
    EXPECT_EQ(SpoolFiles().size(), 2u) << capa.reply;
    Received();
    for (const std::string& name : SpoolFiles()) DeleteFile(spool / name);
  }
}

// A stop while the second of four requested messages arrives: the replies to the requests
// made ahead of it (a message, or a refusal) are dropped, and only the two saved are deleted.
TEST_F(Pop3Hostile, AStopDropsTheRepliesRequestedAheadOfIt) {
  for (const std::string& third : {Retrieved(3), std::string("-ERR gone\r\n")}) {
    said.clear();
    Serve(Pop3Script(Logon({{"STAT", "+OK 4 40\r\n"},
                            {"LIST", "+OK\r\n1 10\r\n2 10\r\n3 10\r\n4 10\r\n.\r\n"},
                            kPipelining,
                            {"RETR 4", Retrieved(1) + Retrieved(2) + third + Retrieved(4)},
                            {"DELE 2", "+OK\r\n+OK\r\n"},
                            {"QUIT", "+OK\r\n"}})));
    on_status = [](const std::string& text) {
      if (text == "Empfange Nachricht 2 von 4 Nachrichten") Running = false;
    };
    ASSERT_TRUE(Fetch()) << SaidAll();
    Running = true;
    EXPECT_EQ(said.back(), "Es wurden 2 Nachrichten empfangen/bearbeitet") << SaidAll();
    EXPECT_FALSE(Said("Empfange Nachricht 3 von 4 Nachrichten")) << SaidAll();
    ASSERT_EQ(SpoolFiles(), (std::vector<std::string>{"m0.msg", "m1.msg"})) << third;
    EXPECT_NE(ReadBytes(spool / "m1.msg").find("Subject: 2"), std::string::npos);
    const std::string received = Received();
    EXPECT_NE(received.find("DELE 1\r\nDELE 2\r\nQUIT\r\n"), std::string::npos) << received;
    EXPECT_EQ(received.find("DELE 3"), std::string::npos) << received;
    for (const std::string& name : SpoolFiles()) DeleteFile(spool / name);
  }
}

// A status line that is no POP3 reply (an empty line, a line without "+" or "-") ends the
// session as "-ERR" does, whether it answers a RETR or a DELE, one at a time or pipelined:
// nothing unsaved is deleted.
TEST_F(Pop3Hostile, AStatusLineThatIsNoReplyEndsTheSession) {
  struct Case {
    Exchange capa;
    const char* retr_reply;  // to RETR 1
    const char* dele_reply;  // to DELE 1
    const char* text;        // after "Error auf <server>: "
    size_t files;
  } cases[] = {
      {kNoCapa, "\r\n", "", "Empty", 0},
      {kNoCapa, "Nachricht folgt\r\n", "", "Unknown response", 0},
      {kPipelining, "Nachricht folgt\r\nSubject: 1\r\n\r\nText\r\n.\r\n", "", "Unknown response", 0},
      {kNoCapa, nullptr, "\r\n", "Empty", 1},
      {kPipelining, nullptr, "erledigt\r\n", "Unknown response", 1},
  };
  for (const Case& c : cases) {
    said.clear();
    std::vector<Exchange> dialogue = Logon({{"STAT", "+OK 1 10\r\n"}, {"LIST", "+OK\r\n1 10\r\n.\r\n"}, c.capa});
    dialogue.push_back({"RETR 1", c.retr_reply ? c.retr_reply : Retrieved(1)});
    if (!c.retr_reply) dialogue.push_back({"DELE 1", c.dele_reply});
    dialogue.push_back({"QUIT", "+OK\r\n"});
    Serve(Pop3Script(dialogue));
    ASSERT_TRUE(Fetch()) << c.text;
    EXPECT_EQ(said.back(), "Error auf " + box->Pop3Server + ": " + c.text) << SaidAll();
    EXPECT_EQ(SpoolFiles().size(), c.files) << SaidAll();
    const std::string received = Received();
    if (c.retr_reply) {
      EXPECT_EQ(received.find("DELE"), std::string::npos) << received;
    }
    EXPECT_NE(received.find("QUIT"), std::string::npos) << received;
    for (const std::string& name : SpoolFiles()) DeleteFile(spool / name);
  }
}

}  // namespace

namespace {

// More messages than spool files may be under way at once: each is reported in list
// order under its own name once durable, and the DELEs follow the last of them.
TEST_F(Pop3Hostile, ManyMessagesAreReportedInListOrderBeforeAnyDelete) {
  const int count = static_cast<int>(TSpoolWriter::kMaxUnderWay) + 6;
  std::string list = "+OK\r\n";
  for (int i = 1; i <= count; ++i) list += std::to_string(i) + " 10\r\n";
  std::vector<Exchange> dialogue =
      Logon({{"STAT", "+OK " + std::to_string(count) + " 700\r\n"}, {"LIST", list + ".\r\n"}, kNoCapa});
  for (int i = 1; i <= count; ++i) dialogue.push_back({"RETR " + std::to_string(i), Retrieved(i)});
  for (int i = 1; i <= count; ++i) dialogue.push_back({"DELE " + std::to_string(i), "+OK\r\n"});
  dialogue.push_back({"QUIT", "+OK\r\n"});
  Serve(Pop3Script(dialogue));
  ASSERT_TRUE(Fetch()) << SaidAll();
  EXPECT_EQ(said.back(), "Es wurden " + std::to_string(count) + " Nachrichten empfangen/bearbeitet");
  ASSERT_EQ(saved.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string name = "m" + std::to_string(i) + ".msg";
    EXPECT_EQ(saved[i].substr(0, saved[i].find('\x01')), spool / name);
    EXPECT_NE(saved[i].find("\x02" + std::to_string(i + 1) + "\x03"), std::string::npos) << saved[i];
    EXPECT_NE(ReadBytes(spool / name).find("Subject: " + std::to_string(i + 1) + "\r\n"), std::string::npos);
  }
  EXPECT_EQ(SpoolFiles("*.tmp"), std::vector<std::string>{});
  const std::string received = Received();
  EXPECT_LT(received.find("RETR " + std::to_string(count) + "\r\n"), received.find("DELE 1\r\n")) << received;
}

// A line longer than the line cap inside a message fetched in part (TOP) comes whole.
TEST_F(Pop3Hostile, ALongLineInsideAPartialFetchIsKeptWhole) {
  const std::string line(3 * 1024 * 1024, 'L');
  Serve(Pop3Script(Logon({{"STAT", "+OK 1 4000000\r\n"},
                          {"LIST", "+OK\r\n1 4000000\r\n.\r\n"},
                          kNoCapa,
                          {"TOP 1 50", "+OK\r\nSubject: lang\r\n\r\n" + line + "\r\n..danach\r\n.\r\n"},
                          {"QUIT", "+OK\r\n"}})));
  box->Pop3MaxLen = 1000;
  ASSERT_TRUE(Fetch()) << SaidAll();
  ASSERT_EQ(SpoolFiles().size(), 1u) << SaidAll();
  const std::string saved = ReadBytes(spool / SpoolFiles()[0]);
  EXPECT_NE(saved.find("\r\n\r\n" + line + "\r\n.danach\r\n"), std::string::npos);
  EXPECT_NE(saved.find("Der Rest dieser Nachricht wurde von Parlox"), std::string::npos);
  EXPECT_EQ(Received().find("DELE"), std::string::npos);
}

// A server that resets the connection (SO_LINGER 0) while requests are pipelined ahead:
// inside a RETR reply, just before the DELEs and inside the DELE replies. Whatever the
// next send or receive then meets, only the session ends, with its error line; what it
// saved is whole, nothing is left under ".tmp", and nothing unsaved is deleted. Repeated
// to meet the moments the reset can arrive at.
TEST_F(Pop3Hostile, AResetConnectionEndsOnlyTheSession) {
  constexpr int kMessages = 12;
  std::string list = "+OK\r\n";
  for (int i = 1; i <= kMessages; ++i) list += std::to_string(i) + " 40\r\n";
  std::string all;
  for (int i = 1; i <= kMessages; ++i) all += Retrieved(i);
  const std::string half_second = Retrieved(2).substr(0, Retrieved(2).size() / 2);
  const auto send = [](const std::string& text) { return "{\"send\": " + JsonString(text) + "}"; };
  const auto recv = [](const std::string& text) { return "{\"recv_until\": " + JsonString(text) + "}"; };
  struct Case {
    const char* name;
    std::string steps;  // after LIST and CAPA
    int saved_at_most;
  } cases[] = {
      {"inside a RETR reply", recv("RETR 8\r\n") + ", " + send(Retrieved(1) + half_second), 1},
      {"before the DELEs",
       recv("RETR 8\r\n") + ", " + send(all.substr(0, all.size() / 2)) + ", " + recv("RETR 12\r\n") + ", " +
           send(all.substr(all.size() / 2)),
       kMessages},
      {"inside the DELE replies",
       recv("RETR 8\r\n") + ", " + send(all.substr(0, all.size() / 2)) + ", " + recv("RETR 12\r\n") + ", " +
           send(all.substr(all.size() / 2)) + ", " + recv("DELE 3\r\n") + ", " + send("+OK\r\n+OK\r\n"),
       kMessages},
  };
  for (const Case& c : cases) {
    for (int round = 0; round < 8; ++round) {
      said.clear();
      saved.clear();
      std::string steps = send("+OK POP3 scripted\r\n");
      for (const Exchange& e : Logon({{"STAT", "+OK 12 480\r\n"}, {"LIST", list + ".\r\n"}, kPipelining})) {
        steps += ", " + recv(e.command + "\r\n") + ", " + send(e.reply);
      }
      Serve("{\"timeout\": 20, \"steps\": [" + steps + ", " + c.steps + ", {\"reset\": true}]}");
      ASSERT_TRUE(Fetch()) << c.name << "\n" << SaidAll();
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back().rfind("Error: ", 0), 0u) << c.name << "\n" << SaidAll();
      for (const std::string& text : said) EXPECT_EQ(text.find("Exception"), std::string::npos) << c.name;
      EXPECT_TRUE(SpoolFiles("*.tmp").empty()) << c.name;
      const std::vector<std::string> files = SpoolFiles("m*.msg");
      EXPECT_LE(files.size(), static_cast<size_t>(c.saved_at_most)) << c.name;
      EXPECT_EQ(saved.size(), files.size()) << c.name;
      for (size_t i = 0; i < saved.size(); ++i) {
        const std::string text = ReadBytes(saved[i].substr(0, saved[i].find('\x01')));
        EXPECT_EQ(text.substr(text.find("DATA\r\n") + 6), "Subject: " + std::to_string(i + 1) + "\r\n\r\nText\r\n")
            << c.name << " " << saved[i];
      }
      for (const std::string& name : SpoolFiles()) DeleteFile(spool / name);
    }
  }
}

}  // namespace
