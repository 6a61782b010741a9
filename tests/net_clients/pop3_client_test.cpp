/*
 * Runs the POP3 client against a live dovecot server and against peers that play a fixed dialogue,
 * and checks its events, its state and the bytes exchanged. The fixture's handlers write into
 * plain vectors; a test starts a request, pumps messages until a vector or a state shows the
 * result, and then compares. LogOnAndList takes the client through logon, STAT and LIST, and
 * LoggedOn scripts the server's half of that same exchange. Waits that look at the last response
 * need an entry the previous step did not already leave there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "net/pop3_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// A client with every event recorded, against dovecot or a scripted peer.
class Pop3Fixture : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // A fresh client, nothing recorded.
  void Reset() {
    responses.clear();
    // -1 means that no task has completed; LogOnAndList waits for a value of 0 or more, so it
    // works once after each Reset.
    completed_task = -1;
    task_lines.clear();
    messages.clear();
    subjects.clear();
    errors.clear();
    client = std::make_unique<TIpPop3Client>(nullptr);
    client->UserName = "tester";
    client->Password = "secret";
    // An entry is the state's name and the reply code, such as "psPass -ERR"; the reply's text is
    // dropped.
    client->OnResponse = TIpPop3ResponseEvent::FromCallable(
        [this](TIpCustomPop3Client*, TIpPop3States to, const std::string& code, const std::string&) {
          responses.push_back(std::string(TIpCustomPop3Client::StateName(to)) + " " + code);
        });
    client->OnTaskComplete = TIpPop3TaskCompleteEvent::FromCallable(
        [this](TIpCustomPop3Client*, uint8_t task, TStringList* list) {
          completed_task = task;
          task_lines.clear();
          for (int i = 0; i < list->Count(); ++i) task_lines.push_back(list->Strings(i));
        });
    client->OnMessage = TIpPop3MessageEvent::FromCallable([this](TIpCustomPop3Client*, TIpMailMessage* m) {
      messages.push_back(Text(m));
      subjects.push_back(m->Subject);
    });
    client->OnError = TIpErrorEvent::FromCallable(
        [this](TObject*, SOCKET, int code, const std::string&) { errors.push_back(code); });
  }
  // The client is declared before the vectors and would be destroyed after them. Destroying it
  // here keeps a handler that fires during its destruction from writing into vectors that are
  // gone.
  void TearDown() override { client.reset(); }

  static std::string Text(TIpMailMessage* m) {
    std::string text;
    // Reading starts from the top wherever the message stood, and each line gets its CRLF back, so
    // the result can be compared byte for byte with a stored file.
    m->SetPosition(0);
    while (!m->AtEnd()) text += m->ReadLine() + "\r\n";
    return text;
  }
  void LogOnAndList(const std::string& address) {
    client->GetMailboxList(address);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
    ASSERT_TRUE(PumpUntil([&] { return completed_task >= 0; })) << "no task completion";
  }
  void LogOnAndList() { LogOnAndList(PeerAddress("PARLOX_POP3_PORT")); }
  bool Responded(const std::string& entry) const {
    return std::find(responses.begin(), responses.end(), entry) != responses.end();
  }
  // A seeded message as dovecot keeps it (it moves files from new to cur on access).
  static std::string MaildirFile(int n) {
    const std::string box = WinePath(PeerEnv("PARLOX_POP3_MAILDIR"));
    // For n = 1 the prefix is "1700000001.M1.localhost". Only the start of a name is compared,
    // since flags may follow it, and n must stay a single digit to keep the length of the time
    // part.
    const std::string prefix = "170000000" + IntToStr(n) + ".M" + IntToStr(n) + ".localhost";
    for (const char* sub : {"\\new", "\\cur"})
      for (const std::string& name : FilesIn(box + sub))
        if (name.compare(0, prefix.size(), prefix) == 0) return ReadWholeFile(box + sub + "\\" + name);
    // This records the failure without leaving the function, so the caller still gets a string to
    // compare.
    ADD_FAILURE() << "no maildir file " << prefix;
    return "";
  }

  std::unique_ptr<TIpPop3Client> client;
  std::vector<std::string> responses;
  int completed_task = -1;
  std::vector<std::string> task_lines;
  std::vector<std::string> messages;
  std::vector<std::string> subjects;
  std::vector<int> errors;
};

// --- Against dovecot -----------------------------------------------------------------

TEST_F(Pop3Fixture, UserPassLogonListsTheMailbox) {
  LogOnAndList();
  EXPECT_EQ(completed_task, ptList);
  EXPECT_EQ(client->MessageCount(), 3);
  ASSERT_EQ(task_lines.size(), 3u);
  size_t total = 0;
  for (int n = 1; n <= 3; ++n) {
    const size_t size = MaildirFile(n).size();
    total += size;
    // A list line is the number and the size in bytes, so a stored file of 160 bytes as message 1
    // gives "1 160". The sum of the same sizes must equal what STAT reported.
    EXPECT_EQ(task_lines[n - 1], IntToStr(n) + " " + IntToStr(static_cast<int>(size)));
  }
  EXPECT_EQ(client->MailboxSize(), static_cast<int32_t>(total));
  EXPECT_EQ(responses, std::vector<std::string>({"psConnect +OK", "psUser +OK", "psPass +OK", "psStat +OK",
                                                 "psList +OK"}));
  EXPECT_FALSE(client->AuthState());
  EXPECT_EQ(client->State(), psList);
}

// State changes arrive later, through the component's own window, in order.
TEST_F(Pop3Fixture, StateChangesArriveInOrder) {
  std::vector<TIpPop3States> states;
  client->OnStateChange =
      TIpPop3StateChangeEvent::FromCallable([&](TIpCustomPop3Client*, TIpPop3States s) { states.push_back(s); });
  LogOnAndList();
  // The task can complete before the last state change is delivered, hence the second wait.
  ASSERT_TRUE(PumpUntil([&] { return states.size() >= 5; }));
  EXPECT_EQ(states, std::vector<TIpPop3States>({psConnect, psUser, psPass, psStat, psList}));
}

TEST_F(Pop3Fixture, ApopLogonUsesTheGreetingTimestamp) {
  client->EncryptedLogon = true;
  LogOnAndList();
  EXPECT_EQ(completed_task, ptList);
  // This has to stop the test, because front() and back() on an empty string are undefined.
  ASSERT_FALSE(client->Timestamp().empty());
  EXPECT_EQ(client->Timestamp().front(), '<');
  EXPECT_EQ(client->Timestamp().back(), '>');
  EXPECT_TRUE(Responded("psApop +OK"));
  EXPECT_FALSE(Responded("psUser +OK"));
}

TEST_F(Pop3Fixture, RetrievedMessagesEqualTheStoredFiles) {
  LogOnAndList();
  for (int n = 1; n <= 3; ++n) {
    client->Retrieve(n);
    // One retrieval adds one message, so the count reaches n only when message n itself has
    // arrived.
    ASSERT_TRUE(PumpUntil([&] { return messages.size() == static_cast<size_t>(n); }));
    EXPECT_EQ(messages.back(), MaildirFile(n)) << "message " << n;
    EXPECT_EQ(subjects.back(), "Test message " + IntToStr(n));
  }
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, TopGivesTheHeadAndFirstLines) {
  LogOnAndList();
  std::string subject, text;
  client->OnTop = TIpPop3TopEvent::FromCallable([&](TIpCustomPop3Client*, TIpMailMessage* m) {
    subject = m->Subject;
    text = Text(m);
  });
  client->Top(2, 1);
  // The handler sets the subject and the text in one call, so the text is there too once the
  // subject is seen.
  ASSERT_TRUE(PumpUntil([&] { return !subject.empty(); }));
  EXPECT_EQ(subject, "Test message 2");
  // Top(2, 1) asks for one body line. Checking the end of the text shows that the blank line and
  // that one line came, and no second one.
  EXPECT_TRUE(text.ends_with("\r\n\r\nBody line 1 of message 2\r\n")) << text;
  EXPECT_EQ(client->State(), psTop);
  // The single-line reply after a TOP is taken as one.
  client->Delete(2);
  ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psDele +OK"; }));
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, WrongPasswordGivesErrAndNoCompletion) {
  client->Password = "wrong";
  // LogOnAndList would not do here: it waits for a completion, and a refused logon gives none.
  client->GetMailboxList(PeerAddress("PARLOX_POP3_PORT"));
  ASSERT_TRUE(PumpUntil([&] { return !responses.empty() && responses.back() == "psPass -ERR"; }));
  // Gives a completion that should not come the time to show itself; without it the check for -1
  // would prove little.
  PumpFor(200);
  EXPECT_EQ(completed_task, -1);
  EXPECT_EQ(client->State(), psNoOp);
  EXPECT_EQ(client->Task(), ptNone);
  EXPECT_TRUE(client->AuthState());
  EXPECT_THROW(client->Retrieve(1), EIpPop3Exception);
}

TEST_F(Pop3Fixture, LastIsRefusedByDovecot) {
  LogOnAndList();
  client->SendCommand("LAST", false);
  // A command given to SendCommand is reported under psSpecial, and the refusal brings the state
  // back to psNoOp.
  ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psSpecial -ERR"; }));
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, EmptyMailboxListsNothing) {
  client->UserName = PeerEnv("PARLOX_POP3_EMPTY_USER");
  LogOnAndList();
  EXPECT_EQ(completed_task, ptList);
  EXPECT_EQ(client->MessageCount(), 0);
  EXPECT_TRUE(task_lines.empty());
}

TEST_F(Pop3Fixture, DeleteAndQuitEmptyTheMailbox) {
  // A mailbox of its own, because the messages are really deleted and other tests count on theirs.
  client->UserName = PeerEnv("PARLOX_POP3_SPARE_USER");
  LogOnAndList();
  for (int n = 1; n <= 3; ++n) {
    client->Delete(n);
    ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psDele +OK"; }));
    // Covers the last "psDele +OK"; otherwise the next round's wait would be met at once by the
    // reply of the round before.
    responses.push_back("-");
  }
  client->Quit();
  // POP3 removes marked messages only when the session ends with QUIT, so the directories are
  // looked at after the connection has closed.
  ASSERT_TRUE(PumpUntil([&] { return !client->GetConnected(); }));
  EXPECT_EQ(responses.back(), "psQuit +OK");
  const std::string box = WinePath(PeerEnv("PARLOX_PEER_ROOT") + "/dovecot/mail/spare/Maildir");
  EXPECT_TRUE(FilesIn(box + "\\new").empty());
  EXPECT_TRUE(FilesIn(box + "\\cur").empty());
}

// Pipelined requests give every event and text that one-at-a-time requests give, in
// the same order; a refused one in the middle included.
TEST_F(Pop3Fixture, PipelinedRequestsEqualLockStepOnes) {
  LogOnAndList();
  // All three handlers write into this one log, so the order between replies and texts is compared
  // as well. They replace the fixture's handlers, and responses and messages no longer grow.
  std::vector<std::string> events;
  client->OnResponse = TIpPop3ResponseEvent::FromCallable(
      [&](TIpCustomPop3Client*, TIpPop3States to, const std::string& code, const std::string&) {
        events.push_back(std::string(TIpCustomPop3Client::StateName(to)) + " " + code);
      });
  client->OnMessage = TIpPop3MessageEvent::FromCallable(
      [&](TIpCustomPop3Client*, TIpMailMessage* m) { events.push_back("message " + Text(m)); });
  client->OnTop = TIpPop3TopEvent::FromCallable(
      [&](TIpCustomPop3Client*, TIpMailMessage* m) { events.push_back("top " + Text(m)); });
  auto request = [&](int i) {
    switch (i) {
      case 0: client->Retrieve(1); break;
      // The mailbox holds three messages, so number 9 is the refused request in the middle.
      case 1: client->Retrieve(9); break;
      case 2: client->Top(3, 1); break;
      default: client->Retrieve(2); break;
    }
  };
  for (int i = 0; i < 4; ++i) {
    const size_t before = events.size();
    request(i);
    // Both conditions are needed: the request's reply must be in, and it must have left an event.
    ASSERT_TRUE(PumpUntil([&] { return client->OutstandingRequests() == 0 && events.size() > before; }));
  }
  const std::vector<std::string> lock_step = events;
  events.clear();
  for (int i = 0; i < 4; ++i) request(i);
  // No messages were pumped between the four calls, so none of their replies has been handled yet.
  EXPECT_EQ(client->OutstandingRequests(), 4u);
  ASSERT_TRUE(PumpUntil([&] { return events.size() >= lock_step.size(); }));
  EXPECT_EQ(events, lock_step);
  EXPECT_EQ(client->OutstandingRequests(), 0u);
  EXPECT_EQ(client->State(), psNoOp);
}

TEST(Pop3Guards, TransactionCommandsRaiseBeforeLogon) {
  TIpPop3Client client(nullptr);
  // Nothing is pumped after this call, so the client stays in the authorization state whether or
  // not the port answers.
  client.ConnectForTask("127.0.0.1:1");
  EXPECT_THROW(client.Retrieve(1), EIpPop3Exception);
  EXPECT_THROW(client.List(), EIpPop3Exception);
  EXPECT_THROW(client.Top(1, 50), EIpPop3Exception);
  try {
    client.Delete(1);
    ADD_FAILURE() << "DELE before logon";
  } catch (const EIpPop3Exception& e) {
    EXPECT_EQ(e.Message(), "DELE can not be called in authentication state");
  }
}

// --- Exact bytes and hostile replies from scripted peers --------------------------------

Dialogue LoggedOn(const std::string& greeting, const std::string& stat, const std::string& list) {
  // The awaited lines hold the fixture's user name and password; a test that changes those would
  // leave the peer waiting until its timeout. The replies are passed whole, with their line ends.
  // The chain yields a reference to a temporary, which returning by value copies, so callers can
  // append steps.
  return Dialogue()
      .Send(greeting)
      .Await("USER tester\r\n")
      .Send("+OK\r\n")
      .Await("PASS secret\r\n")
      .Send("+OK Logged in.\r\n")
      .Await("STAT\r\n")
      .Send(stat)
      .Await("LIST\r\n")
      .Send(list);
}

TEST_F(Pop3Fixture, ApopSendsTheDigestOfTimestampAndPassword) {
  // The pause before recording lets anything sent after the first line show up in the file. The
  // digest is the MD5 of the timestamp, brackets included, followed directly by the password; the
  // words after ">" must not enter it.
  ScriptPeer peer(Dialogue()
                      .Send("+OK POP3 server ready <1896.697170952@dbc.mtview.ca.us> and more\r\n")
                      .Await("\r\n")
                      .SleepMs(200)
                      .Record("received")
                      .Script());
  client->UserName = "mrose";
  client->Password = "tanstaaf";
  client->EncryptedLogon = true;
  client->GetMailboxList(peer.Address());
  EXPECT_EQ(peer.WaitForFile("received"), "APOP mrose c4c9334bac560ecc979e58001b3e22fb\r\n");
  EXPECT_EQ(client->Timestamp(), "<1896.697170952@dbc.mtview.ca.us>");
}

TEST_F(Pop3Fixture, ErrAfterRetrResetsAndStatusLikeDataStaysData) {
  ScriptPeer peer(LoggedOn("+OK ready\r\n", "+OK 2 320\r\n", "+OK\r\n1 160\r\n2 160\r\n.\r\n")
                      .Await("RETR 1\r\n")
                      .Send("-ERR no such message\r\n")
                      .Await("RETR 2\r\n")
                      .Send("+OK 160 octets\r\nSubject: two\r\n\r\n+OK not a status\r\n-ERR neither\r\n"
                            "..two dots\r\n.\r\n")
                      .WaitEof()
                      .Script());
  LogOnAndList(peer.Address());
  EXPECT_EQ(client->MessageCount(), 2);
  EXPECT_EQ(client->MailboxSize(), 320);
  client->Retrieve(1);
  ASSERT_TRUE(PumpUntil([&] { return responses.back() == "psRetr -ERR"; }));
  EXPECT_EQ(client->State(), psNoOp);
  EXPECT_EQ(client->Task(), ptNone);
  EXPECT_TRUE(messages.empty());
  client->Retrieve(2);
  ASSERT_TRUE(PumpUntil([&] { return !messages.empty(); }));
  // Only the lone dot ends the message, and one leading dot is taken off a stuffed line: "..two
  // dots" arrives as ".two dots". Lines beginning with +OK or -ERR stay text, because the real
  // status line has already been read.
  EXPECT_EQ(messages[0], "Subject: two\r\n\r\n+OK not a status\r\n-ERR neither\r\n.two dots\r\n");
  EXPECT_EQ(subjects[0], "two");
}

// RETR, TOP and DELE go out behind each other at once; any other command waits for the
// replies before it, and what follows it waits for its reply.
TEST_F(Pop3Fixture, OtherCommandsWaitTheirTurn) {
  const std::string reply = "+OK\r\nSubject: s\r\n\r\nbody\r\n.\r\n";
  // The replies to RETR 1 and DELE 2 are held back until "first" is written, so NOOP would show up
  // there if it had not waited. In the same way "second" is written before NOOP is answered and
  // would show an early RETR 3.
  ScriptPeer peer(LoggedOn("+OK ready\r\n", "+OK 3 300\r\n", "+OK\r\n1 100\r\n2 100\r\n3 100\r\n.\r\n")
                      .Await("DELE 2\r\n")
                      .SleepMs(200)
                      .Record("first")
                      .Send(reply + "+OK 2 deleted\r\n")
                      .Await("NOOP\r\n")
                      .SleepMs(200)
                      .Record("second")
                      .Send("+OK\r\n")
                      .Await("RETR 3\r\n")
                      .Send(reply)
                      .WaitEof()
                      .Script());
  LogOnAndList(peer.Address());
  responses.clear();
  client->Retrieve(1);
  client->Delete(2);
  client->SendCommand("NOOP", false);
  client->Retrieve(3);
  // Requests that are still held back count as well as those already sent.
  EXPECT_EQ(client->OutstandingRequests(), 4u);
  const std::string first = peer.WaitForFile("first");
  EXPECT_TRUE(first.ends_with("LIST\r\nRETR 1\r\nDELE 2\r\n")) << first;
  const std::string second = peer.WaitForFile("second");
  EXPECT_TRUE(second.ends_with("DELE 2\r\nNOOP\r\n")) << second;
  ASSERT_TRUE(PumpUntil([&] { return messages.size() == 2; }));
  EXPECT_EQ(responses, std::vector<std::string>({"psRetr +OK", "psDele +OK", "psSpecial +OK", "psRetr +OK"}));
}

TEST_F(Pop3Fixture, StatNumbersThatDoNotParseGiveMinusOne) {
  struct Case {
    const char* stat;
    int32_t count;
    int32_t size;
  } cases[] = {{"+OK 3 594\r\n", 3, 594}, {"+OK 3\r\n", 3, -1}, {"+OK x 9\r\n", -1, 9}, {"+OK\r\n", -1, -1}};
  for (const Case& c : cases) {
    Reset();
    ScriptPeer peer(LoggedOn("+OK ready\r\n", c.stat, "+OK\r\n.\r\n").WaitEof().Script());
    LogOnAndList(peer.Address());
    EXPECT_EQ(client->MessageCount(), c.count) << c.stat;
    EXPECT_EQ(client->MailboxSize(), c.size) << c.stat;
    // The peer is local to this round and goes after this line, so the client is gone before its
    // server is.
    client.reset();
  }
}

TEST_F(Pop3Fixture, ServerThatIsNoPop3ServerGetsNoLogon) {
  ScriptPeer peer(Dialogue()
                      .Send("HTTP/1.1 400 Bad Request\r\n")
                      .SleepMs(500)
                      .Record("received")
                      .Script());
  client->GetMailboxList(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return !responses.empty(); }));
  // A greeting that is neither +OK nor -ERR is reported with the code "000", and the empty file
  // shows that no command followed it.
  EXPECT_EQ(responses[0], "psConnect 000");
  EXPECT_EQ(client->Task(), ptNone);
  EXPECT_EQ(peer.WaitForFile("received"), "");
}

TEST_F(Pop3Fixture, MegabyteStatusLineIsAnErrorThatEndsTheTask) {
  ScriptPeer peer(Dialogue()
                      .Send("+OK ready\r\n")
                      .Await("USER tester\r\n")
                      .Send("+OK ")
                      .SendBig(1100000)
                      .Send("\r\n")
                      .WaitEof()
                      .Script());
  client->GetMailboxList(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return completed_task >= 0; }));
  // The failed task still completes, with its own code in place of ptList, so code waiting for the
  // completion does not wait for ever.
  EXPECT_EQ(completed_task, kPop3TaskFailed);
  EXPECT_EQ(errors, std::vector<int>({kIpErrLineTooLong}));
  EXPECT_EQ(client->State(), psNoOp);
}

TEST_F(Pop3Fixture, ServerSilentMidMessageEndsInIdleTimeout) {
  ScriptPeer peer(LoggedOn("+OK ready\r\n", "+OK 1 500\r\n", "+OK\r\n1 500\r\n.\r\n")
                      .Await("RETR 1\r\n")
                      .Send("+OK 500 octets\r\nSubject: cut\r\n\r\nfirst half")
                      .SleepMs(5000)
                      .Script());
  int timeouts = 0;
  client->OnIdleTimeout =
      TIpIdleTimeoutEvent::FromCallable([&](TObject*, SOCKET, bool&) { ++timeouts; });
  client->SetTimerInterval(50);
  LogOnAndList(peer.Address());
  // Set only after the logon, so that the short limit applies to the retrieval alone.
  client->SetIdleTimeout(300);
  client->Retrieve(1);
  // The wait of 3000 ms is shorter than the peer's pause of 5000 ms, so the event cannot be due to
  // the peer closing.
  ASSERT_TRUE(PumpUntil([&] { return timeouts > 0; }, 3000));
  EXPECT_TRUE(messages.empty());
  // The timeout is only reported: the request stays open until Disconnect, which resets the state
  // and drops the half message.
  EXPECT_EQ(client->State(), psRetr);
  client->Disconnect();
  EXPECT_EQ(client->State(), psNoOp);
  EXPECT_TRUE(messages.empty());
}

}  // namespace

// A server that answers and closes at once, the reply's last line without its line end:
// that line is read while the socket closes, and the handler that takes it connects
// anew. The closing socket's disconnect, reported after that, is not the new
// connection's: that one awaits its greeting, and in the authorization state it refuses
// the transaction commands.
TEST_F(Pop3Fixture, ConnectionOpenedWhileTheLastOneClosesKeepsItsState) {
  ScriptPeer first(Dialogue()
                       .Send("+OK ready\r\n")
                       .Await("USER tester\r\n")
                       .Send("+OK\r\n")
                       .Await("PASS secret\r\n")
                       .Send("+OK\r\n")
                       .Await("STAT\r\n")
                       .Send("+OK 1 100\r\n")
                       .Await("LIST\r\n")
                       .Send("+OK\r\n1 100\r\n.")
                       .Script());
  // The greeting comes 300 ms late, which leaves time to look at the new connection while it still
  // waits for it.
  ScriptPeer second(Dialogue().SleepMs(300).Send("+OK ready <1.2@second.example.test>\r\n").WaitEof().Script());
  bool reconnected_while_closing = false;
  client->OnTaskComplete = TIpPop3TaskCompleteEvent::FromCallable([&](TIpCustomPop3Client* c, uint8_t, TStringList*) {
    completed_task = c->Task();
    // Recorded before the new connection is started, so it tells the state of the old one.
    reconnected_while_closing = !c->GetConnected();
    c->ConnectForTask(second.Address());
  });
  client->GetMailboxList(first.Address());
  ASSERT_TRUE(PumpUntil([&] { return completed_task >= 0; }));
  EXPECT_TRUE(reconnected_while_closing);
  PumpFor(100);
  EXPECT_TRUE(client->AuthState());
  EXPECT_EQ(client->OutstandingRequests(), 1u) << "the greeting";
  // Five responses belong to the first session, from psConnect to psList; the sixth is the second
  // server's greeting.
  ASSERT_TRUE(PumpUntil([&] { return responses.size() == 6; }));
  EXPECT_TRUE(client->AuthState());
  EXPECT_THROW(client->Retrieve(1), EIpPop3Exception);
}
