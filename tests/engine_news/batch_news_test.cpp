// The real program in batch mode, started as CrossPoint starts it, for a box that does
// everything: dial through the RAS double, POP3 from dovecot, SMTP to the capture server,
// and every NNTP task against the seeded INN, then hang up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/msgid_requests.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/handles.h"
#include "framework/strings.h"
#include "news_files.h"
#include "news_server.h"
#include "tests/engine_run/crosspoint.h"

namespace {

std::string Mail(int n) {
  return "From: a" + std::to_string(n) + "@example.test\r\nTo: tester@example.test\r\nSubject: Mail " +
         std::to_string(n) + "\r\nMessage-ID: <newsbox" + std::to_string(n) +
         "@example.test>\r\nDate: Thu, 01 Jan 2024 00:00:00 +0000\r\n\r\nText\r\n";
}

// A proxy in front of INN that counts the NNTP sessions open through it at once.
class SessionCounter {
 public:
  SessionCounter() {
    std::string command = "/usr/bin/python3 " + std::string(PARLOX_SOURCE_DIR) +
                          "/tests/engine_news/count_proxy.py " + UnixPath(dir_.Path()) + " " +
                          PeerEnv("PARLOX_NNTP_PORT");
    std::wstring wide = ToWide(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      ADD_FAILURE() << "cannot start " << command;
      return;
    }
    ::CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    for (int i = 0; i < 400 && !FileExists(dir_ / "port"); ++i) ::Sleep(25);
    if (FileExists(dir_ / "port")) port_ = StrToInt(ReadBytes(dir_ / "port"));
    if (!port_) ADD_FAILURE() << "the counting proxy did not start";
  }
  ~SessionCounter() {
    WriteBytes(dir_ / "stop", "");
    if (process_ && ::WaitForSingleObject(process_.get(), 3000) == WAIT_TIMEOUT) ::TerminateProcess(process_.get(), 1);
  }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  int Most() const { return StrToInt(ReadBytes(dir_ / "most")); }

