// The main window as the run sees it: its status bar, buttons and fields, its dial-up
// dialer and its time client.
#pragma once

#include "engine/run.h"

class TFormMain;
class TIpRasDialer;
class TIpTimeClient;

class TFormRunHost : public TRunHost {
 public:
  // Creates the dial-up dialer and the time client, owned by the form.
  explicit TFormRunHost(TFormMain& form);
  ~TFormRunHost() override;
  TFormMain& Form() const { return form_; }
  TIpRasDialer& RasDialer() const { return *ras_dialer_; }
  TIpTimeClient& IpTimeClient() const { return *time_client_; }

  void SaveCurrentConfig() override;
  void SetStatusText(const std::string& text) override;
  void EnableButtons(bool enabled) override;
  void RefreshStatusView() override;
  bool BatchMode() const override;
  void CloseMainWindow() override;
  std::string DialEntry() const override;
  std::string HangupEntry() const override;
  void SetRunStartTime(TDateTime time) override;
  TDateTime RunStartTime() const override;
  void SetTotalBytes(int64_t bytes) override;
  int64_t TotalBytes() const override;
  bool AskYesNo(const std::string& question) override;

  std::vector<std::string> ActiveConnections() override;
  void SetDialEntryName(const std::string& entry) override;
  int32_t Dial() override;
  void Hangup() override;
  std::string DialErrorString(int32_t code) override;

  void SetTimeServer(const std::string& server) override;
  void RequestTime() override;
  bool TimeClientConnected() override;
  void SetTimeClientIdleTimeout(uint32_t ms) override;

 private:
  TFormMain& form_;
  TIpRasDialer* ras_dialer_ = nullptr;    // owned by the form
  TIpTimeClient* time_client_ = nullptr;  // owned by the form
};
