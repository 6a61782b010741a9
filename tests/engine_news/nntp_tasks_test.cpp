// "GetGroups", "SendNews" and "GetMsgIDs" against the seeded INN.

#include "engine/dupecheck.h"
#include "engine/msgid_requests.h"
#include "engine/run_state.h"
#include "framework/datetime.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "framework/strings.h"
#include "news_session_fixture.h"

namespace {

// True for a first line such as "!new_groups:000101 000000": 12 characters of marker, six digits,
// a space at index 18 and six more digits, 25 in all. The length is tested first, so the fixed
// indexes that follow stay inside the string.
bool IsGroupListHeader(const std::string& line) {
  if (line.size() != 25 || line.compare(0, 12, "!new_groups:") != 0 || line[18] != ' ') return false;
  for (size_t i : {12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24}) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

// ---- GetGroups ---------------------------------------------------------------------------

using GroupListTest = NewsSessionTest;

// With no box.bl in the directory, the run has no header line to start from and writes the file
// anew: a header line first, then the groups in CompareText order.
TEST_F(GroupListTest, WithoutAListTheWholeListIsFetched) {
  ASSERT_TRUE(RunNntp("GetGroups"));
  std::vector<std::string> lines = FileLines(dir / "box.bl");
  // Also guards the lines[0] and begin() + 1 below, which need at least one line.
  ASSERT_GT(lines.size(), 50u);
  EXPECT_TRUE(IsGroupListHeader(lines[0])) << lines[0];
  std::vector<std::string> groups(lines.begin() + 1, lines.end());
  std::vector<std::string> sorted = groups;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return CompareText(a, b) < 0; });
  EXPECT_EQ(groups, sorted);
  // Each group line ends in a space, which is part of the compared text. A count of exactly 1
  // catches a missing group as well as one written twice.
  for (const char* g : {"news.basic ", "local.test ", "news.t40 ", "junk "}) {
    EXPECT_EQ(std::count(groups.begin(), groups.end(), g), 1) << g;
  }
  EXPECT_EQ(std::count(groups.begin(), groups.end(), "news.removed "), 0);
  // The whole list of texts is compared, so an additional notice or error would fail the test too.
  EXPECT_EQ(said, (std::vector<std::string>{"Verbinde zu NNTP Server " + NewsServer(),
                                            "Empfange Newsgroup-Liste von " + NewsServer(),
                                            "Newsgroup-Liste wurde empfangen"}));
  EXPECT_TRUE(spool.Files().empty());
}

TEST_F(GroupListTest, NewGroupsAreMailedAndMergedIntoTheList) {
  // The old date in the header makes the server report its groups as new. The three groups checked
  // below cover the merge: old.group is only in the file, news.t07 only comes from the server, and
  // news.basic is in both and must still appear once.
  WriteBytes(dir / "box.bl", "!new_groups:000101 000000\r\nold.group \r\nnews.basic \r\n");
  ASSERT_TRUE(RunNntp("GetGroups"));
  std::vector<std::string> lines = FileLines(dir / "box.bl");
  EXPECT_TRUE(IsGroupListHeader(lines[0])) << lines[0];
  EXPECT_NE(lines[0], "!new_groups:000101 000000");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "old.group "), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "news.basic "), 1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "news.t07 "), 1);
  EXPECT_TRUE(Said("Empfange Liste neuer Newsgroups von " + NewsServer())) << SaidAll();
  std::vector<std::string> mails = spool.Files("m*.msg");
  ASSERT_EQ(mails.size(), 1u);
  const std::string mail = ReadBytes(spool / mails[0]);
  // The mail file opens with an SMTP envelope of 7 + 12 + 6 = 25 bytes, line ends included. The
  // message itself starts at offset 25, which is where the header checks below begin.
  EXPECT_EQ(mail.substr(0, 25), "HELO \r\nRCPT TO:<>\r\nDATA\r\n");
  const std::string message = mail.substr(25);
  EXPECT_EQ(HeaderOf(message, "Subject"), "Liste neuer Newsgroups auf " + NewsServer());
  EXPECT_EQ(HeaderOf(message, "From"), "Parlox Client");
  EXPECT_EQ(HeaderOf(message, "To"), TXPNNTPClient::kNewGroupsRecipient);
  // The body carries the server's own lines: group name, highest article number, lowest article
  // number and posting status.
  EXPECT_NE(BodyOf(message).find("\r\nnews.basic 5 1 y\r\n"), std::string::npos) << BodyOf(message);
  // The mail about new groups goes to the spool as an m*.msg file like a batch of news, yet it
  // does not count as news.
  EXPECT_EQ(NewsCount, 0);
}

