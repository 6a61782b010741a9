// "SendNews": the outgoing news files "N*.OUT" of the spool directory are posted over one
// connection (GROUP and POST for the first, POST for each further one). A file is deleted
// once the server accepted its article. A file that cannot be posted (no Newsgroups
// header, unreadable, one that could not be deleted afterwards) is reported, kept and
// skipped, and so is an article the server
// refuses with 441; any other refusal ends the session and keeps the files.
#include <windows.h>

#include <algorithm>

#include "engine/config.h"
#include "engine/nntp_session.h"
#include "engine/run_state.h"
#include "engine/spool_files.h"
#include "framework/checked.h"
#include "framework/files.h"
#include "framework/format.h"
#include "framework/strings.h"

namespace {

// Posts the next article once the client has finished with the refusal.
constexpr unsigned kPostNextMessage = WM_APP + 0x4E4E;

// The first group of the Newsgroups header; empty when there is none.
std::string FirstNewsgroup(const TIpNewsArticle& article) {
  if (article.Newsgroups.Count() == 0) return {};
  const std::string& line = article.Newsgroups[0];
  return Trim(line.substr(0, line.find(',')));
}

}  // namespace

void TXPNNTPClient::StartSendNews() {
  mode_ = TMode::kSendNews;
  FileList.Clear();
  Index = 0;
  std::vector<std::string> names;
  for (const TSearchRec& entry : FindFiles(SpoolPath(SpoolDir, "N*.OUT"))) names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) FileList.Add(SpoolPath(SpoolDir, name));
  Log(Format("Versende %d ausgehenden News in Verzeichnis %s", FileList.Count(), SpoolDir.c_str()), true);
  if (FileList.Count() == 0) {
    Finish();
    return;
  }
  SetUpSession();
  std::string group;
  if (!PrepareNextArticle(group)) {
    Finish();
    return;
  }
  Connect([&] { client_->ConnectAndPostTo(server_, group); });
}

bool TXPNNTPClient::PrepareNextArticle(std::string& group) {
  for (; Index < FileList.Count(); Index = checked::Add(Index, int32_t{1})) {
    if (!Running) return false;  // a safe stop: after the current article
    const std::string& file = FileList[Index];
    if (!FileExists(file)) continue;
    if (std::string refusal = UndeletableOutgoingFile(file); !refusal.empty()) {
      Log(refusal, true);
      continue;
    }
    TIpNewsArticle& article = *client_->Article();
    try {
      article.LoadFromFile(file);
    } catch (const Exception& e) {
      Log("Error: " + e.Message(), true);
      continue;
    }
    group = FirstNewsgroup(article);
    if (group.empty()) {
      Log("Error: " + file + " hat keine Newsgroups-Zeile und wird nicht versandt", true);
      continue;
    }
    Log("Versende Artikel " + IntToStr(int64_t{Index} + 1) + " von " + IntToStr(FileList.Count()), true);
    AddNewsreaderHeader();
    return true;
  }
  return false;
}

// The server accepted the article: its file goes, and it counts.
void TXPNNTPClient::ArticlePosted() {
  const std::string& sent = FileList[Index];
  if (!DeleteFile(sent) && FileExists(sent)) {
    Log("Error: " + sent + " konnte nicht gel\xf6scht werden", true);
  }
  checked::Inc(NewsCount);
  Index = checked::Add(Index, int32_t{1});
  std::string group;
  if (!PrepareNextArticle(group)) {
    Finish();
    return;
  }
  if (ConnectionOpen()) client_->PostArticle();
}

// The server refused this article (441): its file stays, the next one goes out. The POST
// waits until the client has finished with the refusal (a command sent from inside the
// reply event would be taken for its follow-up).
void TXPNNTPClient::ArticleRefused(int code, const std::string& text) {
  Log(Format("NNTP Error %d auf %s: %s", code, server_.c_str(), text.c_str()), true);
  Index = checked::Add(Index, int32_t{1});
  if (!later_) later_ = std::make_unique<TUtilityWindow>(this);
  if (!later_->Post(kPostNextMessage, 0, 0)) RaiseLastOSError("PostMessage");
}

void TXPNNTPClient::PostNextArticle() {
  if (State == ssFinished || State == ssRestart) return;
  std::string group;
  if (!PrepareNextArticle(group)) {
    Finish();
    return;
  }
  if (ConnectionOpen()) client_->PostArticle();
}

void TXPNNTPClient::Dispatch(TMessage& message) {
  if (message.Msg == kPostNextMessage) {
    Guarded([&] { PostNextArticle(); });
    return;
  }
  TXPCustomClient::Dispatch(message);
}
