// NNTP client component (RFC 977 commands with AUTHINFO): its tasks log on, select a
// group or post an article; ARTICLE, HEAD, BODY, GROUP, LIST, NEWGROUPS and POST are
// called by its user.
//
// Replies are taken in request order. A command issued while a reply is still due waits
// its turn; ARTICLE, HEAD and BODY requests issued behind other article requests go out
// at once (pipelining, RFC 3977). Either way every reply gives the same events and texts,
// in request order, as if each command had been sent after the previous reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/datetime.h"
#include "framework/lists.h"
#include "net/email_client.h"
#include "net/message.h"
#include "net/request_queue.h"

enum TIpNntpStates : uint8_t {
  nsNoOp, nsConnect, nsNewGroups, nsNewNews, nsArticle, nsStat, nsBody, nsHead, nsGroup, nsList, nsLast,
  nsNext, nsPrePost, nsPost, nsQuit, nsHelp, nsSpecial, nsAuthUser, nsAuthPass, nsListExt,
  nsListActiveTimes, nsListDistributions, nsListDistribPats, nsListNewsGroups, nsListOverviewFmt,
  nsListGroup, nsOver, nsPat, nsDate,
};
enum TIpNntpTasks : uint8_t { ntNoTask, ntAuthenticate, ntSelectGroup, ntNewNews, ntPostTo };

PARLOX_DECLARE_EXCEPTION(EIpNntpException, EIpBaseException);

class TIpCustomNntpClient;
using TIpNntpResponseEvent = TEvent<TIpCustomNntpClient*, TIpNntpStates, int, const std::string&>;
using TIpNntpMultiLineResponseEvent = TEvent<TIpCustomNntpClient*, TIpNntpStates, TStringList*>;
using TIpNntpStateChangeEvent = TEvent<TIpCustomNntpClient*, TIpNntpStates>;
using TIpNntpArticleEvent = TEvent<TIpCustomNntpClient*, TIpNewsArticle*>;
using TIpNntpTaskCompleteEvent = TEvent<TIpCustomNntpClient*, TIpNntpTasks, TStringList*>;
using TIpNntpProgressEvent = TEvent<TIpCustomNntpClient*, uint64_t>;

class TIpCustomNntpClient : public TIpCustomEmailClass {
 public:
  static constexpr unsigned kStateMessage = 4775;

  explicit TIpCustomNntpClient(TComponent* owner);
  ~TIpCustomNntpClient() override;

  TIpNewsArticle* Article() const { return article_.get(); }
  std::string Password;
  std::string UserID;
  // The coding-progress event of Article.
  TIpCodingProgressEvent OnCodingProgress() const { return article_->OnCodingProgress; }
  void SetOnCodingProgress(TIpCodingProgressEvent handler) { article_->OnCodingProgress = handler; }

  TIpNntpResponseEvent OnResponse;
  TIpNntpMultiLineResponseEvent OnMultiLineResponse;
  TIpNntpStateChangeEvent OnStateChange;
  TIpNntpArticleEvent OnArticle;
  TIpNntpTaskCompleteEvent OnTaskComplete;
  TIpNntpProgressEvent OnProgress;

  // Commands; those that need a connection raise EIpNntpException "Not connected".
  void GetArticleByNumber(int32_t n);
  void GetArticleById(const std::string& id);
  void GetHeadByNumber(int32_t n);
  void GetHeadById(const std::string& id);
  void GetBodyByNumber(int32_t n);
  void GetBodyById(const std::string& id);
  void SelectGroup(const std::string& name);
  void GetGroupList();
  // zone: 0 none, 1 " GMT", 2 " UTC"
  void GetNewGroups(const std::string& date, const std::string& time, int zone);
  // The distributions argument is not sent.
  void GetNewNews(const std::string& group, const std::string& date, const std::string& distributions, int zone,
                  const std::string& time);
  void PostArticle();
  void SendArticleText();
  void SendAuthUser();
  void SendAuthPass();
  // QUIT goes out at once, also while replies are due; commands still waiting are dropped.
  void Quit();

  void ConnectForTask(const std::string& address);
  void ConnectAndAuthenticate(const std::string& address);
  void ConnectAndSelectGroup(const std::string& address, const std::string& group);
  void ConnectAndPostTo(const std::string& address, const std::string& group);
  // Selects the group, then asks NEWNEWS for it since date ("yymmdd") and time ("hhmmss").
  void ConnectAndGetNewNews(const std::string& address, const std::string& group, const std::string& date,
                            const std::string& time);

  static std::string FormatNntpDate(TDateTime value);
  static std::string FormatNntpTime(TDateTime value);
  static const char* StateName(TIpNntpStates state);
  static const char* StateDescription(TIpNntpStates state);

  TIpNntpStates State() const { return state_; }
  TIpNntpTasks Task() const { return task_; }
  const std::string& StatusCode() const { return status_code_; }
  const std::string& StatusText() const { return status_text_; }
  const std::string& LastResponse() const { return last_response_; }
  const std::string& GroupName() const { return group_name_; }
  // The numbers of the last GROUP reply; -1 where the reply holds no number.
  int32_t FirstArticle() const { return first_article_; }
  int32_t LastArticle() const { return last_article_; }
  int32_t ArticleCount() const { return article_count_; }
  // Replies still to come: the one being received and those of the requests behind it.
  size_t OutstandingRequests() const { return requests_.Outstanding(); }

  void Dispatch(TMessage& message) override;

 protected:
  void DoReadLine(SOCKET socket, const std::string& line) override;
  // An article's line longer than the receive buffer, piece by piece: its bytes as they
  // stand, the dot-stuffing removed from its start only.
  void DoReadLinePiece(SOCKET socket, const std::string& piece) override;
  void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                const TIpSockStatRec& stats) override;

 private:
  using TRequest = TIpRequestQueue<TIpNntpStates>::TRequest;
  void CheckConnected();
  void SetState(TIpNntpStates state);
  void SetTask(TIpNntpTasks task);
  void SendArticleRequest(const char* verb, TIpNntpStates state, const std::string& argument);
  void Begin(const TRequest& request);
  void HandleArticleLine(const std::string& line, bool status_line);
  void NextStep();
  void LoggedOn();
  void DoArticle();
  void DoMultiLineResponse();
  void DoResponse(const std::string& line);
  void DoTaskComplete();

  std::unique_ptr<TIpNewsArticle> article_;
  bool status_pending_ = false;
  bool in_long_line_ = false;  // pieces of an article's line came; its last part is still due
  bool multi_line_ = false;
  std::unique_ptr<TStringList> response_list_;
  std::string last_response_;
  std::string status_code_;
  std::string status_text_;
  TIpNntpStates state_ = nsNoOp;
  std::string group_name_;
  std::string new_news_date_;
  std::string new_news_time_;
  int32_t first_article_ = 0;
  int32_t last_article_ = 0;
  int32_t article_count_ = 0;
  TIpNntpTasks task_ = ntNoTask;
  // The reply of the current request (or the greeting) and the requests behind it.
  TIpRequestQueue<TIpNntpStates> requests_;
};

class TIpNntpClient : public TIpCustomNntpClient {
 public:
  using TIpCustomNntpClient::TIpCustomNntpClient;
};