TEST_F(GroupListTest, NoNewGroupsLeaveTheListAsItWas) {
  // Dated to the last second of today, so the server has no group that is newer. The file is
  // compared byte for byte below, which means that even the date in its header must not be renewed
  // when nothing came.
  const std::string list = "!new_groups:" + FormatDateTime("yymmdd", Now()) + " 235959\r\nold.group \r\n";
  WriteBytes(dir / "box.bl", list);
  ASSERT_TRUE(RunNntp("GetGroups"));
  EXPECT_EQ(ReadBytes(dir / "box.bl"), list);
  EXPECT_TRUE(spool.Files().empty());
  EXPECT_TRUE(Said("Newsgroup-Liste wurde empfangen"));
}

// Without the header line there is no date to ask from. The run reports this and still returns
// true, and the file is neither given a header nor fetched anew.
TEST_F(GroupListTest, AListWithoutItsHeaderLineIsLeftAlone) {
  WriteBytes(dir / "box.bl", "news.basic \r\n");
  ASSERT_TRUE(RunNntp("GetGroups"));
  EXPECT_EQ(ReadBytes(dir / "box.bl"), "news.basic \r\n");
  EXPECT_TRUE(SaidStarting("Error: " + dir / "box.bl" + " beginnt nicht mit")) << SaidAll();
}

// A refused LIST or NEWGROUPS is an error; the list file stays as it was (a list written
// from the refusal would never be fetched whole again).
TEST_F(GroupListTest, ARefusedListingLeavesTheListFileAlone) {
  struct Case {
    const char* bl;  // nullptr: no file
    const char* command;
  } cases[] = {{nullptr, "LIST"}, {"!new_groups:000101 000000\r\nold.group \r\n", "NEWGROUPS"}};
  for (const Case& c : cases) {
    // Both cases share one fixture, so the texts and the list file of the first are cleared away.
    // Otherwise the second could pass on what the first left behind.
    said.clear();
    DeleteFile(dir / "box.bl");
    if (c.bl) WriteBytes(dir / "box.bl", c.bl);
    ScriptPeer peer(std::string("{\"steps\": [{\"send\": \"200 ready\\r\\n\"}, {\"recv_until\": \"") + c.command +
                    "\"}, {\"send\": \"502 Permission denied\\r\\n\"}, {\"wait_eof\": true}]}");
    box->NntpServer = peer.Address();
    // The script has no steps for a login; it goes from the greeting straight to the listing
    // command.
    box->NntpUser.clear();
    ASSERT_TRUE(RunNntp("GetGroups")) << c.command;
    EXPECT_TRUE(Said("NNTP Error 502 auf " + peer.Address() + ": Permission denied")) << SaidAll();
    // In the LIST case the file must not even be created, because its mere presence would make the
    // next run ask for new groups only.
    EXPECT_EQ(FileExists(dir / "box.bl"), c.bl != nullptr) << c.command;
    if (c.bl) {
      EXPECT_EQ(ReadBytes(dir / "box.bl"), c.bl);
    }
    EXPECT_TRUE(spool.Files().empty());
  }
}

// ---- SendNews ----------------------------------------------------------------------------

std::string Outgoing(const std::string& newsgroups, const std::string& id, const std::string& extra = "") {
  std::string text = "From: Poster <poster@news.test>\r\n";
  // Empty newsgroups leave the whole header line out, which makes an article that must not be
  // posted.
  if (!newsgroups.empty()) text += "Newsgroups: " + newsgroups + "\r\n";
  // extra has to be made of complete header lines, each with its own line end, because the blank
  // line that closes the header follows directly. The body line starting with a dot shows whether
  // dots are doubled for sending and restored by the receiver.
  return text + "Subject: Ausgehend " + id + "\r\nMessage-ID: <" + id + "@news.test>\r\n" + extra +
         "\r\nText von " + id + "\r\n.Punkt\r\n";
}

// The server keeps what earlier runs posted and refuses a Message-ID it already has, so the tick
// count makes the IDs differ from run to run. Within one test the name has to tell them apart,
// since two calls may see the same tick.
std::string UniqueId(const char* name) { return std::string(name) + "." + IntToStr(::GetTickCount()); }

using PostingTest = NewsSessionTest;

