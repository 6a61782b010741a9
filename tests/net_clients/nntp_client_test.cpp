/*
 * Drives the NNTP client through its public calls and checks the events it raises, first against a
 * live news server reached through PARLOX_NNTP_PORT, then against scripted peers that send exact
 * bytes. Reset builds a client whose handlers append to the fixture's lists; a test makes a
 * request, pumps messages until a list shows the awaited entry, and compares the lists. Tests that
 * connect without a task wait for the greeting in the trace before they send commands. Scripts
 * without a log-on need the user name cleared, because the fixture sets one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "net/nntp_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// A client with every reply, article and multi-line event recorded in one list, in
// the order they arrive.
class NntpFixture : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  // A fresh client, nothing recorded.
  void Reset() {
    // The records are emptied together with the change of client, so waits such as "tasks is not
    // empty" can be used again after a Reset.
    trace.clear();
    lists.clear();
    articles.clear();
    tasks.clear();
    // A new client also loses what a test had set on the old one: handlers, a cleared user name
    // and the article to post have to be set again after Reset.
    client = std::make_unique<TIpNntpClient>(nullptr);
    // With a user name set, the connecting tasks log on before they do anything else, so a
    // scripted peer must either expect AUTHINFO or have the name cleared first.
    client->UserID = "tester";
    client->Password = "secret";
    client->OnResponse = TIpNntpResponseEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpStates to, int code, const std::string&) {
          // A single-line reply is recorded as state and code, for example "nsGroup 211".
          trace.push_back(std::string(TIpCustomNntpClient::StateName(to)) + " " + IntToStr(code));
        });
    client->OnMultiLineResponse = TIpNntpMultiLineResponseEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpStates to, TStringList* list) {
          // Records the state, the first three characters of the first line (Copy counts from 1)
          // and the number of lines. An article request refused with 430 gives "nsArticle list 430
          // 1"; an empty list gives "-" and 0.
          trace.push_back(std::string(TIpCustomNntpClient::StateName(to)) + " list " +
                          (list->Count() ? Copy(list->Strings(0), 1, 3) : std::string("-")) + " " +
                          IntToStr(list->Count()));
          // Each event gets a list of its own, with the server's status line as its first element.
          lists.emplace_back();
          for (int i = 0; i < list->Count(); ++i) lists.back().push_back(list->Strings(i));
        });
    client->OnArticle = TIpNntpArticleEvent::FromCallable([this](TIpCustomNntpClient*, TIpNewsArticle* a) {
      std::string text;
      // Reading goes on from the article's current position, so it is set back to the start to get
      // the whole text.
      a->SetPosition(0);
      while (!a->AtEnd()) text += a->ReadLine() + "\n";
      // Articles go into the same trace as the replies, which lets a test check the order between
      // the two. Text and trace entry are added in one handler call, so a wait on either finds
      // both.
      trace.push_back("article " + a->Subject);
      articles.push_back(text);
    });
    // Completions are kept out of the trace, so the expected traces hold only what the server's
    // replies caused.
    client->OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) { tasks.push_back(task); });
  }

  // Waits for the first completion since Reset. It can be used once per client, because afterwards
  // tasks is no longer empty and the wait would end at once.
  void SelectGroup(const std::string& group) {
    client->ConnectAndSelectGroup(PeerAddress("PARLOX_NNTP_PORT"), group);
    ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  }
  void SelectTestGroup() { SelectGroup("local.test"); }
  // Looks for a whole entry at any position, for replies whose place in the trace is not the point
  // of the test.
  bool Traced(const std::string& entry) const { return std::find(trace.begin(), trace.end(), entry) != trace.end(); }

  std::unique_ptr<TIpNntpClient> client;
  std::vector<std::string> trace;
  // One inner list for each multi-line event; a list without data therefore has size 1, its status
  // line.
  std::vector<std::vector<std::string>> lists;
  // The article texts as read back through ReadLine, each line ended by a single "\n".
  std::vector<std::string> articles;
  std::vector<TIpNntpTasks> tasks;
};

// --- Against INN ---------------------------------------------------------------------

TEST_F(NntpFixture, LogsOnAndSelectsTheGroup) {
  SelectTestGroup();
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntSelectGroup}));
  EXPECT_EQ(client->ArticleCount(), 4);
  EXPECT_EQ(client->FirstArticle(), 1);
  EXPECT_EQ(client->LastArticle(), 4);
  EXPECT_EQ(client->StatusCode(), "211");
  // The whole trace is compared, so an additional reply fails the test too. 381 asks for the
  // password, 281 accepts it, and only then does GROUP go out.
  EXPECT_EQ(trace, std::vector<std::string>({"nsConnect 200", "nsAuthUser 381", "nsAuthPass 281", "nsGroup 211"}));
}

TEST_F(NntpFixture, AuthenticateTaskCompletesAfterTheLogon) {
  client->ConnectAndAuthenticate(PeerAddress("PARLOX_NNTP_PORT"));
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntAuthenticate}));
  // The password reply is the last entry: this task ends with the log-on and selects no group.
  EXPECT_EQ(trace.back(), "nsAuthPass 281");
}

TEST_F(NntpFixture, RefusedPasswordStopsBeforeGroup) {
  client->Password = "wrong";
  client->ConnectAndSelectGroup(PeerAddress("PARLOX_NNTP_PORT"), "local.test");
  // The check for an empty trace comes first, because back() needs at least one element.
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty() && trace.back() == "nsAuthPass 481"; }));
  // Nothing more is expected, so the test pumps a while longer to give a wrongly sent GROUP time
  // to be answered and recorded.
  PumpFor(300);
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(trace.back(), "nsAuthPass 481");
  // The refusal stops the task without completing it: no completion is reported, and the client
  // still names the task it was given.
  EXPECT_EQ(client->Task(), ntSelectGroup);
}

TEST_F(NntpFixture, MissingGroupAndArticleReportTheirCodes) {
  SelectTestGroup();
  // Kept for comparison: a refused GROUP must leave the numbers of the group selected before.
  const int32_t last = client->LastArticle();
  client->SelectGroup("no.such.group");
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsGroup 411"; }));
  EXPECT_EQ(client->LastArticle(), last);
  client->GetArticleById("nonexistent@example.test");
  // A refused article request arrives through the multi-line event as a list of one line, whereas
  // a refused GROUP comes as a plain response.
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsArticle list 430 1"; }));
  client->GetHeadByNumber(99);
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsHead list 423 1"; }));
  EXPECT_TRUE(articles.empty());
}

TEST_F(NntpFixture, ArticleLinesAreUnstuffed) {
  SelectTestGroup();
  client->GetArticleById("seed2@example.test");
  ASSERT_TRUE(PumpUntil([&] { return !articles.empty(); }));
  // In NNTP a text line that begins with a dot travels with one more dot in front. The client
  // takes off exactly one, so "..two dots", sent as "...two dots", keeps both of its own.
  EXPECT_NE(articles[0].find("\n.line starting with dot\n..two dots\n"), std::string::npos) << articles[0];
  EXPECT_EQ(trace.back(), "article Seed article 2");
}

TEST_F(NntpFixture, BodyIsStoredBehindAnEmptyHead) {
  SelectTestGroup();
  client->GetBodyByNumber(1);
  ASSERT_TRUE(PumpUntil([&] { return !articles.empty(); }));
  // A BODY reply carries no headers, so the text read back starts with an empty From line and the
  // blank line that ends the head, followed by the body.
  EXPECT_TRUE(StartsStr("From: \n\nBody of seed article 1.\n.line starting with dot\n", articles[0])) << articles[0];
}

TEST_F(NntpFixture, ListAndNewGroupsGiveTheGroups) {
  SelectTestGroup();
  client->GetGroupList();
  ASSERT_TRUE(PumpUntil([&] { return !lists.empty(); }));
  EXPECT_EQ(client->State(), nsNoOp);
  EXPECT_TRUE(StartsStr("215", lists[0][0]));
  // The blank after the group name makes the match exact: "local.test" must not be found in a line
  // for a group whose name merely starts that way.
  auto listed = [](const std::vector<std::string>& lines, const std::string& group) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return StartsStr(group + " ", l); });
  };
  EXPECT_TRUE(listed(lists[0], "local.test"));
  EXPECT_TRUE(listed(lists[0], "local.misc"));
  // The date is written as year, month and day with two digits each, here the first of January
  // 2020, early enough for the test groups to count as new.
  client->GetNewGroups("200101", "000000", 1);
  ASSERT_TRUE(PumpUntil([&] { return lists.size() == 2; }));
  EXPECT_TRUE(StartsStr("231", lists[1][0]));
  EXPECT_TRUE(listed(lists[1], "local.test"));
  // A date after every group's creation lists none.
  client->GetNewGroups(TIpCustomNntpClient::FormatNntpDate(Now() + 2), "000000", 0);
  ASSERT_TRUE(PumpUntil([&] { return lists.size() == 3; }));
  // Only the status line is left, so the empty answer still raises the event.
  EXPECT_EQ(lists[2].size(), 1u);
}

// The new-news task selects the group, then asks NEWNEWS for it.
TEST_F(NntpFixture, NewNewsTaskListsTheGroupsArticles) {
  client->ConnectAndGetNewNews(PeerAddress("PARLOX_NNTP_PORT"), "local.test", "200101", "000000");
  ASSERT_TRUE(PumpUntil([&] { return !lists.empty(); }));
  // No completion has been recorded by the time the list arrives, although the GROUP step of this
  // task has already been answered.
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({}));
  EXPECT_TRUE(Traced("nsGroup 211"));
  // Guards the access to the first line below; a fatal check ends the test here.
  ASSERT_FALSE(lists[0].empty());
  EXPECT_TRUE(StartsStr("230", lists[0][0])) << lists[0][0];
  // Message ids are listed one to a line, in angle brackets, and are compared as whole lines.
  EXPECT_NE(std::find(lists[0].begin(), lists[0].end(), "<seed1@example.test>"), lists[0].end());
}

// Pipelined requests give every event and text that one-at-a-time requests give, in
// the same order.
TEST_F(NntpFixture, PipelinedRepliesEqualLockStepReplies) {
  SelectTestGroup();
  // Article 99 does not exist and number 3 is asked for with HEAD, so the sequence mixes articles,
  // a refusal and a head.
  const std::vector<int> numbers = {1, 2, 99, 3, 4};
  auto request = [&](size_t i) {
    if (numbers[i] == 3)
      client->GetHeadByNumber(3);
    else
      client->GetArticleByNumber(numbers[i]);
  };
  // The entries up to here come from the log-on and GROUP and are left out of the comparison.
  const size_t base = trace.size();
  for (size_t i = 0; i < numbers.size(); ++i) {
    const size_t before = trace.size();
    request(i);
    // Waits for one more entry before the next request goes out. This is the lock-step round that
    // serves as the model for the pipelined one.
    ASSERT_TRUE(PumpUntil([&] { return trace.size() > before; }));
  }
  const std::vector<std::string> lock_step(trace.begin() + static_cast<long>(base), trace.end());
  const std::vector<std::string> lock_step_articles = articles;

  // The second round starts with empty records, so its trace can be compared with the cut-out part
  // of the first.
  trace.clear();
  articles.clear();
  for (size_t i = 0; i < numbers.size(); ++i) request(i);
  // No messages have been pumped since the requests were made, so none can have been answered and
  // all five are still counted.
  EXPECT_EQ(client->OutstandingRequests(), numbers.size());
  ASSERT_TRUE(PumpUntil([&] { return trace.size() >= lock_step.size(); }));
  EXPECT_EQ(trace, lock_step);
  EXPECT_EQ(articles, lock_step_articles);
  EXPECT_EQ(client->OutstandingRequests(), 0u);
}

// A GROUP behind pipelined articles waits for their replies; the articles after it come
// from the new group.
TEST_F(NntpFixture, GroupBehindArticlesWaitsItsTurn) {
  SelectTestGroup();
  client->GetArticleByNumber(1);
  client->GetArticleByNumber(2);
  client->SelectGroup("local.misc");
  client->GetArticleByNumber(1);
  // The waiting GROUP counts as a request as well: two articles, the group and one more article
  // make four.
  EXPECT_EQ(client->OutstandingRequests(), 4u);
  ASSERT_TRUE(PumpUntil([&] { return articles.size() == 3; }));
  // Cuts off the log-on and the first GROUP. Article 1 appears twice with different subjects,
  // "Seed article 1" and "Crosspost", which shows that the second request was answered from the
  // new group.
  const std::vector<std::string> tail(trace.end() - 4, trace.end());
  EXPECT_EQ(tail, std::vector<std::string>({"article Seed article 1", "article Seed article 2", "nsGroup 211",
                                            "article Crosspost"}));
  EXPECT_EQ(client->FirstArticle(), 1);
}

TEST_F(NntpFixture, PostedArticleReadsBackByIdAndNumber) {
  // The tick count makes the id differ from run to run; a news server refuses an article whose id
  // it already has.
  const std::string id = "<post" + IntToStr(static_cast<int>(::GetTickCount())) + "@example.test>";
  TIpNewsArticle* a = client->Article();
  a->From = "Tester <tester@example.test>";
  a->Subject = "Posted by the client test";
  a->Newsgroups.Add("local.misc");
  a->UserFields.Add("X-Test: yes");
  a->MessageID = id;
  // This line has to gain a dot on its way out and lose it again when it is read back; the
  // comparison below expects it unchanged.
  a->Body().WriteLine(".starts with a dot");
  a->Body().WriteLine("plain line");
  client->ConnectAndPostTo(PeerAddress("PARLOX_NNTP_PORT"), "local.misc");
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntPostTo}));
  EXPECT_EQ(trace.back(), "nsPost 240");
  // The server's go-ahead, 340, was seen before the final 240 that completes the task.
  EXPECT_TRUE(Traced("nsPrePost 340"));
  // Read back on a new connection (the post task stays with the first one: its next
  // GROUP would post again).
  Reset();
  SelectGroup("local.misc");
  client->GetArticleById(id);
  // The newest article of the group is the one just posted. The request goes out before the reply
  // to the one by id has been read.
  client->GetArticleByNumber(client->LastArticle());
  ASSERT_TRUE(PumpUntil([&] { return articles.size() == 2; }));
  EXPECT_NE(articles[0].find("\n.starts with a dot\nplain line\n"), std::string::npos) << articles[0];
  // Both ways of asking must give the same text.
  EXPECT_EQ(articles[1], articles[0]);
}

// Requests made without a connection throw at once; they are not kept for a later one.
TEST(NntpCommands, NeedAConnection) {
  TIpNntpClient client(nullptr);
  EXPECT_THROW(client.GetArticleByNumber(1), EIpNntpException);
  EXPECT_THROW(client.GetGroupList(), EIpNntpException);
  EXPECT_THROW(client.SelectGroup("x"), EIpNntpException);
  try {
    client.PostArticle();
  } catch (const EIpNntpException& e) {
    EXPECT_EQ(e.Message(), "Not connected");
  }
}

// --- Exact bytes and hostile replies from scripted peers --------------------------------

TEST_F(NntpFixture, PipelinedRequestsGoOutBeforeTheReplies) {
  // The peer answers nothing until the third command has come in. A client that waited for each
  // reply before the next request would never get past the first. All three replies then arrive in
  // one piece and must be taken apart.
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("ARTICLE <c@x>\r\n")
                      .Record("received")
                      .Send("220 1 <a@x>\r\nSubject: a\r\n\r\nbody a\r\n.\r\n"
                            "423 no such article\r\n"
                            "220 0 <c@x>\r\nSubject: c\r\n\r\n..body c\r\n.\r\n")
                      .WaitEof()
                      .Script());
  client->UserID.clear();
  client->Connect(peer.Address());
  // The greeting has to be recorded first; it is also the entry that the trace comparison below
  // skips.
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty(); }));
  client->GetArticleByNumber(1);
  client->GetHeadByNumber(2);
  // The id is passed without angle brackets and the client adds them, as the recorded bytes show.
  client->GetArticleById("c@x");
  EXPECT_EQ(peer.WaitForFile("received"), "ARTICLE 1\r\nHEAD 2\r\nARTICLE <c@x>\r\n");
  ASSERT_TRUE(PumpUntil([&] { return articles.size() == 2; }));
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 1, trace.end()),
            std::vector<std::string>({"article a", "nsHead list 423 1", "article c"}));
  // One dot of "..body c" is taken off, and the header line comes out as the server sent it.
  EXPECT_EQ(articles[1], "Subject: c\n\n.body c\n");
}

TEST_F(NntpFixture, AcceptedUserNeedsNoPassword) {
  // A 281 in answer to the user name already completes the log-on, so PASS is left out although a
  // password is set.
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("AUTHINFO USER tester\r\n")
                      .Send("281 welcome\r\n")
                      .Await("GROUP local.test\r\n")
                      .Send("211 2 5 6 local.test\r\n")
                      .Record("received")
                      .WaitEof()
                      .Script());
  client->ConnectAndSelectGroup(peer.Address(), "local.test");
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(peer.WaitForFile("received"), "AUTHINFO USER tester\r\nGROUP local.test\r\n");
  // The 211 reply holds count, first and last number: "211 2 5 6" gives 5 and 6.
  EXPECT_EQ(client->FirstArticle(), 5);
  EXPECT_EQ(client->LastArticle(), 6);
}

// A refused log-on stops the task: no GROUP, no POST after it.
TEST_F(NntpFixture, RefusedLogonStopsTheTask) {
  // The last case answers the user name with 200: a success code in general, but neither 281 nor
  // 381, so it must count as a refusal as well.
  struct Case {
    const char* user_reply;
    const char* pass_reply;  // nullptr: PASS must not be sent
  } cases[] = {{"381 password\r\n", "502 permission denied\r\n"},
               {"381 password\r\n", "481 rejected\r\n"},
               {"482 out of sequence\r\n", nullptr},
               {"200 what\r\n", nullptr}};
  for (const Case& c : cases) {
    Dialogue d;
    d.Send("200 ready\r\n").Await("AUTHINFO USER tester\r\n").Send(c.user_reply);
    if (c.pass_reply) d.Await("AUTHINFO PASS secret\r\n").Send(c.pass_reply);
    // The pause before recording leaves time for a wrongly sent GROUP or POST to arrive and show
    // up in the recorded bytes.
    ScriptPeer peer(d.SleepMs(300).Record("received").WaitEof().Script());
    // Each case needs a client of its own, because a refusal leaves the old one with its task
    // still set.
    Reset();
    client->ConnectAndPostTo(peer.Address(), "local.test");
    const std::string received = peer.WaitForFile("received");
    EXPECT_EQ(received, c.pass_reply ? "AUTHINFO USER tester\r\nAUTHINFO PASS secret\r\n" : "AUTHINFO USER tester\r\n")
        << c.user_reply;
    EXPECT_TRUE(tasks.empty());
    // The client goes before this round's peer does, which ends the connection that the script's
    // WaitEof is waiting on.
    client.reset();
  }
}

// Without a task, a refused log-on leaves the client idle, as every other reply does.
TEST_F(NntpFixture, RefusedLogonWithoutATaskReturnsToNoOp) {
  struct Case {
    const char* user_reply;
    const char* pass_reply;  // nullptr: no PASS is sent
    const char* last;
  } cases[] = {{"381 password\r\n", "481 rejected\r\n", "nsAuthPass 481"},
               {"381 password\r\n", "502 permission denied\r\n", "nsAuthPass 502"},
               {"482 out of sequence\r\n", nullptr, "nsAuthUser 482"}};
  for (const Case& c : cases) {
    Dialogue d;
    d.Send("200 ready\r\n").Await("AUTHINFO USER tester\r\n").Send(c.user_reply);
    if (c.pass_reply) d.Await("AUTHINFO PASS secret\r\n").Send(c.pass_reply);
    ScriptPeer peer(d.WaitEof().Script());
    Reset();
    client->Connect(peer.Address());
    ASSERT_TRUE(PumpUntil([&] { return !trace.empty(); }));
    // A plain Connect does not log on by itself, even with a user name set, so the command is
    // given by hand here.
    client->SendAuthUser();
    // The trace holds at least the greeting by now, so back() has an element to return.
    ASSERT_TRUE(PumpUntil([&] { return trace.back() == c.last; })) << c.last;
    EXPECT_EQ(client->State(), nsNoOp) << c.last;
    EXPECT_TRUE(tasks.empty());
    client.reset();
  }
}

// A command whose argument is empty goes out as its bare verb, without a blank.
TEST_F(NntpFixture, CommandsWithoutTheirArgumentSendTheBareVerb) {
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("ARTICLE\r\n")
                      .Send("420 no current article\r\n")
                      .Await("HEAD\r\n")
                      .Send("420 no current article\r\n")
                      .Await("GROUP\r\n")
                      .Send("501 syntax\r\n")
                      .Await("AUTHINFO PASS\r\n")
                      .Send("481 rejected\r\n")
                      .Record("received")
                      .WaitEof()
                      .Script());
  client->UserID.clear();
  // The password is emptied as well, so that the last command has no argument either.
  client->Password.clear();
  client->Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty(); }));
  client->GetArticleById("");
  client->GetHeadById("");
  client->SelectGroup("");
  // The GROUP reply is the third, so the two refused article requests before it have been read
  // too. Only then does the log-on command go out.
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsGroup 501"; }));
  client->SendAuthPass();
  EXPECT_EQ(peer.WaitForFile("received"), "ARTICLE\r\nHEAD\r\nGROUP\r\nAUTHINFO PASS\r\n");
}

// POST goes on only after 340, and only 240 completes the post.
TEST_F(NntpFixture, PostNeedsTheGoAheadAndTheAcceptance) {
  client->UserID.clear();
  client->Article()->Newsgroups.Add("local.test");
  client->Article()->Subject = "s";
  client->Article()->Body().WriteLine("text");
  {
    // The first peer answers POST with a line that contains 200 but does not begin with a status
    // code. The client must not take it for the go-ahead.
    ScriptPeer peer(Dialogue()
                        .Send("200 ready\r\n")
                        .Await("GROUP local.test\r\n")
                        .Send("211 0 1 0 local.test\r\n")
                        .Await("POST\r\n")
                        .Send("HTTP/1.0 200 OK\r\n")
                        .SleepMs(300)
                        .Record("received")
                        .Script());
    client->ConnectAndPostTo(peer.Address(), "local.test");
    // No article text for a peer that gave no go-ahead.
    EXPECT_EQ(peer.WaitForFile("received"), "GROUP local.test\r\nPOST\r\n");
    EXPECT_EQ(client->State(), nsNoOp);
  }
  // The second half starts over with a new client, so the user name and the article are set up
  // once more.
  Reset();
  client->UserID.clear();
  client->Article()->Newsgroups.Add("local.test");
  client->Article()->Body().WriteLine("text");
  // This peer gives the go-ahead, waits for the lone dot that ends the article and only then
  // refuses it with 441.
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("GROUP local.test\r\n")
                      .Send("211 0 1 0 local.test\r\n")
                      .Await("POST\r\n")
                      .Send("340 send it\r\n")
                      .Await("\r\n.\r\n")
                      .Send("441 posting failed\r\n")
                      .SleepMs(1500)
                      .Script());
  client->ConnectAndPostTo(peer.Address(), "local.test");
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty() && trace.back() == "nsPost 441"; }));
  // The test pumps a little longer, so that a completion reported after the refusal would still be
  // caught.
  PumpFor(100);
  EXPECT_TRUE(tasks.empty());
}

// Any status but 2xx ends an article reply at once as a refusal: nothing it sends after
// it is taken into an article.
TEST_F(NntpFixture, ArticleStatusThatIsNoSuccessIsARefusal) {
  // A 100 status announces text in NNTP, yet for an article request it must end the reply with
  // that single line.
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("ARTICLE 1\r\n")
                      .Send("100 help text follows\r\n")
                      .Await("ARTICLE 2\r\n")
                      .Send("220 2 <b@x>\r\nSubject: b\r\n\r\nbody b\r\n.\r\n")
                      .WaitEof()
                      .Script());
  client->UserID.clear();
  client->Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty(); }));
  client->GetArticleByNumber(1);
  // Two entries: the greeting and the refusal.
  ASSERT_TRUE(PumpUntil([&] { return trace.size() == 2; }));
  EXPECT_EQ(trace[1], "nsArticle list 100 1");
  // A second request on the same connection must get its article, which shows that the refused
  // reply left nothing behind to be read as part of this one.
  client->GetArticleByNumber(2);
  ASSERT_TRUE(PumpUntil([&] { return !articles.empty(); }));
  EXPECT_EQ(articles[0], "Subject: b\n\nbody b\n");
}

TEST_F(NntpFixture, ServerSilentMidArticleEndsInIdleTimeout) {
  // The article breaks off in the middle of a line and the peer then stays connected in silence,
  // so only the idle timeout can report the trouble.
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("ARTICLE 7\r\n")
                      .Send("220 7 <s@x>\r\nSubject: cut\r\n\r\nfirst half")
                      .SleepMs(5000)
                      .Script());
  int timeouts = 0;
  client->OnIdleTimeout = TIpIdleTimeoutEvent::FromCallable([&](TObject*, SOCKET, bool&) { ++timeouts; });
  // The timer runs at a much finer step than the idle time of 300 set below, so the timeout is
  // noticed soon after it is due.
  client->SetTimerInterval(50);
  client->UserID.clear();
  // Without a user name this task completes on the greeting alone, which gives the test a
  // completion to wait for.
  client->ConnectAndAuthenticate(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  // Set only now, so that connecting does not count towards the idle time.
  client->SetIdleTimeout(300);
  client->GetArticleByNumber(7);
  // The limit of 3000 is shorter than the peer's pause of 5000, so the peer closing its end cannot
  // be what the test sees.
  ASSERT_TRUE(PumpUntil([&] { return timeouts > 0; }, 3000));
  EXPECT_TRUE(articles.empty());
  // The timeout by itself drops nothing: the half-answered request stays counted until the test
  // disconnects.
  EXPECT_EQ(client->OutstandingRequests(), 1u);
  client->Disconnect();
  EXPECT_EQ(client->OutstandingRequests(), 0u);
  // The second entry comes from Disconnect, which reports the task once more; the half article is
  // not delivered even then.
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntAuthenticate, ntAuthenticate}));
  EXPECT_TRUE(articles.empty());
}

TEST_F(NntpFixture, CommandTextsAndDateZones) {
  ScriptPeer peer(Dialogue()
                      .Send("200 ready\r\n")
                      .Await("NEWGROUPS 240101 120000\r\n")
                      .Send("231 none\r\n.\r\n")
                      .Await("NEWGROUPS 240101 120000 GMT\r\n")
                      .Send("231 none\r\n.\r\n")
                      .Await("NEWNEWS local.test 240101 120000 UTC\r\n")
                      .Send("230 none\r\n.\r\n")
                      .Record("received")
                      .WaitEof()
                      .Script());
  client->UserID.clear();
  client->Connect(peer.Address());
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty(); }));
  // The last argument picks the zone word: 0 sends none, 1 sends GMT, and 2, in the NEWNEWS call
  // below, sends UTC.
  client->GetNewGroups("240101", "120000", 0);
  client->GetNewGroups("240101", "120000", 1);
  // The text "world" does not appear in the command: only group, date, time and zone go out.
  client->GetNewNews("local.test", "240101", "world", 2, "120000");
  EXPECT_EQ(peer.WaitForFile("received"),
            "NEWGROUPS 240101 120000\r\nNEWGROUPS 240101 120000 GMT\r\nNEWNEWS local.test 240101 120000 UTC\r\n");
  ASSERT_TRUE(PumpUntil([&] { return lists.size() == 3; }));
  // Year, month, day and the parts of the time take two digits each with leading zeros: 9 March
  // 2024 gives "240309" and 7:05:04 gives "070504".
  EXPECT_EQ(TIpCustomNntpClient::FormatNntpDate(EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 4, 0)), "240309");
  EXPECT_EQ(TIpCustomNntpClient::FormatNntpTime(EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 4, 0)), "070504");
}

}  // namespace

// A server that answers and closes at once, its reply without the line end: the reply
// is read while the socket closes, and the handler that takes it connects anew. The
// closing socket's disconnect, reported after that, is not the new connection's: it
// neither empties the new connection's requests nor completes its task.
TEST_F(NntpFixture, ReconnectFromAReplyReadWhileClosingKeepsTheNewTask) {
  // The script ends right after a 211 line without its line end, so the peer closes while that
  // reply is still unfinished.
  ScriptPeer first(Dialogue()
                       .Send("200 ready\r\n")
                       .Await("AUTHINFO USER tester\r\n")
                       .Send("281 welcome\r\n")
                       .Await("GROUP first\r\n")
                       .Send("211 2 5 6 first")
                       .Script());
  // The pause before the 211 keeps the new GROUP unanswered for a while, so a late disconnect from
  // the first socket would hit a task that is still running.
  ScriptPeer second(Dialogue()
                        .Send("200 ready\r\n")
                        .Await("AUTHINFO USER tester\r\n")
                        .Send("281 welcome\r\n")
                        .Await("GROUP second\r\n")
                        .SleepMs(300)
                        .Send("211 7 10 16 second\r\n")
                        .WaitEof()
                        .Script());
  std::vector<int32_t> first_articles;
  bool reconnected_while_closing = false;
  // Replaces the fixture's handler, so it has to record the task itself.
  client->OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
      [&](TIpCustomNntpClient* c, TIpNntpTasks task, TStringList*) {
        tasks.push_back(task);
        first_articles.push_back(c->FirstArticle());
        // Only the first completion reconnects; the one from the second server must end the chain.
        if (tasks.size() != 1) return;
        // Read before the new connection is started, because afterwards it would no longer
        // describe the first one.
        reconnected_while_closing = !c->GetConnected();
        c->ConnectAndSelectGroup(second.Address(), "second");
      });
  client->ConnectAndSelectGroup(first.Address(), "first");
  ASSERT_TRUE(PumpUntil([&] { return tasks.size() >= 2; }));
  // Leaves time for a surplus completion to arrive, which the exact comparison of tasks would then
  // show.
  PumpFor(100);
  EXPECT_TRUE(reconnected_while_closing);
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntSelectGroup, ntSelectGroup}));
  // The first numbers tell which reply completed which task: 5 is from "211 2 5 6" and 10 from
  // "211 7 10 16".
  EXPECT_EQ(first_articles, std::vector<int32_t>({5, 10}));
  EXPECT_EQ(trace, std::vector<std::string>({"nsConnect 200", "nsAuthUser 281", "nsGroup 211", "nsConnect 200",
                                             "nsAuthUser 281", "nsGroup 211"}));
}

// The connection drops while a task runs; the handler that hears of it in OnTaskComplete
// starts the task anew on another connection. That new task is the one that runs: the
// dropped connection's ending does not take it away.
TEST_F(NntpFixture, TaskStartedWhenTheConnectionDroppedRuns) {
  // The script ends once GROUP has arrived, so the connection drops with the task unanswered.
  ScriptPeer first(Dialogue().Send("200 ready\r\n").Await("GROUP first\r\n").Script());
  ScriptPeer second(Dialogue()
                        .Send("200 ready\r\n")
                        .Await("GROUP second\r\n")
                        .Send("211 7 10 16 second\r\n")
                        .WaitEof()
                        .Script());
  client->UserID.clear();
  std::vector<TIpNntpStates> states;
  client->OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
      [&](TIpCustomNntpClient* c, TIpNntpTasks task, TStringList*) {
        tasks.push_back(task);
        // The state tells the two completions apart: the one caused by the drop finds the client
        // idle, the one caused by the 211 reply finds it in the group state.
        states.push_back(c->State());
        if (tasks.size() == 1) c->ConnectAndSelectGroup(second.Address(), "second");
      });
  client->ConnectAndSelectGroup(first.Address(), "first");
  ASSERT_TRUE(PumpUntil([&] { return tasks.size() >= 2; })) << "task " << int{client->Task()};
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntSelectGroup, ntSelectGroup}));
  EXPECT_EQ(states, std::vector<TIpNntpStates>({nsNoOp, nsGroup}));
  EXPECT_EQ(client->FirstArticle(), 10);
  // A completed task stays set on the client, so this also shows that the end of the dropped
  // connection did not clear the new one.
  EXPECT_EQ(client->Task(), ntSelectGroup);
}

// A handler that lets the dropped connection go (Disconnect) starts nothing: the task
// ends with the connection.
TEST_F(NntpFixture, TaskEndsWhenTheHandlerOfTheDropLetsTheConnectionGo) {
  ScriptPeer peer(Dialogue().Send("200 ready\r\n").Await("GROUP first\r\n").Script());
  client->UserID.clear();
  client->OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
      [&](TIpCustomNntpClient* c, TIpNntpTasks task, TStringList*) {
        tasks.push_back(task);
        // Disconnecting from inside the completion handler must not report the task a second time;
        // the single entry checked below depends on that.
        c->Disconnect();
      });
  client->ConnectAndSelectGroup(peer.Address(), "first");
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(tasks, std::vector<TIpNntpTasks>({ntSelectGroup}));
  // With no new task started in the handler, the drop clears the task, unlike in the test before,
  // where the handler's new task stays.
  EXPECT_EQ(client->Task(), ntNoTask);
  EXPECT_EQ(client->State(), nsNoOp);
}
