// Times the parts of a POP3 fetch in one process: the protocol client alone (messages
// received and dropped), and the whole session writing the spool.
//   pop3_session_bench.exe <host:port> <user> <password> client|session <spool dir>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/config.h"
#include "engine/global_config.h"
#include "engine/pop3_session.h"
#include "engine/run_state.h"
#include "engine/tasks.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/pop3_client.h"

namespace {

void Pump(const std::function<bool()>& done) {
  while (!done()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Application->ProcessMessages();
  }
}

int ClientOnly(const std::string& address, const std::string& user, const std::string& pass) {
  TIpPop3Client client(nullptr);
  client.UserName = user;
  client.Password = pass;
  int count = 0, next = 1;
  bool done = false;
  int64_t bytes = 0;
  client.OnTaskComplete = TIpPop3TaskCompleteEvent::FromCallable([&](TIpCustomPop3Client* c, uint8_t, TStringList*) {
    count = c->MessageCount();
    if (count == 0) done = true; else c->Retrieve(next++);
  });
  client.OnMessage = TIpPop3MessageEvent::FromCallable([&](TIpCustomPop3Client* c, TIpMailMessage* m) {
    bytes += m->GetSize();
    if (next > count) done = true; else c->Retrieve(next++);
  });
  client.GetMailboxList(address);
  Pump([&] { return done; });
  std::printf("client: %d messages, %lld bytes\n", count, static_cast<long long>(bytes));
  return 0;
}

int Session(const std::string& address, const std::string& user, const std::string& pass, const std::string& spool) {
  GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxBench");
  EngineStartup();
  Running = true;
  auto config = std::make_unique<TParloxConfig>();
  config->Pop3Server = address;
  config->Pop3User = user;
  config->Pop3Pass = pass;
  config->Pop3Keep = true;
  config->Pop3Spool = spool;
  int32_t index = ConfigList->Append(std::move(config));
  auto session = std::make_unique<TXPPOP3Client>();
  session->ConfigIndex = index;
  session->StartGuarded(1);
  Pump([&] { return session->State == ssFinished; });
  std::printf("session: %d mails\n", MailCount);
  session.reset();
  EngineShutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  std::string mode = argv[4];
  if (mode == "client") return ClientOnly(argv[1], argv[2], argv[3]);
  return Session(argv[1], argv[2], argv[3], argc > 5 ? argv[5] : "");
}
