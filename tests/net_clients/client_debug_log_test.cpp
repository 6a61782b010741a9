// The protocol clients' own debug-log texts, as a short scripted exchange writes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/debug_log.h"
#include "net/nntp_client.h"
#include "net/pop3_client.h"
#include "net/smtp_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// The text entries of a component's debug log, in order; the log is emptied, so that
// nothing is written to a file when the component goes.
std::vector<std::string> TextEntries(TIpSockControl& component) {
  // The entries are copied out as strings before the log is cleared further down, because each
  // entry only points at its bytes.
  std::vector<std::string> texts;
  component.DebugLog()->ForEachEntry([&](const TIpDebugEntry& entry) {
    // Other kinds of entry, such as logged traffic, are skipped. Pointer and length build the
    // string together, so the text needs no closing zero.
    if (entry.Kind == kIpDebugText) texts.emplace_back(reinterpret_cast<const char*>(entry.Data), entry.Length);
  });
  // Logging is switched off before the log is emptied, so that closing the connection afterwards
  // adds no new entries to it.
  component.DebugLog()->SetEnabled(false);
  component.DebugLog()->Clear();
  return texts;
}

// Compares whole entries, prefix and line end included. The position of the entry and repeats of
// it do not matter, so the tests below check that a text was logged, not when.
bool Has(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts)
    if (t == text) return true;
  return false;
}

// The peer accepts the user name and refuses the password, so the mailbox-list task ends during
// the log-on and no list command is awaited.
TEST(ClientDebugLog, Pop3Texts) {
  ScriptPeer peer(Dialogue()
                      .Send("+OK ready\r\n")
                      .Await("USER u\r\n")
                      .Send("+OK\r\n")
                      .Await("PASS p\r\n")
                      .Send("-ERR no\r\n")
                      .WaitEof()
                      .Script());
  TIpPop3Client client(nullptr);
  client.UserName = "u";
  client.Password = "p";
  client.DebugLog()->SetEnabled(true);
  client.GetMailboxList(peer.Address());
  // A refused log-on is seen here only by the client returning to rest, so the wait asks for both:
  // no operation under way and no task left.
  ASSERT_TRUE(PumpUntil([&] { return client.State() == psNoOp && client.Task() == ptNone; }));
  const std::vector<std::string> texts = TextEntries(client);
  for (const char* text : {"[POP3] Starting task: Retrieving mailbox list (ptList)\r\n",
                           "[POP3] State change: Connecting to server (psConnect)\r\n",
                           "[POP3] Generating OnResponse event, Code = +OK\r\n",
                           "[POP3] State change: Logging on with User (psUser)\r\n",
                           "[POP3] State change: Logging on with Password (psPass)\r\n",
                           "[POP3] Generating OnResponse event, Code = -ERR\r\n",
                           "[POP3] State change: No operation {psNoOp)\r\n"})
    EXPECT_TRUE(Has(texts, text)) << text;
}

// The two-line EHLO reply, "250-hi" and then "250 HELP", must show up as the multi-line event and
// not as a plain response with code 250. The 550 to the sender ends the exchange early.
TEST(ClientDebugLog, SmtpTexts) {
  ScriptPeer peer(Dialogue()
                      .Send("220 ok\r\n")
                      .Await("EHLO d\r\n")
                      .Send("250-hi\r\n250 HELP\r\n")
                      .Await("MAIL FROM:")
                      .Send("550 no\r\n")
                      .WaitEof()
                      .Script());
  TIpSmtpClient client(nullptr);
  client.Domain = "d";
  // The mail has a recipient, but the script never gets as far as asking for it: MAIL FROM is
  // refused first.
  client.Message()->MailTo.Add("b@example.test");
  client.DebugLog()->SetEnabled(true);
  bool completed = false;
  // Completion is reported for a refused mail too, so this flag ends the wait even though nothing
  // was delivered.
  client.OnTaskComplete = TIpSmtpTaskCompleteEvent::FromCallable([&](TIpCustomSmtpClient*, uint8_t) { completed = true; });
  client.SendMail(peer.Address(), false);
  ASSERT_TRUE(PumpUntil([&] { return completed; }));
  const std::vector<std::string> texts = TextEntries(client);
  // The literals are matched byte for byte, blanks and brackets included. The OnTaskComplete text,
  // for example, has a blank before its line end.
  for (const char* text : {"[SMTP] Starting task: Sending mail (stSendMail)\r\n",
                           "[SMTP] State change: Connecting (ssConnect)\r\n",
                           "[SMTP] Generating OnResponse event, Code = 220\r\n",
                           "[SMTP] State change: Logging on with EHLO (ssEhlo)\r\n",
                           "[SMTP] Generating OnMultiLineResponse event\r\n",
                           "[SMTP] State change: Sending sender's info (ssMailFrom)\r\n",
                           "[SMTP] Generating OnResponse event, Code = 550\r\n",
                           "[SMTP] Generating OnTaskComplete event \r\n",
                           "[SMTP] Starting task: None (stNoTask)\r\n"})
    EXPECT_TRUE(Has(texts, text)) << text;
}

