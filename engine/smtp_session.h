// The SMTP session: sends the outgoing mail files "M*.OUT" of a box's spool directory over
// one connection, logging on with AUTH LOGIN when the box names a user, and deletes each
// file once the server has accepted its mail. One SMTP session transfers at a time, and
// none while a POP3 session with SMTP-after-POP runs; a session that may not start yet
// waits on a timer.
//
// A file that cannot be read as a mail, or could not be deleted once sent (write-protected,
// held by another program), is reported, kept and skipped; every refusal by the
// server ends the session with an "SMTP Error" text and keeps the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/session.h"
#include "framework/lists.h"
#include "framework/timer.h"
#include "net/smtp_client.h"

class TXPSMTPClient : public TXPCustomClient {
 public:
  TXPSMTPClient();
  ~TXPSMTPClient() override;

  const char* KindName() const override { return "SMTP"; }
  void Start(int32_t thread_no) override;

  TIpSmtpClient& Client() { return *client_; }
  const TStringList& FileList() const { return file_list_; }
  bool Waiting() const { return wait_timer_ && wait_timer_->Enabled(); }
  std::string ServerName() const override { return server_; }

 private:
  // Prepares the mail of the next file that can be sent; false when none is left or the
  // run was stopped.
  bool PrepareNextMail();
  void WaitTick(TObject* sender);
  void NextMessage(TIpCustomSmtpClient* client, bool& next_ready);
  void Progress(TIpCustomSmtpClient* client, uint64_t chars);
  void Response(TIpCustomSmtpClient* client, TIpSmtpStates response_to, int code, const std::string& text);
  void MultiLineResponse(TIpCustomSmtpClient* client, TIpSmtpStates response_to, TStringList* lines);
  void TaskComplete(TIpCustomSmtpClient* client, uint8_t task);
  void LoginPrompt(const std::string& text);
  void Fail(const std::string& text);

  std::unique_ptr<TIpSmtpClient> client_;
  TStringList file_list_;
  int32_t index_ = 0;
  std::unique_ptr<TTimer> wait_timer_;
  std::string server_;
  bool authenticating_ = false;
  int login_prompts_ = 0;
};
