#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/strings.h"
#include "net/nntp_client.h"
#include "tests/net_clients/peer_env.h"

namespace {

// A client selecting local.test on the INN of the test wrapper; every reply, article and
// multi-line event is recorded in one list, in the order it arrives.
class NntpFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    client = std::make_unique<TIpNntpClient>(nullptr);
    client->UserID = PeerEnv("PARLOX_NNTP_USER");
    client->Password = PeerEnv("PARLOX_NNTP_PASS");
    client->OnResponse = TIpNntpResponseEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpStates to, int code, const std::string&) {
          trace.push_back(std::string(TIpCustomNntpClient::StateName(to)) + " " + IntToStr(code));
        });
    client->OnMultiLineResponse = TIpNntpMultiLineResponseEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpStates to, TStringList* list) {
          trace.push_back(std::string(TIpCustomNntpClient::StateName(to)) + " list " +
                          (list->Count() ? Copy(list->Strings(0), 1, 3) : std::string("-")) + " " +
                          IntToStr(list->Count()));
        });
    client->OnArticle = TIpNntpArticleEvent::FromCallable([this](TIpCustomNntpClient*, TIpNewsArticle* a) {
      std::string text;
      a->SetPosition(0);
      while (!a->AtEnd()) text += a->ReadLine() + "\n";
      trace.push_back("article " + a->Subject());
      articles.push_back(text);
    });
    client->OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
        [this](TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) { tasks.push_back(task); });
  }

  void SelectTestGroup() {
    client->ConnectAndSelectGroup(PeerAddress("PARLOX_NNTP_PORT"), "local.test");
    ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  }

  std::unique_ptr<TIpNntpClient> client;
  std::vector<std::string> trace;
  std::vector<std::string> articles;
  std::vector<TIpNntpTasks> tasks;
};

TEST_F(NntpFixture, LogsOnAndSelectsTheGroup) {
  SelectTestGroup();
  EXPECT_EQ(tasks.front(), ntSelectGroup);
  EXPECT_EQ(client->ArticleCount(), 4);
  EXPECT_EQ(client->FirstArticle(), 1);
  EXPECT_EQ(client->LastArticle(), 4);
  EXPECT_EQ(trace, std::vector<std::string>({"nsConnect 200", "nsAuthUser 381", "nsAuthPass 281", "nsGroup 211"}));
}

TEST_F(NntpFixture, RefusedPasswordStopsBeforeGroup) {
  client->Password = "wrong";
  client->ConnectAndSelectGroup(PeerAddress("PARLOX_NNTP_PORT"), "local.test");
  ASSERT_TRUE(PumpUntil([&] { return !trace.empty() && trace.back() == "nsAuthPass 481"; }));
  PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(tasks.empty());
  EXPECT_EQ(trace.back(), "nsAuthPass 481");
}

TEST_F(NntpFixture, MissingGroupAndArticleReportTheirCodes) {
  SelectTestGroup();
  client->SelectGroup("no.such.group");
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsGroup 411"; }));
  client->GetArticleById("nonexistent@example.test");
  ASSERT_TRUE(PumpUntil([&] { return trace.back() == "nsArticle list 430 1"; }));
}

TEST_F(NntpFixture, ArticleLinesAreUnstuffed) {
  SelectTestGroup();
  client->GetArticleById("seed2@example.test");
  ASSERT_TRUE(PumpUntil([&] { return !articles.empty(); }));
  EXPECT_NE(articles[0].find("\n.line starting with dot\n.two dots\n"), std::string::npos) << articles[0];
  EXPECT_EQ(trace.back(), "article Seed article 2");
}

// Pipelined requests give every event and text that one-at-a-time requests give, in
// the same order.
TEST_F(NntpFixture, PipelinedRepliesEqualLockStepReplies) {
  SelectTestGroup();
  const std::vector<int> numbers = {1, 2, 99, 3, 4};
  auto request = [&](size_t i) {
    if (numbers[i] == 3)
      client->GetHeadByNumber(3);
    else
      client->GetArticleByNumber(numbers[i]);
  };
  size_t base = trace.size();
  for (size_t i = 0; i < numbers.size(); ++i) {
    size_t before = trace.size();
    request(i);
    ASSERT_TRUE(PumpUntil([&] { return trace.size() > before; }));
  }
  std::vector<std::string> lock_step(trace.begin() + static_cast<long>(base), trace.end());
  std::vector<std::string> lock_step_articles = articles;

  trace.clear();
  articles.clear();
  for (size_t i = 0; i < numbers.size(); ++i) request(i);
  EXPECT_EQ(client->OutstandingRequests(), numbers.size());
  ASSERT_TRUE(PumpUntil([&] { return trace.size() >= lock_step.size(); }));
  EXPECT_EQ(trace, lock_step);
  EXPECT_EQ(articles, lock_step_articles);
  EXPECT_EQ(client->OutstandingRequests(), 0u);
}

TEST_F(NntpFixture, PostedArticleReadsBackByIdAndNumber) {
  std::string id = "<post" + IntToStr(::GetTickCount()) + "@example.test>";
  client->Article()->From() = "Tester <tester@example.test>";
  client->Article()->Subject() = "Posted by the client test";
  client->Article()->Newsgroups().Add("local.misc");
  client->Article()->UserFields().Add("X-Test: yes");
  client->Article()->MessageID() = id;
  client->Article()->Body().Add(".starts with a dot");
  client->Article()->Body().Add("plain line");
  client->ConnectAndPostTo(PeerAddress("PARLOX_NNTP_PORT"), "local.misc");
  ASSERT_TRUE(PumpUntil([&] { return !tasks.empty(); }));
  EXPECT_EQ(trace.back(), "nsPost 240");
  client->GetArticleById(id);
  ASSERT_TRUE(PumpUntil([&] { return !articles.empty(); }));
  EXPECT_NE(articles[0].find("\n.starts with a dot\nplain line\n"), std::string::npos) << articles[0];
}

TEST(NntpCommands, NeedAConnection) {
  TIpNntpClient client(nullptr);
  EXPECT_THROW(client.GetArticleByNumber(1), EIpNntpException);
  EXPECT_THROW(client.GetGroupList(), EIpNntpException);
}

}  // namespace