// Two requests are chained: the 211 reply completes the group task, the completion handler asks
// for article 1, and the article's closing dot line leads to OnArticle, which ends the wait.
TEST(ClientDebugLog, NntpTexts) {
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("GROUP g\r\n")
                      .Send("211 1 1 1 g\r\n")
                      .Await("ARTICLE 1\r\n")
                      .Send("220 1 <a@x>\r\nSubject: a\r\n\r\nb\r\n.\r\n")
                      .WaitEof()
                      .Script());
  // No user name is set, so the client goes from the 200 greeting straight to GROUP, as the script
  // expects.
  TIpNntpClient client(nullptr);
  client.DebugLog()->SetEnabled(true);
  bool article = false;
  client.OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
      [&](TIpCustomNntpClient* c, TIpNntpTasks, TStringList*) { c->GetArticleByNumber(1); });
  client.OnArticle = TIpNntpArticleEvent::FromCallable([&](TIpCustomNntpClient*, TIpNewsArticle*) { article = true; });
  client.ConnectAndSelectGroup(peer.Address(), "g");
  ASSERT_TRUE(PumpUntil([&] { return article; }));
  const std::vector<std::string> texts = TextEntries(client);
  for (const char* text : {"[NNTP] Starting task: Selecting Group (ntSelectGroup)\r\n",
                           "[NNTP] State change: Connecting (nsConnect)\r\n",
                           "[NNTP] Generating OnResponse event, Code = 200\r\n",
                           "[NNTP] State change: Selecting group (nsGroup)\r\n",
                           "[NNTP] Generating OnResponse event, Code = 211\r\n",
                           "[NNTP] State change: Retrieving article (nsArticle)\r\n",
                           "[NNTP] Generating OnArticle event\r\n"})
    EXPECT_TRUE(Has(texts, text)) << text;
}

// The log-on task starts without a "Starting task" entry; the group and post tasks have one.
TEST(ClientDebugLog, NntpLogonTaskHasNoStartEntry) {
  // Collects the start entries of both passes, so one comparison at the end covers the log-on and
  // the post.
  std::vector<std::string> starts;
  for (bool logon : {true, false}) {
    // The peer only greets and then holds the connection open for a moment; the replies play no
    // part in this test.
    ScriptPeer peer(Dialogue().Send("200 ready\r\n").SleepMs(300).Script());
    TIpNntpClient client(nullptr);
    client.DebugLog()->SetEnabled(true);
    if (logon)
      client.ConnectAndAuthenticate(peer.Address());
    else
      client.ConnectAndPostTo(peer.Address(), "g");
    // The log is read right after the call, with no pumping in between, so a start entry has to be
    // written by the call itself.
    for (const std::string& text : TextEntries(client)) {
      // Searching backwards from position 0 can only match at the very start, which makes this a
      // test for the prefix.
      if (text.rfind("[NNTP] Starting task", 0) == 0) starts.push_back(text);
    }
  }
  // Exactly one entry from two passes: the post wrote it and the log-on wrote none.
  EXPECT_EQ(starts, std::vector<std::string>{"[NNTP] Starting task: Posting article (ntPostTo)\r\n"});
}

}  // namespace
