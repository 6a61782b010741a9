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

bool IsArticleState(TIpNntpStates state) { return state == nsArticle || state == nsHead || state == nsBody; }

bool IsErrorCode(const std::string& code) { return !code.empty() && (code[0] == '4' || code[0] == '5'); }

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

std::string InAngleBrackets(const std::string& id) {
  std::string result = id;
  if (result.empty() || result.front() != '<') result.insert(result.begin(), '<');
  if (result.back() != '>') result.push_back('>');
  return result;
}

std::string ZoneSuffix(int zone) { return zone == 1 ? " GMT" : zone == 2 ? " UTC" : ""; }

}  // namespace

TIpCustomNntpClient::TIpCustomNntpClient(TComponent* owner)
    : TIpCustomEmailClass(owner),
      article_(std::make_unique<TIpNewsArticle>()),
      response_list_(std::make_unique<TStringList>()) {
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

void TIpCustomNntpClient::SetIdleTimeout(uint32_t ms) {
  idle_timeout_ = ms;
  if (GetConnected()) ApplyIdleTimeout(ms);
}

void TIpCustomNntpClient::SetState(TIpNntpStates state) {
  if (state == state_) return;
  state_ = state;
  DebugText(std::string("[NNTP] State change: ") + StateDescription(state) + " (" + StateName(state) + ")\r\n");
  PostToSelf(kStateMessage, 1, state);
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

// Commands

void TIpCustomNntpClient::CheckConnected() {
  if (!GetConnected()) throw EIpNntpException("Not connected");
}

// Sends a command now or, while an article reply is still coming in, after the replies
// ahead of it: article requests go out at once (pipelined), others wait their turn.
void TIpCustomNntpClient::Issue(TIpNntpStates state, bool multi_line, const std::string& line) {
  if (reply_open_) {
    bool pipelined = IsArticleState(state) && std::all_of(pending_.begin(), pending_.end(),
                                                          [](const Request& r) { return r.sent; });
    if (pipelined) SendText(line + "\r\n");
    pending_.push_back({state, multi_line, line, pipelined});
    return;
  }
  SetState(state);
  multi_line_ = multi_line;
  status_pending_ = true;
  reply_open_ = IsArticleState(state);
  SendText(line + "\r\n");
}

// The reply of the current article request is complete: the next request waiting
// becomes current, with the state and flags it would have set when sent now.
void TIpCustomNntpClient::ReplyDone() {
  reply_open_ = false;
  if (pending_.empty()) return;
  Request next = std::move(pending_.front());
  pending_.pop_front();
  SetState(next.state);
  multi_line_ = next.multi_line;
  status_pending_ = true;
  reply_open_ = IsArticleState(next.state);
  if (!next.sent) {
    SendText(next.line + "\r\n");
    // Article requests queued behind this one go out now.
    if (reply_open_)
      for (Request& r : pending_) {
        if (!IsArticleState(r.state)) break;
        SendText(r.line + "\r\n");
        r.sent = true;
      }
  }
}

void TIpCustomNntpClient::SendArticleRequest(const char* verb, TIpNntpStates state, const std::string& argument) {
  CheckConnected();
  Issue(state, true, argument.empty() ? std::string(verb) : std::string(verb) + " " + argument);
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
  Issue(nsGroup, false, "GROUP " + name);
}

void TIpCustomNntpClient::GetGroupList() {
  CheckConnected();
  Issue(nsList, true, "LIST");
}

void TIpCustomNntpClient::GetNewGroups(const std::string& date, const std::string& time, int zone) {
  CheckConnected();
  Issue(nsNewGroups, true, "NEWGROUPS " + date + " " + time + ZoneSuffix(zone));
}

void TIpCustomNntpClient::GetNewNews(const std::string& group, const std::string& date, const std::string&,
                                     int zone, const std::string& time) {
  CheckConnected();
  Issue(nsNewNews, true, "NEWNEWS " + group + " " + date + " " + time + ZoneSuffix(zone));
}

void TIpCustomNntpClient::PostArticle() {
  CheckConnected();
  article_->EncodeMessage();
  Issue(nsPrePost, false, "POST");
}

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
}

void TIpCustomNntpClient::SendAuthUser() { Issue(nsAuthUser, false, "AUTHINFO USER " + UserID); }

void TIpCustomNntpClient::SendAuthPass() { Issue(nsAuthPass, false, "AUTHINFO PASS " + Password); }

void TIpCustomNntpClient::Quit() {
  if (!GetConnected()) {
    SetState(nsNoOp);
    return;
  }
  Issue(nsQuit, false, "QUIT");
}

void TIpCustomNntpClient::ConnectForTask(const std::string& address) {
  SetState(nsConnect);
  multi_line_ = false;
  status_pending_ = true;
  reply_open_ = false;
  pending_.clear();
  Connect(address);
}

void TIpCustomNntpClient::ConnectAndAuthenticate(const std::string& address) {
  SetTask(ntAuthenticate);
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

// Replies

void TIpCustomNntpClient::DoReadLine(SOCKET socket, const std::string& line) {
  if (socket != GetHandle()) return;
  last_response_ = line;
  bool status_line = status_pending_;
  if (status_line) {
    size_t blank = line.find(' ');
    status_code_ = blank == std::string::npos ? line : line.substr(0, blank);
    status_text_ = Copy(line, 5);
  }

  if (state_ == nsConnect) {
    size_t blank = line.find(' ');
    if ((blank == std::string::npos ? line : line.substr(0, blank)) == "400") state_ = nsNoOp;
  } else if (IsArticleState(state_)) {
    if (status_line) {
      if (!status_code_.empty() && status_code_[0] == '2') {
        article_->ClearMessage();
        if (state_ == nsBody) {
          article_->WriteLine("From: ");
          article_->WriteLine("");
        }
      }
    } else {
      if (line == ".") {
        DoArticle();
        ReplyDone();
        return;
      }
      // The article's lines live in the article only, not in the response list too.
      article_->WriteLine(!line.empty() && line[0] == '.' ? line.substr(1) : line);
      status_pending_ = false;
      return;
    }
  } else if (state_ == nsGroup && status_line && !status_code_.empty() && status_code_[0] == '2') {
    int32_t value = 0;
    article_count_ = TryStrToInt(Word(status_text_, 0), value) ? value : 0;
    first_article_ = TryStrToInt(Word(status_text_, 1), value) ? value : -1;
    last_article_ = TryStrToInt(Word(status_text_, 2), value) ? value : -1;
  }

  status_pending_ = false;

  if (multi_line_) {
    if (line != ".") {
      response_list_->Add(line);
      if (response_list_->Count() == 1 && !line.empty() && (line[0] == '4' || line[0] == '5')) {
        DoMultiLineResponse();
        if (IsArticleState(state_)) ReplyDone();
      }
      return;
    }
    DoMultiLineResponse();
  } else {
    int code = 0;
    int32_t value = 0;
    std::string digits = line.substr(0, 3);
    if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        TryStrToInt(digits, value))
      code = value;
    DebugText("[NNTP] Generating OnResponse event, Code = " + IntToStr(code) + "\r\n");
    OnResponse(this, state_, code, Copy(line, 5));
  }
  NextStep();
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
      // 281: logged in without a password. A refusal ends the log-on here.
      if (status_code_ == "281") {
        if (task_ == ntNoTask)
          SetState(nsNoOp);
        else if (task_ == ntAuthenticate)
          DoTaskComplete();
        else
          SelectGroup(group_name_);
      } else if (!IsErrorCode(status_code_)) {
        SendAuthPass();
      }
      break;
    case nsAuthPass:
      if (task_ == ntNoTask)
        SetState(nsNoOp);
      else if (task_ == ntAuthenticate)
        DoTaskComplete();
      else if (!IsErrorCode(status_code_))
        SelectGroup(group_name_);
      break;
    case nsGroup:
      if (task_ == ntNoTask)
        SetState(nsNoOp);
      else if (task_ == ntSelectGroup)
        DoTaskComplete();
      else if (task_ == ntPostTo)
        PostArticle();
      break;
    case nsList:
      SetState(nsNoOp);
      break;
    case nsPrePost:
      if (IsErrorCode(status_code_))
        SetState(nsNoOp);
      else
        SendArticleText();
      break;
    case nsPost:
      if (task_ == ntPostTo) DoTaskComplete();
      break;
    default:
      SetState(nsNoOp);
      break;
  }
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

void TIpCustomNntpClient::DoTaskComplete() { OnTaskComplete(this, task_, response_list_.get()); }

void TIpCustomNntpClient::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection) {
  switch (event) {
    case TIpStatusType::stConnect:
      ApplyIdleTimeout(idle_timeout_);
      break;
    case TIpStatusType::stDisconnect:
      reply_open_ = false;
      pending_.clear();
      SetState(nsNoOp);
      DoTaskComplete();
      task_ = ntNoTask;
      break;
    case TIpStatusType::stProgress:
      if (OnProgress) {
        TIpSockStatRec stat = SocketStatistics();
        OnProgress(this, static_cast<uint32_t>(std::min<uint64_t>(stat.BytesRcvd + stat.BytesSent, UINT32_MAX)));
      }
      break;
  }
  TIpCustomEmailClass::DoStatus(socket, event, connection);
}
