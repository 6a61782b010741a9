#include "app/run_host.h"

#include "app/main_form.h"
#include "framework/dialogs.h"

void TFormRunHost::SaveCurrentConfig() { form_.Speichern1Click(&form_); }
void TFormRunHost::SetStatusText(const std::string& text) { form_.SetStatusText(text); }
void TFormRunHost::EnableButtons(bool enabled) { form_.EnableButtons(enabled); }

void TFormRunHost::RefreshStatusView() {
  StatusThrottleTime = Now() - 1;
  form_.UpdateStatusView(false);
}

bool TFormRunHost::BatchMode() const { return form_.BatchMode(); }
void TFormRunHost::CloseMainWindow() { form_.Close(); }
std::string TFormRunHost::DialEntry() const { return form_.DialEntry; }
std::string TFormRunHost::HangupEntry() const { return form_.HangupEntry; }
void TFormRunHost::SetRunStartTime(TDateTime time) { form_.RunStartTime = time; }
TDateTime TFormRunHost::RunStartTime() const { return form_.RunStartTime; }
void TFormRunHost::SetTotalBytes(int32_t bytes) { form_.TotalBytes = bytes; }
int32_t TFormRunHost::TotalBytes() const { return form_.TotalBytes; }

bool TFormRunHost::AskYesNo(const std::string& question) {
  return MessageDlg(question, TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

std::vector<std::string> TFormRunHost::ActiveConnections() { return {}; }
void TFormRunHost::SetDialEntryName(const std::string&) {}
int32_t TFormRunHost::Dial() { return 0; }
void TFormRunHost::Hangup() {}
std::string TFormRunHost::DialErrorString(int32_t) { return {}; }

void TFormRunHost::SetTimeServer(const std::string&) {}
void TFormRunHost::RequestTime() {}
bool TFormRunHost::TimeClientConnected() { return false; }
void TFormRunHost::SetTimeClientIdleTimeout(uint32_t) {}
