// The NNTP session: carries out one NNTP task of a box. Its Command, set by the run before
// Start, is one of
//   "GetGroups"  the server's group list (LIST), or the groups new since the last fetch
//                (NEWGROUPS), into the box's ".bl" file; new groups are mailed to the spool;
//   "SendNews"   posts the outgoing news files "N*.OUT" and deletes each accepted one;
//   "GetMsgIDs"  fetches the articles asked for by Message-ID ("<box>.mid", "request.id");
//   "<a> <b>"    a slice of the box's group list ".rc" (lines a to b, 0-based, inclusive):
//                the new articles of each group, one rnews batch per group, and the
//                group's line rewritten with the last article handled.
//
// What it promises:
// - An article is never lost between fetch and batch: a group's line advances only past
//   articles whose batch is written, and a batch that cannot be written keeps the line
//   where it was (the next run fetches those articles again).
// - The memory a session needs does not grow with the number of articles: a group's
//   articles go to its batch file while they arrive.
// - Within a group a window of ARTICLE (or HEAD) requests is kept outstanding; the replies
//   are handled one by one in request order, so texts, counts, line values, duplicate
//   decisions and batches are exactly those of one request at a time. No request goes past
//   the group's last article. After a safe stop the replies already asked for are saved.
// - A group the server does not carry (411) gets a notice article, and the slice goes on
//   with its next group. A refused LIST or NEWGROUPS leaves ".bl" as it was.
// - An "N*.OUT" without a Newsgroups header is reported, kept and skipped.
// - Freeing the session never raises: the articles still held are written (a failure is
//   logged and their group's line stays), and QUIT is sent.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/message_container.h"
#include "engine/news_batch.h"
#include "engine/session.h"
#include "framework/lists.h"
#include "framework/utility_window.h"
#include "net/nntp_client.h"

class TXPNNTPClient : public TXPCustomClient {
 public:
  // ARTICLE/HEAD requests kept outstanding within a group.
  static constexpr size_t kArticleWindow = 16;
  // The socket's receive buffer.
  static constexpr int32_t kReceiveBufferBytes = 256 * 1024;
  // The articles held in memory go on into the group's batch file once they hold this many
  // bytes, so that the memory a session needs does not grow with the size of a group.
  static constexpr int64_t kSpillBytes = 512 * 1024;
  // The recipient of the new-groups mail.
  static constexpr const char* kNewGroupsRecipient = "parlox@localhost";

  TXPNNTPClient();
  ~TXPNNTPClient() override;

  const char* KindName() const override { return "NNTP"; }
  void Start(int32_t thread_no) override;
  std::string ServerName() const override;

  TIpNntpClient& Client() { return *client_; }
  void Dispatch(TMessage& message) override;

  // "SendNews": the outgoing files and the position of the one being posted.
  TStringList FileList;
  int32_t Index = 0;
  // "GetMsgIDs": the IDs to fetch and the position of the current one.
  TStringList MsgIdList;
  int32_t MsgIdIndex = -1;
  // The box's group-list file "<box>.bl".
  std::string BlFile;
  // Articles fetched and not yet written.
  TMessageContainer Container;
  // The slice: current and last line of the group list (0-based, inclusive), the last
  // article handled in the current group, the group, and whether only headers are fetched.
  int32_t CurLine = 0;
  int32_t LastLine = -1;
  int32_t LastArt = 0;
  std::string GroupName;
  bool HdrOnly = false;

  // The current group's articles (those in the container and those already in its batch
  // file) become one rnews batch in the spool. Raises when the batch cannot be written;
  // its articles are then dropped, and the group's line stays where it was (ENewsBatchKept:
  // they wait whole in a ".tmp" file, and the line moves on).
  void FlushArticles();
  // "X-Newsreader: Tormhollow Parlox V<version>", or " via Parlox" appended to an existing
  // X-Newsreader line and "X-NNTP-Client: ..." added.
  void AddNewsreaderHeader();

