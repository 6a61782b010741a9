/*
 * Runs the built program from outside against test servers and judges it by what it leaves behind.
 * A test fills mailboxes, puts outgoing .OUT files into the spool, writes the files of one or more
 * boxes and calls Run, which returns once the program has ended; then the log, the spool, the
 * mailboxes, the captured envelopes or the RAS calls are compared. Whatever the program is to
 * read, the environment included, must be set before Run. DialRun adds a log of the RAS calls to
 * what BatchRun offers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "crosspoint.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"

namespace {

// The number makes each message distinct, so sets of file contents can be compared. The body has a
// lone dot and lines that begin with dots, which POP3 transfers with an extra dot; a mistake in
// taking it off shows in the byte comparison.
std::string Message(int n) {
  return "From: a" + std::to_string(n) + "@example.test\r\nTo: tester@example.test\r\nSubject: Batch " +
         std::to_string(n) + "\r\nMessage-ID: <batch" + std::to_string(n) +
         "@example.test>\r\nDate: Thu, 01 Jan 2024 00:00:00 +0000\r\n\r\nZeile\r\n.\r\n.dot-line\r\n..two dots\r\nEnde\r\n";
}

const char kOutgoing[] =
    "HELO host.example\r\nMAIL FROM:<a@example.test>\r\nRCPT TO:<c@example.test>\r\nDATA\r\n"
    "From: a@example.test\r\nTo: c@example.test\r\nSubject: raus\r\n\r\nText\r\n.\r\nQUIT\r\n";
const char kOutgoingFromForm[] =
    "From a@example.test Thu Jan  1 00:00:00 2024\r\nFrom: a@example.test\r\nTo: d@example.test\r\n"
    "Subject: auch raus\r\n\r\nText\r\n.\r\nQUIT\r\n";

// The messages the capture server received since the object was made.
class Capture {
 public:
  // Members are initialised in the order of their declaration, and Names() reads dir_, so dir_
  // must stay declared before before_. Make the object before Run, or the run's own envelopes
  // count as old.
  Capture() : dir_(IncludeTrailingPathDelimiter(WinePath(PeerEnv("PARLOX_SMTPCAP_OUT")))), before_(Names()) {}
  std::vector<std::string> NewEnvelopes() const {
    std::vector<std::string> out;
    for (const std::string& name : Names()) {
      if (!before_.count(name)) out.push_back(ReadBytes(dir_ + name));
    }
    return out;
  }

 private:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const TSearchRec& f : FindFiles(dir_ + "*.json")) names.insert(f.Name);
    return names;
  }
  std::string dir_;
  std::set<std::string> before_;
};

class BatchRun : public CrossPoint {
 protected:
  // The client- lines go into the box's .bfg file. The default user is the one whose mailbox the
  // fixture holds; the address in client-mailinenv comes back in the RCPT TO line that Envelope()
  // expects.
  std::vector<std::string> Pop3(const std::string& user = "tester", const std::string& password = "secret") {
    return {"client-mailinserver=" + PeerAddress("PARLOX_POP3_PORT"), "client-mailinuser=" + user,
            "client-mailinpassword=" + password, "client-mailinenv=tester@example.test"};
  }
  std::vector<std::string> Smtp(const std::string& password = "s3cret") {
    return {"client-mailoutserver=" + PeerAddress("PARLOX_SMTPCAP_PORT"), "client-mailoutuser=alice",
            "client-mailoutpassword=" + password};
  }
  static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  // What the program writes in front of each fetched message. HELO carries the server address just
  // as the box names it, so it has to change along with Pop3().
  std::string Envelope() const {
    return "HELO " + PeerAddress("PARLOX_POP3_PORT") + "\r\nRCPT TO:<tester@example.test>\r\nDATA\r\n";
  }
  // Fetched and sent mails are added up in one number: three fetched and two sent make 5. An
  // ASSERT here leaves only this helper, and the calling test goes on.
  void ExpectEndLine(int mails) {
    std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(Copy(log.front(), 1, 8), "Parlox V");
    EXPECT_EQ(log.front().substr(log.front().size() - 10), " gestartet");
    EXPECT_EQ(Copy(log.back(), 1, 12), "Onlinezeit: ") << LogText();
    // The comma and blank in front keep 13 mails from passing for 3.
    EXPECT_NE(log.back().find(", " + std::to_string(mails) + " Mails und 0 News bearbeitet"), std::string::npos)
        << LogText();
  }
  std::vector<int> Indexes(const std::string& prefix) const {
    std::vector<int> out;
    std::vector<std::string> log = Log();
    for (size_t i = 0; i < log.size(); ++i) {
      if (log[i].compare(0, prefix.size(), prefix) == 0) out.push_back(static_cast<int>(i));
    }
    return out;
  }

  Mailbox mailbox{"tester"};
};

TEST_F(BatchRun, FetchesSendsLogsAndCloses) {
  mailbox.Fill({Message(1), Message(2), Message(3)});
  WriteBytes(spool + "M1.OUT", kOutgoing);
  WriteBytes(spool + "M2.OUT", kOutgoingFromForm);
  WriteBox("TESTBOX", {"pop3timeout=10", "smpttimeout=10"}, Join(Pop3(), Smtp()));
  Settings(8, "127.0.0.1:" + PeerEnv("PARLOX_TIME_PORT"));
  Capture capture;
  ASSERT_TRUE(Run("TESTBOX"));

  EXPECT_EQ(Spool(), (std::vector<std::string>{"m0.msg", "m1.msg", "m2.msg"})) << LogText();
  std::set<std::string> fetched;
  for (const std::string& name : Spool("m*.msg")) fetched.insert(ReadBytes(spool + name));
  EXPECT_EQ(fetched, (std::set<std::string>{Envelope() + Message(1), Envelope() + Message(2),
                                            Envelope() + Message(3)}));
  EXPECT_TRUE(mailbox.Messages().empty());
  std::vector<std::string> sent = capture.NewEnvelopes();
  ASSERT_EQ(sent.size(), 2u) << LogText();
  std::sort(sent.begin(), sent.end());
  // Either file may have been sent first, so both recipients are looked for in the joined text.
  EXPECT_NE((sent[0] + sent[1]).find("\"rcpt_tos\": [\"c@example.test\"]"), std::string::npos);
  EXPECT_NE((sent[0] + sent[1]).find("\"rcpt_tos\": [\"d@example.test\"]"), std::string::npos);
  EXPECT_TRUE(Logged("Es wurden 3 Nachrichten empfangen/bearbeitet")) << LogText();
  EXPECT_TRUE(Logged("Letze Nachricht versandt")) << LogText();
  ExpectEndLine(5);
}

// Every POP3 or SMTP dispatch asks the time server; its answer is logged while the run
// lasts (here a server that keeps the run waiting for its idle time).
TEST_F(BatchRun, TheTimeServersAnswerIsLogged) {
  // The peer greets and then says nothing more, so the fetch hangs until pop3timeout=2 gives up;
  // that leaves time for the answer of the time server to be logged.
  ScriptPeer slow("{\"timeout\": 30, \"steps\": [{\"send\": \"+OK slow\\r\\n\"}, {\"wait_eof\": true}]}");
  WriteBox("TIME", {"pop3timeout=2"}, {"client-mailinserver=" + slow.Address(), "client-mailinuser=u"});
  Settings(8, "127.0.0.1:" + PeerEnv("PARLOX_TIME_PORT"));
  ASSERT_TRUE(Run("TIME"));
  const int remote = LogIndex("Remote Zeit: ");
  ASSERT_GE(remote, 0) << LogText();
  EXPECT_EQ(Log()[remote + 1].substr(0, 13), "Lokale Zeit: ") << LogText();
  EXPECT_NE(Log()[remote].find(", Coordinated Universal Time (UTC)"), std::string::npos);
}

TEST_F(BatchRun, KeptMailStaysOnTheServer) {
  mailbox.Fill({Message(1), Message(2)});
  WriteBox("KEEP", {"pop3keep=enabled"}, Pop3());
  ASSERT_TRUE(Run("KEEP"));
  EXPECT_EQ(Spool().size(), 2u);
  EXPECT_EQ(mailbox.Messages().size(), 2u);
  ExpectEndLine(2);
}

// The run ends by itself whatever the servers do, says why in its log and loses nothing.
TEST_F(BatchRun, FailuresEndTheRunWithTheReasonInTheLog) {
  // Greets, reads USER and never replies, so the box's own pop3timeout=1 has to end the session.
  ScriptPeer silent(
      "{\"timeout\": 30, \"steps\": [{\"send\": \"+OK silent\\r\\n\"}, {\"recv_until\": \"USER\"}, "
      "{\"wait_eof\": true}]}");
  const std::string pop3 = PeerAddress("PARLOX_POP3_PORT");
  struct Case {
    const char* name;
    std::vector<std::string> cfg;
    std::vector<std::string> bfg;
    std::string line;  // a log line, or the start of one
    bool keeps_outgoing;
  } cases[] = {
      {"login refused", {}, Pop3("tester", "wrong"), "Error auf " + pop3 + ": [AUTH] Authentication failed.", false},
      {"unknown host", {}, {"client-mailinserver=no-such-host.invalid", "client-mailinuser=tester"}, "Error: ",
       false},
      {"silent server", {"pop3timeout=1"}, {"client-mailinserver=" + silent.Address(), "client-mailinuser=u"},
       "Error: Socket Timeout", false},
      {"empty mailbox", {}, Pop3("nobox"), "Keine neuen Nachrichten vorhanden", false},
      {"sending refused", {}, Smtp("wrong"), "SMTP Error 535 auf " + PeerAddress("PARLOX_SMTPCAP_PORT") + ": ",
       true},
  };
  for (const Case& c : cases) {
    // Filled anew for each case, so exactly one message must be left afterwards: the refused,
    // silent and empty cases fetch nothing, and the sending case has no POP3 server at all.
    mailbox.Fill({Message(1)});
    if (c.keeps_outgoing) WriteBytes(spool + "M1.OUT", kOutgoing);
    // The box name is reused and both files are rewritten, so pop3timeout=1 does not carry over to
    // the next case.
    WriteBox("FAIL", c.cfg, c.bfg);
    ASSERT_TRUE(Run("FAIL", 30000)) << c.name;
    EXPECT_GE(LogIndex(c.line), 0) << c.name << "\n" << LogText();
    ExpectEndLine(0);
    EXPECT_EQ(mailbox.Messages().size(), 1u) << c.name;
    EXPECT_EQ(Spool("m*.msg").size(), 0u) << c.name;
    EXPECT_EQ(Spool("*.tmp").size(), 0u) << c.name;
    if (c.keeps_outgoing) {
      EXPECT_EQ(Spool("M*.OUT"), std::vector<std::string>{"M1.OUT"}) << c.name;
    }
    DeleteFile(spool + "M1.OUT");
  }
}

TEST_F(BatchRun, SmtpAfterPopWaitsForTheFetch) {
  mailbox.Fill({Message(1)});
  WriteBytes(spool + "M1.OUT", kOutgoing);
  WriteBox("AFTER", {"smtpafterpop=enabled"}, Join(Pop3(), Smtp()));
  ASSERT_TRUE(Run("AFTER"));
  EXPECT_GE(LogIndex("Warte auf anderen POP3 oder SMTP-Task"), 0) << LogText();
  // Sending may start only after the fetch has reported its one message; the count of 2 below is
  // that message plus the one sent.
  EXPECT_GT(LogIndex("Versende "), LogIndex("Es wurden 1 Nachrichten")) << LogText();
  EXPECT_TRUE(Spool("M*.OUT").empty());
  ExpectEndLine(2);
}

// Two boxes on the command line: with one session at a time the second box's fetch
// starts after the first ended; with two they run side by side.
TEST_F(BatchRun, TwoBoxesRunOneAfterTheOtherOrSideBySide) {
  Mailbox spare("spare");
  for (int max_threads : {1, 2}) {
    mailbox.Fill({Message(1), Message(2)});
    spare.Fill({Message(3)});
    WriteBox("ONE", {}, Pop3("tester"));
    WriteBox("TWO", {}, Pop3("spare"));
    Settings(max_threads);
    ASSERT_TRUE(Run("ONE TWO")) << max_threads;
    std::vector<int> connects = Indexes("Verbinde zu POP Server");
    std::vector<int> ends = Indexes("Es wurden ");
    ASSERT_EQ(connects.size(), 2u) << LogText();
    ASSERT_EQ(ends.size(), 2u) << LogText();
    // With one session the log reads connect, end, connect, end, so the second connect lies behind
    // the first end. With two it reads connect, connect, and only then the ends.
    if (max_threads == 1) {
      EXPECT_GT(connects[1], ends[0]) << LogText();
    } else {
      EXPECT_LT(connects[1], ends[0]) << LogText();
    }
    EXPECT_EQ(Spool("m*.msg").size(), 3u) << max_threads;
    EXPECT_TRUE(mailbox.Messages().empty());
    EXPECT_TRUE(spare.Messages().empty());
    ExpectEndLine(3);
    // The next pass expects exactly three files again.
    for (const std::string& name : Spool("m*.msg")) DeleteFile(spool + name);
  }
}

// What the server sent reaches the spool byte for byte: malformed MIME structures (which
// would not come back the same if they were written anew) and a line of 5 MB (an HTML
// mail with a picture inline), with attachment extraction off and on (nothing to extract).
TEST_F(BatchRun, TheSpoolHoldsTheBytesTheServerSent) {
  const auto mail = [](int n, const std::string& type, const std::string& body) {
    return "From: a@example.test\r\nTo: tester@example.test\r\nSubject: Roh " + std::to_string(n) +
           "\r\nMIME-Version: 1.0\r\nContent-Type: " + type + "\r\n\r\n" + body;
  };
  const std::string mixed = "multipart/mixed; boundary=\"o\"";
  // No line break is added before the closing tags, so the whole picture is one line; the loop
  // below stops at the first length of at least 5 * 1024 * 1024 = 5242880 bytes.
  std::string picture = "<html><body><img src=\"data:image/png;base64,";
  while (picture.size() < 5 * 1024 * 1024) picture += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg";
  picture += "\"></body></html>\r\n";
  // Message 2 has a lone dot after its closing boundary, message 3 ends an inner part with the
  // outer boundary, and message 6 opens with lines such as --oo that only resemble the boundary o.
  const std::vector<std::string> messages = {
      mail(1, mixed, "--o\r\nContent-Type: text/plain\r\n\r\nno final boundary\r\n"),
      mail(2, mixed, "--o\r\n\r\nText\r\n--o--\r\nan epilogue\r\n--o\r\n.\r\n"),
      mail(3, mixed,
           "--o\r\nContent-Type: multipart/alternative; boundary=i\r\n\r\n--i\r\n\r\ninner\r\n--o\r\n\r\n"
           "the outer boundary inside an inner part\r\n--o--\r\n"),
      mail(4, mixed, "--o  \r\n\r\nboundary lines with trailing blanks\r\n--o \t\r\n\r\nzwei\r\n--o-- \r\n"),
      mail(5, mixed, "--o\r\nContent-Type: multipart/mixed; boundary=i\r\n\r\n--i\r\n\r\nnested, never closed\r\n"),
      mail(6, mixed, "--\r\n-- \r\n--oo\r\n--o\r\n\r\na preamble with -- lines\r\n--o--\r\n"),
      mail(7, "text/html", picture),
  };
  mailbox.Fill(messages);
  // A multiset counts copies, so a message stored twice fails the comparison.
  std::multiset<std::string> expected;
  for (const std::string& message : messages) expected.insert(Envelope() + message);
  for (const char* extract : {"disabled", "enabled"}) {
    // pop3keep leaves the seven messages on the server, so the second pass fetches the same ones
    // again.
    WriteBox("RAW", {"pop3keep=enabled", std::string("extractattach=") + extract, "extractpath=" + root.Path()},
             Pop3());
    ASSERT_TRUE(Run("RAW")) << extract;
    std::multiset<std::string> fetched;
    for (const std::string& name : Spool("m*.msg")) fetched.insert(ReadBytes(spool + name));
    // Not EXPECT_EQ, which would print both sets on failure, the 5 MB line included.
    EXPECT_TRUE(fetched == expected) << extract << "\n" << LogText();
    ExpectEndLine(static_cast<int>(messages.size()));
    for (const std::string& name : Spool()) DeleteFile(spool + name);
  }
}

// An attachment taken out of a multipart that was never closed: the parts around it keep
// their bytes, and no closing line appears that the server did not send.
TEST_F(BatchRun, AnExtractedAttachmentChangesOnlyItsOwnPart) {
  const std::string before =
      "From: a@example.test\r\nTo: tester@example.test\r\nSubject: Anhang\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"o\"\r\n\r\nPreamble\r\n--o\r\nContent-Type: text/plain\r\n\r\n"
      "Text \t \r\n";
  // The data is base64 for the four bytes 0, 1, 2, 3. No --o-- follows, so the multipart stays
  // open.
  const std::string attachment =
      "--o\r\nContent-Type: application/octet-stream; name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename=a.bin\r\n\r\nAAECAw==\r\n";
  mailbox.Fill({before + attachment});
  const std::string attachments = root / "anhaenge\\";
  ForceDirectories(attachments);
  WriteBox("ANHANG", {"extractattach=enabled", "extractpath=" + attachments}, Pop3());
  ASSERT_TRUE(Run("ANHANG"));
  ASSERT_EQ(Spool("m*.msg").size(), 1u) << LogText();
  const std::string saved = ReadBytes(spool + Spool("m*.msg")[0]);
  // The length is given because the first byte is 0, and a string built from the bare literal
  // would be empty.
  EXPECT_EQ(ReadBytes(attachments + "a.bin"), std::string("\x00\x01\x02\x03", 4));
  // The 5 is the length of --o and its CRLF: everything up to and including the attachment's
  // boundary line must be as sent.
  EXPECT_EQ(saved.substr(0, Envelope().size() + before.size() + 5), Envelope() + before + "--o\r\n") << saved;
  // The part holds the notice now, in the part's own encoding ("Die Datei a.bin ...").
  EXPECT_NE(saved.find("\r\nRGllIERhdGVpIGEuYmlu"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("AAECAw=="), std::string::npos) << saved;
  EXPECT_EQ(saved.find("--o--"), std::string::npos) << saved;
}

class DialRun : public BatchRun {
 protected:
  // The program inherits the environment when it is started, so the path of the call log must be
  // set before Run.
  void SetUp() override {
    BatchRun::SetUp();
    ras_log = root / "ras.log";
    ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_LOG", ToWide(ras_log).c_str());
  }
  // Both variables belong to the whole test process; left set, they would reach the programs that
  // later tests start.
  void TearDown() override {
    ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_LOG", nullptr);
    ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_DIAL_RESULT", nullptr);
    BatchRun::TearDown();
  }
  // No file means that no RAS call was logged; the empty text then makes a search for a call come
  // up with npos.
  std::string RasCalls() const { return FileExists(ras_log) ? ReadBytes(ras_log) : std::string(); }
  std::string ras_log;
};

TEST_F(DialRun, TheBoxDialsFirstAndHangsUpLast) {
  mailbox.Fill({Message(1)});
  WriteBox("DIAL", {"dialonstart=enabled", "hanguponexit=enabled"}, Join(Pop3(), {"client-dialup=Net"}));
  ASSERT_TRUE(Run("DIAL"));
  const std::string calls = RasCalls();
  const size_t dial = calls.find("RasDialA");
  const size_t hangup = calls.rfind("RasHangUpA");
  ASSERT_NE(dial, std::string::npos) << calls;
  EXPECT_NE(calls.find("entry=Net", dial), std::string::npos) << calls;
  ASSERT_NE(hangup, std::string::npos) << calls;
  EXPECT_LT(dial, hangup);
  EXPECT_EQ(Spool("m*.msg").size(), 1u) << LogText();
  ExpectEndLine(1);
}

// The RAS double takes the result of the dial from the environment. LogIndex giving -1 shows that
// no POP3 connection was begun, and the message still in the mailbox that nothing was fetched.
TEST_F(DialRun, AFailedDialStopsTheRunBeforeAnyServerIsAsked) {
  ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_DIAL_RESULT", L"678");
  mailbox.Fill({Message(1)});
  WriteBox("DIAL", {"dialonstart=enabled", "hanguponexit=enabled"}, Join(Pop3(), {"client-dialup=Net"}));
  ASSERT_TRUE(Run("DIAL"));
  EXPECT_TRUE(Logged("Fehler bei Anwahl von Net: RAS error 678")) << LogText();
  EXPECT_EQ(LogIndex("Verbinde zu POP Server"), -1) << LogText();
  EXPECT_EQ(mailbox.Messages().size(), 1u);
  ExpectEndLine(0);
}

// A box whose group list exists but cannot be read is queued not at all: it neither
// dials nor fetches (a dial queued without its hang-up would leave the line open). The
// log says why, and the box after it runs.
TEST_F(DialRun, ABoxThatCannotBeQueuedWholeIsNotQueuedAtAll) {
  Mailbox spare("spare");
  mailbox.Fill({Message(1)});
  spare.Fill({Message(2)});
  // Naming a news server makes the box ask for news, and with it for the group list NEWS.rc.
  WriteBox("NEWS", {"dialonstart=enabled", "hanguponexit=enabled"},
           Join(Pop3("spare"), {"client-dialup=Net", "client-newsserver=127.0.0.1:1"}));
  WriteBytes(prog + "NEWS.rc", "local.test 0\r\n");
  WriteBox("MAIL", {}, Pop3());
  {
    // Held through the whole run. The block ends before NEWS.rc is read below, since the exclusive
    // handle would shut out the test as well.
    TFileStream locked(prog + "NEWS.rc", fmOpenRead | fmShareExclusive);
    ASSERT_TRUE(Run("NEWS MAIL"));
  }
  const std::string calls = RasCalls();
  EXPECT_EQ(calls.find("RasDialA"), std::string::npos) << calls;
  EXPECT_GE(LogIndex("Fehler beim Einreihen von NEWS: "), 0) << LogText();
  EXPECT_EQ(spare.Messages().size(), 1u) << LogText();
  EXPECT_TRUE(mailbox.Messages().empty()) << LogText();
  EXPECT_EQ(ReadBytes(prog + "NEWS.rc"), "local.test 0\r\n");
  ExpectEndLine(1);
}

TEST_F(DialRun, CommandLineOptionsDialHangUpAndSendOnly) {
  mailbox.Fill({Message(1)});
  WriteBytes(spool + "M1.OUT", kOutgoing);
  WriteBox("OPT", {}, Join(Pop3(), Smtp()));
  // The box's own files ask for no dialling, so the calls come from the options. Both prefixes, -
  // and /, and both upper and lower case are used.
  ASSERT_TRUE(Run("-dial:Net /hangup /SENDONLY OPT"));
  const std::string calls = RasCalls();
  EXPECT_NE(calls.find("RasDialA"), std::string::npos) << calls;
  EXPECT_NE(calls.find("entry=Net"), std::string::npos) << calls;
  EXPECT_NE(calls.find("RasHangUpA"), std::string::npos) << calls;
  EXPECT_EQ(mailbox.Messages().size(), 1u) << LogText();  // send only: no fetch
  EXPECT_TRUE(Spool("M*.OUT").empty()) << LogText();
  ExpectEndLine(1);
}

}  // namespace
