// SMTP client component: sends one or more mails over one connection (EHLO with HELO
// fallback, MAIL FROM, RCPT TO, DATA with dot-stuffing), reply by reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/lists.h"
#include "net/email_client.h"
#include "net/message.h"

enum TIpSmtpStates : uint8_t {
  ssNoOp, ssConnect, ssEhlo, ssHelo, ssMailFrom, ssRcptTo, ssRcptCc, ssRcptBcc, ssData, ssRSet, ssHelp,
  ssSendEnvelope, ssSendMessage, ssSpecial, ssQuit,
};
enum TIpSmtpTasks : uint8_t { stNoTask, stLogon, stSendMail };
// OnTaskComplete's task when a socket error or a reply the dialogue cannot accept (an
// error code, a garbled or an unexpected reply) ended it.
constexpr uint8_t kSmtpTaskFailed = stSendMail + 1;

class TIpCustomSmtpClient;
using TIpSmtpConnectErrorEvent = TEvent<TIpCustomSmtpClient*, int, const std::string&>;
using TIpSmtpNextMessageEvent = TEvent<TIpCustomSmtpClient*, bool&>;
using TIpSmtpProgressEvent = TEvent<TIpCustomSmtpClient*, uint64_t>;
using TIpSmtpResponseEvent = TEvent<TIpCustomSmtpClient*, TIpSmtpStates, int, const std::string&>;
using TIpSmtpMultiLineResponseEvent = TEvent<TIpCustomSmtpClient*, TIpSmtpStates, TStringList*>;
using TIpSmtpStateChangeEvent = TEvent<TIpCustomSmtpClient*, TIpSmtpStates>;
using TIpSmtpTaskCompleteEvent = TEvent<TIpCustomSmtpClient*, uint8_t /*TIpSmtpTasks or kSmtpTaskFailed*/>;

class TIpCustomSmtpClient : public TIpCustomEmailClass {
 public:
  static constexpr unsigned kClientMessage = 4773;

  explicit TIpCustomSmtpClient(TComponent* owner);
  ~TIpCustomSmtpClient() override;

  std::string Domain;
  bool IncludeBCC = false;
  TIpMailMessage* Message() const { return message_.get(); }
  std::string UserID;
  std::string XMailer;
  // The coding-progress event of Message.
  TIpCodingProgressEvent OnCodingProgress() const { return message_->OnCodingProgress; }
  void SetOnCodingProgress(TIpCodingProgressEvent handler) { message_->OnCodingProgress = handler; }
  // Files attached to every mail sent.
  TStringList* Attachments() const { return attachments_.get(); }

  TIpSmtpConnectErrorEvent OnConnectError;
  TIpSmtpNextMessageEvent OnNextMessage;
  TIpSmtpProgressEvent OnProgress;
  TIpSmtpResponseEvent OnResponse;
  TIpSmtpMultiLineResponseEvent OnMultiLineResponse;
  TIpSmtpStateChangeEvent OnStateChange;
  TIpSmtpTaskCompleteEvent OnTaskComplete;

  // Starts the task stSendMail; EIpBaseException "Can not comply, wrong state" when busy.
  void SendMail(const std::string& address, bool quit_when_done);
  void ConnectForTask(const std::string& address);

  void SendEhlo();
  void SendHelo();
  void SendMailFrom();
  void SendRcptTo();
  void SendData();
  void SendMessageBody();
  void SendQuit();
  void SendCommand(const std::string& text, bool multi_line);

  static std::string NormalizeAddress(const std::string& address);
  static const char* StateName(TIpSmtpStates state);
  static const char* StateDescription(TIpSmtpStates state);
  // Whether the dialogue goes on after a reply with this code to a command sent in the
  // given state: each step takes its own positive replies only; every reply to EHLO but
  // 250 is answered with HELO; special commands take codes 200 to 400.
  static bool IsAcceptedReply(TIpSmtpStates answered, int code);

  TIpSmtpStates State() const { return state_; }
  uint8_t Task() const { return task_; }
  const std::string& LastResponse() const { return last_response_; }

  void Dispatch(TMessage& message) override;

 protected:
  void DoReadLine(SOCKET socket, const std::string& line) override;
  void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                const TIpSockStatRec& stats) override;
  void DoError(SOCKET socket, int error, const std::string& text) override;

 private:
  void SetState(TIpSmtpStates state);
  void SetTask(uint8_t task);
  void TaskComplete();
  void EndTaskOnError(TIpSmtpStates answered);
  bool DoNextMessage();
  std::string HeloArgument();

  TIpSmtpStates state_ = ssNoOp;
  uint8_t task_ = stNoTask;
  bool multi_line_ = false;
  bool quit_when_done_ = false;
  bool no_task_ = false;
  std::unique_ptr<TStringList> response_list_;
  std::unique_ptr<TStringList> attachments_;
  std::unique_ptr<TStringList> recipients_;
  std::string last_response_;
  std::unique_ptr<TIpMailMessage> message_;
  unsigned mails_started_ = 0;  // counts SendMail calls, so a reply handler's new mail is seen
};

class TIpSmtpClient : public TIpCustomSmtpClient {
 public:
  using TIpCustomSmtpClient::TIpCustomSmtpClient;
};