 private:
  TScratch dir_;
  KernelHandle process_;
  int port_ = 0;
};

class BatchNews : public CrossPoint {
 protected:
  std::vector<std::string> News(const std::string& server) const {
    return {"client-newsserver=" + server, "client-newsuser=" + PeerEnv("PARLOX_NNTP_USER"),
            "client-newspassword=" + PeerEnv("PARLOX_NNTP_PASS")};
  }
  void WriteLines(const std::string& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteBytes(file, text);
  }
  // The short Message-IDs of the news in the spool, each with how often it is there.
  std::map<std::string, int> NewsCounts() const {
    std::map<std::string, int> counts;
    for (const std::string& id : ShortIds(SpoolArticles(spool))) ++counts[id];
    return counts;
  }
  std::string OnlineLine() const {
    std::vector<std::string> log = Log();
    return log.empty() ? std::string() : log.back();
  }
  bool EndsWith(const std::string& text, const std::string& end) const {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  }
  // The duplicate notices of the cross-posts (the slices of the two groups run side by
  // side, so either group may fetch a cross-post first); -1 for any other notice.
  int CrossPostNotices() const {
    const std::set<std::string> possible = {"Artikel 2 in news.cross.a", "Artikel 3 in news.cross.a",
                                            "Artikel 1 in news.cross.b", "Artikel 3 in news.cross.b"};
    int notices = 0;
    for (const std::string& line : Log()) {
      const size_t end = line.find(" ist doppelt und wurde nicht gespeichert");
      if (end == std::string::npos) continue;
      if (!possible.count(line.substr(0, end))) return -1;
      ++notices;
    }
    return notices;
  }
  void ClearSpool() {
    for (const std::string& name : Spool()) DeleteFile(spool + name);
  }
};

TEST_F(BatchNews, TheBoxDoesEverythingAndTheNextRunFetchesOnlyWhatIsNew) {
  Mailbox mailbox("tester");
  mailbox.Fill({Mail(1), Mail(2)});
  const std::string outgoing_mail =
      "HELO host.example\r\nMAIL FROM:<a@example.test>\r\nRCPT TO:<c@example.test>\r\nDATA\r\n"
      "From: a@example.test\r\nTo: c@example.test\r\nSubject: raus\r\n\r\nText\r\n.\r\nQUIT\r\n";
  const int captured_before = static_cast<int>(FindFiles(WinePath(PeerEnv("PARLOX_SMTPCAP_OUT")) + "\\*.json").size());
  WriteBytes(spool + "M1.OUT", outgoing_mail);
  const std::string posted_id = "batch." + IntToStr(::GetTickCount()) + "@news.test";
  WriteBytes(spool + "N1.OUT", "From: Poster <poster@news.test>\r\nNewsgroups: news.post\r\nSubject: Aus dem Batch\r\n"
                               "Message-ID: <" + posted_id + ">\r\n\r\nGepostet.\r\n");
  WriteBytes(spool + "N2.OUT", "From: Poster <poster@news.test>\r\nSubject: Ohne Gruppe\r\n\r\nBleibt.\r\n");
  WriteLines(prog + "BOX.rc", {"news.basic 0", "news.cross.a 0", "news.cross.b 0", "news.attach 0", "news.removed 0",
                               "# kommentar", "news.first 2", "news.hdr 0 HdrOnly", "news.later 0"});
  WriteLines(prog + "BOX.mid", {"<mid1@news.test>"});
  WriteBytes(prog + "request.id", RequestRecord(1, 0, "box", "<mid2@news.test>") +
                                      RequestRecord(1, 5, "other", "<mid1@news.test>"));
  const std::string attachments = root / "anhaenge\\";
  ForceDirectories(attachments);
  const std::string ras_log = root / "ras.log";
  ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_LOG", ToWide(ras_log).c_str());
  std::vector<std::string> bfg = News(PeerAddress("PARLOX_NNTP_PORT"));
  for (const std::string& line :
       {"client-mailinserver=" + PeerAddress("PARLOX_POP3_PORT"), std::string("client-mailinuser=tester"),
        std::string("client-mailinpassword=secret"), std::string("client-mailinenv=tester@example.test"),
        "client-mailoutserver=" + PeerAddress("PARLOX_SMTPCAP_PORT"), std::string("client-mailoutuser=alice"),
        std::string("client-mailoutpassword=s3cret"), std::string("client-dialup=Net")}) {
    bfg.push_back(line);
  }
  WriteBox("BOX",
           {"dialonstart=enabled", "hanguponexit=enabled", "nntpdupesize=1000", "nntpdupetype=MsgID",
            "extractattach=enabled", "extractpath=" + attachments, "nntptimeout=10", "pop3timeout=10",
            "smpttimeout=10"},
           bfg);
  ASSERT_TRUE(Run("BOX"));
  ::SetEnvironmentVariableW(L"PARLOX_RAS_DOUBLE_LOG", nullptr);

  // News: every subscribed group's articles once, the cross-posts once, the notice of
  // the removed group, the headers of the HdrOnly group, the requested articles.
  std::map<std::string, int> expected = {
      {"basic1", 1}, {"basic2", 1}, {"basic3", 1}, {"basic4", 1}, {"basic5", 1}, {"cA1", 1}, {"cX1", 1},
      {"cX2", 1},    {"cB1", 1},    {"cB2", 1},    {"attach1", 1}, {"first4", 1}, {"first6", 1}, {"hdr1", 1},
      {"hdr2", 1},   {"hdr3", 1},   {"mid1", 1},  {"mid2", 1},   {"", 1}};
  EXPECT_EQ(NewsCounts(), expected) << LogText();
  EXPECT_EQ(CrossPostNotices(), 2) << LogText();
  EXPECT_EQ(FileLines(prog + "BOX.rc"),
            (std::vector<std::string>{"news.basic 5", "news.cross.a 3", "news.cross.b 4", "news.attach 1",
                                      "news.removed 0", "# kommentar", "news.first 6", "news.hdr 3 HdrOnly",
                                      "news.later 0"}));
  std::vector<std::string> groups = FileLines(prog + "BOX.bl");
  ASSERT_FALSE(groups.empty());
  EXPECT_EQ(groups[0].substr(0, 12), "!new_groups:");
  EXPECT_EQ(groups[0].size(), 25u);
  EXPECT_NE(std::find(groups.begin(), groups.end(), "news.basic "), groups.end());
  const std::string requests = ReadBytes(prog + "request.id");
  ASSERT_EQ(requests.size(), 2 * sizeof(TMsgIDRequestRecord));
  EXPECT_EQ(requests[1], 1);
  EXPECT_EQ(requests[sizeof(TMsgIDRequestRecord) + 1], 6);
  EXPECT_NE(ServerArticle("<" + posted_id + ">"), "") << LogText();
  EXPECT_EQ(Spool("N*.OUT"), std::vector<std::string>{"N2.OUT"});
  EXPECT_TRUE(FileExists(attachments + "anhang.bin"));
  EXPECT_TRUE(FileExists(prog + "dupes.mid"));

  // Mail: fetched, deleted on the server, sent.
  int mails = 0;
  for (const std::string& name : Spool("m*.msg")) {
    if (ReadBytes(spool + name).compare(0, 5, "HELO ") == 0) ++mails;
  }
  EXPECT_EQ(mails, 2);
  EXPECT_TRUE(mailbox.Messages().empty());
  EXPECT_TRUE(Spool("M*.OUT").empty());
  EXPECT_EQ(static_cast<int>(FindFiles(WinePath(PeerEnv("PARLOX_SMTPCAP_OUT")) + "\\*.json").size()),
            captured_before + 1);
  const std::string calls = FileExists(ras_log) ? ReadBytes(ras_log) : std::string();
  ASSERT_NE(calls.find("RasDialA"), std::string::npos) << calls;
  EXPECT_LT(calls.find("RasDialA"), calls.rfind("RasHangUpA")) << calls;

  // 2 mails fetched and 1 sent; 18 articles stored and 1 posted.
  EXPECT_EQ(OnlineLine().substr(0, 12), "Onlinezeit: ") << LogText();
  EXPECT_TRUE(EndsWith(OnlineLine(), ", 3 Mails und 19 News bearbeitet")) << LogText();
  EXPECT_TRUE(Spool("*.tmp").empty());

  // The next run: only the article that arrived meanwhile.
  ClearSpool();
  ASSERT_TRUE(PostToServer("From: Later <later@news.test>\r\nNewsgroups: news.later\r\nSubject: Neu\r\n"
                           "Message-ID: <later1@news.test>\r\n\r\nNeu.\r\n"));
  WriteLines(prog + "BOX.mid", {});
  ASSERT_TRUE(Run("BOX"));
  EXPECT_EQ(NewsCounts(), (std::map<std::string, int>{{"later1", 1}, {"", 1}})) << LogText();
  EXPECT_EQ(FileLines(prog + "BOX.rc").back(), "news.later 1");
  EXPECT_EQ(FileLines(prog + "BOX.rc").front(), "news.basic 5");
  EXPECT_TRUE(EndsWith(OnlineLine(), ", 0 Mails und 1 News bearbeitet")) << LogText();
}

// Cross-posts are stored once with each kind of duplicate database, and stay suppressed
// in the next run through the database file.
TEST_F(BatchNews, EachDuplicateDatabaseSuppressesCrossPosts) {
  for (const char* kind : {"CRC", "MD5", "MsgID"}) {
    ClearSpool();
    WriteLines(prog + "DUPES.rc", {"news.cross.a 0", "news.cross.b 0"});
    WriteBox("DUPES", {"nntpdupesize=100", std::string("nntpdupetype=") + kind, "nntpposting=disabled"},
             News(PeerAddress("PARLOX_NNTP_PORT")));
    ASSERT_TRUE(Run("DUPES")) << kind;
    EXPECT_EQ(NewsCounts(), (std::map<std::string, int>{{"cA1", 1}, {"cX1", 1}, {"cX2", 1}, {"cB1", 1}, {"cB2", 1}}))
        << kind << "\n" << LogText();
    EXPECT_EQ(CrossPostNotices(), 2) << kind << "\n" << LogText();
    // The same articles again (a new subscription): all of them are known now.
    ClearSpool();
    WriteLines(prog + "DUPES.rc", {"news.cross.a 0", "news.cross.b 0"});
    ASSERT_TRUE(Run("DUPES")) << kind;
    EXPECT_TRUE(NewsCounts().empty()) << kind << "\n" << LogText();
    EXPECT_TRUE(EndsWith(OnlineLine(), ", 0 Mails und 0 News bearbeitet")) << kind << "\n" << LogText();
  }
  EXPECT_TRUE(FileExists(prog + "dupes.crc"));
  EXPECT_TRUE(FileExists(prog + "dupes.md5"));
  EXPECT_TRUE(FileExists(prog + "dupes.mid"));
}

// MaxThreads 2: never more than two sessions, though 40 groups make six slices. A box's
// NntpMaxThreads 1: its NNTP sessions one after another, the groups in their order.
TEST_F(BatchNews, SessionLimitsHold) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 40; ++i) lines.push_back(Format("news.t%02d 0", i));
  struct Case {
    int max_threads;
    std::string nntp_max_threads;
    int most;
  } cases[] = {{2, "15", 2}, {8, "1", 1}};
  for (const Case& c : cases) {
    ClearSpool();
    DeleteFile(prog + "LIMIT.bl");
    WriteLines(prog + "LIMIT.rc", lines);
    SessionCounter counter;
    Settings(c.max_threads);
    WriteBox("LIMIT", {"nntpmaxthreads=" + c.nntp_max_threads}, News(counter.Address()));
    ASSERT_TRUE(Run("LIMIT")) << c.max_threads;
    std::map<std::string, int> counts = NewsCounts();
    EXPECT_EQ(counts.size(), 40u) << LogText();
    for (const auto& [id, n] : counts) EXPECT_EQ(n, 1) << id;
    EXPECT_EQ(counter.Most(), c.most) << c.max_threads << "/" << c.nntp_max_threads;
    std::vector<std::string> rc = FileLines(prog + "LIMIT.rc");
    ASSERT_EQ(rc.size(), 40u);
    EXPECT_EQ(rc[0], "news.t01 1");
    EXPECT_EQ(rc[39], "news.t40 1");
    if (c.most == 1) {
      std::vector<std::string> chosen;
      for (const std::string& line : Log()) {
        if (line.rfind("W\xe4hle Gruppe ", 0) == 0) chosen.push_back(line.substr(13, 8));
      }
      std::vector<std::string> in_order;
      for (int i = 1; i <= 40; ++i) in_order.push_back(Format("news.t%02d", i));
      EXPECT_EQ(chosen, in_order);
    }
  }
}

