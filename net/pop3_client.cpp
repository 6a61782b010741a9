/*
 * Runs the client side of a POP3 session, sending commands and turning the reply lines into
 * events. Commands pass through requests_, which calls Begin when a request's reply is the next
 * one due; Begin sets state_ and the flags by which DoReadLine and HandleDataLine read the lines
 * that follow. A completed reply fires its event first, then NextStep picks the running task's
 * next command, and Advance lets the queue move on. auth_state_ is set from connecting until PASS
 * or APOP succeeds and decides which of the guarded commands may be called.
 */
#include "net/pop3_client.h"

#include <algorithm>

#include "framework/format.h"
#include "framework/strings.h"
#include "net/md5.h"

namespace {

struct StateText {
  const char* name;
  const char* description;
};

// Indexed by the numeric value of the state, so the rows must keep the order of TIpPop3States.
constexpr StateText kStates[] = {
    {"psNoOp", "No operation"},
    {"psConnect", "Connecting to server"},
    {"psUser", "Logging on with User"},
    {"psPass", "Logging on with Password"},
    {"psStat", "Retrieving mailbox status"},
    {"psList", "Retrieving mailbox list"},
    {"psRetr", "Retrieving message"},
    {"psDele", "Marking message for deletion"},
    {"psRSet", "Resetting messages"},
    {"psApop", "Logging on with APOP"},
    {"psTop", "Retrieving top of message"},
    {"psUidl", "Retrieving mailbox UID list"},
    {"psQuit", "Disconnecting"},
    {"psSpecial", "Special command"},
};

// Indexed by task number in SetTask and TaskComplete; a number past the end gets no text.
constexpr StateText kTasks[] = {
    {"ptNone", "No task"},
    {"ptLogon", "Logging on"},
    {"ptList", "Retrieving mailbox list"},
    {"ptUIDL", "Retrieving mailbox UID list"},
};

// RETR, TOP and DELE may go out while earlier replies are still due.
bool IsPipelined(TIpPop3States state) { return state == psRetr || state == psTop || state == psDele; }

// The number a word of a reply gives, -1 when it is none.
int32_t NumberOrMinusOne(const std::string& word) {
  int32_t value = 0;
  return TryStrToInt(word, value) ? value : -1;
}

}  // namespace

TIpCustomPop3Client::TIpCustomPop3Client(TComponent* owner)
    : TIpCustomEmailClass(owner),
      response_list_(std::make_unique<TStringList>()),
      message_(std::make_unique<TIpMailMessage>()),
      requests_(IsPipelined, [this](const std::string& text) { SendText(text); },
                [this](const TRequest& request) { Begin(request); }) {
  DefaultPort = 110;
  // HandleDataLine compares whole lines with ".", so it would miss the end of a reply if lines
  // kept their terminator.
  SockInits()->StripLineTerminator = true;
}

TIpCustomPop3Client::~TIpCustomPop3Client() = default;

const char* TIpCustomPop3Client::StateName(TIpPop3States state) {
  return state < std::size(kStates) ? kStates[state].name : "";
}

const char* TIpCustomPop3Client::StateDescription(TIpPop3States state) {
  return state < std::size(kStates) ? kStates[state].description : "";
}

std::string TIpCustomPop3Client::GetFirstWord(const std::string& line) {
  size_t blank = line.find(' ');
  return blank == std::string::npos ? line : line.substr(0, blank);
}

