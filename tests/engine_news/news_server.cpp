/*
 * Runs one exchange with the news server per call, each on a client of its own. The callbacks
 * start the next step and write the result into local variables, while PumpUntil keeps the client
 * running until they report an end or 10 seconds have passed. Reading an article sets no user;
 * posting logs in as the test user.
 */
#include "news_server.h"

#include <gtest/gtest.h>

#include "net/nntp_client.h"
#include "tests/engine_support/peers.h"

std::string NewsServer() { return PeerAddress("PARLOX_NNTP_PORT"); }

std::string ServerArticle(const std::string& message_id) {
  TIpNntpClient client(nullptr);
  bool done = false;
  std::string text;
  client.OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable([&](TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) {
    // The article can be asked for only once the login step is over and the connection still
    // stands.
    if (task == ntAuthenticate && client.GetConnected()) client.GetArticleById(message_id);
  });
  client.OnArticle = TIpNntpArticleEvent::FromCallable([&](TIpCustomNntpClient*, TIpNewsArticle* article) {
    article->SetPosition(0);
    while (!article->AtEnd()) text += article->ReadLineCRLF();
    done = true;
  });
  client.OnMultiLineResponse = TIpNntpMultiLineResponseEvent::FromCallable(
      [&](TIpCustomNntpClient*, TIpNntpStates, TStringList*) { done = true; });
  client.ConnectAndAuthenticate(NewsServer());
  EXPECT_TRUE(PumpUntil([&] { return done; }, 10000)) << "no reply for " << message_id;
  // The callbacks refer to done and text, which are destroyed before client because they were
  // declared after it. Clearing them keeps the client's destructor from calling into dead
  // variables.
  client.OnArticle = nullptr;
  client.OnMultiLineResponse = nullptr;
  client.OnTaskComplete = nullptr;
  return text;
}

bool PostToServer(const std::string& article) {
  TIpNntpClient client(nullptr);
  client.UserID = PeerEnv("PARLOX_NNTP_USER");
  client.Password = PeerEnv("PARLOX_NNTP_PASS");
  client.Article()->NewMessageStream();
  size_t pos = 0;
  while (pos < article.size()) {
    size_t end = article.find("\r\n", pos);
    if (end == std::string::npos) end = article.size();
    client.Article()->WriteLine(std::string_view(article).substr(pos, end - pos));
    pos = end + 2;
  }
  client.Article()->DecodeMessage();
  int code = 0;
  bool posted = false;
  client.OnResponse = TIpNntpResponseEvent::FromCallable(
      [&](TIpCustomNntpClient*, TIpNntpStates state, int reply, const std::string&) {
        // Refusals count in any state, so a failed login or GROUP also ends the wait below; 240 is
        // the NNTP reply for an accepted article.
        if (state == nsPost || reply >= 400) code = reply;
      });
  client.OnTaskComplete = TIpNntpTaskCompleteEvent::FromCallable(
      [&](TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) { posted = task == ntPostTo && code == 240; });
  // The client enters one group before posting: "Newsgroups: a.b,c.d" gives "a.b". The article
  // must carry this header.
  const std::string group = article.substr(article.find("Newsgroups: ") + 12, std::string::npos);
  client.ConnectAndPostTo(NewsServer(), group.substr(0, group.find_first_of(",\r")));
  PumpUntil([&] { return posted || code >= 400; }, 10000);
  client.OnResponse = nullptr;
  client.OnTaskComplete = nullptr;
  return posted;
}
