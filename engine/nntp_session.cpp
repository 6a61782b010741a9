// The NNTP session: construction, freeing, the start of each mode and the client's events.
// The modes themselves: nntp_group_list.cpp ("GetGroups"), nntp_posting.cpp ("SendNews"),
// nntp_msgids.cpp ("GetMsgIDs") and nntp_slice.cpp (slices of the group list).
#include "engine/nntp_session.h"

#include <algorithm>

#include "engine/attachments.h"
#include "engine/config.h"
#include "engine/dupecheck.h"
#include "engine/news_batch.h"
#include "engine/run_state.h"
#include "engine/session_client.h"
#include "framework/checked.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "net/winsock_errors.h"

namespace {

// The three-digit code at the start of a status line; 0 when there is none.
int StatusCode(const std::string& line) {
  int code = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

}  // namespace

TXPNNTPClient::TXPNNTPClient() : client_(std::make_unique<TIpNntpClient>(nullptr)) {
  client_->OnResponse = {this, &TXPNNTPClient::OnClientResponse};
  client_->OnMultiLineResponse = {this, &TXPNNTPClient::OnClientMultiLine};
  client_->OnTaskComplete = {this, &TXPNNTPClient::OnClientTaskComplete};
  client_->OnArticle = {this, &TXPNNTPClient::OnClientArticle};
  client_->OnProgress = {this, &TXPNNTPClient::OnClientProgress};
  client_->OnStateChange = {this, &TXPNNTPClient::OnClientStateChange};
  WireErrorHandlers(*client_);
  // A window of articles in flight needs room in the socket: with the small default the
  // server stalls after every few kilobytes.
  client_->SockInits()->ReceiveBufferSize = kReceiveBufferBytes;
}

TXPNNTPClient::~TXPNNTPClient() {
  later_.reset();
  // No event of the client may reach the session any more.
  client_->OnResponse = nullptr;
  client_->OnMultiLineResponse = nullptr;
  client_->OnTaskComplete = nullptr;
  client_->OnArticle = nullptr;
  client_->OnProgress = nullptr;
  client_->OnStateChange = nullptr;
  UnwireErrorHandlers(*client_);
  try {
    if (client_->GetConnected()) client_->Quit();
  } catch (...) {
    // The connection is gone already.
  }
  if (counted_) {
    try {
      TParloxConfig& config = Config();
      config.RunningNntpSessions = checked::Sub(config.RunningNntpSessions, int32_t{1});
    } catch (...) {
    }
  }
  // What was fetched and not yet written goes to the spool now.
  try {
    WriteBatchAndAdvance();
  } catch (const std::exception& e) {
    try {
      Log(std::string("Error: ") + e.what(), true);
    } catch (...) {
    }
  } catch (...) {
  }
  client_.reset();
}

std::string TXPNNTPClient::ServerName() const { return server_; }

void TXPNNTPClient::Start(int32_t thread_no) {
  TXPCustomClient::Start(thread_no);
  State = ssIdle;  // the session works in ssIdle
  TParloxConfig& config = Config();
  if (!counted_) {
    config.RunningNntpSessions = checked::Add(config.RunningNntpSessions, int32_t{1});
    counted_ = true;
  }
  server_ = config.NntpServer;
  if (!SetSpoolDir(config.NntpSpool)) {
    Finish();
    return;
  }
  BlFile = ChangeFileExt(config.FileName, ".bl");
  if (Command == "GetGroups") {
    StartGetGroups();
  } else if (Command == "SendNews") {
    StartSendNews();
  } else if (Command == "GetMsgIDs") {
    StartGetMsgIDs();
  } else {
    StartSlice();
  }
}

void TXPNNTPClient::SetUpSession() {
  TParloxConfig& config = Config();
  client_->UserID = config.NntpUser;
  client_->Password = config.NntpPass;
  SetUpProtocolClient(*this, *client_, "NNTP", config.NntpTimeout);
  Log("Verbinde zu NNTP Server " + server_, true);
  BlFile = ChangeFileExt(config.FileName, ".bl");
}

void TXPNNTPClient::Connect(const std::function<void()>& connect) {
  try {
    connect();
  } catch (const EIpWinSockError& e) {
    // An unknown host or a refused socket: reported as the socket errors are.
    SocketError(e.Message());
  }
}

void TXPNNTPClient::Finish() { State = ssFinished; }

bool TXPNNTPClient::ConnectionOpen() {
  if (client_->GetConnected()) return true;
  SocketError("Verbindung zu " + server_ + " vom Server beendet");
  return false;
}

void TXPNNTPClient::ServerError(int code, const std::string& text) {
  State = ssFinished;
  Log(Format("NNTP Error %d auf %s: %s", code, server_.c_str(), text.c_str()), true);
  // Nothing the client would still send on its own (the POST of a posting task) may go out.
  try {
    if (client_->GetConnected()) client_->Quit();
  } catch (...) {
  }
}

void TXPNNTPClient::ServerError(const std::string& status_line) { ServerError(StatusCode(status_line), Copy(status_line, 5)); }

// ---- the client's events --------------------------------------------------------------------

void TXPNNTPClient::OnClientResponse(TIpCustomNntpClient*, TIpNntpStates response_to, int code,
                                     const std::string& text) {
  Guarded([&] {
    if (State == ssFinished || State == ssRestart) return;
    if (response_to == nsGroup && (code == 411 || code == 441) &&
        (mode_ == TMode::kSlice || mode_ == TMode::kSendNews)) {
      // Reported like every error reply, yet the session goes on.
      Log(Format("NNTP Error %d auf %s: %s", code, server_.c_str(), text.c_str()), true);
      if (mode_ == TMode::kSlice) {
        // The slice's next group follows once the notice is written.
        group_gone_ = true;
        GroupGoneArticle(text);
      }
      // Posting: the group selected before POST is only a formality; the server judges
      // the article's Newsgroups header when it gets the article.
      return;
    }
    if (mode_ == TMode::kSendNews && response_to == nsPost && code == 441) {
      ArticleRefused(code, text);
      return;
    }
    if (code >= 400 && code <= 599) ServerError(code, text);
  });
}

void TXPNNTPClient::OnClientMultiLine(TIpCustomNntpClient*, TIpNntpStates response_to, TStringList* lines) {
  Guarded([&] {
    if (State == ssFinished || State == ssRestart) return;
    const std::string status = lines->Count() > 0 ? (*lines)[0] : std::string();
    const int code = StatusCode(status);
    const bool refused = code < 200 || code > 299;
    switch (response_to) {
      case nsList:
        if (refused) return ServerError(status);
        return TakeGroupList(*lines);
      case nsNewGroups:
        if (refused) return ServerError(status);
        return TakeNewGroups(*lines);
      case nsArticle:
      case nsHead:
        // Only "no such article" skips the article; any other refusal (log-on needed,
        // service gone) would skip articles that exist, so it ends the session.
        if (code != 423 && code != 430) return ServerError(status);
        if (mode_ == TMode::kGetMsgIDs) return NextMsgID();
        if (mode_ != TMode::kSlice || requested_.empty()) return;
        ArticleHandled(requested_.front());
        return NextArticle();
      default:
        if (refused) ServerError(status);
        return;
    }
  });
}

void TXPNNTPClient::OnClientTaskComplete(TIpCustomNntpClient*, TIpNntpTasks task, TStringList*) {
  Guarded([&] {
    if (State == ssFinished || State == ssRestart) return;
    // A task completed by the closed connection: the status handler reports that.
    if (client_->State() == nsNoOp) return;
    switch (mode_) {
      case TMode::kGetGroups:
        if (task == ntAuthenticate && !listing_) RequestGroupList();
        break;
      case TMode::kSendNews:
        if (task == ntPostTo) ArticlePosted();
        break;
      case TMode::kGetMsgIDs:
        if (task == ntAuthenticate && MsgIdIndex < 0) NextMsgID();
        break;
      case TMode::kSlice:
        if (task == ntSelectGroup) GroupSelected();
        break;
      case TMode::kNone:
        break;
    }
  });
}

void TXPNNTPClient::OnClientArticle(TIpCustomNntpClient*, TIpNewsArticle* article) {
  Guarded([&] {
    if (State == ssFinished || State == ssRestart) return;
    if (mode_ == TMode::kGetMsgIDs) {
      if (MsgIdIndex >= 0 && MsgIdIndex < MsgIdList.Count()) StoreArticle(*article, MsgIdList[MsgIdIndex]);
      return NextMsgID();
    }
    if (mode_ != TMode::kSlice || requested_.empty()) return;  // nobody asked for it
    const int32_t number = requested_.front();
    StoreArticle(*article, IntToStr(number) + " in " + GroupName);
    ArticleHandled(number);
    NextArticle();
  });
}

void TXPNNTPClient::OnClientProgress(TIpCustomNntpClient*, uint64_t chars) { ReportProgress(chars); }

void TXPNNTPClient::OnClientStateChange(TIpCustomNntpClient*, TIpNntpStates) {}

// ---- articles and batches ---------------------------------------------------------------------

// Attachments are extracted, the duplicate database is asked, and a new article joins the
// current batch. `name` says which article it is in the duplicate notice.
void TXPNNTPClient::StoreArticle(TIpNewsArticle& article, const std::string& name) {
  TParloxConfig& config = Config();
  if (config.ExtractAttach) {
    // The batch holds the bytes the server sent, unless an attachment was taken out.
    bool changed = true;
    try {
      changed = ExtractAttachments(article, config);
    } catch (const std::exception& e) {
      // The attachment stays in the article (parts before it may be out); the article
      // itself is kept.
      Log(std::string("Error: ") + e.what(), true);
    }
    if (changed) article.EncodeMessage();
  }
  if (config.NntpDupeSize != 0 && DupeChecker && DupeChecker->IsDupe(article)) {
    Log("Artikel " + name + " ist doppelt und wurde nicht gespeichert", true);
    return;
  }
  Container.AddText(article);
  container_bytes_ = checked::Add(container_bytes_, article.GetSize());
  checked::Inc(NewsCount);
  if (container_bytes_ >= kSpillBytes) SpillArticles();
}

void TXPNNTPClient::SpillArticles() {
  try {
    batch_.Append(SpoolDir, Container);
  } catch (...) {
    // The articles of the batch file are gone with it: all of the group's are dropped.
    articles_dropped_ = true;
    Container.Clear();
    container_bytes_ = 0;
    throw;
  }
  Container.Clear();
  container_bytes_ = 0;
}

void TXPNNTPClient::FlushArticles() {
  if (Container.Count() == 0 && !batch_.Started()) return;
  const bool sort = Config().NntpSort == 1;
  // All of the batch is still here: sorted before it is written.
  if (sort && !batch_.Started()) Container.SortBySubject();
  SpillArticles();
  try {
    batch_.Finish(sort);
  } catch (const ENewsBatchKept&) {
    throw;  // written whole: the articles are safe in the ".tmp" file a later session adopts
  } catch (...) {
    articles_dropped_ = true;
    throw;
  }
}

// The batch goes to the spool first; only then does the group's line move past its
// articles. A batch that could not be written leaves the line where it was.
void TXPNNTPClient::WriteBatchAndAdvance() {
  try {
    FlushArticles();
  } catch (const ENewsBatchKept&) {
    UpdateGroupLine();
    throw;
  }
  UpdateGroupLine();
}

void TXPNNTPClient::AddNewsreaderHeader() {
  const std::string text = "Tormhollow Parlox V" + (GlobalSettings ? GlobalSettings->Version : std::string());
  TStringList& fields = client_->Article()->UserFields;
  for (int i = 0; i < fields.Count(); ++i) {
    if (LowerCase(Copy(fields[i], 1, 13)) == "x-newsreader:") {
      fields.Put(i, fields[i] + " via Parlox");
      fields.Add("X-NNTP-Client: " + text);
      return;
    }
  }
  fields.Add("X-Newsreader: " + text);
}
