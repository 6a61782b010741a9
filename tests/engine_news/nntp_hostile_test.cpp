// Slices against scripted servers that misbehave: every case ends the session with a
// clear text, keeps what was fetched whole, and leaves the group's line at the last
// article handled.
#include "engine/run_state.h"
#include "engine/spool_files.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "news_session_fixture.h"

namespace {

// A complete reply to ARTICLE, from the status line to the closing dot. The line "..dot" is
// dot-stuffed as NNTP requires and stands for ".dot", so it must not be taken for the end of the
// article.
std::string Article(int64_t n) {
  const std::string id = "<h" + std::to_string(n) + "@x.test>";
  return "220 " + std::to_string(n) + " " + id + " article\r\nSubject: S " + std::to_string(n) + "\r\nMessage-ID: " +
         id + "\r\n\r\nbody " + std::to_string(n) + "\r\n..dot\r\n.\r\n";
}

std::string Send(const std::string& text) { return "{\"send\": " + JsonString(text) + "}"; }
std::string RecvUntil(const std::string& text) { return "{\"recv_until\": " + JsonString(text) + "}"; }

// Steps are joined with commas as they are, so one string may hold several steps, as kQuit and
// kRecordAndClose do.
std::string Script(const std::vector<std::string>& steps) {
  std::string script = "{\"timeout\": 15, \"steps\": [";
  for (size_t i = 0; i < steps.size(); ++i) script += (i ? ", " : "") + steps[i];
  return script + "]}";
}

// Waits for an orderly end: the session says QUIT, gets its 205, and what it sent is then written
// to the file "sent".
const std::string kQuit = RecvUntil("QUIT") + ", " + Send("205 bye\r\n") + ", {\"record\": \"sent\"}";
// Saves what the session sent, then drops the connection without waiting for QUIT.
const std::string kRecordAndClose = "{\"record\": \"sent\"}, {\"close\": true}";

using HostileTest = NewsSessionTest;

// Each case plays one script against a fresh list "g 0". In the first, article 1 arrives, 2 is
// refused with 480 and 3 follows whole: the line must stay at 1 and h3 must not be in the spool,
// because moving on to 3 would lose article 2 for good.
TEST_F(HostileTest, MisbehavingServersEndTheSliceWithoutLosingArticles) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // after the greeting and the GROUP command
    // The group's line after the slice. With at most 3 new articles and a group that ends at
    // 2147483647, the slice starts at 2147483645 and ends on the largest 32-bit signed number; one
    // more step would overflow such a number.
    std::string line_after;
    std::vector<std::string> ids;
    // A "%s" stands for the peer's address, which is known only once the peer runs.
    std::string text;  // the start of a status text
    // Text that must not occur in what the session sent; empty means no check. A bare "ARTICLE"
    // demands that no article was asked for at all.
    std::string never_sent;
  } cases[] = {
      {"refused with another code than 423",
       {Send("211 3 1 3 g\r\n"), RecvUntil("ARTICLE 3\r\n"),
        Send(Article(1) + "480 Authentication required\r\n" + Article(3)), kQuit},
       "g 1", {"h1"}, "NNTP Error 480 auf %s: Authentication required", ""},
      {"connection closed inside the window",
       {Send("211 3 1 3 g\r\n"), RecvUntil("ARTICLE 3\r\n"), Send(Article(1) + Article(2)), kRecordAndClose},
       "g 2", {"h1", "h2"}, "Error: Verbindung zu %s vom Server beendet", ""},
      {"article cut off",
       {Send("211 3 1 3 g\r\n"), RecvUntil("ARTICLE 3\r\n"),
        Send(Article(1) + "220 2 <h2@x.test> article\r\nSubject: S 2\r\n"), kRecordAndClose},
       "g 1", {"h1"}, "Error: Verbindung zu %s vom Server beendet", ""},
      {"silent after GROUP", {"{\"sleep_ms\": 2500}", kRecordAndClose}, "g 0", {}, "Error: Socket Timeout", ""},
      {"numbers at the top of the range",
       {Send("211 5 2147483640 2147483647 g\r\n"), RecvUntil("ARTICLE 2147483647\r\n"),
        Send(Article(2147483645) + Article(2147483646) + Article(2147483647)), kQuit},
       "g 2147483647", {"h2147483645", "h2147483646", "h2147483647"}, "Hole nur die letzen 3 Artikel in der Newsgroup g",
       "ARTICLE 2147483648"},
      {"a GROUP reply without numbers", {Send("211 many lots_of -x g\r\n"), kQuit}, "g 0", {},
       "NNTP Error 211 auf %s: Unlesbare Antwort auf GROUP g: many lots_of -x g", "ARTICLE"},
      {"a GROUP reply with a negative number", {Send("211 3 -1 3 g\r\n"), kQuit}, "g 0", {},
       "NNTP Error 211 auf %s: Unlesbare Antwort auf GROUP g: 3 -1 3 g", "ARTICLE"},
      {"GROUP refused", {Send("480 Authentication required\r\n"), kQuit}, "g 0", {},
       "NNTP Error 480 auf %s: Authentication required", "ARTICLE"},
      {"never past the last article",
       {Send("211 2 1 2 g\r\n"), RecvUntil("ARTICLE 2\r\n"), Send(Article(1) + Article(2)), kQuit}, "g 2",
       {"h1", "h2"}, "Hole 2 Artikel in der Newsgroup g", "ARTICLE 3"},
  };
  for (const Case& c : cases) {
    // Ids reads the whole spool and SaidStarting searches all texts, so what an earlier case left
    // behind would count for this one.
    for (const std::string& name : spool.Files()) DeleteFile(spool / name);
    said.clear();
    std::vector<std::string> steps = {Send("200 ready\r\n"), RecvUntil("GROUP g\r\n")};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    ScriptPeer peer(Script(steps));
    box->NntpServer = peer.Address();
    // The scripts answer no login, so the session must go from the greeting straight to GROUP.
    box->NntpUser.clear();
    // Short enough that the 2500 ms sleep of the silent server outlasts it.
    box->NntpTimeout = 1;
    // Set to 3 so that the case at the top of the range, with 8 numbers on offer, is cut to its
    // last 3.
    box->NntpNewMax = 3;
    const int32_t list = GroupList({"g 0"});
    ASSERT_TRUE(RunSlice(list)) << c.name;
    EXPECT_EQ(Lines(list), std::vector<std::string>{c.line_after}) << c.name << "\n" << SaidAll();
    EXPECT_EQ(Ids(), c.ids) << c.name << "\n" << SaidAll();
    std::string text = c.text;
    if (text.find("%s") != std::string::npos) text.replace(text.find("%s"), 2, peer.Address());
    EXPECT_TRUE(SaidStarting(text)) << c.name << "\n" << SaidAll();
    // A file left under ".tmp" would be a batch that never got its final name.
    EXPECT_TRUE(spool.Files("*.tmp").empty()) << c.name;
    EXPECT_EQ(sessions_after, 0);
    // Every script has a record step, so waiting here also shows that the peer got that far.
    const std::string sent = peer.WaitForFile("sent");
    if (!c.never_sent.empty()) {
      EXPECT_EQ(sent.find(c.never_sent), std::string::npos) << c.name << "\n" << sent;
    }
  }
}

