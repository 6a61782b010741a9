#include "engine/smtp_session.h"

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/run_state.h"
#include "engine/session_client.h"
#include "engine/spool_files.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "net/encoding.h"
#include "net/winsock_errors.h"

namespace {

// The same address as one of the lines, compared in its normalised form.
bool HasAddress(const TStringList& lines, const std::string& address) {
  const std::string wanted = LowerCase(TIpCustomSmtpClient::NormalizeAddress(address));
  for (int i = 0; i < lines.Count(); ++i) {
    if (LowerCase(TIpCustomSmtpClient::NormalizeAddress(lines[i])) == wanted) return true;
  }
  return false;
}

}  // namespace

TXPSMTPClient::TXPSMTPClient() : client_(std::make_unique<TIpSmtpClient>(nullptr)) {
  client_->XMailer = "Tormhollow Parlox V" + (GlobalSettings ? GlobalSettings->Version : std::string());
  client_->OnNextMessage = {this, &TXPSMTPClient::NextMessage};
  client_->OnProgress = {this, &TXPSMTPClient::Progress};
  client_->OnResponse = {this, &TXPSMTPClient::Response};
  client_->OnMultiLineResponse = {this, &TXPSMTPClient::MultiLineResponse};
  client_->OnTaskComplete = {this, &TXPSMTPClient::TaskComplete};
  WireErrorHandlers(*client_);
}

TXPSMTPClient::~TXPSMTPClient() {
  // The timer first: no tick may reach a session being freed.
  wait_timer_.reset();
  client_->OnNextMessage = nullptr;
  client_->OnProgress = nullptr;
  client_->OnResponse = nullptr;
  client_->OnMultiLineResponse = nullptr;
  client_->OnTaskComplete = nullptr;
  UnwireErrorHandlers(*client_);
  client_.reset();
}

void TXPSMTPClient::Start(int32_t thread_no) {
  TXPCustomClient::Start(thread_no);
  if (POP3Busy || SMTPBusy) {
    if (!wait_timer_) {
      Log("Warte auf anderen POP3 oder SMTP-Task", true);
      wait_timer_ = std::make_unique<TTimer>(nullptr);
      wait_timer_->SetInterval(checked::Cast<unsigned>(checked::Add(checked::Mul(ThreadNo, int32_t{5}), int32_t{50})));
      wait_timer_->SetOnTimer({this, &TXPSMTPClient::WaitTick});
    }
    // Also after a tick that found the turn taken again: the wait goes on.
    wait_timer_->SetEnabled(true);
    return;
  }
  SMTPBusy = true;
  TParloxConfig& config = Config();
  server_ = config.SmtpServer;
  if (!SetSpoolDir(config.SmtpSpool)) {
    State = ssFinished;
    return;
  }
  file_list_.Clear();
  index_ = 0;
  for (const TSearchRec& entry : FindFiles(SpoolPath(SpoolDir, "M*.OUT"))) {
    file_list_.Add(SpoolPath(SpoolDir, entry.Name));
  }
  Log(Format("Versende %d ausgehenden Nachrichten in Verzeichnis %s", file_list_.Count(), SpoolDir.c_str()), true);
  if (file_list_.Count() == 0 || !PrepareNextMail()) {
    State = ssFinished;
    return;
  }
  SetUpProtocolClient(*this, *client_, "SMTP", config.SmtpTimeout);
  try {
    client_->SendMail(config.SmtpServer, true);
  } catch (const EIpWinSockError& e) {
    SocketError(e.Message());
  }
}

void TXPSMTPClient::WaitTick(TObject*) {
  Guarded([&] {
    if (POP3Busy || SMTPBusy) return;
    wait_timer_->SetEnabled(false);
    Start(ThreadNo);
  });
}

bool TXPSMTPClient::PrepareNextMail() {
  TParloxConfig& config = Config();
  for (;; checked::Inc(index_)) {
    while (index_ < file_list_.Count() && !FileExists(file_list_[index_])) checked::Inc(index_);
    if (index_ >= file_list_.Count() || !Running) return false;
    const std::string& file = file_list_[index_];
    if (std::string refusal = UndeletableOutgoingFile(file); !refusal.empty()) {
      Log(refusal, true);
      continue;
    }
    TIpMailMessage& message = *client_->Message();
    std::string recipient, helo;
    try {
      ReadOutgoingFile(message, file, recipient, helo);
    } catch (const Exception& e) {
      // The file stays for the user to look at; the next one goes out.
      Log("Error: " + e.Message(), true);
      continue;
    }
    client_->Domain = config.SmtpEnvelope.empty() ? helo : config.SmtpEnvelope;
    recipient = TIpCustomSmtpClient::NormalizeAddress(recipient);
    recipient = recipient.size() >= 2 ? recipient.substr(1, recipient.size() - 2) : std::string();
    if (!recipient.empty() && !HasAddress(message.MailTo, recipient)) message.MailTo.Insert(0, recipient);
    if (message.MailTo.Count() == 0 && message.CC.Count() == 0 && message.BCC.Count() == 0) {
      Log("Error: Keine Empf\xe4nger in " + file, true);
      continue;
    }
    Log(Format("Versende Nachricht %d von %d an %s", index_ + 1, file_list_.Count(), recipient.c_str()), true);
    return true;
  }
}

