/*
 * Drives the SMTP client against scripted peers and real servers, and checks the bytes sent, the
 * reply events and the task results. A scripted test builds a Dialogue of awaited input and
 * replies, gives its script to a ScriptPeer, starts a mail and pumps until the expected events
 * have come in. The fixture's handlers note replies in `trace` and finished tasks in `tasks`,
 * which the checks then compare. For servers that want a log-on, the same handlers also carry out
 * AUTH LOGIN before the mail starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/format.h"
#include "framework/strings.h"
#include "net/encoding.h"
#include "net/smtp_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// The search goes on one character after the last hit, so overlapping hits count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A server's side of a mail from MAIL FROM to the end of the data: the sender and up to
// three recipients are taken, then the data.
Dialogue& TakeEnvelopeAndData(Dialogue& dialogue) {
  // The four 250 replies go out together, one for MAIL FROM and three for RCPT TO, so the script
  // need not await the recipients one by one. The last Await matches the lone dot that ends the
  // data; the body's ".leading dot" line cannot match it, as more text follows its dot.
  return dialogue.Await("MAIL FROM:")
      .Send("250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n")
      .Await("DATA\r\n")
      .Send("354 go ahead\r\n")
      .Await("\r\n.\r\n");
}

// The mail is queued, and QUIT answered.
Dialogue& QueueAndSayBye(Dialogue& dialogue) {
  // Fits a mail sent with true as SendMail's second argument, after which the client quits. The
  // test that passes false queues the mail itself and awaits no QUIT.
  return dialogue.Send("250 queued\r\n").Await("QUIT\r\n").Send("221 bye\r\n");
}

// A server that greets, takes EHLO and one mail.
std::string OneMail(const std::string& greeting) {
  // The helpers add to this one local and pass it on by reference; the script is returned as a
  // string of its own, so it outlives the dialogue.
  Dialogue dialogue;
  dialogue.Send(greeting).Await("EHLO").Send("250 mx\r\n");
  return QueueAndSayBye(TakeEnvelopeAndData(dialogue)).Script();
}

// A server `host` that answers EHLO with `ehlo_reply`, then takes HELO and one mail.
std::string OneMailAfterHelo(const std::string& host, const std::string& ehlo_reply) {
  Dialogue dialogue;
  // The name after EHLO and HELO is the Domain given in SetUp, so the two must change together.
  dialogue.Send("220 " + host + "\r\n")
      .Await("EHLO client.example.test\r\n")
      .Send(ehlo_reply)
      .Await("HELO client.example.test\r\n")
      .Send("250 " + host + "\r\n");
  return QueueAndSayBye(TakeEnvelopeAndData(dialogue)).Script();
}

// A client with a three-recipient mail and every event recorded.
class SmtpFixture : public ::testing::Test {
 protected:
  // The three recipients sit in To, CC and BCC, and the expected RCPT TO commands follow that
  // order. The addresses are written with a comment, with a display name and bare, so the envelope
  // also shows that they are normalized. The body line with a leading dot is there for dot
  // stuffing.
  void SetUp() override {
    client = std::make_unique<TIpSmtpClient>(nullptr);
    client->Domain = "client.example.test";
    client->OnResponse = TIpSmtpResponseEvent::FromCallable(
        [this](TIpCustomSmtpClient* c, TIpSmtpStates to, int code, const std::string& text) {
          trace.push_back(std::string(TIpCustomSmtpClient::StateName(to)) + " " + IntToStr(code));
          if (auth) AuthStep(c, code, text);
        });
    client->OnMultiLineResponse = TIpSmtpMultiLineResponseEvent::FromCallable(
        [this](TIpCustomSmtpClient* c, TIpSmtpStates to, TStringList* lines) {
          trace.push_back(std::string(TIpCustomSmtpClient::StateName(to)) + " lines " + IntToStr(lines->Count()));
          if (!auth) return;
          // The search stops at the first line that offers LOGIN, since a server may list its AUTH
          // methods on more than one line and the command must go out once. Upper case makes the
          // match independent of the server's spelling.
          for (int i = 0; i < lines->Count(); ++i) {
            const std::string line = UpperCase(lines->Strings(i));
            if (line.find("AUTH") != std::string::npos && line.find("LOGIN") != std::string::npos) {
              c->SendCommand("AUTH LOGIN", false);
              return;
            }
          }
        });
    client->OnTaskComplete =
        TIpSmtpTaskCompleteEvent::FromCallable([this](TIpCustomSmtpClient*, uint8_t task) { tasks.push_back(task); });
    // Without a next_message function `ready` becomes false and no further mail follows. The
    // counter shows how often the client asked: once after a single accepted mail, not at all
    // after a failed one.
    client->OnNextMessage = TIpSmtpNextMessageEvent::FromCallable([this](TIpCustomSmtpClient* c, bool& ready) {
      ++next_message_calls;
      ready = next_message && next_message(c);
    });
    TIpMailMessage* m = client->Message();
    m->From = "Alice Sender <alice@example.test> (work)";
    m->MailTo.Add("bob@example.test");
    m->CC.Add("Dave <dave@example.test>");
    m->BCC.Add("Hidden <carol@example.test>");
    m->Subject = "Client test";
    m->Body().WriteLine("first line");
    m->Body().WriteLine(".leading dot");
    m->Body().WriteLine("last line");
  }

  // AUTH LOGIN as the SMTP session does it: the prompts are answered, and the accepted
  // log-on starts the mail.
  void AuthStep(TIpCustomSmtpClient* c, int code, const std::string& text) {
    // Both prompts come with code 334, so the text has to tell them apart; it is compared in
    // Base64 form, as the server sends it. Other codes fall through without an answer: a 535
    // starts no mail, and the 250, 354 and 221 of the mail itself do nothing here, so `auth` can
    // stay set.
    if (code == 334 && text.find(IpMsg::Base64EncodeString("Username:")) != std::string::npos)
      c->SendCommand(IpMsg::Base64EncodeString(PeerEnv("PARLOX_SMTP_USER")), false);
    else if (code == 334 && text.find(IpMsg::Base64EncodeString("Password:")) != std::string::npos)
      c->SendCommand(IpMsg::Base64EncodeString(auth_password), false);
    else if (code == 235)
      c->SendMail(server, true);
  }
  // The fields are set before SendMail because the handlers read them when the replies come in.
  // `server` is kept for the second SendMail, which AuthStep makes once the log-on is accepted.
  void SendWithAuth(const std::string& address, const std::string& password) {
    auth = true;
    server = address;
    auth_password = password;
    client->SendMail(address, true);
  }

  std::unique_ptr<TIpSmtpClient> client;
  std::vector<std::string> trace;
  std::vector<uint8_t> tasks;
  bool auth = false;
  std::string server;
  std::string auth_password;
  int next_message_calls = 0;
  // Optional. It refills the message and returns true for one more mail, or returns false to
  // finish.
  std::function<bool(TIpCustomSmtpClient*)> next_message;
};

// --- Exact bytes and hostile replies from scripted peers --------------------------------

TEST_F(SmtpFixture, DialogueSendsEnvelopeAndStuffedData) {
  ScriptPeer peer(Dialogue()
                      .Send("220 mx.example.test ESMTP\r\n")
                      .Await("EHLO client.example.test\r\n")
                      .Send("250-mx.example.test\r\n250-8BITMIME\r\n250 HELP\r\n")
                      .Await("MAIL FROM:<alice@example.test>\r\n")
                      .Send("250 ok\r\n")
                      .Await("RCPT TO:<bob@example.test>\r\n")
                      .Send("250 ok\r\n")
                      .Await("RCPT TO:<dave@example.test>\r\n")
                      .Send("251 forwarded\r\n")
                      .Await("RCPT TO:<carol@example.test>\r\n")
                      .Send("250 ok\r\n")
                      .Await("DATA\r\n")
                      .Send("354 go ahead\r\n")
                      .Await("\r\n.\r\n")
                      .Send("250 queued\r\n")
                      .Await("QUIT\r\n")
                      .Send("221 bye\r\n")
                      .Record("received")
                      .Script());
  client->SendMail(peer.Address(), true);
  // Waiting for the task event is enough: it comes after the reply to QUIT, so the trace below
  // already ends with "ssQuit 221".
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  // The three lines of the EHLO reply make one entry, and 251 counts as acceptance of a recipient
  // just as 250 does.
  EXPECT_EQ(trace, std::vector<std::string>({"ssConnect 220", "ssEhlo lines 3", "ssMailFrom 250", "ssRcptTo 250",
                                             "ssRcptTo 251", "ssRcptTo 250", "ssData 354", "ssSendMessage 250",
                                             "ssQuit 221"}));
  EXPECT_EQ(next_message_calls, 1);
  const std::string received = peer.WaitForFile("received");
  // The commands are compared as one unbroken prefix, so an extra or reordered command before DATA
  // fails the test.
  EXPECT_TRUE(StartsStr("EHLO client.example.test\r\nMAIL FROM:<alice@example.test>\r\nRCPT TO:<bob@example.test>\r\n"
                        "RCPT TO:<dave@example.test>\r\nRCPT TO:<carol@example.test>\r\nDATA\r\n",
                        received))
      << received;
  // The blank line that closes the header comes first, then the body with its leading dot doubled,
  // then the lone dot. QUIT must follow directly.
  EXPECT_TRUE(received.ends_with("\r\n\r\nfirst line\r\n..leading dot\r\nlast line\r\n.\r\nQUIT\r\n")) << received;
  EXPECT_EQ(Count(received, "BCC"), 0u) << received;
  EXPECT_EQ(Count(received, "carol"), 1u) << received;  // the envelope only
  EXPECT_EQ(Count(received, "X-Mailer: " + client->XMailer + "\r\n"), 1u) << received;
  // The message keeps its BCC for the next use.
  EXPECT_EQ(client->Message()->BCC.Count(), 1);
}

TEST_F(SmtpFixture, RefusedEhloFallsBackToHelo) {
  ScriptPeer peer(OneMailAfterHelo("old.example.test", "502 command not implemented\r\n"));
  client->SendMail(peer.Address(), true);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  // Entry 0 is the greeting, so the replies to EHLO and HELO are entries 1 and 2.
  EXPECT_EQ(trace[1], "ssEhlo 502");
  EXPECT_EQ(trace[2], "ssHelo 250");
}

// Whatever the reply to EHLO is when it is not 250 (a refusal, a code out of turn, a line
// that is no reply), the client tries HELO, and the mail goes out when HELO is taken.
struct EhloReplyCase {
  // Becomes the end of the test's name, where googletest takes only letters, digits and
  // underscores.
  const char* name;
  const char* reply;
  // The trace entry expected for the EHLO reply; its code is 0 when the line does not start with a
  // number.
  const char* event;
};

// SmtpFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SmtpEhloReplyTest : public SmtpFixture, public ::testing::WithParamInterface<EhloReplyCase> {};

TEST_P(SmtpEhloReplyTest, HeloFollows) {
  const EhloReplyCase& c = GetParam();
  ScriptPeer peer(OneMailAfterHelo("mx.example.test", c.reply));
  client->SendMail(peer.Address(), true);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  // Stops the test before the indexing below could run past a short trace.
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace[1], c.event);
  EXPECT_EQ(trace[2], "ssHelo 250");
  EXPECT_EQ(trace.back(), "ssQuit 221");
}

// 220 and 251 are positive codes, but not the one EHLO needs, so HELO must follow them too. The
// garbled case has the letter O in place of the zero, so "25O" gives code 0 and is not read as 25
// or 250.
INSTANTIATE_TEST_SUITE_P(Replies, SmtpEhloReplyTest,
                         ::testing::Values(EhloReplyCase{"Refused421", "421 closing down\r\n", "ssEhlo 421"},
                                           EhloReplyCase{"Answered354", "354 go\r\n", "ssEhlo 354"},
                                           EhloReplyCase{"Answered220", "220 hello again\r\n", "ssEhlo 220"},
                                           EhloReplyCase{"Answered251", "251 fine\r\n", "ssEhlo 251"},
                                           EhloReplyCase{"NoReplyCode", "hello there\r\n", "ssEhlo 0"},
                                           EhloReplyCase{"GarbledCode", "25O ok\r\n", "ssEhlo 0"}),
                         [](const ::testing::TestParamInfo<EhloReplyCase>& info) { return std::string(info.param.name); });

TEST_F(SmtpFixture, UserFieldXMailerInAnyCaseIsNotAddedAgain) {
  // The field name is spelled unlike the client's own "X-Mailer", so a case-sensitive comparison
  // would add a second header.
  client->Message()->UserFields.Add("x-MAILER: Own Mailer 1.0");
  Dialogue dialogue;
  dialogue.Send("220 mx\r\n").Await("EHLO").Send("250 mx\r\n");
  ScriptPeer peer(TakeEnvelopeAndData(dialogue).Record("received").Send("250 queued\r\n").Script());
  client->SendMail(peer.Address(), false);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  const std::string received = peer.WaitForFile("received");
  // Counting in upper case finds either spelling. The check after it shows that the one header
  // left is the user's, with its spelling unchanged.
  EXPECT_EQ(Count(UpperCase(received), "X-MAILER:"), 1u) << received;
  EXPECT_NE(received.find("x-MAILER: Own Mailer 1.0\r\n"), std::string::npos) << received;
}

// Each step takes only its own positive replies: a peer that is no SMTP server, or one
// that answers out of turn, never gets to "accept" a mail. The task ends as failed and
// QUIT follows.
struct HostileCase {
  const char* name;
  // The number of entries is odd: the greeting alone, then pairs. {"220 ok", "EHLO", "250 hi"}
  // greets, waits for EHLO and answers it.
  std::vector<std::string> exchange;  // reply, then pairs of awaited command and reply
  const char* last;                   // the last reply event
  bool data_sent;
};

class SmtpHostileTest : public SmtpFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(SmtpHostileTest, UnexpectedReplyEndsTheTaskAsFailed) {
  const HostileCase& c = GetParam();
  Dialogue dialogue;
  dialogue.Send(c.exchange[0]);
  // Starts after the greeting and takes two entries a turn. With five entries it runs for i = 1
  // and i = 3; with the greeting alone it does not run.
  for (size_t i = 1; i + 1 < c.exchange.size(); i += 2) dialogue.Await(c.exchange[i]).Send(c.exchange[i + 1]);
  ScriptPeer peer(dialogue.Await("QUIT\r\n").Record("received").Script());
  client->SendMail(peer.Address(), true);
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({kSmtpTaskFailed}));
  // This dialogue does not answer QUIT, so the last entry is still the reply that made the task
  // fail.
  EXPECT_EQ(trace.back(), c.last);
  // A failed mail must not lead to a request for the next one.
  EXPECT_EQ(next_message_calls, 0);
  const std::string received = peer.WaitForFile("received");
  EXPECT_TRUE(received.ends_with("QUIT\r\n")) << received;
  // "first line" is body text, so finding it means that the client went past DATA and sent the
  // message.
  EXPECT_EQ(received.find("first line") != std::string::npos, c.data_sent) << received;
  EXPECT_EQ(client->Task(), stNoTask);
}

// The cases fail one step later each time, from the greeting to the end of the data. 354 is right
// for DATA but wrong for RCPT TO, and 250 the other way round. Where four 250 replies stand
// together they cover the sender and three recipients, so DATA is the next command. In the last
// two cases 354 has already let the body out, hence `data_sent` is true although the mail is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Replies, SmtpHostileTest,
    ::testing::Values(
        HostileCase{"HttpServer", {"HTTP/1.1 400 Bad Request\r\n"}, "ssConnect 0", false},
        HostileCase{"GarbledGreeting", {"2x0 hello\r\n"}, "ssConnect 0", false},
        HostileCase{"GreetingRefused", {"554 no service\r\n"}, "ssConnect 554", false},
        HostileCase{"MailFromNotNumeric", {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "OK\r\n"},
                    "ssMailFrom 0", false},
        HostileCase{"RcptAnswered354",
                    {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "250 ok\r\n", "RCPT TO:", "354 go\r\n"},
                    "ssRcptTo 354", false},
        HostileCase{"RcptRefused",
                    {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "250 ok\r\n", "RCPT TO:", "550 no\r\n"},
                    "ssRcptTo 550", false},
        HostileCase{"DataAnswered250",
                    {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n",
                     "DATA\r\n", "250 ok\r\n"},
                    "ssData 250", false},
        HostileCase{"EndOfDataGarbled",
                    {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n",
                     "DATA\r\n", "354 go\r\n", "\r\n.\r\n", "25O queued\r\n"},
                    "ssSendMessage 0", true},
        HostileCase{"EndOfDataRefused",
                    {"220 ok\r\n", "EHLO", "250 hi\r\n", "MAIL FROM:", "250 ok\r\n250 ok\r\n250 ok\r\n250 ok\r\n",
                     "DATA\r\n", "354 go\r\n", "\r\n.\r\n", "452 no room\r\n"},
                    "ssSendMessage 452", true}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// The next mail goes out over a new connection as soon as the last one is gone: the
// disconnect handler connects anew. That disconnect, handled by the client after the
// handler, is not the new connection's and leaves its task running.
TEST_F(SmtpFixture, MailStartedByTheDisconnectHandlerIsSent) {
  ScriptPeer first(OneMail("220 first\r\n"));
  ScriptPeer second(OneMail("220 second\r\n"));
  int disconnects = 0;
  client->OnStatus = TIpStatusEvent::FromCallable(
      [&](TObject*, SOCKET, TIpStatusType event, const TIpConnRec&, const TIpSockStatRec&) {
        // The count goes up only on a disconnect, and only the first one starts a mail; the end of
        // the second connection must not start a third.
        if (event == TIpStatusType::stDisconnect && ++disconnects == 1) client->SendMail(second.Address(), true);
      });
  client->SendMail(first.Address(), true);
  // Two finished tasks are needed: the first mail's alone would say nothing about the one started
  // in the handler.
  ASSERT_TRUE(PumpUntil([&] { return tasks.size() >= 2; }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail, stSendMail}));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "ssQuit 221"), 2);
}

// A disconnect handler that lets the connection go (Disconnect frees the socket) does
// not keep the client busy: the task ends with the connection, and the next mail goes out.
TEST_F(SmtpFixture, DisconnectHandlerThatFreesTheSocketLeavesTheClientReady) {
  // The script ends once EHLO has come in, with no reply to it, so the connection goes away in the
  // middle of the task.
  ScriptPeer gone(Dialogue().Send("220 first\r\n").Await("EHLO").Script());
  ScriptPeer next(OneMail("220 second\r\n"));
  int disconnects = 0;
  client->OnStatus = TIpStatusEvent::FromCallable(
      [&](TObject*, SOCKET, TIpStatusType event, const TIpConnRec&, const TIpSockStatRec&) {
        if (event != TIpStatusType::stDisconnect) return;
        ++disconnects;
        // Called from inside the client's own event, so the socket is already gone when the client
        // carries on after the handler.
        client->Disconnect();
      });
  client->SendMail(gone.Address(), true);
  // The count must be exactly 1: if Disconnect raised the event again, this handler would call
  // itself over and over.
  ASSERT_TRUE(PumpUntil([&] { return disconnects == 1; }));
  EXPECT_EQ(client->State(), ssNoOp);
  EXPECT_EQ(client->Task(), stNoTask);
  EXPECT_EQ(client->Socket(), nullptr);
  client->SendMail(next.Address(), true);
  // Waits on the trace and not on `tasks`, so the result does not depend on what the broken-off
  // mail left there. The first peer never reached QUIT, so the single "ssQuit 221" belongs to the
  // second.
  ASSERT_TRUE(PumpUntil([&] { return std::count(trace.begin(), trace.end(), "ssQuit 221") == 1; }));
  EXPECT_EQ(trace.back(), "ssQuit 221");
}

TEST_F(SmtpFixture, MailWithoutRecipientsRaises) {
  // A client of its own, because the fixture's message already has three recipients.
  TIpSmtpClient bare(nullptr);
  bare.Message()->From = "a@example.test";
  // After its greeting the peer waits 300 ms, longer than the 200 ms pumped below, so it is still
  // there when SendMail is called.
  ScriptPeer peer(Dialogue().Send("220 ok\r\n").SleepMs(300).Script());
  // Without this flag the test would pass when nothing is thrown, as the message is checked only
  // in the catch block.
  bool raised = false;
  try {
    bare.Connect(peer.Address());
    PumpFor(200);
    bare.SendMail("", false);
  } catch (const EIpBaseException& e) {
    raised = true;
    EXPECT_EQ(e.Message(), "No recipients specified");
  }
  EXPECT_TRUE(raised);
}

// BCC is taken out only for encoding the header: a failure on the way gives it back.
TEST_F(SmtpFixture, AnAttachmentThatCannotBeReadLeavesTheMessagesBcc) {
  ScriptPeer peer(Dialogue().Send("220 ok\r\n").SleepMs(300).Script());
  client->Attachments()->Add("no such attachment.bin");
  client->Connect(peer.Address());
  PumpFor(200);
  // The kind of exception does not matter here; the checks that follow are about the state of the
  // message after it.
  EXPECT_ANY_THROW(client->SendMail("", false));
  // An assertion, so that Strings(0) is not read from an empty list.
  ASSERT_EQ(client->Message()->BCC.Count(), 1);
  EXPECT_EQ(client->Message()->BCC.Strings(0), "Hidden <carol@example.test>");
}

TEST(SmtpClientState, SecondMailWhileBusyIsRefused) {
  TIpSmtpClient client(nullptr);
  client.Message()->MailTo.Add("b@example.test");
  ScriptPeer peer(Dialogue().Send("220 ok\r\n").SleepMs(500).Script());
  // No messages are pumped between the two calls, so the first mail is still under way when the
  // second is asked for.
  client.SendMail(peer.Address(), false);
  try {
    client.SendMail(peer.Address(), false);
    // Reached only if the second SendMail returns; the exception skips it.
    ADD_FAILURE() << "no exception";
  } catch (const EIpBaseException& e) {
    EXPECT_EQ(e.Message(), "Can not comply, wrong state");
  }
}

TEST(SmtpAddresses, Normalize) {
  // Text around the angle brackets is dropped, and a bare address ends at the space and gets
  // brackets of its own. An opening bracket with no closing one gives an empty result, not a guess
  // at the address. The quoted name shows that a comma before the bracket does no harm.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Name <a@b.test> more", "<a@b.test>"},
               {"a@b.test (Name)", "<a@b.test>"},
               {"<a@b.test", ""},
               {"a@b.test", "<a@b.test>"},
               {"<a@b.test>", "<a@b.test>"},
               {"\"Doe, J\" <j@b.test>", "<j@b.test>"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(TIpCustomSmtpClient::NormalizeAddress(c.in), c.out) << c.in;
}

// --- Real servers --------------------------------------------------------------------

// The AUTH LOGIN exchange and two mails on one connection, as the capture server saw them.
TEST_F(SmtpFixture, CaptureServerGetsLogonEnvelopeAndData) {
  const std::string out = WinePath(PeerEnv("PARLOX_SMTPCAP_OUT"));
  // The capture directory may hold mails from earlier tests, and the server numbers its files
  // onward. With 3 .json files there, this test's two mails are "0004" and "0005".
  size_t before = 0;
  for (const std::string& name : FilesIn(out))
    if (name.ends_with(".json")) ++before;
  int sent = 0;
  next_message = [&](TIpCustomSmtpClient* c) {
    // The first call fills in the second mail; the next returns false and ends the task. That
    // gives two calls but one entry in `tasks`.
    if (++sent > 1) return false;
    TIpMailMessage* m = c->Message();
    // Drops the first mail's recipients; otherwise they would turn up in the second envelope,
    // which must list erin alone.
    m->Clear();
    m->From = "alice@example.test";
    m->MailTo.Add("erin@example.test");
    m->Subject = "Second mail";
    m->Body().WriteLine("second body");
    return true;
  };
  SendWithAuth(PeerAddress("PARLOX_SMTPCAP_PORT"), PeerEnv("PARLOX_SMTP_PASS"));
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  EXPECT_EQ(next_message_calls, 2);
  const std::string first = out + "\\" + Format("%.4d", static_cast<int>(before + 1));
  const std::string second = out + "\\" + Format("%.4d", static_cast<int>(before + 2));
  const std::string json = ReadWholeFile(first + ".json");
  EXPECT_NE(json.find("\"auth\": \"alice\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"mail_from\": \"alice@example.test\""), std::string::npos) << json;
  // The BCC recipient is in the envelope, while the data checked below has no BCC header.
  EXPECT_NE(json.find("\"rcpt_tos\": [\"bob@example.test\", \"dave@example.test\", \"carol@example.test\"]"),
            std::string::npos)
      << json;
  const std::string data = ReadWholeFile(first + ".eml");
  EXPECT_EQ(Count(data, "BCC"), 0u) << data;
  // The leading dot is single again, because the server removed the one added for sending.
  EXPECT_NE(data.find("\r\n\r\nfirst line\r\n.leading dot\r\nlast line\r\n"), std::string::npos) << data;
  EXPECT_EQ(Count(data, "X-Mailer: "), 1u) << data;
  const std::string json2 = ReadWholeFile(second + ".json");
  EXPECT_NE(json2.find("\"rcpt_tos\": [\"erin@example.test\"]"), std::string::npos) << json2;
  EXPECT_NE(ReadWholeFile(second + ".eml").find("second body"), std::string::npos);
  // EHLO's multi-line reply, the two prompts of AUTH LOGIN and its acceptance, then the mail.
  ASSERT_GE(trace.size(), 6u);
  // The number of lines is the server's choice, so only the start of the entry is compared.
  EXPECT_TRUE(StartsStr("ssEhlo lines ", trace[1])) << trace[1];
  // Replies to the commands sent by the handlers arrive in state ssNoOp. Entries 2 to 5 are
  // compared, after the greeting and EHLO, which is why at least 6 are required above.
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 2, trace.begin() + 6),
            std::vector<std::string>({"ssNoOp 334", "ssNoOp 334", "ssNoOp 235", "ssMailFrom 250"}));
}

TEST_F(SmtpFixture, CaptureServerRefusesABadPassword) {
  SendWithAuth(PeerAddress("PARLOX_SMTPCAP_PORT"), "wrong");
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({kSmtpTaskFailed}));
  // 535 is the refusal of the log-on. AuthStep sends nothing after it, so no MAIL FROM may have
  // been accepted.
  EXPECT_NE(std::find(trace.begin(), trace.end(), "ssNoOp 535"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "ssMailFrom 250"), trace.end());
}

// exim delivers the mail to every recipient's Maildir file.
TEST_F(SmtpFixture, EximDeliversToEveryRecipient) {
  const std::string box = WinePath(PeerEnv("PARLOX_EXIM_MAILDIR")) + "\\new";
  // The tick count sets this run's mails apart from older ones that are still in the mailbox.
  const std::string subject = "Exim test " + IntToStr(static_cast<int>(::GetTickCount()));
  client->Message()->Subject = subject;
  SendWithAuth(PeerAddress("PARLOX_EXIM_PORT"), PeerEnv("PARLOX_SMTP_PASS"));
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<uint8_t>({stSendMail}));
  std::vector<std::string> mails;
  // Delivery may go on after the SMTP task has ended, so the directory is read again until three
  // mails are there. The list is emptied on each pass so that no file counts twice. The result is
  // not used, as the assertion below reports the number found.
  PumpUntil([&] {
    mails.clear();
    for (const std::string& name : FilesIn(box)) {
      const std::string text = ReadWholeFile(box + "\\" + name);
      if (text.find("Subject: " + subject) != std::string::npos) mails.push_back(text);
    }
    return mails.size() >= 3;
  });
  // Exactly three: the wait also ends with more, and a recipient served twice must fail.
  ASSERT_EQ(mails.size(), 3u);
  std::string envelopes;
  for (const std::string& mail : mails) {
    EXPECT_EQ(Count(mail, "BCC"), 0u) << mail;
    EXPECT_EQ(Count(mail, "X-Mailer: "), 1u) << mail;
    // The delivered files have bare line feeds, unlike the capture server's .eml files with CR LF.
    EXPECT_NE(mail.find("\nfirst line\n.leading dot\nlast line\n"), std::string::npos) << mail;
    EXPECT_NE(mail.find("Return-path: <alice@example.test>"), std::string::npos) << mail;
    // Cuts out the header line up to its line end. A mail without one adds nothing, and its
    // recipient is then missed in the last check.
    const size_t at = mail.find("Envelope-to: ");
    if (at != std::string::npos) envelopes += mail.substr(at, mail.find('\n', at) - at) + ";";
  }
  // The order of the files does not tell whose mail is whose, so the recipients are looked up in
  // the collected lines.
  for (const char* rcpt : {"bob@example.test", "dave@example.test", "carol@example.test"})
    EXPECT_NE(envelopes.find(rcpt), std::string::npos) << envelopes;
}

}  // namespace
