/*
 * Supplies the factory the task list uses for a task kind. Each call of a factory makes a new
 * session and ignores the task passed to it.
 */
#include "engine/session_factories.h"

#include <string>

#include "engine/nntp_session.h"
#include "engine/pop3_session.h"
#include "engine/smtp_session.h"

void TXPUnavailableSession::Start(int32_t thread_no) {
  TXPCustomClient::Start(thread_no);
  // Finished before the report, so the session has ended even if the status callback throws.
  State = ssFinished;
  Log(std::string("Error: ") + kind_ + " ist in dieser Version nicht verf\xfc" "gbar", true);
}

TTaskList::TSessionFactory DefaultSessionFactory(TTaskKind kind) {
  if (kind == tkPOP3) return [](const TTask&) { return std::make_unique<TXPPOP3Client>(); };
  if (kind == tkSMTP) return [](const TTask&) { return std::make_unique<TXPSMTPClient>(); };
  if (kind == tkNNTP) return [](const TTask&) { return std::make_unique<TXPNNTPClient>(); };
  const char* name = kind == tkPOP3 ? "POP3" : kind == tkSMTP ? "SMTP" : "NNTP";
  return [name](const TTask&) { return std::make_unique<TXPUnavailableSession>(name); };
}