// Freeing a session whose articles cannot take a spool name does not raise: it says so,
// the articles wait whole in their ".tmp" file with the group's line past them, and the
// next session gives the file its name.
TEST_F(HostileTest, ABatchThatCannotBeNamedWaitsForTheNextSession) {
  ScriptPeer peer(Script({Send("200 ready\r\n"), RecvUntil("GROUP g\r\n"), Send("211 3 1 3 g\r\n"),
                          RecvUntil("ARTICLE 3\r\n"), Send(Article(1) + Article(2)), kRecordAndClose}));
  box->NntpServer = peer.Address();
  box->NntpUser.clear();
  // Every name the batch could take is a directory.
  const int32_t first = SpoolFileCounter;
  // A directory in the way makes the rename fail. The loop takes both ends, so 1011 names are
  // blocked.
  for (int32_t n = first; n <= first + 1010; ++n) ASSERT_TRUE(CreateDir(spool / ("m" + IntToStr(n) + ".msg")));
  const int32_t list = GroupList({"g 0"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_TRUE(SaidStarting("Error: Verbindung zu " + peer.Address() + " vom Server beendet")) << SaidAll();
  EXPECT_TRUE(SaidStarting("Error: Umbenennen von ")) << SaidAll();
  EXPECT_EQ(sessions_after, 0);
  // The line moves to 2 although the batch has no name yet: the articles are on disk, and a line
  // left at 0 would fetch them a second time.
  EXPECT_EQ(Lines(list), std::vector<std::string>{"g 2"});
  const std::vector<std::string> kept = spool.Files("*.tmp");
  // An assertion that stops the test, since kept[0] is used below.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ShortIds(BatchArticles(ReadBytes(spool / kept[0]))), (std::vector<std::string>{"h1", "h2"}));

  // The names must be free again, or the next session would fail in the same way.
  for (int32_t n = first; n <= first + 1010; ++n) ::RemoveDirectoryW(ToWide(spool / ("m" + IntToStr(n) + ".msg")).c_str());
  // The texts checked at the end have to come from the second session.
  said.clear();
  box->NntpServer = NewsServer();
  box->NntpUser = PeerEnv("PARLOX_NNTP_USER");
  // The second session only has to run; the IDs expected below are h1 and h2 alone, so this group
  // may add no article.
  ASSERT_TRUE(RunSlice(GroupList({"local.empty 0"})));
  EXPECT_TRUE(spool.Files("*.tmp").empty());
  EXPECT_EQ(Ids(), (std::vector<std::string>{"h1", "h2"})) << SaidAll();
  // The slash binds tighter than the plus, so the path is put together first and then placed in
  // the text.
  EXPECT_TRUE(SaidStarting("Liegengebliebene News " + spool / kept[0] + " wurden als ")) << SaidAll();
}

// A server that resets the connection (SO_LINGER 0) inside the pipelined ARTICLE stream:
// only the session ends, with its error line; the group's line stands at the articles
// whose batch is written, and nothing is left under ".tmp". Repeated to meet the moments
// the reset can arrive at.
TEST_F(HostileTest, AResetConnectionEndsOnlyTheSession) {
  std::string all;
  for (int n = 1; n <= 40; ++n) all += Article(n);
  const std::vector<std::string> cuts = {Article(1) + Article(2).substr(0, 20), all.substr(0, all.size() / 3),
                                         all.substr(0, all.size() - 7)};
  for (const std::string& cut : cuts) {
    for (int round = 0; round < 6; ++round) {
      for (const std::string& name : spool.Files()) DeleteFile(spool / name);
      said.clear();
      // The peer holds back its replies until request 16 has come, so the reset meets a session
      // with many requests open.
      ScriptPeer peer(Script({Send("200 ready\r\n"), RecvUntil("GROUP g\r\n"), Send("211 40 1 40 g\r\n"),
                              RecvUntil("ARTICLE 16\r\n"), Send(cut), "{\"reset\": true}"}));
      box->NntpServer = peer.Address();
      box->NntpUser.clear();
      // With 0 the slice is not cut to the newest articles; the IDs below have to start at h1.
      box->NntpNewMax = 0;
      const int32_t list = GroupList({"g 0"});
      ASSERT_TRUE(RunSlice(list));
      EXPECT_TRUE(SaidStarting("Error: ")) << SaidAll();
      // The reset has to show up as an ordinary error line, not as the text of an exception.
      for (const std::string& text : said) EXPECT_EQ(text.find("Exception"), std::string::npos) << SaidAll();
      const std::vector<std::string> ids = Ids();
      // How many articles get through depends on when the reset arrives, so the count is not
      // fixed. The line and the spool must agree instead: 12 articles need "g 12", none need "g
      // 0".
      EXPECT_EQ(Lines(list), std::vector<std::string>{"g " + std::to_string(ids.size())}) << SaidAll();
      // No gaps and no repeats: entry 0 is h1, entry 11 is h12.
      for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], "h" + std::to_string(i + 1));
      EXPECT_TRUE(spool.Files("*.tmp").empty());
      EXPECT_EQ(sessions_after, 0);
    }
  }
}

