#include "engine/session_factories.h"

#include <string>

void TXPUnavailableSession::Start(int32_t thread_no) {
  TXPCustomClient::Start(thread_no);
  State = ssFinished;
  Log(std::string("Error: ") + kind_ + " ist in dieser Version nicht verf\xfc" "gbar", true);
}

TTaskList::TSessionFactory DefaultSessionFactory(TTaskKind kind) {
  const char* name = kind == tkPOP3 ? "POP3" : kind == tkSMTP ? "SMTP" : "NNTP";
  return [name](const TTask&) { return std::make_unique<TXPUnavailableSession>(name); };
}
