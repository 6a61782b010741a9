/*
 * Runs an SMTP dialogue as a state machine: state_ names the command whose reply is due, and
 * DoReadLine checks each finished reply and sends the next command. A mail goes from greeting
 * through EHLO (or HELO), MAIL FROM, one RCPT TO per recipient and DATA to the text, then on to
 * another message, QUIT or completion. task_ tells what the dialogue is for and where it may stop.
 * State and task events are posted to the client itself and fired from Dispatch, after the code
 * that caused them.
 */
#include "net/smtp_client.h"

#include <algorithm>

#include "framework/strings.h"
#include "net/ip_utils.h"

namespace {

struct StateText {
  const char* name;
  const char* description;
};

// Looked up by the numeric value of TIpSmtpStates, so the rows must stay in the order of that
// enum.
constexpr StateText kStates[] = {
    {"ssNoOp", "No operation"},
    {"ssConnect", "Connecting"},
    {"ssEhlo", "Logging on with EHLO"},
    {"ssHelo", "Logging on with HELO"},
    {"ssMailFrom", "Sending sender's info"},
    {"ssRcptTo", "Sending MailTo info"},
    {"ssRcptCc", "Sending CC info"},
    {"ssRcptBcc", "Sending BCC info"},
    {"ssData", "Sending Data"},
    {"ssRSet", "Resetting server"},
    {"ssHelp", "Help"},
    {"ssSendEnvelope", "Sending Envelope"},
    {"ssSendMessage", "Sending Message"},
    {"ssSpecial", "Sending special command"},
    {"ssQuit", "Quit"},
};

std::string TaskText(uint8_t task) {
  switch (task) {
    case stNoTask: return "None (stNoTask)";
    case stLogon: return "Logging on {stLogon)";
    case stSendMail: return "Sending mail (stSendMail)";
    default: return "";
  }
}

// The three-digit code a reply line begins with; 0 when it begins with none.
int ReplyCode(const std::string& line) {
  // Reads three characters without testing the length, so the caller passes only lines that have
  // them. "250 OK" builds up 2, 25, 250.
  int code = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

// The message text goes out in blocks of about this size.
constexpr size_t kSendBlock = 65536;

}  // namespace

TIpCustomSmtpClient::TIpCustomSmtpClient(TComponent* owner)
    : TIpCustomEmailClass(owner),
      response_list_(std::make_unique<TStringList>()),
      attachments_(std::make_unique<TStringList>()),
      recipients_(std::make_unique<TStringList>()),
      message_(std::make_unique<TIpMailMessage>()) {
  DefaultPort = 25;
  // SendMailFrom adds this as an X-Mailer header field; an empty XMailer adds none.
  XMailer = "Parlox Internet Library " + IpUtils::GetVersionString();
}

TIpCustomSmtpClient::~TIpCustomSmtpClient() = default;

const char* TIpCustomSmtpClient::StateName(TIpSmtpStates state) {
  return state < std::size(kStates) ? kStates[state].name : "";
}

const char* TIpCustomSmtpClient::StateDescription(TIpSmtpStates state) {
  return state < std::size(kStates) ? kStates[state].description : "";
}

bool TIpCustomSmtpClient::IsAcceptedReply(TIpSmtpStates answered, int code) {
  switch (answered) {
    case ssConnect: return code == 220;
    case ssEhlo: return true;  // any reply but 250 (refused, unreadable or out of turn): HELO follows
    case ssHelo:
    case ssMailFrom:
    case ssSendMessage: return code == 250;
    // 251 means that the server will forward the mail for a user who is not local, so the
    // recipient still counts as accepted.
    case ssRcptTo:
    case ssRcptCc:
    case ssRcptBcc: return code == 250 || code == 251;
    case ssData: return code == 354;
    case ssQuit: return code == 221;
    // The range takes in 334, with which a server asks for the next step of an AUTH exchange.
    default: return code >= 200 && code <= 400;  // AUTH and other special commands
  }
}

// Reduces an address to the bracketed form the envelope commands need: "Sales <box>", "box" and
// "box (Sales)" all give "<box>". A '<' that is never closed gives an empty string, and empty text
// stays empty without brackets.
std::string TIpCustomSmtpClient::NormalizeAddress(const std::string& address) {
  std::string result = address;
  size_t open = result.find('<');
  if (open != std::string::npos) {
    result = result.substr(open);
    size_t close = result.find('>');
    result = close == std::string::npos ? std::string() : result.substr(0, close + 1);
  }
  size_t blank = result.find(' ');
  if (blank != std::string::npos) result.resize(blank);
  if (!result.empty()) {
    if (result.front() != '<') result.insert(result.begin(), '<');
    if (result.back() != '>') result.push_back('>');
  }
  return result;
}

void TIpCustomSmtpClient::SetState(TIpSmtpStates state) {
  state_ = state;
  DebugText(std::string("[SMTP] State change: ") + StateDescription(state) + " (" + StateName(state) + ")\r\n");
  // The message only fires OnStateChange: without a handler it is not posted (a post
  // and its dispatch cost wineserver round trips, two per fetched message).
  if (OnStateChange) PostToSelf(kClientMessage, 1, state);
}

void TIpCustomSmtpClient::SetTask(uint8_t task) {
  DebugText("[SMTP] Starting task: " + TaskText(task) + "\r\n");
  task_ = task;
}

// The task is posted before it is reset, so the event carries the one that has just ended. state_
// is already idle by then, which SendMail requires of a handler that wants to start the next mail.
void TIpCustomSmtpClient::TaskComplete() {
  DebugText("[SMTP] Generating OnTaskComplete event " + TaskText(task_) + "\r\n");
  if (state_ != ssNoOp) SetState(ssNoOp);
  PostToSelf(kClientMessage, 2, task_);
  SetTask(stNoTask);
}

// The value travels in LParam, so a handler gets the state or task as it was when posted, even if
// the client has moved on since.
void TIpCustomSmtpClient::Dispatch(TMessage& message) {
  if (message.Msg == kClientMessage && message.WParam == 1) {
    OnStateChange(this, static_cast<TIpSmtpStates>(message.LParam));
    return;
  }
  if (message.Msg == kClientMessage && message.WParam == 2) {
    OnTaskComplete(this, static_cast<uint8_t>(message.LParam));
    return;
  }
  TIpCustomEmailClass::Dispatch(message);
}

bool TIpCustomSmtpClient::DoNextMessage() {
  // Starts as false, so the run of messages ends unless a handler sets it.
  bool ready = false;
  OnNextMessage(this, ready);
  DebugText(ready ? "[SMTP] Next message ready\r\n" : "[SMTP] Next message not ready\r\n");
  return ready;
}

// Commands

std::string TIpCustomSmtpClient::HeloArgument() { return Domain.empty() ? GetLocalHostName() : Domain; }

void TIpCustomSmtpClient::SendEhlo() {
  SetState(ssEhlo);
  SendText("EHLO " + HeloArgument() + "\r\n");
}

void TIpCustomSmtpClient::SendHelo() {
  SetState(ssHelo);
  SendText("HELO " + HeloArgument() + "\r\n");
}

void TIpCustomSmtpClient::SendMailFrom() {
  TIpMailMessage& m = *message_;
  if (m.MailTo.Count() == 0 && m.CC.Count() == 0 && m.BCC.Count() == 0)
    throw EIpBaseException("No recipients specified");
  // The envelope list is built from all three headers before BCC is cleared below: blind
  // recipients still get their RCPT TO while the encoded header does not show them.
  recipients_->Clear();
  recipients_->AddStrings(m.MailTo);
  recipients_->AddStrings(m.CC);
  recipients_->AddStrings(m.BCC);
  // BCC stays out of the encoded header only: it is put back whatever fails on the way
  // (an attachment that cannot be read included).
  std::string bcc = m.BCC.Text();
  if (!IncludeBCC) m.BCC.Clear();
  try {
    for (int i = 0; i < attachments_->Count(); ++i) m.AttachFile(attachments_->Strings(i));
    if (!XMailer.empty()) {
      bool present = false;
      // "X-MAILER:" is nine characters long, and the upper-casing makes the match ignore case. A
      // field the message already has wins over XMailer.
      for (int i = 0; i < m.UserFields.Count() && !present; ++i)
        present = UpperCase(Copy(m.UserFields.Strings(i), 1, 9)) == "X-MAILER:";
      if (!present) m.UserFields.Add("X-Mailer: " + XMailer);
    }
    m.EncodeMessage();
  } catch (...) {
    if (!IncludeBCC) m.BCC.SetText(bcc);
    throw;
  }
  if (!IncludeBCC) m.BCC.SetText(bcc);
  // The state changes only once encoding has succeeded, so an exception above leaves it as it was.
  SetState(ssMailFrom);
  SendText("MAIL FROM:" + NormalizeAddress(m.From) + "\r\n");
}

// Takes one recipient off the front of the list. DoReadLine calls it again after each accepted
// reply until the list is empty.
void TIpCustomSmtpClient::SendRcptTo() {
  std::string recipient = recipients_->Count() > 0 ? recipients_->Strings(0) : std::string();
  if (recipients_->Count() > 0) recipients_->Delete(0);
  // Only the first recipient changes the state, so three recipients send three commands but report
  // ssRcptTo once.
  if (state_ == ssMailFrom) SetState(ssRcptTo);
  SendText("RCPT TO:" + NormalizeAddress(recipient) + "\r\n");
}

void TIpCustomSmtpClient::SendData() {
  SetState(ssData);
  SendText("DATA\r\n");
}

void TIpCustomSmtpClient::SendMessageBody() {
  SetState(ssSendMessage);
  ResetSocketStatistics();
  TIpMailMessage& m = *message_;
  m.SetPosition(0);
  std::string block;
  // The size is tested after a line is added, so a block can pass kSendBlock by one line; the
  // extra 1024 bytes hold a line of up to 1022 characters with its dot and CR LF without
  // reallocating.
  block.reserve(kSendBlock + 1024);
  while (!m.AtEnd()) {
    std::string line = m.ReadLine();
    // A line holding a single dot ends the text in SMTP, so a leading dot is doubled and the
    // receiver removes it again: "." goes out as "..".
    if (!line.empty() && line[0] == '.') block += '.';
    block += line;
    block += "\r\n";
    if (block.size() >= kSendBlock) {
      SendText(block);
      block.clear();
    }
  }
  // The end marker joins whatever is left, so this last block is sent even when the loop has just
  // emptied it.
  block += ".\r\n";
  SendText(block);
}

void TIpCustomSmtpClient::SendQuit() {
  // With no connection there is no reply to wait for, so the client goes idle at once.
  if (!GetConnected()) {
    SetState(ssNoOp);
    return;
  }
  SetState(ssQuit);
  SendText("QUIT\r\n");
}

// With multi_line set, the reply is reported through OnMultiLineResponse even if it turns out to
// be a single line.
void TIpCustomSmtpClient::SendCommand(const std::string& text, bool multi_line) {
  SetState(ssSpecial);
  multi_line_ = multi_line;
  SendText(text + "\r\n");
}

void TIpCustomSmtpClient::SendMail(const std::string& address, bool quit_when_done) {
  if (state_ != ssNoOp) throw EIpBaseException("Can not comply, wrong state");
  // Lets DoReadLine notice that an event handler has started a mail while a reply was being
  // processed.
  ++mails_started_;
  SetTask(stSendMail);
  no_task_ = false;
  quit_when_done_ = quit_when_done;
  // On an open connection the mail starts directly with MAIL FROM; otherwise the server's greeting
  // sets the dialogue going from ssConnect.
  if (GetConnected())
    SendMailFrom();
  else
    ConnectForTask(address);
}

void TIpCustomSmtpClient::ConnectForTask(const std::string& address) {
  SetState(ssConnect);
  // Without a task the greeting only returns the client to idle: no EHLO follows.
  no_task_ = task_ == stNoTask;
  multi_line_ = false;
  Connect(address);
}

// Replies

void TIpCustomSmtpClient::DoReadLine(SOCKET socket, const std::string& line) {
  // Lines from a socket that is not the current one are dropped, so they cannot drive the
  // dialogue.
  if (socket != GetHandle()) return;
  const int code = line.size() > 4 ? ReplyCode(line) : 0;
  last_response_ = line;
  // A dash after the code, as in "250-SIZE", means more lines follow. They are collected, and the
  // dialogue moves on only at the last line, whose code decides.
  if (line.size() > 4 && line[3] == '-') {
    multi_line_ = true;
    response_list_->Add(line);
    return;
  }
  // Kept before the handlers run, since they may issue commands that change state_; the reply must
  // be judged against the command it answers.
  const TIpSmtpStates answered = state_;
  const unsigned mails_before = mails_started_;
  if (multi_line_) {
    response_list_->Add(line);
    DebugText("[SMTP] Generating OnMultiLineResponse event\r\n");
    // Cleared before the event, so that a handler calling SendCommand can set it for its own
    // reply.
    multi_line_ = false;
    OnMultiLineResponse(this, state_, response_list_.get());
    response_list_->Clear();
  } else {
    DebugText("[SMTP] Generating OnResponse event, Code = " + IntToStr(code) + "\r\n");
    OnResponse(this, state_, code, line.size() > 4 ? line.substr(4) : std::string());
  }

  if (!IsAcceptedReply(answered, code)) {
    EndTaskOnError(answered);
    return;
  }
  if (no_task_) {
    SetState(ssNoOp);
    return;
  }
  if (mails_started_ != mails_before) return;  // a reply handler started a mail: MAIL FROM is out
  switch (state_) {
    case ssConnect:
      SendEhlo();
      break;
    case ssEhlo:
      if (code != 250)
        SendHelo();
      else if (task_ == stLogon)
        TaskComplete();
      else if (task_ == stSendMail)
        SendMailFrom();
      break;
    case ssHelo:
      if (task_ == stLogon)
        TaskComplete();
      else if (task_ == stSendMail)
        SendMailFrom();
      break;
    // Two recipients give RCPT TO after the MAIL FROM reply, RCPT TO again after the first is
    // accepted, then DATA. A refused recipient does not get here, as the check above has already
    // ended the task.
    case ssMailFrom:
    case ssRcptTo:
    case ssRcptCc:
    case ssRcptBcc:
      if (recipients_->Count() > 0)
        SendRcptTo();
      else
        SendData();
      break;
    case ssData:
      SendMessageBody();
      break;
    case ssRSet:
      SendQuit();
      break;
    case ssHelp:
    case ssSpecial:
      SetState(ssNoOp);
      break;
    case ssSendMessage:
      // A further message uses the same connection, and SendMailFrom builds its recipient list
      // afresh.
      if (DoNextMessage())
        SendMailFrom();
      else if (quit_when_done_)
        SendQuit();
      else
        TaskComplete();
      break;
    case ssQuit:
      // A mail sent with quit_when_done completes only here, once the server has answered QUIT.
      if (task_ == stSendMail)
        TaskComplete();
      else
        SetState(ssNoOp);
      break;
    default:
      break;
  }
}

// A reply the dialogue cannot accept ends the running task as failed, with QUIT when
// the task was started to quit.
void TIpCustomSmtpClient::EndTaskOnError(TIpSmtpStates answered) {
  // A refused QUIT with no task running has nothing to report.
  if (task_ == stNoTask && answered == ssQuit) {
    SetState(ssNoOp);
    return;
  }
  // Replaces the task, so that OnTaskComplete receives kSmtpTaskFailed instead of the task that
  // was running.
  if (task_ != stNoTask) SetTask(kSmtpTaskFailed);
  TaskComplete();
  // TaskComplete has cleared the task, so the reply to this QUIT only makes the client idle. The
  // test on answered keeps a refused QUIT from being sent again.
  if (quit_when_done_ && answered != ssQuit) SendQuit();
}

void TIpCustomSmtpClient::DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                                   const TIpSockStatRec& stats) {
  // Judged before the handlers of the inherited report run: they may connect anew.
  TIpDataSocket* const reporting = IsCurrentSocket(socket) ? Socket() : nullptr;
  TIpCustomEmailClass::DoStatus(socket, event, connection, stats);
  switch (event) {
    case TIpStatusType::stConnect:
      ApplyIdleTimeout(IdleTimeout());
      break;
    case TIpStatusType::stDisconnect:
      // Only the client's own connection: a socket let go while it closed reports late,
      // when a new connection may be under way. A handler that let this one go (and
      // opened none) leaves the client without a connection: that ends the task too.
      if (reporting == nullptr || (Socket() != nullptr && Socket() != reporting)) break;
      SetState(ssNoOp);
      SetTask(stNoTask);
      break;
    case TIpStatusType::stProgress:
      // A range test, so it depends on the order of the enum's values from ssMailFrom to
      // ssSendMessage.
      if (state_ >= ssMailFrom && state_ <= ssSendMessage && OnProgress)
        OnProgress(this, stats.BytesSent);
      break;
  }
}

void TIpCustomSmtpClient::DoError(SOCKET socket, int error, const std::string& text) {
  TIpCustomEmailClass::DoError(socket, error, text);
  // The handler runs before the state is reset, so SendMail called from it raises if a command was
  // still under way.
  OnConnectError(this, error, text);
  SetState(ssNoOp);
  // Unlike EndTaskOnError, this reports failure only for a running task and sends no QUIT.
  if (task_ != stNoTask) {
    SetTask(kSmtpTaskFailed);
    TaskComplete();
  }
}