// A GROUP reply whose numbers cannot be read is reported; the group is skipped with its
// line as it was, and the slice goes on with the next group.
TEST_F(HostileTest, AGroupReplyWithoutNumbersSkipsOnlyThatGroup) {
  // The peer waits for "GROUP good" after its unreadable reply, so the script goes on only if the
  // session does.
  ScriptPeer peer(Script({Send("200 ready\r\n"), RecvUntil("GROUP bad\r\n"), Send("211 many lots_of -x bad\r\n"),
                          RecvUntil("GROUP good\r\n"), Send("211 1 1 1 good\r\n"), RecvUntil("ARTICLE 1\r\n"),
                          Send(Article(1)), kQuit}));
  box->NntpServer = peer.Address();
  box->NntpUser.clear();
  // Starting at 7 shows that the line is left alone; after a start at 0 a reset would go
  // unnoticed.
  const int32_t list = GroupList({"bad 7", "good 0"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_TRUE(Said("NNTP Error 211 auf " + peer.Address() + ": Unlesbare Antwort auf GROUP bad: many lots_of -x bad"))
      << SaidAll();
  // The skipped group must not be reported as one without new articles.
  EXPECT_FALSE(SaidStarting("Keine neuen Artikel")) << SaidAll();
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"bad 7", "good 1"}));
  EXPECT_EQ(Ids(), std::vector<std::string>{"h1"});
}

TEST_F(HostileTest, AGreetingThatRefusesEndsTheSession) {
  // The peer sends nothing after the 502 and waits for the session to close the connection.
  ScriptPeer peer(Script({Send("502 Access denied\r\n"), "{\"wait_eof\": true}"}));
  box->NntpServer = peer.Address();
  const int32_t list = GroupList({"g 5"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_TRUE(Said("NNTP Error 502 auf " + peer.Address() + ": Access denied")) << SaidAll();
  EXPECT_EQ(Lines(list), std::vector<std::string>{"g 5"});
}

TEST_F(HostileTest, AnUnknownHostIsReported) {
  // The top-level domain "invalid" is reserved and never resolves, so the session fails before
  // there is a connection.
  box->NntpServer = "no-such-host.invalid";
  const int32_t list = GroupList({"g 5"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_TRUE(SaidStarting("Error: ")) << SaidAll();
  EXPECT_EQ(Lines(list), std::vector<std::string>{"g 5"});
  // A session that never connected must give back its place in the box's count as well.
  EXPECT_EQ(sessions_after, 0);
}

}  // namespace
