#include "net/nntp_client.h"

#include <algorithm>

#include "framework/strings.h"

namespace {

struct StateText {
  const char* name;
  const char* description;
};

constexpr StateText kStates[] = {
    {"nsNoOp", "No operation"},
    {"nsConnect", "Connecting"},
    {"nsNewGroups", "Getting new news groups"},
    {"nsNewNews", "Getting new articles"},
    {"nsArticle", "Retrieving article"},
    {"nsStat", "Retrieving status"},
    {"nsBody", "Retrieving body"},
    {"nsHead", "Retrieving heading"},
    {"nsGroup", "Selecting group"},
    {"nsList", "Retrieving list"},
    {"nsLast", "Selecting previous article"},
    {"nsNext", "Selecting next article"},
    {"nsPrePost", "Preparing to post article"},
    {"nsPost", "Posting article"},
    {"nsQuit", "Disconnecting"},
    {"nsHelp", "Retrieving help"},
    {"nsSpecial", "Sending special command"},
    {"nsAuthUser", "Authorizing user"},
    {"nsAuthPass", "Authorizing password"},
    {"nsListExt", "Retrieving list of extended commands"},
    {"nsListActiveTimes", "Retrieving active times"},
    {"nsListDistributions", "Retrieving list of distributions"},
    {"nsListDistribPats", "Retrieving distribution patterns"},
    {"nsListNewsGroups", "Retrieving list of available news groups"},
    {"nsListOverviewFmt", "Retrieving overview format"},
    {"nsListGroup", "Retrieving article numbers"},
    {"nsOver", "Retrieving overview"},
    {"nsPat", "Retrieving patterns"},
    {"nsDate", "Retrieving server date"},
};

constexpr StateText kTasks[] = {
    {"ntNoTask", "No task"},
    {"ntAuthenticate", "Authenticating"},
    {"ntSelectGroup", "Selecting Group"},
    {"ntNewNews", "Retrieving new news"},
    {"ntPostTo", "Posting article"},
};

// ARTICLE, HEAD and BODY: their replies fill Article, and they may be pipelined.
bool IsArticleState(TIpNntpStates state) { return state == nsArticle || state == nsHead || state == nsBody; }

// A status line that opens a reply's data (2xx); anything else ends the reply at once.
bool IsPositive(const std::string& code) { return !code.empty() && code[0] == '2'; }

std::string FirstWord(const std::string& line) {
  const size_t blank = line.find(' ');
  return blank == std::string::npos ? line : line.substr(0, blank);
}

// A data line of a multi-line reply without its dot-stuffing.
std::string Unstuffed(const std::string& line) { return !line.empty() && line[0] == '.' ? line.substr(1) : line; }

// The three-digit code of a reply line; 0 when the line does not begin with one.
int ReplyCode(const std::string& line) {
  if (line.size() < 3) return 0;
  int code = 0;
  for (int i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

std::string Word(const std::string& text, int index) {
  size_t pos = 0;
  for (int i = 0;; ++i) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    if (i == index) return text.substr(pos, end - pos);
    if (end >= text.size()) return std::string();
    pos = end;
  }
}

// A message-ID with the angle brackets it lacks; no ID stays none.
std::string InAngleBrackets(const std::string& id) {
  if (id.empty()) return id;
  std::string result = id;
  if (result.front() != '<') result.insert(result.begin(), '<');
  if (result.back() != '>') result.push_back('>');
  return result;
}

std::string ZoneSuffix(int zone) { return zone == 1 ? " GMT" : zone == 2 ? " UTC" : ""; }

// The verb, then a blank and the argument where there is one.
std::string CommandLine(const char* verb, const std::string& argument) {
  return argument.empty() ? std::string(verb) : std::string(verb) + " " + argument;
}

}  // namespace

TIpCustomNntpClient::TIpCustomNntpClient(TComponent* owner)
    : TIpCustomEmailClass(owner),
      article_(std::make_unique<TIpNewsArticle>()),
      response_list_(std::make_unique<TStringList>()),
      requests_(IsArticleState, [this](const std::string& text) { SendText(text); },
                [this](const TRequest& request) { Begin(request); }) {
  DefaultPort = 119;
  SockInits()->StripLineTerminator = true;
}

TIpCustomNntpClient::~TIpCustomNntpClient() = default;

const char* TIpCustomNntpClient::StateName(TIpNntpStates state) {
  return state < std::size(kStates) ? kStates[state].name : "";
}

const char* TIpCustomNntpClient::StateDescription(TIpNntpStates state) {
  return state < std::size(kStates) ? kStates[state].description : "";
}

std::string TIpCustomNntpClient::FormatNntpDate(TDateTime value) { return FormatDateTime("yymmdd", value); }

std::string TIpCustomNntpClient::FormatNntpTime(TDateTime value) { return FormatDateTime("hhnnss", value); }

void TIpCustomNntpClient::SetState(TIpNntpStates state) {
  if (state == state_) return;
  state_ = state;
  DebugText(std::string("[NNTP] State change: ") + StateDescription(state) + " (" + StateName(state) + ")\r\n");
  // The message only fires OnStateChange: without a handler it is not posted (a post
  // and its dispatch cost wineserver round trips, two per fetched message).
  if (OnStateChange) PostToSelf(kStateMessage, 1, state);
}

void TIpCustomNntpClient::SetTask(TIpNntpTasks task) {
  if (task < std::size(kTasks))
    DebugText(std::string("[NNTP] Starting task: ") + kTasks[task].description + " (" + kTasks[task].name + ")\r\n");
  task_ = task;
}

void TIpCustomNntpClient::Dispatch(TMessage& message) {
  if (message.Msg == kStateMessage && message.WParam == 1) {
    OnStateChange(this, static_cast<TIpNntpStates>(message.LParam));
    return;
  }
  TIpCustomEmailClass::Dispatch(message);
}

// --- Requests ------------------------------------------------------------------------

void TIpCustomNntpClient::CheckConnected() {
  if (!GetConnected()) throw EIpNntpException("Not connected");
}

// The request's reply is the next one to come: its state and flags are set as if it had
// been sent just now.
void TIpCustomNntpClient::Begin(const TRequest& request) {
  SetState(request.state);
  multi_line_ = request.multi_line;
  status_pending_ = true;
  in_long_line_ = false;
}

void TIpCustomNntpClient::SendArticleRequest(const char* verb, TIpNntpStates state, const std::string& argument) {
  CheckConnected();
  requests_.Issue(state, true, CommandLine(verb, argument));
}

void TIpCustomNntpClient::GetArticleByNumber(int32_t n) { SendArticleRequest("ARTICLE", nsArticle, IntToStr(n)); }
void TIpCustomNntpClient::GetArticleById(const std::string& id) {
  SendArticleRequest("ARTICLE", nsArticle, InAngleBrackets(id));
}
void TIpCustomNntpClient::GetHeadByNumber(int32_t n) { SendArticleRequest("HEAD", nsHead, IntToStr(n)); }
void TIpCustomNntpClient::GetHeadById(const std::string& id) { SendArticleRequest("HEAD", nsHead, InAngleBrackets(id)); }
void TIpCustomNntpClient::GetBodyByNumber(int32_t n) { SendArticleRequest("BODY", nsBody, IntToStr(n)); }
void TIpCustomNntpClient::GetBodyById(const std::string& id) { SendArticleRequest("BODY", nsBody, InAngleBrackets(id)); }

void TIpCustomNntpClient::SelectGroup(const std::string& name) {
  CheckConnected();
  requests_.Issue(nsGroup, false, CommandLine("GROUP", name));
}

void TIpCustomNntpClient::GetGroupList() {
  CheckConnected();
  requests_.Issue(nsList, true, "LIST");
}

void TIpCustomNntpClient::GetNewGroups(const std::string& date, const std::string& time, int zone) {
  CheckConnected();
  requests_.Issue(nsNewGroups, true, "NEWGROUPS " + date + " " + time + ZoneSuffix(zone));
}

void TIpCustomNntpClient::GetNewNews(const std::string& group, const std::string& date, const std::string&,
                                     int zone, const std::string& time) {
  CheckConnected();
  requests_.Issue(nsNewNews, true, "NEWNEWS " + group + " " + date + " " + time + ZoneSuffix(zone));
}

void TIpCustomNntpClient::PostArticle() {
  CheckConnected();
  article_->EncodeMessage();
  requests_.Issue(nsPrePost, false, "POST");
}

// Follows the 340 reply to POST: the article, dot-stuffed, and the final "."; its reply
// is the one due next.
void TIpCustomNntpClient::SendArticleText() {
  SetState(nsPost);
  TIpNewsArticle& a = *article_;
  a.SetPosition(0);
  std::string block;
  do {
    std::string line = a.ReadLine();
    if (!line.empty() && line[0] == '.') block += '.';
    block += line;
    block += "\r\n";
    if (block.size() >= 65536) {
      SendText(block);
      block.clear();
    }
  } while (a.GetPosition() < a.GetSize());
  block += ".\r\n";
  SendText(block);
  multi_line_ = false;
  status_pending_ = true;
  requests_.AwaitReply();
}

void TIpCustomNntpClient::SendAuthUser() { requests_.Issue(nsAuthUser, false, CommandLine("AUTHINFO USER", UserID)); }

void TIpCustomNntpClient::SendAuthPass() {
  requests_.Issue(nsAuthPass, false, CommandLine("AUTHINFO PASS", Password));
}

void TIpCustomNntpClient::Quit() {
  if (!GetConnected()) {
    SetState(nsNoOp);
    return;
  }
  requests_.Quit(nsQuit, "QUIT");
}

void TIpCustomNntpClient::ConnectForTask(const std::string& address) {
  SetState(nsConnect);
  multi_line_ = false;
  status_pending_ = true;
  requests_.Open([&] { Connect(address); });
}

void TIpCustomNntpClient::ConnectAndAuthenticate(const std::string& address) {
  task_ = ntAuthenticate;  // the log-on alone gets no "Starting task" entry
  ConnectForTask(address);
}

void TIpCustomNntpClient::ConnectAndSelectGroup(const std::string& address, const std::string& group) {
  SetTask(ntSelectGroup);
  group_name_ = group;
  ConnectForTask(address);
}

void TIpCustomNntpClient::ConnectAndPostTo(const std::string& address, const std::string& group) {
  SetTask(ntPostTo);
  group_name_ = group;
  ConnectForTask(address);
}

void TIpCustomNntpClient::ConnectAndGetNewNews(const std::string& address, const std::string& group,
                                               const std::string& date, const std::string& time) {
  SetTask(ntNewNews);
  group_name_ = group;
  new_news_date_ = date;
  new_news_time_ = time;
  ConnectForTask(address);
}

// --- Replies -------------------------------------------------------------------------

void TIpCustomNntpClient::DoReadLine(SOCKET socket, const std::string& line) {
  if (socket != GetHandle()) return;
  last_response_ = line;
  if (!requests_.ReplyDue()) {
    // Nobody asked for it (a server's parting "400", say): reported, nothing else.
    DoResponse(line);
    return;
  }
  const bool status_line = status_pending_;
  status_pending_ = false;
  if (status_line) {
    status_code_ = FirstWord(line);
    status_text_ = Copy(line, 5);
  }

  if (state_ == nsConnect && status_line && status_code_ == "400") {
    state_ = nsNoOp;  // the server will not serve us; no state message
  } else if (IsArticleState(state_)) {
    HandleArticleLine(line, status_line);
    return;
  } else if (state_ == nsGroup && status_line && IsPositive(status_code_)) {
    int32_t value = 0;
    article_count_ = TryStrToInt(Word(status_text_, 0), value) ? value : -1;
    first_article_ = TryStrToInt(Word(status_text_, 1), value) ? value : -1;
    last_article_ = TryStrToInt(Word(status_text_, 2), value) ? value : -1;
  }

  if (multi_line_) {
    if (status_line) {
      response_list_->Add(line);
      if (!IsPositive(status_code_)) {  // refused: the status line is the whole reply
        requests_.ReplyCame();
        DoMultiLineResponse();
        requests_.Advance();
      }
      return;
    }
    if (line != ".") {
      response_list_->Add(Unstuffed(line));
      return;
    }
    requests_.ReplyCame();
    DoMultiLineResponse();
  } else {
    requests_.ReplyCame();
    DoResponse(line);
  }
  NextStep();
  requests_.Advance();
}

// ARTICLE, HEAD and BODY replies: the lines go into Article alone (kept once), and the
// exchange ends in exactly one event, OnArticle or OnMultiLineResponse for a refusal.
void TIpCustomNntpClient::HandleArticleLine(const std::string& line, bool status_line) {
  if (status_line) {
    response_list_->Add(line);
    if (!IsPositive(status_code_)) {
      requests_.ReplyCame();
      DoMultiLineResponse();
      requests_.Advance();
      return;
    }
    article_->ClearMessage();
    if (state_ == nsBody) {
      // A body alone still parses as a message.
      article_->WriteLine("From: ");
      article_->WriteLine("");
    }
    // An article's lines have no length limit but the article's own.
    SetLinePieces(GetHandle(), true);
    return;
  }
  if (in_long_line_) {  // the last part of a long line: never the end of the reply
    in_long_line_ = false;
    article_->WriteLine(line);
    return;
  }
  if (line == ".") {
    requests_.ReplyCame();
    SetLinePieces(GetHandle(), false);
    DoArticle();
    requests_.Advance();
    return;
  }
  article_->WriteLine(!line.empty() && line[0] == '.' ? std::string_view(line).substr(1) : std::string_view(line));
}

void TIpCustomNntpClient::DoReadLinePiece(SOCKET socket, const std::string& piece) {
  if (socket != GetHandle() || !IsArticleState(state_) || status_pending_) return;
  std::string_view data(piece);
  if (!in_long_line_ && !data.empty() && data[0] == '.') data.remove_prefix(1);
  in_long_line_ = true;
  article_->Write(data);
}

void TIpCustomNntpClient::NextStep() {
  switch (state_) {
    case nsNoOp:
    case nsNewNews:
      break;
    case nsConnect:
      if (task_ == ntNoTask)
        SetState(nsNoOp);
      else if (!UserID.empty())
        SendAuthUser();
      else if (task_ == ntAuthenticate)
        DoTaskComplete();
      else
        SelectGroup(group_name_);
      break;
    case nsAuthUser:
      // 281: in without a password. Any reply but 281 and 381 refuses the log-on, and
      // the task stops here; without a task the client is idle again.
      if (status_code_ == "281")
        LoggedOn();
      else if (status_code_ == "381")
        SendAuthPass();
      else if (task_ == ntNoTask)
        SetState(nsNoOp);
      break;
    case nsAuthPass:
      if (status_code_ == "281")
        LoggedOn();
      else if (task_ == ntNoTask)
        SetState(nsNoOp);
      break;
    case nsGroup:
      if (task_ == ntNoTask)
        SetState(nsNoOp);
      else if (task_ == ntSelectGroup)
        DoTaskComplete();
      else if (task_ == ntNewNews)
        GetNewNews(group_name_, new_news_date_, "*", 0, new_news_time_);
      else if (task_ == ntPostTo)
        PostArticle();
      break;
    case nsList:
      SetState(nsNoOp);
      break;
    case nsPrePost:
      // Only the go-ahead lets the article out.
      if (status_code_ == "340")
        SendArticleText();
      else
        SetState(nsNoOp);
      break;
    case nsPost:
      // Only an accepted article completes the post.
      if (task_ == ntPostTo && status_code_ == "240") DoTaskComplete();
      break;
    default:
      SetState(nsNoOp);
      break;
  }
}

void TIpCustomNntpClient::LoggedOn() {
  if (task_ == ntNoTask)
    SetState(nsNoOp);
  else if (task_ == ntAuthenticate)
    DoTaskComplete();
  else
    SelectGroup(group_name_);
}

void TIpCustomNntpClient::DoArticle() {
  DebugText("[NNTP] Generating OnArticle event\r\n");
  try {
    article_->DecodeMessage();
  } catch (const std::exception&) {
    // handed on as far as it decoded
  }
  OnArticle(this, article_.get());
  response_list_->Clear();
}

void TIpCustomNntpClient::DoMultiLineResponse() {
  DebugText("[NNTP] Generating OnMultiLineResponse event\r\n");
  multi_line_ = false;
  OnMultiLineResponse(this, state_, response_list_.get());
  response_list_->Clear();
}

void TIpCustomNntpClient::DoResponse(const std::string& line) {
  const int code = ReplyCode(line);
  DebugText("[NNTP] Generating OnResponse event, Code = " + IntToStr(code) + "\r\n");
  OnResponse(this, state_, code, Copy(line, 5));
}

void TIpCustomNntpClient::DoTaskComplete() { OnTaskComplete(this, task_, response_list_.get()); }

void TIpCustomNntpClient::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                                   const TIpSockStatRec& stats) {
  switch (event) {
    case TIpStatusType::stConnect:
      ApplyIdleTimeout(IdleTimeout());
      break;
    case TIpStatusType::stDisconnect: {
      if (!IsCurrentSocket(socket)) break;  // a socket let go while it closed: not ours now
      const TIpDataSocket* const closing = Socket();
      requests_.Clear();
      SetState(nsNoOp);
      DoTaskComplete();
      // A handler that connected anew started a task of its own (its socket may have
      // the closed one's handle value): that task stays. Without a new connection the
      // task ends, also when the handler let this one go.
      if (Socket() == nullptr || Socket() == closing) task_ = ntNoTask;
      break;
    }
    case TIpStatusType::stProgress:
      if (OnProgress) OnProgress(this, stats.BytesRcvd + stats.BytesSent);
      break;
  }
  TIpCustomEmailClass::DoStatus(socket, event, connection, stats);
}