// "2 320" gives "320"; a line without a blank gives an empty string, where GetFirstWord gives the
// whole line.
std::string TIpCustomPop3Client::GetRestOfLine(const std::string& line) {
  size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// Setting the same state again still logs and posts, as there is no test for a change.
void TIpCustomPop3Client::SetState(TIpPop3States state) {
  std::string suffix = state == psNoOp ? " {psNoOp)" : std::string(" (") + StateName(state) + ")";
  DebugText(std::string("[POP3] State change: ") + StateDescription(state) + suffix + "\r\n");
  state_ = state;
  // The message only fires OnStateChange: without a handler it is not posted (a post
  // and its dispatch cost wineserver round trips, two per fetched message).
  if (OnStateChange) PostToSelf(kStateMessage, 1, state);
}

void TIpCustomPop3Client::SetTask(uint8_t task) {
  if (task != ptNone && task < std::size(kTasks))
    DebugText(std::string("[POP3] Starting task: ") + kTasks[task].description + " (" + kTasks[task].name + ")\r\n");
  task_ = task;
}

void TIpCustomPop3Client::Dispatch(TMessage& message) {
  if (message.Msg == kStateMessage && message.WParam == 1) {
    // The state comes from the message, since state_ may have moved on between posting and
    // dispatch.
    OnStateChange(this, static_cast<TIpPop3States>(message.LParam));
    return;
  }
  TIpCustomEmailClass::Dispatch(message);
}

// Commands

// The request's reply is the next one to come: state and flags are set as if it had been
// sent just now.
void TIpCustomPop3Client::Begin(const TRequest& request) {
  // Only a multi-line request empties response_list_, so the lines of the last list stay readable
  // through the single-line replies after it.
  if (request.multi_line) {
    multi_line_ = true;
    awaiting_status_ = true;
    response_list_->Clear();
  } else {
    multi_line_ = false;
    awaiting_status_ = false;
  }
  in_long_line_ = false;
  // Swapping with a temporary gives up the buffer, where clear() would usually keep the capacity
  // of a long line.
  std::string().swap(long_line_);
  // Cleared here and not in SendRetr, because a RETR may be issued while the message before it is
  // still coming in.
  if (request.state == psRetr) message_->ClearMessage();
  SetState(request.state);
}

void TIpCustomPop3Client::SendUser() { requests_.Issue(psUser, false, "USER " + UserName); }

void TIpCustomPop3Client::SendPass() { requests_.Issue(psPass, false, "PASS " + Password); }

// Works only before log-on and needs the timestamp_ that NextStep took from the greeting: the
// digest covers that text, angle brackets included, followed directly by the password.
void TIpCustomPop3Client::SendApop() {
  if (!auth_state_) throw EIpPop3Exception(Format("%s can not be called in transaction state", "APOP"));
  requests_.Issue(psApop, false, "APOP " + UserName + " " + IpUtils::MD5HexOfString(timestamp_ + Password));
}

void TIpCustomPop3Client::SendStat() { requests_.Issue(psStat, false, "STAT"); }

// -1 asks for the whole list, which ends with "."; a message number gets a single status line.
// With the wrong flag DoReadLine would wait for a "." that does not come, or take list lines for
// replies.
void TIpCustomPop3Client::SendList(int32_t n) {
  requests_.Issue(psList, n == -1, n == -1 ? "LIST" : "LIST " + IntToStr(n));
}

void TIpCustomPop3Client::SendUidl(int32_t n) {
  requests_.Issue(psUidl, n == -1, n == -1 ? "UIDL" : "UIDL " + IntToStr(n));
}

void TIpCustomPop3Client::SendRetr(int32_t n) { requests_.Issue(psRetr, true, "RETR " + IntToStr(n)); }

void TIpCustomPop3Client::SendDele(int32_t n) { requests_.Issue(psDele, false, "DELE " + IntToStr(n)); }

// QUIT goes out at once, also while replies are due; commands still waiting are dropped.
void TIpCustomPop3Client::SendQuit() {
  if (!GetConnected()) {
    SetState(psNoOp);
    return;
  }
  requests_.Quit(psQuit, "QUIT");
}

// The caller must know the shape of the reply: multi_line has to be true exactly when a positive
// reply is followed by data lines and a final ".".
void TIpCustomPop3Client::SendCommand(const std::string& text, bool multi_line) {
  requests_.Issue(psSpecial, multi_line, text);
}

// Raises while auth_state_ is set; SendDele itself makes no such check. Retrieve and List guard
// their commands in the same way.
void TIpCustomPop3Client::Delete(int32_t n) {
  if (auth_state_) throw EIpPop3Exception(Format("%s can not be called in authentication state", "DELE"));
  SendDele(n);
}

void TIpCustomPop3Client::Retrieve(int32_t n) {
  if (auth_state_) throw EIpPop3Exception(Format("%s can not be called in authentication state", "RETR"));
  SendRetr(n);
}

void TIpCustomPop3Client::List() {
  if (auth_state_) throw EIpPop3Exception(Format("%s can not be called in authentication state", "LIST"));
  SendList(-1);
}

void TIpCustomPop3Client::Top(int32_t n, int32_t lines) {
  if (auth_state_) throw EIpPop3Exception(Format("%s can not be called in authentication state", "TOP"));
  requests_.Issue(psTop, true, "TOP " + IntToStr(n) + " " + IntToStr(lines));
}

void TIpCustomPop3Client::Quit() { SendQuit(); }

// The greeting is a single status line, so both flags are dropped before the connection opens.
// psConnect lets NextStep recognise that line as the greeting.
void TIpCustomPop3Client::ConnectForTask(const std::string& address) {
  SetState(psConnect);
  auth_state_ = true;
  multi_line_ = false;
  awaiting_status_ = false;
  requests_.Open([&] { Connect(address); });
}

// On an open connection LIST goes out directly; otherwise the greeting, log-on and STAT come first
// and NextStep issues it.
void TIpCustomPop3Client::GetMailboxList(const std::string& address) {
  SetTask(ptList);
  if (!GetConnected())
    ConnectForTask(address);
  else
    SendList(-1);
}

// Replies

void TIpCustomPop3Client::DoReadLine(SOCKET socket, const std::string& line) {
  if (socket != GetHandle()) return;
  last_response_ = line;
  if (multi_line_ && !awaiting_status_) {
    HandleDataLine(line);
    return;
  }
  // Remembered before the flag is cleared: only the status line of a multi-line request may open a
  // block of data.
  const bool status_line = awaiting_status_;
  awaiting_status_ = false;

  std::string code, text;
  // "+OK 2 320" splits into "+OK" and "2 320", "-ERR locked" into "-ERR" and "locked". The text
  // starts one character later for "-ERR" because its code is longer.
  if (line.empty()) {
    code = "000";
    text = "Empty";
  } else if (line[0] == '+') {
    code = Copy(line, 1, 3);
    text = Copy(line, 5);
  } else if (line[0] == '-') {
    code = Copy(line, 1, 4);
    text = Copy(line, 6);
  } else {
    code = "000";
    text = "Unknown response";
  }

  // "+OK 2 320" sets a count of 2 and a size of 320; a part that is no number becomes -1.
  if (state_ == psStat) {
    message_count_ = NumberOrMinusOne(GetFirstWord(text));
    mailbox_size_ = NumberOrMinusOne(GetRestOfLine(text));
  }

  const bool positive = StartsStr("+OK", line);
  if (multi_line_ && status_line && positive) {
    // Restarts the byte count, so that OnProgress reports on this message and not on the whole
    // session.
    if (state_ == psRetr) ResetSocketStatistics();
    // A message's lines have no length limit but the message's own.
    if (state_ == psRetr || state_ == psTop) SetLinePieces(GetHandle(), true);
    // The reply is not over yet, so ReplyCame and Advance wait for the final "." in
    // HandleDataLine.
    DoResponse(state_, code, text);
    return;
  }

  // Only "+OK" moves on: "-ERR", and a status line that is no POP3 reply at all (code
  // "000", or "+" without "OK"), end the exchange and the task. The reset comes first,
  // so that an OnResponse handler may send the next command.
  const bool answer = requests_.ReplyDue();
  // Whether a reply was due is read before this call, which marks it as received.
  requests_.ReplyCame();
  if (!positive) {
    // Kept because SetState overwrites state_, while the event must still name the command that
    // was refused.
    TIpPop3States answered = state_;
    // A refused RETR or LIST sends no data and no ".", so the next line must be read as a status
    // line again.
    multi_line_ = false;
    SetState(psNoOp);
    SetTask(ptNone);
    DoResponse(answered, code, text);
    requests_.Advance();
    return;
  }
  DoResponse(state_, code, text);
  if (!answer) return;  // a line nobody asked for moves nothing on
  NextStep();
  requests_.Advance();
}

// A line of a multi-line reply after its status line: data with its dot-stuffing
// removed, or the final ".".
void TIpCustomPop3Client::DoReadLinePiece(SOCKET socket, const std::string& piece) {
  if (socket != GetHandle() || !multi_line_ || awaiting_status_) return;
  std::string_view data(piece);
  // Only the first piece can carry the stuffed dot: "..ab" becomes ".ab", but a later piece that
  // starts with "." keeps it.
  if (!in_long_line_ && !data.empty() && data[0] == '.') data.remove_prefix(1);
  in_long_line_ = true;
  // A retrieved message takes the bytes as they come; other replies gather them in long_line_,
  // since response_list_ holds whole lines.
  if (state_ == psRetr) {
    message_->Write(data);
  } else {
    long_line_.append(data);
  }
}

void TIpCustomPop3Client::HandleDataLine(const std::string& line) {
  if (in_long_line_) {  // the last part of a long line: never the end of the reply
    in_long_line_ = false;
    if (state_ == psRetr) {
      message_->WriteLine(line);
    } else {
      // Pieces "ab" and "cd" with the last part "ef" become the single entry "abcdef".
      response_list_->Add(long_line_ + line);
      std::string().swap(long_line_);
    }
    return;
  }
  // Only a line that is exactly "." ends the reply; a data line "." arrives stuffed as ".." and is
  // stored as ".".
  if (line != ".") {
    std::string_view data(line);
    if (!data.empty() && data[0] == '.') data.remove_prefix(1);
    if (state_ == psRetr)
      message_->WriteLine(data);
    else
      response_list_->Add(std::string(data));
    return;
  }
  requests_.ReplyCame();
  // Piecewise delivery was switched on at the positive status line and must end before the next
  // reply is read.
  if (state_ == psRetr || state_ == psTop) SetLinePieces(GetHandle(), false);
  if (state_ == psRetr) {
    try {
      message_->DecodeMessage();
    } catch (const std::exception&) {
      // a message that does not decode is handed on as far as it decoded
    }
    DoMessage();
  } else if (state_ == psTop) {
    DoTop();
  } else {
    DoMultiLineResponse();
  }
  // After a RETR this does nothing, as DoMessage has already set psNoOp.
  NextStep();
  requests_.Advance();
}

// Reached only after a positive reply. With ptList the chain is greeting, USER, PASS, STAT, LIST,
// TaskComplete; without a task the next command is left to the caller.
void TIpCustomPop3Client::NextStep() {
  switch (state_) {
    case psConnect: {
      timestamp_.clear();
      // "+OK ready <17.42>" yields "<17.42>", brackets included. Without a complete pair
      // timestamp_ stays empty and the log-on uses USER.
      size_t open = last_response_.find('<');
      if (open != std::string::npos) {
        size_t close = last_response_.find('>', open);
        if (close != std::string::npos) timestamp_ = last_response_.substr(open, close - open + 1);
      }
      if (task_ != ptNone) {
        if (EncryptedLogon && !timestamp_.empty())
          SendApop();
        else
          SendUser();
      }
      break;
    }
    case psUser:
      if (task_ != ptNone) SendPass();
      break;
    case psPass:
    case psApop:
      // From here on Delete, Retrieve, List and Top are allowed, and SendApop raises.
      auth_state_ = false;
      if (task_ != ptNone) SendStat();
      break;
    // Each task passes through STAT after its log-on: ptLogon ends here, the list tasks go on to
    // their own command.
    case psStat:
      if (task_ == ptLogon)
        TaskComplete();
      else if (task_ == ptList)
        List();
      else if (task_ == ptUIDL)
        SendUidl(-1);
      break;
    case psList:
      if (task_ == ptList) TaskComplete();
      break;
    case psUidl:
      if (task_ == ptUIDL) TaskComplete();
      break;
    case psDele:
      SetState(psNoOp);
      break;
    default:
      break;
  }
}

void TIpCustomPop3Client::DoResponse(TIpPop3States response_to, const std::string& code, const std::string& text) {
  DebugText(std::string("[POP3] Generating OnResponse event, Code = ") + (code == "+OK" ? "+OK" : "-ERR") + "\r\n");
  // Tells TaskComplete that the latest reply is a single line; DoMultiLineResponse sets the flag
  // again once a list is complete.
  multi_line_done_ = false;
  OnResponse(this, response_to, code, text);
}

void TIpCustomPop3Client::DoMultiLineResponse() {
  DebugText("[POP3] Generating OnMultiLineResponse event\r\n");
  multi_line_ = false;
  multi_line_done_ = true;
  // The list stays owned by the client and is emptied when the next multi-line request begins, so
  // a handler that needs it longer must copy it.
  OnMultiLineResponse(this, state_, response_list_.get());
}

void TIpCustomPop3Client::DoMessage() {
  DebugText("[POP3] Generating OnMessage event\r\n");
  multi_line_ = false;
  // Set before the event, so the handler already finds the client idle. The message it gets is
  // reused by the next RETR.
  SetState(psNoOp);
  OnMessage(this, message_.get());
}

void TIpCustomPop3Client::DoTop() {
  DebugText("[POP3] Generating OnTop event\r\n");
  multi_line_ = false;
  if (!OnTop) return;
  // Built apart from message_, so that TOP leaves the last retrieved message alone; it exists only
  // until the handler returns.
  TIpMailMessage top;
  for (int i = 0; i < response_list_->Count(); ++i) top.WriteLine(response_list_->Strings(i));
  try {
    top.DecodeMessage();
  } catch (const std::exception&) {
    // handed on as far as it decoded, as a retrieved message is
  }
  OnTop(this, &top);
}

void TIpCustomPop3Client::TaskComplete() {
  std::string task_text = task_ < std::size(kTasks)
                              ? std::string(kTasks[task_].description) + " (" + kTasks[task_].name + ")"
                              : std::string();
  DebugText("[POP3] Generating OnTaskComplete event " + task_text + "\r\n");
  if (OnTaskComplete) {
    // LIST and UIDL tasks hand over the collected lines; a log-on task gets a list holding just
    // the last line, such as "+OK 2 320".
    if (multi_line_done_) {
      OnTaskComplete(this, task_, response_list_.get());
    } else {
      TStringList last;
      last.Add(last_response_);
      OnTaskComplete(this, task_, &last);
    }
  }
  task_ = ptNone;
}

void TIpCustomPop3Client::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                                   const TIpSockStatRec& stats) {
  switch (event) {
    case TIpStatusType::stConnect:
      // With a task running psConnect has to stay, because NextStep knows the greeting by it.
      if (task_ == ptNone) SetState(psNoOp);
      ApplyIdleTimeout(IdleTimeout());
      break;
    case TIpStatusType::stDisconnect:
      if (!IsCurrentSocket(socket)) break;  // a socket let go while it closed: not ours now
      // Requests still queued can get no reply on a closed connection, so they are dropped before
      // the state is reset.
      requests_.Clear();
      SetState(psNoOp);
      task_ = ptNone;
      auth_state_ = false;
      break;
    case TIpStatusType::stProgress:
      if (state_ == psRetr && OnProgress) {
        OnProgress(this, stats.BytesRcvd);
      }
      break;
  }
  TIpCustomEmailClass::DoStatus(socket, event, connection, stats);
}

void TIpCustomPop3Client::DoError(SOCKET socket, int error, const std::string& text) {
  TIpCustomEmailClass::DoError(socket, error, text);
  SetState(psNoOp);
  if (task_ != ptNone) {
    // Replaces the task's number, so OnTaskComplete receives the failure value; TaskComplete then
    // resets task_ to ptNone. Without a task an error changes only the state.
    task_ = kPop3TaskFailed;
    TaskComplete();
  }
}