TEST_F(PostingTest, EachArticleIsPostedAndItsFileDeleted) {
  const std::string id1 = UniqueId("post1"), id3 = UniqueId("post3");
  WriteBytes(spool / "N1.OUT", Outgoing("news.post", id1));
  WriteBytes(spool / "N2.OUT", Outgoing("", UniqueId("post2")));
  WriteBytes(spool / "N3.OUT", Outgoing("news.post,news.mid", id3, "X-Newsreader: Foo 1.0\r\n"));
  ASSERT_TRUE(RunNntp("SendNews"));
  // Only the file without a Newsgroups line is left. It still takes its place in the numbering, so
  // the last article is 3 of 3 although two are posted.
  EXPECT_EQ(spool.Files(), std::vector<std::string>{"N2.OUT"}) << SaidAll();
  EXPECT_EQ(NewsCount, 2);
  EXPECT_TRUE(Said("Versende 3 ausgehenden News in Verzeichnis " + spool.Path()));
  EXPECT_TRUE(Said("Versende Artikel 1 von 3"));
  EXPECT_TRUE(Said("Error: " + spool / "N2.OUT" + " hat keine Newsgroups-Zeile und wird nicht versandt"));
  EXPECT_TRUE(Said("Versende Artikel 3 von 3"));
  const std::string first = ServerArticle("<" + id1 + "@news.test>");
  // An article that names no newsreader gets the client's own name. One that does, like the third,
  // keeps its name with " via Parlox" added, and the client then goes into X-NNTP-Client.
  EXPECT_EQ(HeaderOf(first, "X-Newsreader"), "Tormhollow Parlox V9.8.7.6") << first;
  EXPECT_NE(BodyOf(first).find("Text von " + id1 + "\r\n.Punkt\r\n"), std::string::npos) << first;
  const std::string third = ServerArticle("<" + id3 + "@news.test>");
  EXPECT_EQ(HeaderOf(third, "X-Newsreader"), "Foo 1.0 via Parlox") << third;
  EXPECT_EQ(HeaderOf(third, "X-NNTP-Client"), "Tormhollow Parlox V9.8.7.6") << third;
  EXPECT_EQ(HeaderOf(third, "Newsgroups"), "news.post,news.mid");
}

TEST_F(PostingTest, ARefusedArticleIsKeptAndTheNextGoesOut) {
  const std::string id2 = UniqueId("post2");
  WriteBytes(spool / "N1.OUT", Outgoing("no.such.group", UniqueId("post1")));
  WriteBytes(spool / "N2.OUT", Outgoing("news.post", id2));
  ASSERT_TRUE(RunNntp("SendNews"));
  EXPECT_EQ(spool.Files(), std::vector<std::string>{"N1.OUT"}) << SaidAll();
  // One refused article gives two reports: the 411 about the unknown group and the 441 that
  // refuses the posting. Neither ends the session, so N2.OUT still goes out.
  EXPECT_TRUE(Said("NNTP Error 411 auf " + NewsServer() + ": No such group no.such.group")) << SaidAll();
  EXPECT_TRUE(SaidStarting("NNTP Error 441 auf " + NewsServer() + ": ")) << SaidAll();
  EXPECT_NE(ServerArticle("<" + id2 + "@news.test>"), "");
  EXPECT_EQ(NewsCount, 1);
}

// The posting host another server noted on the article is not posted again.
TEST_F(PostingTest, PostingHostsOfTheFileAreNotPosted) {
  const std::string id = UniqueId("host");
  WriteBytes(spool / "N1.OUT",
             Outgoing("news.post", id, "NNTP-Posting-Host: evil.example\r\nPosting-Host: evil.example\r\n"));
  ASSERT_TRUE(RunNntp("SendNews"));
  EXPECT_TRUE(spool.Files().empty()) << SaidAll();
  EXPECT_EQ(NewsCount, 1);
  const std::string posted = ServerArticle("<" + id + "@news.test>");
  EXPECT_NE(BodyOf(posted).find("Text von " + id), std::string::npos) << posted;
  // Looks for the value in the whole article, not for the header names, so a posting host that the
  // server adds itself does not matter.
  EXPECT_EQ(posted.find("evil.example"), std::string::npos) << posted;
}

TEST_F(PostingTest, ASafeStopPostsTheCurrentArticleOnly) {
  const std::string id1 = UniqueId("post1");
  WriteBytes(spool / "N1.OUT", Outgoing("news.post", id1));
  WriteBytes(spool / "N2.OUT", Outgoing("news.post", UniqueId("post2")));
  on_status = [](TXPNNTPClient&, const std::string& text) {
    // The stop comes while the first article is being announced. That article is still posted and
    // its file deleted; the second is not begun and its file stays for a later run.
    if (text == "Versende Artikel 1 von 2") Running = false;
  };
  ASSERT_TRUE(RunNntp("SendNews"));
  EXPECT_EQ(spool.Files(), std::vector<std::string>{"N2.OUT"}) << SaidAll();
  EXPECT_NE(ServerArticle("<" + id1 + "@news.test>"), "");
}

