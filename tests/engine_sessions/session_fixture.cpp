/*
 * Builds the engine's global state for one box, drives a session on it and collects what the
 * session reports. SetUp registers the box in ConfigList, RunSession passes its index to the
 * session and pumps until the state is ssFinished, and the callbacks fill said and saved. Both
 * lists grow over several runs until a test clears them.
 */
#include "session_fixture.h"

#include <algorithm>

#include "engine/task_list.h"
#include "framework/application.h"

void SessionTest::SetUp() {
  GlobalSettings = new TGlobalConfig("SOFTWARE\\Tormhollow\\ParloxSessionTest");
  GlobalSettings->TimeServer.clear();
  GlobalSettings->Version = "9.8.7.6";
  SendOnly = false;
  EngineStartup();
  Running = true;
  POP3Busy = SMTPBusy = false;
  MailCount = 0;
  auto config = std::make_unique<TParloxConfig>();
  config->FileName = dir / "box.cfg";
  config->Pop3Spool = config->SmtpSpool = spool.Path();
  config->Pop3Timeout = config->SmtpTimeout = 10;
  // Taken before the move: the list then owns the box, and the pointer stays good because only the
  // ownership moves.
  box = config.get();
  box_index = ConfigList->Append(std::move(config));
}

void SessionTest::TearDown() {
  EngineShutdown();
  FreeAndNil(GlobalSettings);
}

bool SessionTest::RunSession(std::unique_ptr<TXPCustomClient> session, DWORD timeout_ms) {
  session->ConfigIndex = box_index;
  session->OnStatus = TSessionStatusEvent::FromCallable([this](TObject*, int, const std::string& text, bool) {
    // Recorded before on_status runs, so a test's callback already finds the text in said.
    said.push_back(text);
    if (on_status) on_status(text);
  });
  session->OnMailSaved =
      TSessionMailSavedEvent::FromCallable([this](TObject*, const std::string& text) { saved.push_back(text); });
  session->StartGuarded(1);
  TXPCustomClient* s = session.get();
  bool finished = PumpUntil([&] { return s->State == ssFinished; }, timeout_ms);
  // Copied now because s dangles once FreeSession has taken the session.
  const std::string kind = s->KindName();
  FreeSession(std::move(session));
  // As the run's reaping does.
  if (kind == "POP3") POP3Busy = false;
  if (kind == "SMTP") SMTPBusy = false;
  // What the freeing sent (QUIT) is given a moment to reach the server.
  PumpUntil([] { return false; }, 300);
  return finished;
}

bool SessionTest::Said(const std::string& text) const {
  // Matches a whole status text, not a part of one.
  return std::find(said.begin(), said.end(), text) != said.end();
}

std::string SessionTest::SaidAll() const {
  std::string all;
  for (const std::string& s : said) all += s + "\n";
  return all;
}

std::vector<std::string> SessionTest::ThreeFetchedAndDeleted() const {
  // Tests compare this with all of said, so an extra, missing or reordered text fails them.
  return {"Verbinde zu POP Server " + box->Pop3Server,
          "Empfange Liste der eingehenden Nachrichten",
          "Empfange Nachricht 1 von 3 Nachrichten",
          "Empfange Nachricht 2 von 3 Nachrichten",
          "Empfange Nachricht 3 von 3 Nachrichten",
          "L\xf6sche Nachricht 1 von 3 Nachrichten",
          "L\xf6sche Nachricht 2 von 3 Nachrichten",
          "L\xf6sche Nachricht 3 von 3 Nachrichten",
          "Es wurden 3 Nachrichten empfangen/bearbeitet"};
}
