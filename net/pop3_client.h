// POP3 client component (RFC 1939): logs on with USER/PASS or APOP, lists the mailbox
// and then serves RETR, TOP, DELE and free-form commands, all driven by the replies.
//
// Only "+OK" moves an exchange on. "-ERR", and a status line that is no POP3 reply at all
// (OnResponse's code "000", or "+" without "OK"), end the exchange and the task.
//
// Replies are taken in request order. A command issued while a reply is still due waits
// its turn; RETR, TOP and DELE issued behind each other go out at once (pipelining, RFC
// 2449: for servers that list PIPELINING). Either way every reply gives the same events,
// in request order, as if each command had been sent after the previous reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/lists.h"
#include "net/email_client.h"
#include "net/message.h"
#include "net/request_queue.h"

enum TIpPop3States : uint8_t {
  psNoOp, psConnect, psUser, psPass, psStat, psList, psRetr, psDele, psRSet, psApop, psTop, psUidl,
  psQuit, psSpecial,
};
enum TIpPop3Tasks : uint8_t { ptNone, ptLogon, ptList, ptUIDL };
// OnTaskComplete's task after a socket error ended it.
constexpr uint8_t kPop3TaskFailed = ptUIDL + 1;

PARLOX_DECLARE_EXCEPTION(EIpPop3Exception, EIpBaseException);

class TIpCustomPop3Client;
using TIpPop3StateChangeEvent = TEvent<TIpCustomPop3Client*, TIpPop3States>;
using TIpPop3ResponseEvent =
    TEvent<TIpCustomPop3Client*, TIpPop3States, const std::string& /*code*/, const std::string& /*response*/>;
using TIpPop3ProgressEvent = TEvent<TIpCustomPop3Client*, uint64_t>;
using TIpPop3MultiLineResponseEvent = TEvent<TIpCustomPop3Client*, TIpPop3States, TStringList*>;
using TIpPop3MessageEvent = TEvent<TIpCustomPop3Client*, TIpMailMessage*>;
using TIpPop3TaskCompleteEvent = TEvent<TIpCustomPop3Client*, uint8_t /*TIpPop3Tasks or kPop3TaskFailed*/, TStringList*>;
using TIpPop3TopEvent = TEvent<TIpCustomPop3Client*, TIpMailMessage*>;

class TIpCustomPop3Client : public TIpCustomEmailClass {
 public:
  static constexpr unsigned kStateMessage = 4774;

  explicit TIpCustomPop3Client(TComponent* owner);
  ~TIpCustomPop3Client() override;

  std::string UserName;
  std::string Password;
  bool EncryptedLogon = false;

  TIpPop3StateChangeEvent OnStateChange;
  TIpPop3ResponseEvent OnResponse;
  TIpPop3ProgressEvent OnProgress;
  TIpPop3MultiLineResponseEvent OnMultiLineResponse;
  TIpPop3MessageEvent OnMessage;
  TIpPop3TaskCompleteEvent OnTaskComplete;
  TIpPop3TopEvent OnTop;

  // Task entry: log on and list the mailbox (at once when connected).
  void GetMailboxList(const std::string& address);
  void ConnectForTask(const std::string& address);

  // Guarded entry points: EIpPop3Exception in the wrong RFC 1939 state.
  void Delete(int32_t n);
  void Retrieve(int32_t n);
  void List();
  void Top(int32_t n, int32_t lines);
  void Quit();

  void SendUser();
  void SendPass();
  void SendApop();
  void SendStat();
  void SendList(int32_t n);
  void SendUidl(int32_t n);
  void SendRetr(int32_t n);
  void SendDele(int32_t n);
  // QUIT goes out at once, also while replies are due; commands still waiting are dropped.
  void SendQuit();
  void SendCommand(const std::string& text, bool multi_line);

  TIpPop3States State() const { return state_; }
  uint8_t Task() const { return task_; }
  bool AuthState() const { return auth_state_; }
  const std::string& Timestamp() const { return timestamp_; }
  const std::string& LastResponse() const { return last_response_; }
  int32_t MailboxSize() const { return mailbox_size_; }
  int32_t MessageCount() const { return message_count_; }
  TIpMailMessage* Message() const { return message_.get(); }
  TStringList* ResponseList() const { return response_list_.get(); }
  // Replies still to come: the one being received and those of the commands behind it.
  size_t OutstandingRequests() const { return requests_.Outstanding(); }

  static std::string GetFirstWord(const std::string& line);
  static std::string GetRestOfLine(const std::string& line);
  static const char* StateName(TIpPop3States state);
  static const char* StateDescription(TIpPop3States state);

  void Dispatch(TMessage& message) override;

 protected:
  void DoReadLine(SOCKET socket, const std::string& line) override;
  // A message's line longer than the receive buffer, piece by piece: its bytes as they
  // stand, the dot-stuffing removed from its start only.
  void DoReadLinePiece(SOCKET socket, const std::string& piece) override;
  void DoStatus(SOCKET socket, TIpStatusType event, const TIpConnRec& connection,
                const TIpSockStatRec& stats) override;
  void DoError(SOCKET socket, int error, const std::string& text) override;

 private:
  using TRequest = TIpRequestQueue<TIpPop3States>::TRequest;
  void SetState(TIpPop3States state);
  void SetTask(uint8_t task);
  void Begin(const TRequest& request);
  void HandleDataLine(const std::string& line);
  void NextStep();
  void DoResponse(TIpPop3States response_to, const std::string& code, const std::string& text);
  void DoMultiLineResponse();
  void DoMessage();
  void DoTop();
  void TaskComplete();

  TIpPop3States state_ = psNoOp;
  uint8_t task_ = ptNone;
  bool auth_state_ = false;
  std::string timestamp_;
  bool multi_line_ = false;
  bool multi_line_done_ = false;
  bool awaiting_status_ = false;  // the next line of a multi-line exchange is its status line
  bool in_long_line_ = false;     // pieces of a data line came; its last part is still due
  std::string long_line_;         // those pieces, for a reply kept as lines (TOP)
  std::unique_ptr<TStringList> response_list_;
  std::string last_response_;
  std::unique_ptr<TIpMailMessage> message_;
  int32_t mailbox_size_ = 0;
  int32_t message_count_ = 0;
  // The reply of the current command (or the greeting) and the commands behind it.
  TIpRequestQueue<TIpPop3States> requests_;
};

class TIpPop3Client : public TIpCustomPop3Client {
 public:
  using TIpCustomPop3Client::TIpCustomPop3Client;
};