  // A group-list line as the session reads it: false for a line to skip.
  struct TGroupLine {
    std::string group;
    int32_t last = 0;  // the last article fetched; negative: fetch the last -last
    bool hdr_only = false;
  };
  static bool ParseGroupLine(const std::string& line, TGroupLine& parsed);
  // The first word of every line (delimiters blank, tab and "*") followed by one blank;
  // a line holding line feeds gives one entry per piece.
  static void ReduceGroupList(TStringList& lines);

 private:
  enum class TMode { kNone, kGetGroups, kSendNews, kGetMsgIDs, kSlice };

  // Client events.
  void OnClientResponse(TIpCustomNntpClient* client, TIpNntpStates response_to, int code, const std::string& text);
  void OnClientMultiLine(TIpCustomNntpClient* client, TIpNntpStates response_to, TStringList* lines);
  void OnClientTaskComplete(TIpCustomNntpClient* client, TIpNntpTasks task, TStringList* lines);
  void OnClientArticle(TIpCustomNntpClient* client, TIpNewsArticle* article);
  void OnClientProgress(TIpCustomNntpClient* client, uint64_t chars);
  void OnClientStateChange(TIpCustomNntpClient* client, TIpNntpStates state);

  void SetUpSession();
  // Connects through one of the client's task entries; a host that cannot be reached is
  // reported as the socket errors are.
  void Connect(const std::function<void()>& connect);
  // "NNTP Error <code> auf <server>: <text>", logged; the session ends.
  void ServerError(int code, const std::string& text);
  void ServerError(const std::string& status_line);
  void Finish();
  // False, and the session ended as by the closed connection's report, when the server
  // closed the connection while its last replies were handled: no request can go out.
  bool ConnectionOpen();

  // "GetGroups"
  void StartGetGroups();
  void RequestGroupList();
  void TakeGroupList(TStringList& lines);
  void TakeNewGroups(TStringList& lines);
  void NewGroupsMail(const TStringList& lines);
  void SaveGroupList(TStringList& groups);

  // "SendNews"
  void StartSendNews();
  // Loads the next file that can be posted into the client's article (skipping files
  // without newsgroups); false when none is left or the run was stopped.
  bool PrepareNextArticle(std::string& group);
  void ArticlePosted();
  void ArticleRefused(int code, const std::string& text);
  void PostNextArticle();

  // "GetMsgIDs"
  void StartGetMsgIDs();
  void NextMsgID();

  // Slices
  void StartSlice();
  bool NextGroup();
  void GroupSelected();
  void GroupGoneArticle(const std::string& reply_text);
  void NextArticle();
  void EndOfGroup();
  void ArticleHandled(int32_t number);
  // The current line := group, " ", LastArt [, " HdrOnly"].
  void UpdateGroupLine();
  TStringList* GroupList() const;

  // An article arrived (OnArticle) or was refused.
  void StoreArticle(TIpNewsArticle& article, const std::string& name);
  // The container's articles go on into the group's batch file.
  void SpillArticles();
  void WriteBatchAndAdvance();

  std::unique_ptr<TIpNntpClient> client_;
  // Steps that must wait until the client has finished handling the reply that led to
  // them come back through this window.
  std::unique_ptr<TUtilityWindow> later_;
  TMode mode_ = TMode::kNone;
  std::string server_;
  bool counted_ = false;          // RunningNntpSessions was incremented
  // GetGroups: the listing was asked for (the next task end is the disconnection).
  bool listing_ = false;
  // Slices
  bool group_started_ = false;    // NextGroup found a first group
  bool group_ready_ = false;      // the current group's range is known; LastArt is handled
  bool group_gone_ = false;       // the server refused GROUP with 411
  int32_t group_last_ = 0;        // the group's last article
  std::deque<int32_t> requested_; // article numbers requested, replies not yet handled
  bool articles_dropped_ = false; // articles of the group could not be written: its line stays
  int64_t container_bytes_ = 0;
  TNewsBatchFile batch_;          // the group's batch, written while it is fetched
};
