/*
 * Lets the run drive the main window, the dial-up dialer and the time client through the TRunHost
 * interface. The constructor creates both components and wires their events to the form, so dial
 * progress appears in its status bar and time replies reach its handlers. Most other methods
 * forward a call; the run's start time and byte total are kept in the form's fields, so the window
 * and the run see the same values.
 */
#include "app/run_host.h"

#include "app/main_form.h"
#include "framework/dialogs.h"
#include "framework/lists.h"
#include "framework/strings.h"
#include "net/ras_dialer.h"
#include "net/time_client.h"

TFormRunHost::TFormRunHost(TFormMain& form) : form_(form) {
  ras_dialer_ = new TIpRasDialer(&form);
  ras_dialer_->DialMode = dmSync;
  // A connection is meant to outlast the dialer object; the run ends it explicitly through Hangup.
  ras_dialer_->HangupOnDestroy = false;
  TFormMain* f = &form;
  TIpRasDialer* dialer = ras_dialer_;
  ras_dialer_->OnDialStatus = TIpRasStatusEvent::FromCallable([f](TObject*, int32_t status) {
    std::string text;
    TIpCustomRasDialer::GetStatusText(status, text);
    f->SetStatusText("Dial Status: " + text);
  });
  // The entry name is read when the event fires, so the text shows the name last set through
  // SetDialEntryName, not the one at construction.
  ras_dialer_->OnConnected = TNotifyEvent::FromCallable(
      [f, dialer](TObject*) { f->SetStatusText("Dial Status: " + dialer->EntryName() + " connected"); });
  ras_dialer_->OnDisconnected = TNotifyEvent::FromCallable(
      [f, dialer](TObject*) { f->SetStatusText("Dial Status: " + dialer->EntryName() + " disconnected"); });

  time_client_ = new TIpTimeClient(&form);
  time_client_->SetSockProtocol(TIpSockProtocol::spUdp);
  time_client_->SetTimeService(tsTime);
  time_client_->SetPollInterval(0);
  time_client_->EventLog()->SetEnabled(false);
  time_client_->DebugLog()->SetEnabled(false);
  time_client_->OnTime = {&form, &TFormMain::IpTimeClientTime};
  time_client_->OnError = {&form, &TFormMain::IpTimeClientError};
  // The form's method takes the handle as an integer, so this event needs an adapter; the two
  // above match their handlers and are bound directly.
  time_client_->OnErrorReply = TIpErrorReplyEvent::FromCallable(
      [f](TObject* sender, HANDLE handle, int code, const std::string& text) {
        f->IpTimeClientErrorReply(sender, reinterpret_cast<uintptr_t>(handle), code, text);
      });
}

TFormRunHost::~TFormRunHost() {
  // The form may be gone already (it owns both); while it lives they go with the host.
  delete ras_dialer_;
  delete time_client_;
}

void TFormRunHost::SaveCurrentConfig() { form_.Speichern1Click(&form_); }
void TFormRunHost::SetStatusText(const std::string& text) { form_.SetStatusText(text); }
void TFormRunHost::EnableButtons(bool enabled) { form_.EnableButtons(enabled); }

void TFormRunHost::RefreshStatusView() {
  // A TDateTime counts days, so this dates the last rebuild one day back. The list then looks long
  // out of date and the throttle does not hold back a rebuild that follows.
  StatusThrottleTime = Now() - 1;
  form_.UpdateStatusView(false);
}

bool TFormRunHost::BatchMode() const { return form_.BatchMode(); }
void TFormRunHost::CloseMainWindow() { form_.Close(); }
std::string TFormRunHost::DialEntry() const { return form_.DialEntry; }
std::string TFormRunHost::HangupEntry() const { return form_.HangupEntry; }
void TFormRunHost::SetRunStartTime(TDateTime time) { form_.RunStartTime = time; }
TDateTime TFormRunHost::RunStartTime() const { return form_.RunStartTime; }
void TFormRunHost::SetTotalBytes(int64_t bytes) { form_.TotalBytes = bytes; }
int64_t TFormRunHost::TotalBytes() const { return form_.TotalBytes; }

bool TFormRunHost::AskYesNo(const std::string& question) {
  // Only an explicit Yes counts; closing the box in another way is taken as No.
  return MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

std::vector<std::string> TFormRunHost::ActiveConnections() {
  TStringList names;
  ras_dialer_->ListConnections(&names);
  std::vector<std::string> out;
  for (int i = 0; i < names.Count(); ++i) out.push_back(names[i]);
  return out;
}

// Dial takes no entry, so the name has to be set here first.
void TFormRunHost::SetDialEntryName(const std::string& entry) { ras_dialer_->SetEntryName(entry); }
int32_t TFormRunHost::Dial() { return ras_dialer_->Dial(); }
void TFormRunHost::Hangup() { ras_dialer_->Hangup(); }

std::string TFormRunHost::DialErrorString(int32_t code) {
  std::string text;
  ras_dialer_->GetErrorString(code, text);
  return text;
}

// A port after the server name ("host:port") is used for the datagram request.
void TFormRunHost::SetTimeServer(const std::string& server) {
  // Pos counts from 1 and gives 0 when there is no colon. For "ab:123" colon is 3: the port is
  // read from position 4 as 123, and the first 2 characters, "ab", become the server.
  const int colon = Pos(":", server);
  int32_t port = 0;
  // The text after the first colon must be a number from 1 to 65535. Otherwise the string is not
  // split: "ab:70000" becomes the server name as a whole.
  if (colon > 0 && TryStrToInt(Copy(server, colon + 1), port) && port > 0 && port < 65536) {
    time_client_->Server = Copy(server, 1, colon - 1);
    time_client_->DatagramPort = static_cast<uint16_t>(port);
  } else {
    time_client_->Server = server;
    // Clears a port left by an earlier call, since the time client is reused between requests.
    time_client_->DatagramPort = 0;
  }
}

void TFormRunHost::RequestTime() { time_client_->RequestTime(); }
bool TFormRunHost::TimeClientConnected() { return time_client_->GetConnected(); }
void TFormRunHost::SetTimeClientIdleTimeout(uint32_t ms) { time_client_->SetSocketIdleTimeout(ms); }
