// Slices of the group list against the seeded INN: ranges, lines written back, batches,
// the window of requests, duplicates, removed groups and the safe stop.
#include <algorithm>

#include "engine/dupecheck.h"
#include "engine/run_state.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "news_session_fixture.h"

namespace {

std::vector<std::string> Range(const std::string& prefix, int from, int to) {
  std::vector<std::string> ids;
  for (int i = from; i <= to; ++i) ids.push_back(prefix + std::to_string(i));
  return ids;
}

using SliceTest = NewsSessionTest;

TEST_F(SliceTest, RangesLinesAndBatchesOfOneGroup) {
  struct Case {
    std::string line;
    uint32_t new_max;
    std::vector<std::string> ids;
    std::string line_after;
    std::string text;
  } cases[] = {
      {"news.basic 0", 2500, Range("basic", 1, 5), "news.basic 5", "Hole 5 Artikel in der Newsgroup news.basic"},
      {"news.basic", 2500, Range("basic", 1, 5), "news.basic 5", "Hole 5 Artikel in der Newsgroup news.basic"},
      {"news.basic 3", 2500, Range("basic", 4, 5), "news.basic 5", "Hole 2 Artikel in der Newsgroup news.basic"},
      {"news.many -10", 2500, Range("many", 21, 30), "news.many 30", "Hole 10 Artikel in der Newsgroup news.many"},
      {"news.many -99", 2500, Range("many", 1, 30), "news.many 30", "Hole 30 Artikel in der Newsgroup news.many"},
      {"news.many 0", 8, Range("many", 23, 30), "news.many 30",
       "Hole nur die letzen 8 Artikel in der Newsgroup news.many"},
      {"news.many 30", 2500, {}, "news.many 30", "Keine neuen Artikel in der Newsgroup news.many"},
      // The group's first article is 4; 5 is gone (423) and skipped.
      {"news.first 0", 2500, {"first4", "first6"}, "news.first 6", "Hole 3 Artikel in der Newsgroup news.first"},
      {"news.first 2", 2500, {"first4", "first6"}, "news.first 6", "Hole 3 Artikel in der Newsgroup news.first"},
      {"  news.first 0 HDRONLY  ", 2500, {"first4", "first6"}, "news.first 6 HdrOnly",
       "Hole 3 Artikelheader in der Newsgroup news.first"},
      {"local.empty 0", 2500, {}, "local.empty 0", "Keine neuen Artikel in der Newsgroup local.empty"},
  };
  for (const Case& c : cases) {
    for (const std::string& name : spool.Files()) DeleteFile(spool / name);
    said.clear();
    box->NntpNewMax = c.new_max;
    const int32_t list = GroupList({"# comment", "", c.line, "!skipped 0"});
    ASSERT_TRUE(RunSlice(list)) << c.line;
    EXPECT_EQ(Ids(), c.ids) << c.line << "\n" << SaidAll();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"# comment", "", c.line_after, "!skipped 0"})) << c.line;
    EXPECT_TRUE(Said(c.text)) << c.line << "\n" << SaidAll();
    EXPECT_TRUE(Said("W\xe4hle Gruppe " + Trim(c.line).substr(0, Trim(c.line).find(' ')) + " auf " + NewsServer()));
    EXPECT_EQ(spool.Files("m*.msg").size(), c.ids.empty() ? 0u : 1u) << c.line;
    EXPECT_TRUE(spool.Files("*.tmp").empty());
    EXPECT_EQ(sessions_after, 0);
  }
}