TEST_F(PostingTest, PostingRefusedEndsTheSessionAndKeepsEveryFile) {
  WriteBytes(spool / "N1.OUT", Outgoing("news.post", UniqueId("post1")));
  WriteBytes(spool / "N2.OUT", Outgoing("news.post", UniqueId("post2")));
  box->NntpUser.clear();  // the anonymous user may only read
  ASSERT_TRUE(RunNntp("SendNews"));
  // The refusal concerns the connection and not a single article, so the second file is not tried
  // either.
  EXPECT_EQ(spool.Files(), (std::vector<std::string>{"N1.OUT", "N2.OUT"}));
  EXPECT_TRUE(Said("NNTP Error 480 auf " + NewsServer() + ": Posting not allowed")) << SaidAll();
  EXPECT_EQ(NewsCount, 0);
}

// A file that could not be deleted once posted would be posted again with every run: one
// that is write-protected and one another program holds are reported and stay unposted,
// run after run; the others are posted once.
TEST_F(PostingTest, FilesThatCannotBeDeletedAreReportedAndNotPosted) {
  std::vector<std::string> ids;
  for (int i = 1; i <= 4; ++i) {
    ids.push_back(UniqueId(("kept" + IntToStr(i)).c_str()));
    WriteBytes(spool / ("N" + IntToStr(i) + ".OUT"), Outgoing("news.post", ids.back()));
  }
  ASSERT_TRUE(::SetFileAttributesW(ToWide(spool / "N2.OUT").c_str(), FILE_ATTRIBUTE_READONLY));
  // Opened after the file was written and held to the end of the test, so both runs meet the lock.
  // Reading stays allowed, so the article can be read and only its deletion fails.
  TFileStream held(spool / "N4.OUT", fmOpenRead | fmShareDenyWrite);  // nor delete
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    said.clear();
    ASSERT_TRUE(RunNntp("SendNews")) << SaidAll();
    EXPECT_TRUE(Said("Error: " + spool / "N2.OUT" +
                     " kann nicht gel\xf6scht werden (schreibgesch\xfctzt) und wird nicht versandt"))
        << SaidAll();
    EXPECT_TRUE(SaidStarting("Error: " + spool / "N4.OUT" + " kann nicht gel\xf6scht werden (")) << SaidAll();
  }
  EXPECT_EQ(spool.Files(), (std::vector<std::string>{"N2.OUT", "N4.OUT"}));
  // The count adds up over both runs: N1 and N3 in the first, nothing in the second. A higher
  // number would mean that something was posted twice.
  EXPECT_EQ(NewsCount, 2);
  EXPECT_NE(ServerArticle("<" + ids[0] + "@news.test>"), "");
  EXPECT_EQ(ServerArticle("<" + ids[1] + "@news.test>"), "");
  EXPECT_NE(ServerArticle("<" + ids[2] + "@news.test>"), "");
  EXPECT_EQ(ServerArticle("<" + ids[3] + "@news.test>"), "");
}

TEST_F(PostingTest, NothingToSendConnectsToNothing) {
  // Nothing is expected to listen on this port, so an attempt to connect would add texts to the
  // single one expected below.
  box->NntpServer = "127.0.0.1:1";
  ASSERT_TRUE(RunNntp("SendNews"));
  EXPECT_EQ(said, std::vector<std::string>{"Versende 0 ausgehenden News in Verzeichnis " + spool.Path()});
}

// ---- GetMsgIDs ---------------------------------------------------------------------------

using MsgIdTest = NewsSessionTest;

