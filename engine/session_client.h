// The set-up every session gives its protocol client: per-session event and debug logs
// beside the box's configuration file, the idle time-out and the timer that drives it.
#pragma once

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/session.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/strings.h"

// KIND is "POP3", "SMTP" or "NNTP"; the logs are "<KIND>_<thread>.log" and
// "<KIND>_<thread>_debug.log".
template <class Client>
void SetUpProtocolClient(TXPCustomClient& session, Client& client, const char* kind, int32_t timeout_seconds) {
  const std::string dir = ExtractFilePath(session.Config().FileName);
  const std::string base = dir + kind + "_" + IntToStr(session.ThreadNo);
  client.EventLog()->SetFileName(base + ".log");
  client.EventLog()->SetEnabled(GlobalSettings && GlobalSettings->ThreadLog);
  client.DebugLog()->SetFileName(base + "_debug.log");
  client.DebugLog()->SetEnabled(GlobalSettings && GlobalSettings->DebugLog);
  client.SetIdleTimeout(checked::Cast<uint32_t>(checked::Mul(timeout_seconds, int32_t{1000})));
  client.SetTimerInterval(50);
}