// A spool directory that is missing, or is a file: every session of the box says so and
// ends without touching anything - no mail fetched or deleted, nothing sent from the
// program directory, no group fetched or moved on, no group list written.
TEST_F(BatchNews, ASpoolDirectoryThatIsMissingOrAFileTouchesNothing) {
  Mailbox mailbox("tester");
  WriteBytes(root / "afile", "kein Verzeichnis");
  const std::string outgoing_mail =
      "HELO host.example\r\nMAIL FROM:<a@example.test>\r\nRCPT TO:<c@example.test>\r\nDATA\r\n"
      "From: a@example.test\r\nTo: c@example.test\r\nSubject: raus\r\n\r\nText\r\n.\r\nQUIT\r\n";
  const std::string outgoing_news =
      "From: Poster <poster@news.test>\r\nNewsgroups: news.post\r\nSubject: Bleibt\r\n\r\nText.\r\n";
  for (const std::string& bad : {root / "missing", root / "afile"}) {
    mailbox.Fill({Mail(1)});
    // Where sessions without a spool directory would look: the current directory.
    WriteBytes(prog + "M1.OUT", outgoing_mail);
    WriteBytes(prog + "N1.OUT", outgoing_news);
    WriteLines(prog + "NOSPOOL.rc", {"news.basic 0", "news.later 0"});
    WriteLines(prog + "NOSPOOL.mid", {"<mid1@news.test>"});
    DeleteFile(prog + "NOSPOOL.bl");
    const std::string rc = ReadBytes(prog + "NOSPOOL.rc");
    std::vector<std::string> bfg = News(PeerAddress("PARLOX_NNTP_PORT"));
    for (const std::string& line :
         {"client-mailinserver=" + PeerAddress("PARLOX_POP3_PORT"), std::string("client-mailinuser=tester"),
          std::string("client-mailinpassword=secret"), "client-mailoutserver=" + PeerAddress("PARLOX_SMTPCAP_PORT"),
          std::string("client-mailoutuser=alice"), std::string("client-mailoutpassword=s3cret"),
          "client-spool=" + bad}) {
      bfg.push_back(line);
    }
    WriteBox("NOSPOOL", {}, bfg);
    ASSERT_TRUE(Run("NOSPOOL")) << bad;
    const std::string error = "Error: Spool-Verzeichnis " + bad + " existiert nicht!";
    const std::vector<std::string> log = Log();
    // POP3, SMTP, and the NNTP tasks: the group list, posting, Message-IDs, a slice per group.
    EXPECT_EQ(std::count(log.begin(), log.end(), error), 7) << LogText();
    EXPECT_EQ(LogIndex("Verbinde zu "), -1) << LogText();
    EXPECT_EQ(mailbox.Messages(), std::vector<std::string>{Mail(1)}) << bad;
    EXPECT_EQ(ReadBytes(prog + "NOSPOOL.rc"), rc) << bad;
    EXPECT_FALSE(FileExists(prog + "NOSPOOL.bl")) << bad;
    EXPECT_TRUE(FileExists(prog + "M1.OUT")) << bad;
    EXPECT_TRUE(FileExists(prog + "N1.OUT")) << bad;
    EXPECT_TRUE(FindFiles(prog + "m*.msg").empty()) << bad;
    EXPECT_TRUE(Spool().empty()) << bad;
    EXPECT_TRUE(EndsWith(OnlineLine(), ", 0 Mails und 0 News bearbeitet")) << LogText();
  }
  DeleteFile(prog + "M1.OUT");
  DeleteFile(prog + "N1.OUT");
}