TEST_F(MsgIdTest, RequestedArticlesAreFetchedIntoOneBatch) {
  // Blank lines are skipped, surrounding spaces are trimmed, and an ID without angle brackets is
  // accepted.
  WriteBytes(dir / "box.mid", "<mid1@news.test>\r\n\r\n  mid2@news.test  \r\n");
  // Of these records only the first yields an article: the second has 0 in its first field, the
  // third belongs to another box, and the fourth, open to any box, asks for an ID the server does
  // not have.
  WriteBytes(dir / "request.id", RequestRecord(1, 0, "box", "<basic1@news.test>") +
                                     RequestRecord(0, 3, "box", "<basic2@news.test>") +
                                     RequestRecord(1, 7, "other", "<basic3@news.test>") +
                                     RequestRecord(1, 0, "*", "<no.such@news.test>"));
  ASSERT_TRUE(RunNntp("GetMsgIDs"));
  EXPECT_EQ(Ids(), (std::vector<std::string>{"mid1", "mid2", "basic1"})) << SaidAll();
  EXPECT_EQ(spool.Files("m*.msg").size(), 1u);
  EXPECT_TRUE(Said("Bearbeite 4 MessageID Anforderungen")) << SaidAll();
  EXPECT_EQ(NewsCount, 3);
  const std::string requests = ReadBytes(dir / "request.id");
  ASSERT_EQ(requests.size(), 4 * sizeof(TMsgIDRequestRecord));
  // The byte at offset 1 of each record is a counter, written above as 0, 3, 7 and 0. The run
  // raises each by one, whether or not the record led to an article, and keeps all four records.
  const uint8_t counters[] = {1, 4, 8, 1};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(static_cast<uint8_t>(requests[i * sizeof(TMsgIDRequestRecord) + 1]), counters[i]);
}

TEST_F(MsgIdTest, ADuplicateIsNamedByItsMessageId) {
  DupeChecker = new TMIDDupecheck();
  TScratch dupes;
  DupeChecker->Dir = dupes.Path();
  DupeChecker->MaxEntries = 10;
  box->NntpDupeSize = 10;
  WriteBytes(dir / "box.mid", "<mid1@news.test>\r\n<mid1@news.test>\r\n");
  ASSERT_TRUE(RunNntp("GetMsgIDs"));
  EXPECT_EQ(Ids(), std::vector<std::string>{"mid1"});
  // An article fetched by its ID has no group and number to be named by, unlike the duplicates
  // found while fetching a group.
  EXPECT_TRUE(Said("Artikel <mid1@news.test> ist doppelt und wurde nicht gespeichert")) << SaidAll();
}

// A safe stop ends the fetching after the article asked for, and that article is saved.
TEST_F(MsgIdTest, ASafeStopSavesTheCurrentArticleOnly) {
  const std::string article = "220 0 <m1@x.test> article\r\nSubject: S1\r\nMessage-ID: <m1@x.test>\r\n\r\nText\r\n.\r\n";
  // The peer records "asked" once the first request is in, then waits 300 ms before it replies.
  // This leaves the client waiting with exactly one request open, which is when the stop has to
  // arrive.
  ScriptPeer peer("{\"timeout\": 15, \"steps\": [{\"send\": \"200 ready\\r\\n\"}, "
                  "{\"recv_until\": \"ARTICLE <m1@x.test>\\r\\n\"}, {\"record\": \"asked\"}, {\"sleep_ms\": 300}, "
                  "{\"send\": " + JsonString(article) + "}, {\"recv_until\": \"QUIT\\r\\n\"}, "
                  "{\"send\": \"205 bye\\r\\n\"}, {\"record\": \"sent\"}]}");
  box->NntpServer = peer.Address();
  box->NntpUser.clear();
  WriteBytes(dir / "box.mid", "<m1@x.test>\r\n<m2@x.test>\r\n<m3@x.test>\r\n");
  // Called while the client waits, so the stop is set before the reply to the first request has
  // come.
  on_pump = [&](TXPNNTPClient&) {
    if (peer.HasFile("asked")) Running = false;
  };
  ASSERT_TRUE(RunNntp("GetMsgIDs"));
  EXPECT_EQ(Ids(), std::vector<std::string>{"m1"}) << SaidAll();
  EXPECT_EQ(NewsCount, 1);
  // Written only after the peer has answered QUIT, hence the wait. It holds what the client sent,
  // so the missing second ID proves that no further request went out, not merely that no further
  // article was stored.
  const std::string sent = peer.WaitForFile("sent");
  EXPECT_NE(sent.find("QUIT"), std::string::npos) << sent;
  EXPECT_EQ(sent.find("<m2@x.test>"), std::string::npos) << sent;
}

// Neither box.mid nor request.id exists here. Unlike SendNews, which reports a count of 0, this
// task then says nothing at all.
TEST_F(MsgIdTest, NoRequestsConnectToNothing) {
  box->NntpServer = "127.0.0.1:1";
  ASSERT_TRUE(RunNntp("GetMsgIDs"));
  EXPECT_TRUE(said.empty()) << SaidAll();
}

}  // namespace
