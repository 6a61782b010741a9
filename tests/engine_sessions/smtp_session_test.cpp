/*
 * Runs the SMTP client session against real servers and scripted peers, then checks the status
 * lines, the spool directory and what the server received. A test writes .OUT files into the
 * spool, calls Send, and reads said, SpoolFiles and MailCount, which reflect the finished run.
 * SmtpSession takes server and login from the environment, while SmtpScripted plays a fixed
 * dialogue and needs Serve before Send. Anything compared with the state before a run, such as the
 * Capture snapshot, has to be taken before Send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/run_state.h"
#include "engine/smtp_session.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "net/encoding.h"
#include "session_fixture.h"

namespace {

// An envelope file: the lines up to DATA give the HELO name, sender and recipient, and the message
// runs to the lone dot. The line .Punkt am Anfang is stored with a single dot, so the session has
// to double it on the wire for the server to hand it back unchanged.
const char kEnvelopeFile[] =
    "HELO host.example\r\nMAIL FROM:<a@example.test>\r\nRCPT TO:<c@example.test>\r\nDATA\r\n"
    "From: Anna <a@example.test>\r\nTo: Carl <c@example.test>\r\nSubject: Umschlag\r\n\r\nErste Zeile\r\n"
    ".Punkt am Anfang\r\nletzte Zeile\r\n.\r\nQUIT\r\n";
// A file without SMTP commands: it opens with a From line, so the two recipients have to come from
// the To header.
const char kFromFile[] =
    "From a@example.test Thu Jan  1 00:00:00 2024\r\nFrom: a@example.test\r\nTo: d@example.test, "
    "e@example.test\r\nSubject: Ohne Umschlag\r\n\r\nText\r\n.\r\nQUIT\r\n";

// The messages the capture server received since the test began: (envelope json, data).
class Capture {
 public:
  Capture() : dir_(IncludeTrailingPathDelimiter(WinePath(PeerEnv("PARLOX_SMTPCAP_OUT")))), before_(Names()) {}
  // Reports the difference between the directory now and the snapshot, so messages left by earlier
  // tests don't count. The order is by file name, which need not be the order of sending.
  std::vector<std::pair<std::string, std::string>> New() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& name : Names()) {
      if (before_.count(name)) continue;
      out.emplace_back(ReadBytes(dir_ + name + ".json"), ReadBytes(dir_ + name + ".eml"));
    }
    return out;
  }

 private:
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const TSearchRec& f : FindFiles(dir_ + "*.json")) names.insert(ChangeFileExt(f.Name, ""));
    return names;
  }
  // Must stay declared before before_: members are initialised in declaration order, and Names()
  // reads dir_ while before_ is being built.
  std::string dir_;
  std::set<std::string> before_;
};

class SmtpSession : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    box->SmtpServer = PeerAddress("PARLOX_SMTPCAP_PORT");
    box->SmtpUser = PeerEnv("PARLOX_SMTP_USER");
    box->SmtpPass = PeerEnv("PARLOX_SMTP_PASS");
  }
  // True doesn't mean that mail was accepted: a run with a refused logon returns true as well, so
  // callers also check said and the spool.
  bool Send() { return RunSession(std::make_unique<TXPSMTPClient>()); }
  // Counts the spool at the moment of the call. With two files waiting the line begins Versende 2,
  // and after a complete run it would begin Versende 0.
  std::string Header() const {
    return Format("Versende %d ausgehenden Nachrichten in Verzeichnis %s", static_cast<int>(SpoolFiles().size()),
                  spool.Path().c_str());
  }
};

TEST_F(SmtpSession, SendsEveryOutgoingFileAndRemovesIt) {
  WriteBytes(spool / "M1.OUT", kEnvelopeFile);
  WriteBytes(spool / "M2.OUT", kFromFile);
  const std::string header = Header();
  Capture capture;
  ASSERT_TRUE(Send()) << SaidAll();
  EXPECT_EQ(said.front(), header);
  EXPECT_EQ(said.back(), "Letze Nachricht versandt") << SaidAll();
  EXPECT_TRUE(SpoolFiles().empty());
  EXPECT_EQ(MailCount, 2);
  auto got = capture.New();
  ASSERT_EQ(got.size(), 2u) << SaidAll();
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  // Picks the messages by content. The search must be for Ohne Umschlag, because plain Umschlag is
  // part of both subjects.
  const auto& [from_json, from_data] = got[0].second.find("Ohne Umschlag") != std::string::npos ? got[0] : got[1];
  const auto& [env_json, env_data] = got[0].second.find("Ohne Umschlag") != std::string::npos ? got[1] : got[0];
  EXPECT_NE(env_json.find("\"helo\": \"host.example\""), std::string::npos) << env_json;
  EXPECT_NE(env_json.find("\"auth\": \"alice\""), std::string::npos) << env_json;
  EXPECT_NE(env_json.find("\"mail_from\": \"a@example.test\""), std::string::npos) << env_json;
  EXPECT_NE(env_json.find("\"rcpt_tos\": [\"c@example.test\"]"), std::string::npos) << env_json;
  EXPECT_NE(env_data.find("\r\n\r\nErste Zeile\r\n.Punkt am Anfang\r\nletzte Zeile\r\n"), std::string::npos)
      << env_data;
  // kEnvelopeFile has no X-Mailer line, so this one was added by the session.
  EXPECT_NE(env_data.find("X-Mailer: Tormhollow Parlox V9.8.7.6\r\n"), std::string::npos) << env_data;
  EXPECT_NE(from_json.find("\"rcpt_tos\": [\"d@example.test\", \"e@example.test\"]"), std::string::npos)
      << from_json;
}

TEST_F(SmtpSession, ARealMtaWithLoginPromptsTakesTheMail) {
  box->SmtpServer = PeerAddress("PARLOX_EXIM_PORT");
  WriteBytes(spool / "M1.OUT", kEnvelopeFile);
  ASSERT_TRUE(Send()) << SaidAll();
  EXPECT_TRUE(SpoolFiles().empty()) << SaidAll();
  const std::string maildir = IncludeTrailingPathDelimiter(WinePath(PeerEnv("PARLOX_EXIM_MAILDIR"))) + "new\\";
  std::string delivered;
  // Delivery can finish after the session has ended, so the directory is polled. On a time-out
  // delivered stays empty and the expectation below fails, which is why the result isn't checked
  // here.
  PumpUntil([&] {
    for (const TSearchRec& f : FindFiles(maildir + "*")) {
      std::string text = ReadBytes(maildir + f.Name);
      if (text.find("Subject: Umschlag") != std::string::npos) delivered = text;
    }
    return !delivered.empty();
  });
  EXPECT_NE(delivered.find("Envelope-to: c@example.test"), std::string::npos) << delivered;
}

TEST_F(SmtpSession, ARefusedLogonKeepsTheFiles) {
  box->SmtpPass = "wrong";
  WriteBytes(spool / "M1.OUT", kEnvelopeFile);
  ASSERT_TRUE(Send());
  EXPECT_EQ(said.back(), "SMTP Error 535 auf " + box->SmtpServer + ": 5.7.8 Authentication credentials invalid")
      << SaidAll();
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{"M1.OUT"});
  EXPECT_EQ(MailCount, 0);
}

TEST_F(SmtpSession, FilesThatAreNoMailAreReportedKeptAndSkipped) {
  WriteBytes(spool / "M1.OUT", "HELO h\r\nMAIL\r\n");
  WriteBytes(spool / "M2.OUT", "From x\r\nSubject: niemand\r\n\r\nText\r\n.\r\nQUIT\r\n");
  WriteBytes(spool / "M3.OUT", kEnvelopeFile);
  Capture capture;
  ASSERT_TRUE(Send()) << SaidAll();
  // The operator / binds tighter than +, so the path is joined first and then appended to the
  // text.
  EXPECT_TRUE(Said("Error: Unvollst\xe4ndiger Umschlag in " + spool / "M1.OUT")) << SaidAll();
  EXPECT_TRUE(Said("Error: Keine Empf\xe4nger in " + spool / "M2.OUT")) << SaidAll();
  EXPECT_EQ(SpoolFiles(), (std::vector<std::string>{"M1.OUT", "M2.OUT"}));
  EXPECT_EQ(capture.New().size(), 1u);
}

// A file that could not be deleted once sent would go out again with every run: one that
// is write-protected and one another program holds are reported and stay unsent, run after
// run; the others go out once.
TEST_F(SmtpSession, FilesThatCannotBeDeletedAreReportedAndNotSent) {
  const char* const subjects[] = {"Eins", "Zwei", "Drei", "Vier"};
  for (int i = 0; i < 4; ++i) {
    std::string text = kEnvelopeFile;
    // The first Umschlag in the text is the one in the Subject line, 8 characters long. M1.OUT
    // gets Eins and M4.OUT gets Vier, which later tells the sent messages apart.
    text.replace(text.find("Umschlag"), 8, subjects[i]);
    WriteBytes(spool / ("M" + IntToStr(i + 1) + ".OUT"), text);
  }
  ASSERT_TRUE(::SetFileAttributesW(ToWide(spool / "M2.OUT").c_str(), FILE_ATTRIBUTE_READONLY));
  TFileStream held(spool / "M4.OUT", fmOpenRead | fmShareDenyWrite);  // nor delete
  Capture capture;
  // The second run finds just M2.OUT and M4.OUT and must report them again without sending them.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    said.clear();
    ASSERT_TRUE(Send()) << SaidAll();
    EXPECT_TRUE(Said("Error: " + spool / "M2.OUT" +
                     " kann nicht gel\xf6scht werden (schreibgesch\xfctzt) und wird nicht versandt"))
        << SaidAll();
    const std::string held_text = "Error: " + spool / "M4.OUT" + " kann nicht gel\xf6scht werden (";
    // Matched by the start of the line, since the reason in parentheses is not fixed here. One hit
    // is expected per run, because said is cleared before Send.
    EXPECT_EQ(std::count_if(said.begin(), said.end(), [&](const std::string& t) { return t.rfind(held_text, 0) == 0; }),
              1)
        << SaidAll();
  }
  EXPECT_EQ(SpoolFiles(), (std::vector<std::string>{"M2.OUT", "M4.OUT"}));
  EXPECT_EQ(MailCount, 2);
  std::vector<std::string> sent;
  for (const auto& [json, data] : capture.New()) {
    for (const char* subject : subjects) {
      if (data.find(std::string("Subject: ") + subject + "\r\n") != std::string::npos) sent.push_back(subject);
    }
  }
  std::sort(sent.begin(), sent.end());
  EXPECT_EQ(sent, (std::vector<std::string>{"Drei", "Eins"}));
}

TEST_F(SmtpSession, AnEmptySpoolFinishesWithoutConnecting) {
  // A name under .invalid can't be resolved, so an attempt to connect would leave an error line
  // after the header. Calling Header after Send gives the same count, as the spool stays empty.
  box->SmtpServer = "no-such-host.invalid";
  ASSERT_TRUE(Send());
  EXPECT_EQ(said, std::vector<std::string>{Header()});
}

// Another session holds the SMTP turn: this one says so once, keeps waiting through its
// timer ticks, and starts when the turn is free.
TEST_F(SmtpSession, WaitsForTheTurnAndThenSends) {
  WriteBytes(spool / "M1.OUT", kEnvelopeFile);
  SMTPBusy = true;
  auto session = std::make_unique<TXPSMTPClient>();
  TXPSMTPClient* s = session.get();
  session->ConfigIndex = box_index;
  session->OnStatus = TSessionStatusEvent::FromCallable(
      [this](TObject*, int, const std::string& text, bool) { said.push_back(text); });
  session->StartGuarded(1);
  // The condition is never true, so messages are pumped for the whole limit and the waiting
  // session gets its timer ticks.
  PumpUntil([] { return false; }, 400);
  EXPECT_EQ(said, std::vector<std::string>{"Warte auf anderen POP3 oder SMTP-Task"});
  EXPECT_TRUE(s->Waiting());
  SMTPBusy = false;
  ASSERT_TRUE(PumpUntil([&] { return s->State == ssFinished; })) << SaidAll();
  EXPECT_EQ(said.back(), "Letze Nachricht versandt");
  EXPECT_EQ(std::count(said.begin(), said.end(), "Warte auf anderen POP3 oder SMTP-Task"), 1);
  EXPECT_TRUE(SMTPBusy);  // the run clears it when it frees the session
}

// ---- scripted servers --------------------------------------------------------------------

std::string SmtpScript(const std::vector<std::pair<std::string, std::string>>& dialogue) {
  // The server speaks first; then each pair becomes a wait and an answer, so QUIT with 221 bye
  // turns into a recv_until step followed by a send step.
  std::string steps = "{\"send\": " + JsonString("220 scripted ESMTP\r\n") + "}";
  for (const auto& [received, reply] : dialogue) {
    steps += ", {\"recv_until\": " + JsonString(received) + "}";
    if (!reply.empty()) steps += ", {\"send\": " + JsonString(reply) + "}";
  }
  // The record is taken after the client has closed the connection, so it holds the whole dialogue
  // including QUIT.
  steps += ", {\"wait_eof\": true}, {\"record\": \"received\"}";
  return "{\"timeout\": 20, \"steps\": [" + steps + "]}";
}

class SmtpScripted : public SessionTest {
 protected:
  void Serve(const std::vector<std::pair<std::string, std::string>>& dialogue) {
    peer = std::make_unique<ScriptPeer>(SmtpScript(dialogue));
    box->SmtpServer = peer->Address();
    WriteBytes(spool / "M1.OUT", kEnvelopeFile);
  }
  bool Send() { return RunSession(std::make_unique<TXPSMTPClient>()); }
  std::unique_ptr<ScriptPeer> peer;
};

// aiosmtpd asks "User Name\0" and "Password\0", other servers other words: the prompts
// are answered by their order.
TEST_F(SmtpScripted, LoginPromptsInOtherWordsAreAnsweredByOrder) {
  box->SmtpUser = "alice";
  box->SmtpPass = "s3cret";
  // The lengths 10 and 9 count the zero byte at the end of each prompt; without them std::string
  // would stop before it. The two waits for a bare line end take the user name and then the
  // password.
  Serve({{"EHLO host.example\r\n", "250-scripted\r\n250 AUTH LOGIN PLAIN\r\n"},
         {"AUTH LOGIN\r\n", "334 " + IpMsg::Base64EncodeString(std::string("User Name\0", 10)) + "\r\n"},
         {"\r\n", "334 " + IpMsg::Base64EncodeString(std::string("Password\0", 9)) + "\r\n"},
         {"\r\n", "235 2.7.0 Authentication successful\r\n"},
         {"MAIL FROM:<a@example.test>\r\n", "250 OK\r\n"},
         {"RCPT TO:<c@example.test>\r\n", "250 OK\r\n"},
         {"DATA\r\n", "354 go\r\n"},
         {"\r\n.\r\n", "250 queued\r\n"},
         {"QUIT\r\n", "221 bye\r\n"}});
  ASSERT_TRUE(Send()) << SaidAll();
  const std::string received = peer->WaitForFile("received");
  EXPECT_NE(received.find("AUTH LOGIN\r\n" + IpMsg::Base64EncodeString("alice") + "\r\n" +
                          IpMsg::Base64EncodeString("s3cret") + "\r\nMAIL FROM:"),
            std::string::npos)
      << received;
  EXPECT_EQ(said.back(), "Letze Nachricht versandt") << SaidAll();
  EXPECT_TRUE(SpoolFiles().empty());
}

// The cases cover two shapes of the error line. The refused recipient shows its code first, so 450
// 4.2.0 busy becomes SMTP Error 450 auf server: 4.2.0 busy. The multi-line reply and the
// unexpected one show the last line whole after the server. In the last case 250 is a success
// code, but DATA calls for 354.
TEST_F(SmtpScripted, EveryRefusalEndsTheSessionAndKeepsTheFile) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> dialogue;
    std::string text;  // after "SMTP Error"
  } cases[] = {
      {"busy recipient",
       {{"EHLO", "250 scripted\r\n"},
        {"MAIL FROM", "250 OK\r\n"},
        {"RCPT TO", "450 4.2.0 busy\r\n"},
        {"QUIT", "221 bye\r\n"}},
       " 450 auf %s: 4.2.0 busy"},
      {"error on the last line of a multi-line reply",
       {{"EHLO", "250 scripted\r\n"},
        {"MAIL FROM", "250 OK\r\n"},
        {"RCPT TO", "250 OK\r\n"},
        {"DATA", "354 go\r\n"},
        {"\r\n.\r\n", "550-first line\r\n550 5.7.1 refused\r\n"},
        {"QUIT", "221 bye\r\n"}},
       " auf %s: 550 5.7.1 refused"},
      {"unexpected reply to DATA",
       {{"EHLO", "250 scripted\r\n"},
        {"MAIL FROM", "250 OK\r\n"},
        {"RCPT TO", "250 OK\r\n"},
        {"DATA", "250 what\r\n"},
        {"QUIT", "221 bye\r\n"}},
       " auf %s: 250 what"},
  };
  for (const Case& c : cases) {
    said.clear();
    Serve(c.dialogue);
    ASSERT_TRUE(Send()) << c.name << "\n" << SaidAll();
    EXPECT_EQ(said.back(), "SMTP Error" + Format(c.text.c_str(), box->SmtpServer.c_str())) << c.name << "\n"
                                                                                            << SaidAll();
    EXPECT_EQ(SpoolFiles(), std::vector<std::string>{"M1.OUT"}) << c.name;
    EXPECT_NE(peer->WaitForFile("received").find("QUIT\r\n"), std::string::npos) << c.name;
  }
}

// A server that resets the connection (SO_LINGER 0) while a long message goes out: the
// session ends with its error line, and the file stays for the next run. Repeated to meet
// the moments the reset can arrive at.
TEST_F(SmtpScripted, AResetInsideTheDataEndsOnlyTheSession) {
  // Much longer than the largest count of 600000 bytes below, so text is still left to send when
  // the reset comes. Its lines end in CR LF, which puts the closing dot on its own line.
  std::string body;
  while (body.size() < 2000000) body += "Eine Zeile des langen Textes, die oft wiederholt wird.\r\n";
  const std::string file = "HELO host.example\r\nMAIL FROM:<a@example.test>\r\nRCPT TO:<c@example.test>\r\nDATA\r\n"
                           "From: a@example.test\r\nTo: c@example.test\r\nSubject: lang\r\n\r\n" +
                           body + ".\r\nQUIT\r\n";
  for (int received : {100, 30000, 600000}) {
    for (int round = 0; round < 4; ++round) {
      said.clear();
      // Built without SmtpScript, whose script ends by waiting for the client to close. Here the
      // server must break off itself after the given number of bytes.
      const std::string steps = "{\"send\": " + JsonString("220 scripted ESMTP\r\n") + "}, {\"recv_until\": " +
                                JsonString("EHLO") + "}, {\"send\": " + JsonString("250 scripted\r\n") +
                                "}, {\"recv_until\": " + JsonString("MAIL FROM") + "}, {\"send\": " +
                                JsonString("250 OK\r\n") + "}, {\"recv_until\": " + JsonString("RCPT TO") +
                                "}, {\"send\": " + JsonString("250 OK\r\n") + "}, {\"recv_until\": " +
                                JsonString("DATA\r\n") + "}, {\"send\": " + JsonString("354 go\r\n") +
                                "}, {\"recv\": " + std::to_string(received) + "}, {\"reset\": true}";
      peer = std::make_unique<ScriptPeer>("{\"timeout\": 20, \"steps\": [" + steps + "]}");
      box->SmtpServer = peer->Address();
      WriteBytes(spool / "M1.OUT", file);
      ASSERT_TRUE(Send()) << received << "\n" << SaidAll();
      ASSERT_FALSE(said.empty());
      EXPECT_EQ(said.back().rfind("Error: ", 0), 0u) << received << "\n" << SaidAll();
      for (const std::string& text : said) EXPECT_EQ(text.find("Exception"), std::string::npos) << SaidAll();
      EXPECT_EQ(SpoolFiles(), std::vector<std::string>{"M1.OUT"}) << received;
      EXPECT_EQ(MailCount, 0);
    }
  }
}

// The script expects QUIT right after the second 334, so the session must stop at the password
// prompt rather than answer with an empty line. The error line has no reply code, because the
// refusal is the client's own.
TEST_F(SmtpScripted, AnEmptyPasswordIsNotSent) {
  box->SmtpUser = "alice";
  Serve({{"EHLO host.example\r\n", "250-scripted\r\n250 AUTH LOGIN\r\n"},
         {"AUTH LOGIN\r\n", "334 VXNlcm5hbWU6\r\n"},
         {"\r\n", "334 UGFzc3dvcmQ6\r\n"},
         {"QUIT\r\n", "221 bye\r\n"}});
  ASSERT_TRUE(Send()) << SaidAll();
  EXPECT_EQ(said.back(), "SMTP Error auf " + box->SmtpServer + ": Leeres Passwort");
  EXPECT_EQ(SpoolFiles(), std::vector<std::string>{"M1.OUT"});
}

}  // namespace