// An article as INN stored it (wire format: CR LF lines, dot-stuffed, ending in ".").
std::string StoredArticle(const std::string& group_path, int number) {
  std::string wire = ReadBytes(WinePath(PeerEnv("PARLOX_NNTP_ROOT") + "/spool/articles/" + group_path + "/" +
                                        std::to_string(number)));
  std::string text;
  size_t pos = 0;
  while (pos < wire.size()) {
    size_t end = wire.find("\r\n", pos);
    end = end == std::string::npos ? wire.size() : end + 2;
    std::string line = wire.substr(pos, end - pos);
    pos = end;
    if (line == ".\r\n") break;
    if (line[0] == '.') line.erase(0, 1);
    text += line;
  }
  return text;
}

// The batch holds each article as the server sent it, with attachment extraction on
// (nothing to extract): a malformed MIME structure and a line of 5 MB, byte for byte.
TEST_F(BatchNews, TheBatchHoldsTheBytesTheServerSent) {
  std::string picture = "<html><body><img src=\"data:image/png;base64,";
  while (picture.size() < 5 * 1024 * 1024) picture += "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg";
  picture += "\"></body></html>";
  const std::string head = "From: Roh <roh@news.test>\r\nNewsgroups: news.raw\r\nMIME-Version: 1.0\r\n";
  ASSERT_TRUE(PostToServer(head + "Subject: kaputt\r\nMessage-ID: <raw1@news.test>\r\n"
                                  "Content-Type: multipart/mixed; boundary=\"o\"\r\n\r\n--\r\n--o  \r\n"
                                  "Content-Type: multipart/mixed; boundary=i\r\n\r\n--i\r\n\r\ninnen\r\n--o\r\n\r\n"
                                  ".zwei\r\n--o--\r\nEpilog\r\n"));
  ASSERT_TRUE(PostToServer(head + "Subject: lang\r\nMessage-ID: <raw2@news.test>\r\nContent-Type: text/html\r\n\r\n" +
                           picture + "\r\n"));
  WriteLines(prog + "RAW.rc", {"news.raw 0"});
  WriteBox("RAW", {"nntpposting=disabled", "extractattach=enabled", "extractpath=" + root.Path()},
           News(PeerAddress("PARLOX_NNTP_PORT")));
  ASSERT_TRUE(Run("RAW"));
  std::vector<std::string> articles = SpoolArticles(spool);
  ASSERT_EQ(articles.size(), 2u) << LogText();
  EXPECT_TRUE(articles[0] == StoredArticle("news/raw", 1)) << articles[0].substr(0, 2000);
  EXPECT_TRUE(articles[1] == StoredArticle("news/raw", 2)) << articles[1].substr(0, 2000);
  EXPECT_NE(articles[1].find(picture + "\r\n"), std::string::npos);
  EXPECT_EQ(FileLines(prog + "RAW.rc"), std::vector<std::string>{"news.raw 2"});
}

}  // namespace
