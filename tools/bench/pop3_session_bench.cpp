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
#include "engine/spool_files.h"
#include "engine/tasks.h"
#include "framework/application.h"
#include "framework/files.h"
#include "framework/strings.h"
#include "net/pop3_client.h"

namespace {

// Measures receiving mail and writing it to disk separately, so that their costs can be compared.
// The fourth argument picks one measurement per run. ClientOnly and Session are driven by events
// and rely on Pump to dispatch window messages until their end condition holds. FilesOnly and the
// raw loop in main use no network and time their work with the performance counter.
void Pump(const std::function<bool()>& done) {
  while (!done()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    // The wait ends on input or after 20 ms, so done is checked again even when no message
    // arrives.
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
  // The handlers capture locals by reference, which works because Pump keeps this function running
  // until done is set.
  client.OnTaskComplete = TIpPop3TaskCompleteEvent::FromCallable([&](TIpCustomPop3Client* c, uint8_t, TStringList*) {
    count = c->MessageCount();
    // An empty mailbox brings no message event, so the run has to end here.
    if (count == 0) done = true; else c->Retrieve(next++);
  });
  client.OnMessage = TIpPop3MessageEvent::FromCallable([&](TIpCustomPop3Client* c, TIpMailMessage* m) {
    bytes += m->GetSize();
    // next is the number to request next, with one request at a time. For count 3, the third
    // message finds next at 4 and ends the run.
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
  // The move empties config, so its fields are filled in beforehand and the session refers to it
  // by index.
  int32_t index = ConfigList->Append(std::move(config));
  auto session = std::make_unique<TXPPOP3Client>();
  session->ConfigIndex = index;
  session->StartGuarded(1);
  Pump([&] { return session->State == ssFinished; });
  std::printf("session: %d mails\n", MailCount);
  // Destroyed explicitly, because at scope end the session would outlive EngineShutdown.
  session.reset();
  EngineShutdown();
  return 0;
}

// The spool writer alone: 2000 messages of 32 KB written as spool files.
int FilesOnly(const std::string& spool) {
  TIpMailMessage message;
  message.NewMessageStream();
  message.WriteLine("Subject: x");
  message.WriteLine("");
  // 450 lines of 70 characters make 31,500 bytes before line ends.
  for (int i = 0; i < 450; ++i) message.WriteLine(std::string(70, 'x'));
  message.DecodeMessage();
  LARGE_INTEGER f, a, b;
  ::QueryPerformanceFrequency(&f);
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < 2000; ++i) message.EncodeMessage();
  ::QueryPerformanceCounter(&b);
  std::printf("encode: %.3f s\n", double(b.QuadPart - a.QuadPart) / f.QuadPart);
  ::QueryPerformanceCounter(&a);
  for (int i = 0; i < 2000; ++i) {
    SaveSpoolFile(spool, [&](TStream& file) { WriteEnvelope(message, file, "h", "e"); });
  }
  ::QueryPerformanceCounter(&b);
  std::printf("files: %.3f s\n", double(b.QuadPart - a.QuadPart) / f.QuadPart);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  std::string mode = argv[4];
  if (mode == "client") return ClientOnly(argv[1], argv[2], argv[3]);
  // The mode is the fourth argument, so the first three must be present although this mode ignores
  // them.
  if (mode == "files") return FilesOnly(argc > 5 ? argv[5] : "");
  if (mode == "raw") {
    std::string dir = IncludeTrailingPathDelimiter(argv[5]);
    std::string data(32000, 'x');
    LARGE_INTEGER f, a, b;
    ::QueryPerformanceFrequency(&f);
    // Steps are cumulative: 0 creates, writes and closes, 1 adds a flush, 2 a rename, 3 an
    // attribute query. The difference between neighbouring results is the cost of the added call;
    // seconds per 1000 files read as milliseconds per file.
    for (int step = 0; step < 4; ++step) {
      ::QueryPerformanceCounter(&a);
      for (int i = 0; i < 1000; ++i) {
        std::wstring name = ToWide(dir + "r" + std::to_string(step) + "_" + std::to_string(i) + ".tmp");
        if (step >= 3) ::GetFileAttributesW(name.c_str());
        HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        ::WriteFile(h, data.data(), 32000, &n, nullptr);
        if (step >= 1) ::FlushFileBuffers(h);
        ::CloseHandle(h);
        // The file was opened without sharing, so the rename comes after the close.
        if (step >= 2) ::MoveFileExW(name.c_str(), (name + L".msg").c_str(), MOVEFILE_WRITE_THROUGH);
      }
      ::QueryPerformanceCounter(&b);
      std::printf("raw step %d: %.3f s per 1000\n", step, double(b.QuadPart - a.QuadPart) / f.QuadPart);
    }
    return 0;
  }
  // Any other mode word ends up here, not just "session".
  return Session(argv[1], argv[2], argv[3], argc > 5 ? argv[5] : "");
}