void TXPSMTPClient::NextMessage(TIpCustomSmtpClient*, bool& next_ready) {
  next_ready = false;
  Guarded([&] {
    // Accepted by the server: the file goes, and the mail counts.
    const std::string& sent = file_list_[index_];
    if (!DeleteFile(sent) && FileExists(sent)) {
      Log("Error: " + sent + " konnte nicht gel\xf6scht werden", true);
    }
    checked::Inc(MailCount);
    if (index_ + 1 < file_list_.Count()) {
      checked::Inc(index_);
      next_ready = PrepareNextMail();
      if (!next_ready) State = ssFinished;
    } else {
      Log("Letze Nachricht versandt", true);
      State = ssFinished;
    }
  });
}

void TXPSMTPClient::Fail(const std::string& text) {
  State = ssFinished;
  Log(text, true);
}

void TXPSMTPClient::MultiLineResponse(TIpCustomSmtpClient*, TIpSmtpStates response_to, TStringList* lines) {
  Guarded([&] {
    if (State == ssFinished || authenticating_ || response_to != ssEhlo || Config().SmtpUser.empty()) return;
    for (int i = 0; i < lines->Count(); ++i) {
      const std::string line = UpperCase((*lines)[i]);
      if (line.find("AUTH") != std::string::npos && line.find("LOGIN") != std::string::npos) {
        authenticating_ = true;
        client_->SendCommand("AUTH LOGIN", false);
        return;
      }
    }
  });
}

void TXPSMTPClient::Response(TIpCustomSmtpClient*, TIpSmtpStates response_to, int code, const std::string& text) {
  Guarded([&] {
    if (State == ssFinished) return;
    TParloxConfig& config = Config();
    if (code == 235 && authenticating_) {
      authenticating_ = false;
      client_->SendMail(config.SmtpServer, true);
    } else if (code == 334 && authenticating_) {
      LoginPrompt(TrimRight(text));
    } else if (code > 400 && response_to != ssEhlo) {
      Fail(Format("SMTP Error %d auf %s: %s", code, config.SmtpServer.c_str(), TrimRight(text).c_str()));
    }
  });
}

// The prompts of AUTH LOGIN: the base64 of "Username:" and "Password:" where the server
// says so, otherwise by their order (servers word them differently): user, then password.
void TXPSMTPClient::LoginPrompt(const std::string& text) {
  TParloxConfig& config = Config();
  ++login_prompts_;
  bool user = text.find(IpMsg::Base64EncodeString("Username:")) != std::string::npos;
  bool password = !user && text.find(IpMsg::Base64EncodeString("Password:")) != std::string::npos;
  if (!user && !password) {
    user = login_prompts_ == 1;
    password = login_prompts_ == 2;
  }
  if (user) {
    client_->SendCommand(IpMsg::Base64EncodeString(config.SmtpUser), false);
  } else if (password && config.SmtpPass.empty()) {
    Fail(Format("SMTP Error auf %s: Leeres Passwort", config.SmtpServer.c_str()));
    client_->SendQuit();
  } else if (password) {
    client_->SendCommand(IpMsg::Base64EncodeString(config.SmtpPass), false);
  } else {
    // A third prompt: the session does not wait for what it cannot answer.
    Fail(Format("SMTP Error auf %s: Unerwartete Anmeldeaufforderung %s", config.SmtpServer.c_str(), text.c_str()));
    client_->SendQuit();
  }
}

// The client ended its task: after the last mail this is the reply to QUIT, and a socket
// error was reported already. Otherwise the server refused something the reply handler did
// not see (an error on the last line of a multi-line reply, an unexpected reply): the
// session ends with the server's words.
void TXPSMTPClient::TaskComplete(TIpCustomSmtpClient*, uint8_t) {
  Guarded([&] {
    if (State == ssFinished) return;
    Fail(Format("SMTP Error auf %s: %s", Config().SmtpServer.c_str(), TrimRight(client_->LastResponse()).c_str()));
  });
}

void TXPSMTPClient::Progress(TIpCustomSmtpClient*, uint64_t chars) { ReportProgress(chars); }