TEST_F(SliceTest, ArticlesAreStoredAsTheServerSentThem) {
  const int32_t list = GroupList({"news.basic 0", "news.hdr 1 hdronly"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_EQ(NewsCount, 7);
  std::vector<std::string> files = SpoolFilesByNumber(spool.Path());
  ASSERT_EQ(files.size(), 2u);  // one batch per group
  std::vector<std::string> basic = BatchArticles(ReadBytes(spool / files[0]));
  ASSERT_EQ(basic.size(), 5u);
  const std::string original = ServerArticle("<basic2@news.test>");
  EXPECT_EQ(basic[1], original);
  EXPECT_NE(BodyOf(basic[1]).find("\r\n.Punktzeile\r\n..zwei Punkte\r\n.\r\nGr\xfc\xdf" "e aus \xc4gypten\r\n"),
            std::string::npos);
  std::vector<std::string> heads = BatchArticles(ReadBytes(spool / files[1]));
  EXPECT_EQ(ShortIds(heads), (std::vector<std::string>{"hdr2", "hdr3"}));
  EXPECT_EQ(BodyOf(heads[0]), "");
  EXPECT_EQ(HeaderOf(heads[0], "Subject"), "Header 2");
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.basic 5", "news.hdr 3 HdrOnly"}));
}

// Requests are sent ahead within a group, yet the texts, the batch and the line are those
// of one request at a time.
TEST_F(SliceTest, TheWindowOfRequestsGivesTheResultsOfOneAtATime) {
  size_t most_outstanding = 0;
  on_status = [&](TXPNNTPClient& s, const std::string&) {
    most_outstanding = std::max(most_outstanding, s.Client().OutstandingRequests());
  };
  box->NntpSort = 1;
  const int32_t list = GroupList({"news.many 0", "news.basic 2"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_GT(most_outstanding, 1u);
  EXPECT_LE(most_outstanding, TXPNNTPClient::kArticleWindow);
  std::vector<std::string> expected_texts = {"Verbinde zu NNTP Server " + NewsServer(),
                                             "W\xe4hle Gruppe news.many auf " + NewsServer(),
                                             "Hole 30 Artikel in der Newsgroup news.many"};
  for (int i = 0; i < 30; ++i) expected_texts.push_back("Empfange Artikel " + std::to_string(i) + " (bis 30) in news.many");
  expected_texts.push_back("W\xe4hle Gruppe news.basic auf " + NewsServer());
  expected_texts.push_back("Hole 3 Artikel in der Newsgroup news.basic");
  for (int i = 2; i < 5; ++i) expected_texts.push_back("Empfange Artikel " + std::to_string(i) + " (bis 5) in news.basic");
  EXPECT_EQ(said, expected_texts);
  // Sorted by subject within each batch: "Many 1", "Many 10", ... "Many 9".
  std::vector<std::string> many = Range("many", 1, 30);
  std::sort(many.begin(), many.end(), [](const std::string& a, const std::string& b) {
    return CompareText("Many " + a.substr(4), "Many " + b.substr(4)) < 0;
  });
  many.insert(many.end(), {"basic3", "basic4", "basic5"});
  EXPECT_EQ(Ids(), many);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.many 30", "news.basic 5"}));
}

// A cross-posted article is stored once whichever duplicate database the run uses, and
// the notice names the article that was fetched.
TEST_F(SliceTest, CrossPostsAreStoredOnceWithEachDuplicateDatabase) {
  for (const char* kind : {"CRC", "MD5", "MsgID"}) {
    for (const std::string& name : spool.Files()) DeleteFile(spool / name);
    said.clear();
    TScratch dupes;
    if (std::string(kind) == "MD5") {
      DupeChecker = new TMD5Dupecheck();
    } else if (std::string(kind) == "CRC") {
      DupeChecker = new TCRCDupecheck();
    } else {
      DupeChecker = new TMIDDupecheck();
    }
    DupeChecker->Dir = dupes.Path();
    DupeChecker->MaxEntries = 100;
    box->NntpDupeSize = 100;
    const int32_t list = GroupList({"news.cross.a 0", "news.cross.b 0"});
    ASSERT_TRUE(RunSlice(list)) << kind;
    EXPECT_EQ(Ids(), (std::vector<std::string>{"cA1", "cX1", "cX2", "cB1", "cB2"})) << kind;
    EXPECT_TRUE(Said("Artikel 1 in news.cross.b ist doppelt und wurde nicht gespeichert")) << kind << SaidAll();
    EXPECT_TRUE(Said("Artikel 3 in news.cross.b ist doppelt und wurde nicht gespeichert")) << kind << SaidAll();
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.cross.a 3", "news.cross.b 4"})) << kind;
    FreeAndNil(DupeChecker);
  }
}

// The server does not carry the group any more: a notice goes to the spool, the group's
// line stays, and the slice goes on with its next group.
TEST_F(SliceTest, ARemovedGroupGetsANoticeAndTheSliceGoesOn) {
  const int32_t list = GroupList({"news.removed 7", "news.basic 4"});
  ASSERT_TRUE(RunSlice(list));
  std::vector<std::string> articles = Articles();
  ASSERT_EQ(articles.size(), 2u) << SaidAll();
  EXPECT_EQ(HeaderOf(articles[0], "Subject"), "Diese Newsgroup existiert nicht mehr");
  EXPECT_EQ(HeaderOf(articles[0], "Newsgroups"), "news.removed");
  EXPECT_EQ(HeaderOf(articles[0], "From"), "Parlox Client");
  EXPECT_EQ(BodyOf(articles[0]),
            "Die Newsgroup news.removed ist auf dem Server " + NewsServer() +
                " nicht verf\xfcgbar\r\nFehlermeldung: No such group news.removed\r\n");
  EXPECT_EQ(ShortIds({articles[1]}), std::vector<std::string>{"basic5"});
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.removed 7", "news.basic 5"}));
  EXPECT_EQ(NewsCount, 1);
  // The server's reply is reported and logged as every error reply is.
  const std::string error = "NNTP Error 411 auf " + NewsServer() + ": No such group news.removed";
  const auto at = std::find(said.begin(), said.end(), error);
  ASSERT_NE(at, said.end()) << SaidAll();
  EXPECT_TRUE(logged[static_cast<size_t>(at - said.begin())]);
  EXPECT_LT(at - said.begin(), std::find(said.begin(), said.end(), "W\xe4hle Gruppe news.basic auf " + NewsServer()) -
                                   said.begin());
}

// A safe stop ends the slice after its current article, yet the replies already asked for
// are stored, and the line says so.
TEST_F(SliceTest, ASafeStopStillStoresTheRepliesAskedFor) {
  on_status = [](TXPNNTPClient&, const std::string& text) {
    if (text == "Empfange Artikel 5 (bis 30) in news.many") Running = false;
  };
  const int32_t list = GroupList({"news.many 0", "news.basic 0"});
  ASSERT_TRUE(RunSlice(list));
  const std::vector<std::string> ids = Ids();
  ASSERT_GT(ids.size(), 5u);
  ASSERT_LT(ids.size(), 30u);
  EXPECT_EQ(ids, Range("many", 1, static_cast<int>(ids.size())));
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.many " + std::to_string(ids.size()), "news.basic 0"}));
  EXPECT_FALSE(SaidStarting("W\xe4hle Gruppe news.basic"));
}

TEST_F(SliceTest, AttachmentsAreExtractedBeforeTheArticleIsStored) {
  TScratch attachments;
  box->ExtractAttach = true;
  box->ExtractPath = attachments.Path();
  const int32_t list = GroupList({"news.attach 0"});
  ASSERT_TRUE(RunSlice(list));
  ASSERT_EQ(attachments.Files(), std::vector<std::string>{"anhang.bin"});
  std::string expected;
  for (int i = 0; i < 4; ++i) {
    for (int b = 0; b < 256; ++b) expected += static_cast<char>(b);
  }
  EXPECT_EQ(ReadBytes(attachments / "anhang.bin"), expected);
  std::vector<std::string> articles = Articles();
  ASSERT_EQ(articles.size(), 1u);
  EXPECT_EQ(articles[0].find("AAECAwQF"), std::string::npos);  // the base64 text is gone
  // The part now holds the notice (base64 of "Die Datei anhang.bin ...").
  EXPECT_NE(articles[0].find("\r\nRGllIERhdGVpIGFuaGFuZy5iaW4g"), std::string::npos) << articles[0];
}

TEST_F(SliceTest, CompleteBatchesLeftAsTmpAreAdoptedIncompleteOnesAreNot) {
  const std::string whole = "#! rnews 5\nabc\r\n#! rnews 3\nxyz";
  WriteBytes(spool / "m900.tmp", whole);
  WriteBytes(spool / "m901.tmp", "#! rnews 50\nabc");
  WriteBytes(spool / "m902.tmp", "HELO \r\nRCPT TO:<>\r\nDATA\r\n");
  const int32_t list = GroupList({"local.empty 0"});
  ASSERT_TRUE(RunSlice(list));
  // The mail file of a run that died goes: its mail is still on the server.
  EXPECT_EQ(spool.Files("*.tmp"), std::vector<std::string>{"m901.tmp"});
  std::vector<std::string> files = spool.Files("*.msg");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadBytes(spool / files[0]), whole);
  EXPECT_TRUE(SaidStarting("Liegengebliebene News " + spool / "m900.tmp" + " wurden als ")) << SaidAll();
}

// A batch that cannot be written keeps the group's line where it was (its articles come
// again in the next run), and freeing the session neither raises nor moves the line.
TEST_F(SliceTest, ABatchThatCannotBeWrittenKeepsTheLine) {
  on_status = [&](TXPNNTPClient&, const std::string& text) {
    if (text == "Empfange Artikel 0 (bis 5) in news.basic") RemoveTree(spool.Path());
  };
  const int32_t list = GroupList({"news.basic 0", "news.many 0"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.basic 0", "news.many 0"}));
  EXPECT_TRUE(SaidStarting("Exception Thread 1: ")) << SaidAll();
  EXPECT_FALSE(SaidStarting("W\xe4hle Gruppe news.many"));
  EXPECT_EQ(sessions_after, 0);
  ForceDirectories(spool.Path());
}

// A group larger than the session keeps in memory still makes one batch, sorted over all
// of it, and its line moves only once that batch is in the spool.
TEST_F(SliceTest, AGroupLargerThanTheMemoryForArticlesIsOneSortedBatch) {
  const std::string subjects[] = {"Zebra", "Apfel", "Mitte", "Birne"};
  std::string articles;
  for (int n = 1; n <= 4; ++n) {
    std::string body;
    while (body.size() < TXPNNTPClient::kSpillBytes / 3) body += std::string(70, static_cast<char>('a' + n)) + "\r\n";
    articles += "220 " + std::to_string(n) + " <big" + std::to_string(n) + "@x.test> article\r\nSubject: " +
                subjects[n - 1] + "\r\nMessage-ID: <big" + std::to_string(n) + "@x.test>\r\n\r\n" + body + ".\r\n";
  }
  ScriptPeer peer("{\"timeout\": 15, \"steps\": [{\"send\": \"200 ready\\r\\n\"}, {\"recv_until\": \"GROUP g\\r\\n\"}, "
                  "{\"send\": \"211 4 1 4 g\\r\\n\"}, {\"recv_until\": \"ARTICLE 4\\r\\n\"}, {\"send\": " +
                  JsonString(articles) + "}, {\"recv_until\": \"QUIT\\r\\n\"}, {\"send\": \"205 bye\\r\\n\"}]}");
  box->NntpServer = peer.Address();
  box->NntpUser.clear();
  box->NntpSort = 1;
  bool written_while_fetched = false;  // the batch file was there before the group's end
  on_status = [&](TXPNNTPClient&, const std::string& text) {
    if (text == "Empfange Artikel 3 (bis 4) in g") written_while_fetched = spool.Files("*.part").size() == 1;
  };
  const int32_t list = GroupList({"g 0"});
  ASSERT_TRUE(RunSlice(list));
  EXPECT_EQ(spool.Files(), std::vector<std::string>{SpoolFilesByNumber(spool.Path()).at(0)}) << SaidAll();
  EXPECT_EQ(Ids(), (std::vector<std::string>{"big2", "big4", "big3", "big1"}));
  EXPECT_EQ(Lines(list), std::vector<std::string>{"g 4"});
  EXPECT_EQ(NewsCount, 4);
  EXPECT_TRUE(written_while_fetched) << SaidAll();
}

TEST_F(SliceTest, ASliceCoversOnlyItsLines) {
  const int32_t list = GroupList({"news.t01 0", "news.t02 0", "news.t03 0", "news.t04 0"});
  ASSERT_TRUE(RunNntp("1 2", list));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"t02", "t03"}));
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"news.t01 0", "news.t02 1", "news.t03 1", "news.t04 0"}));
  EXPECT_EQ(spool.Files("m*.msg").size(), 2u);
}

}  // namespace
