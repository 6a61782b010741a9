#include "engine/pop3_session.h"

#include <algorithm>
#include <unordered_map>

#include "engine/attachments.h"
#include "engine/config.h"
#include "engine/news_batch.h"
#include "engine/run_state.h"
#include "engine/session_client.h"
#include "engine/spool_files.h"
#include "framework/checked.h"
#include "framework/format.h"
#include "framework/strings.h"
#include "net/winsock_errors.h"

const char* const TXPPOP3Client::kPartialNotice[4] = {
    "", "Der Rest dieser Nachricht wurde von Parlox \xfc" "bersprungen,",
    "da die eingestellte Nachrichtengr\xf6\xdf" "e \xfc" "berschritten wurde.", ""};

namespace {

std::string FirstWord(const std::string& line) { return TIpCustomPop3Client::GetFirstWord(line); }
std::string RestOfLine(const std::string& line) { return TIpCustomPop3Client::GetRestOfLine(line); }

bool IsNumber(const std::string& text, int32_t& value) { return TryStrToInt(text, value) && value >= 0; }

// A message size of a LIST line: 64-bit, as a mailbox may hold messages past 2 GiB.
bool IsSize(const std::string& text, int64_t& value) {
  try {
    value = StrToInt64(text);
  } catch (const EConvertError&) {
    return false;
  }
  return value >= 0;
}

}  // namespace

TXPPOP3Client::TXPPOP3Client() : client_(std::make_unique<TIpPop3Client>(nullptr)) {
  client_->OnMultiLineResponse = {this, &TXPPOP3Client::MultiLineResponse};
  client_->OnResponse = {this, &TXPPOP3Client::Response};
  client_->OnTaskComplete = {this, &TXPPOP3Client::TaskComplete};
  client_->OnMessage = {this, &TXPPOP3Client::MessageReceived};
  client_->OnTop = {this, &TXPPOP3Client::TopReceived};
  client_->OnProgress = {this, &TXPPOP3Client::Progress};
  WireErrorHandlers(*client_);
}

TXPPOP3Client::~TXPPOP3Client() {
  // Freed while files were under way (a hard stop): each is still reported, as saved or
  // as failed, through the callbacks the session was given.
  EndSession();
  SaveSeenIds();
  try {
    // QUIT lets the server remove what was marked for deletion.
    if (client_->GetConnected()) client_->Quit();
  } catch (...) {
    // The connection is gone already: nothing was deleted, nothing is lost.
  }
  client_->OnMultiLineResponse = nullptr;
  client_->OnResponse = nullptr;
  client_->OnTaskComplete = nullptr;
  client_->OnMessage = nullptr;
  client_->OnTop = nullptr;
  client_->OnProgress = nullptr;
  UnwireErrorHandlers(*client_);
  client_.reset();
}

void TXPPOP3Client::Start(int32_t thread_no) {
  TXPCustomClient::Start(thread_no);
  TParloxConfig& config = Config();
  client_->UserName = config.Pop3User;
  client_->Password = config.Pop3Pass;
  client_->EncryptedLogon = config.Pop3Auth;
  host_ = config.Pop3Server;
  if (!SetSpoolDir(config.Pop3Spool)) {
    EndSession();
    return;
  }
  // What a run that died left in the spool goes before new mail comes.
  for (const auto& [old_path, new_path] : AdoptLeftoverBatches(SpoolDir)) {
    Log("Liegengebliebene News " + old_path + " wurden als " + new_path + " gespeichert", true);
  }
  envelope_ = config.Pop3Envelope;
  SetUpProtocolClient(*this, *client_, "POP3", config.Pop3Timeout);
  if (config.SmtpAfterPop) POP3Busy = true;
  Log("Verbinde zu POP Server " + host_, true);
  try {
    client_->GetMailboxList(host_);
  } catch (const EIpWinSockError& e) {
    // An unknown host or a refused socket: reported as the socket errors are.
    SocketError(e.Message());
  }
}

// ---- the listing -------------------------------------------------------------------------

void TXPPOP3Client::ListError(const std::string& what) {
  EndSession();
  Log(Format("Error auf %s: %s", host_.c_str(), what.c_str()), true);
}

bool TXPPOP3Client::TakeList(const TStringList& lines) {
  message_count_ = client_->MessageCount();
  if (message_count_ < 0) {
    ListError("STAT nennt keine Anzahl");
    return false;
  }
  if (message_count_ > lines.Count()) {
    ListError(Format("STAT meldet %d Nachrichten, LIST nur %d", message_count_, lines.Count()));
    return false;
  }
  for (int32_t i = 0; i < message_count_; ++i) {
    int32_t number = 0;
    int64_t size = 0;
    if (!IsNumber(FirstWord(lines[i]), number) || !IsSize(RestOfLine(lines[i]), size)) {
      ListError("Ung\xfcltige LIST-Zeile \"" + lines[i] + "\"");
      return false;
    }
  }
  msg_list_.Assign(lines);
  return true;
}

void TXPPOP3Client::MultiLineResponse(TIpCustomPop3Client*, TIpPop3States response_to, TStringList* lines) {
  Guarded([&] {
    if (State == ssFinished) return;
    if (response_to == psList) {
      Log("Empfange Liste der eingehenden Nachrichten", true);
      if (client_->MessageCount() == 0) {
        Log("Keine neuen Nachrichten vorhanden", true);
        EndSession();
        return;
      }
      TakeList(*lines);
    } else if (response_to == psUidl) {
      FetchUnseen(*lines);
    } else if (response_to == psSpecial && special_ == TSpecial::Capa) {
      TakeCapabilities(lines);
    }
  });
}

void TXPPOP3Client::TaskComplete(TIpCustomPop3Client*, uint8_t task, TStringList*) {
  Guarded([&] {
    if (State == ssFinished || task != ptList) return;
    AskCapabilities();
  });
}

// CAPA (RFC 2449) tells whether requests may go out ahead of their replies.
void TXPPOP3Client::AskCapabilities() {
  special_ = TSpecial::Capa;
  client_->SendCommand("CAPA", true);
}

// The capability lines, or none when the server does not know CAPA.
void TXPPOP3Client::TakeCapabilities(const TStringList* lines) {
  special_ = TSpecial::None;
  pipelining_ = false;
  for (int i = 0; lines && i < lines->Count(); ++i) {
    if (UpperCase(Trim(FirstWord((*lines)[i]))) == "PIPELINING") pipelining_ = true;
  }
  StartFetching();
}

void TXPPOP3Client::StartFetching() {
  TParloxConfig& config = Config();
  if (config.Pop3Keep && config.Pop3OnlyNew) {
    special_ = TSpecial::Last;
    client_->SendCommand("LAST", false);
    return;  // the reply goes on
  }
  FetchFrom(0);
}

void TXPPOP3Client::FetchFrom(size_t first_row) {
  std::vector<size_t> rows;
  for (size_t row = first_row; row < static_cast<size_t>(message_count_); ++row) rows.push_back(row);
  FetchRows(std::move(rows));
}

// Only the messages whose unique id was not fetched before.
void TXPPOP3Client::FetchUnseen(const TStringList& uidl_lines) {
  std::unordered_map<std::string, std::string> ids;  // message number -> id
  for (int i = 0; i < uidl_lines.Count(); ++i) ids[FirstWord(uidl_lines[i])] = Trim(RestOfLine(uidl_lines[i]));
  row_ids_.assign(static_cast<size_t>(message_count_), std::string());
  for (size_t row = 0; row < row_ids_.size(); ++row) {
    auto it = ids.find(FirstWord(msg_list_[static_cast<int>(row)]));
    if (it == ids.end() || it->second.empty()) {
      ListError("UIDL nennt Nachricht " + FirstWord(msg_list_[static_cast<int>(row)]) + " nicht");
      return;
    }
    row_ids_[row] = it->second;
  }
  seen_file_ = TPop3SeenIds::FileFor(Config().FileName);
  seen_.Load(seen_file_);
  use_seen_ids_ = true;
  std::vector<size_t> rows;
  for (size_t row = 0; row < row_ids_.size(); ++row) {
    if (!seen_.Contains(row_ids_[row])) rows.push_back(row);
  }
  FetchRows(std::move(rows));
}

void TXPPOP3Client::FetchRows(std::vector<size_t> rows) {
  fetch_ = std::move(rows);
  fetch_end_ = fetch_.size();
  requested_ = current_ = 0;
  NextMessage();
}

void TXPPOP3Client::Response(TIpCustomPop3Client*, TIpPop3States response_to, const std::string& code,
                             const std::string& text) {
  Guarded([&] {
    if (State == ssFinished) return;
    const bool positive = code == "+OK";
    if (!positive && (response_to == psRetr || response_to == psTop) && DropReply()) return;
    if (response_to == psSpecial && special_ == TSpecial::Capa) {
      if (!positive) TakeCapabilities(nullptr);  // a server without CAPA: one request at a time
      return;
    }
    if (!positive) {
      // "-ERR", or a status line that is no POP3 reply at all.
      if (response_to == psSpecial) {
        special_ = TSpecial::None;
        Log(Format("Warnung: Server %s unterst\xfctzt LAST Kommando nicht", Config().Pop3Server.c_str()), true);
        if (Config().FileName.empty()) {
          FetchFrom(0);  // no place to remember what was fetched
        } else {
          client_->SendUidl(-1);  // only the messages not fetched before
        }
      } else if (response_to == psUidl) {
        Log(Format("Warnung: Server %s unterst\xfctzt UIDL Kommando nicht", Config().Pop3Server.c_str()), true);
        FetchFrom(0);
      } else {
        EndSession();
        Log(Format("Error auf %s: %s", Config().Pop3Server.c_str(), text.c_str()), true);
      }
      return;
    }
    // A DELE issued inside the event of the reply before it is answered as psNoOp.
    if (response_to == psDele || response_to == psNoOp) {
      if (deleting_ && deletes_done_ < deletes_requested_) {
        ++deletes_done_;
        NextDelete();
      }
      return;
    }
    if (response_to == psSpecial && special_ == TSpecial::Last) {
      special_ = TSpecial::None;
      // The reply to LAST: the number of the highest message already read.
      int32_t last = 0;
      if (!TryStrToInt(FirstWord(text), last)) last = 0;
      size_t row = 0;
      if (last != 0) {
        while (row < static_cast<size_t>(message_count_) && MessageNumber(row) != last) ++row;
        ++row;  // the one after it; past the end when the number is not listed
      }
      FetchFrom(row);
    }
  });
}

// ---- fetching and deleting -----------------------------------------------------------------

int32_t TXPPOP3Client::MessageNumber(size_t row) const {
  int32_t number = 0;
  if (!TryStrToInt(FirstWord(msg_list_[checked::Cast<int>(row)]), number)) number = 0;
  return number;
}

// Requests under way at once: a few messages ahead for a pipelining server (replies are
// read as they come, so memory does not grow with it), one otherwise.
size_t TXPPOP3Client::Window() const {
  constexpr size_t kFetchWindow = 8;
  constexpr size_t kDeleteWindow = 64;
  if (!pipelining_) return 1;
  return deleting_ ? kDeleteWindow : kFetchWindow;
}

// A message larger than Pop3MaxLen is fetched in part, with TOP.
bool TXPPOP3Client::FetchedWhole(size_t row) const {
  const int32_t max_len = Config().Pop3MaxLen;
  int64_t size = 0;
  if (!IsSize(RestOfLine(msg_list_[checked::Cast<int>(row)]), size)) size = 0;
  return !(max_len > 0 && size > max_len);
}

// When fetching starts and after each message: the next message in list order is
// announced and requested (with those ahead of it, when pipelining), or, when all are
// fetched or the run was stopped, deleting begins.
void TXPPOP3Client::NextMessage() {
  if (!deleting_) {
    // A stopped run: no further message; what was saved is still deleted.
    if (!Running) fetch_end_ = std::min(fetch_end_, current_);
    if (current_ < fetch_end_) {
      const size_t row = fetch_[current_];
      const std::string position = IntToStr(checked::Add(checked::Cast<int32_t>(row), int32_t{1}));
      if (FetchedWhole(row)) {
        Log("Empfange Nachricht " + position + " von " + IntToStr(message_count_) + " Nachrichten", true);
      } else {
        Log(Format("Nachricht %s (%s Bytes) ist gr\xf6\xdf" "er als %d Bytes und wird nur teilweise geholt",
                   position.c_str(), RestOfLine(msg_list_[checked::Cast<int>(row)]).c_str(), Config().Pop3MaxLen),
            true);
      }
      RequestAhead();
      return;
    }
    dropped_ = requested_ - current_;  // asked for ahead of a stop: their replies are dropped
    deleting_ = true;
    TakeSaved(true);  // every message durable before the first DELE
    SaveSeenIds();
  }
  NextDelete();
}

void TXPPOP3Client::RequestAhead() {
  // The message announced is requested even when the run stopped meanwhile; no more.
  const size_t limit = Running ? fetch_end_ : std::min(fetch_end_, current_ + 1);
  while (requested_ < limit && requested_ - current_ < Window()) {
    const size_t row = fetch_[requested_];
    if (FetchedWhole(row))
      client_->Retrieve(MessageNumber(row));
    else
      client_->Top(MessageNumber(row), 50);
    ++requested_;
  }
}

// The reply to a request made ahead of a stop: nothing is done with it.
bool TXPPOP3Client::DropReply() {
  if (!deleting_ || dropped_ == 0) return false;
  --dropped_;
  return true;
}

void TXPPOP3Client::MessageDone(TIpMailMessage& message, bool whole) {
  const size_t row = fetch_[current_];
  SaveMail(message, row);
  // Only a message saved whole is deleted: the rest of a partial one would be lost for good.
  if (whole) delete_.push_back(row);
  ++current_;
  NextMessage();
}

void TXPPOP3Client::NextDelete() {
  if (!Config().Pop3Keep && deletes_done_ < delete_.size()) {
    // Said for the DELE whose reply comes next, as when each goes out after the last reply.
    const size_t row = delete_[deletes_done_];
    Log("L\xf6sche Nachricht " + IntToStr(int64_t(row) + 1) + " von " + IntToStr(message_count_) + " Nachrichten",
        true);
    while (deletes_requested_ < delete_.size() && deletes_requested_ - deletes_done_ < Window()) {
      client_->Delete(MessageNumber(delete_[deletes_requested_]));
      ++deletes_requested_;
    }
    return;
  }
  Log("Es wurden " + IntToStr(saved_) + " Nachrichten empfangen/bearbeitet", true);
  EndSession();
}

void TXPPOP3Client::MessageReceived(TIpCustomPop3Client*, TIpMailMessage* message) {
  Guarded([&] {
    if (State == ssFinished || DropReply() || deleting_) return;
    // The spool holds the bytes the server sent, unless an attachment was taken out.
    if (ExtractAttachments(*message, Config())) message->EncodeMessage();
    MessageDone(*message, true);
  });
}

void TXPPOP3Client::TopReceived(TIpCustomPop3Client*, TIpMailMessage* message) {
  Guarded([&] {
    if (State == ssFinished || DropReply() || deleting_) return;
    std::string notice;
    for (const char* line : kPartialNotice) notice += std::string(line) + "\r\n";
    TIpAnsiTextStream& body = message->Body();
    std::string old_body(message->BodyBytes());
    if (message->IsMultipart) {
      // In front of the top-level text, which is kept after it.
      body.Seek(0, TSeekOrigin::soBeginning);
      body.WriteString(notice + old_body);
    } else {
      body.Seek(0, TSeekOrigin::soEnd);
      if (!old_body.empty() && old_body.back() != '\n') body.WriteString("\r\n");
      body.WriteString(notice);
    }
    body.Flush();
    message->EncodeMessage();
    MessageDone(*message, false);
  });
}

void TXPPOP3Client::SaveMail(TIpMailMessage& message, size_t row) {
  const std::string helo = client_->GetConnectAddress();
  size_t bytes = 0;
  spool_writer_.Write(SpoolDir, EnvelopeWriter(message, helo, envelope_, bytes), bytes);
  saving_.push_back({row, message.Date, message.Subject, message.From, message.GetSize()});
  TakeSaved(false);
}

// The messages whose files are durable under their final names, in the order saved:
// counted, remembered as fetched and reported. `wait`: all of them, waiting for each.
void TXPPOP3Client::TakeSaved(bool wait) {
  for (;;) {
    std::string path;
    bool durable = false;
    try {
      durable = spool_writer_.Next(path, wait);
    } catch (...) {
      saving_.pop_front();  // not saved: never deleted, fetched again next time
      throw;
    }
    if (!durable) return;
    const TSavedMail mail = std::move(saving_.front());
    saving_.pop_front();
    if (use_seen_ids_) seen_.Add(row_ids_[mail.row]);
    checked::Inc(saved_);
    checked::Inc(MailCount);
    if (OnMailSaved) {
      OnMailSaved(this, path + '\x01' + mail.date + '\x02' + mail.subject + '\x03' + mail.from + '\x04' +
                            IntToStr(mail.size));
    }
  }
}

void TXPPOP3Client::EndSession() noexcept {
  // What was saved is reported before the end, as each message was when saved.
  while (spool_writer_.Pending() > 0) {
    try {
      TakeSaved(true);
    } catch (...) {
      try {
        Log("Exception Thread " + IntToStr(ThreadNo) + ": " + CurrentExceptionMessage(), true);
      } catch (...) {
      }
    }
  }
  TXPCustomClient::EndSession();
}

void TXPPOP3Client::SaveSeenIds() noexcept {
  if (!use_seen_ids_ || seen_saved_) return;
  try {
    seen_.Save(seen_file_, row_ids_);
    seen_saved_ = true;
  } catch (const std::exception& e) {
    try {
      Log(std::string("Error: ") + e.what(), true);
    } catch (...) {
    }
  }
}

void TXPPOP3Client::Progress(TIpCustomPop3Client*, uint64_t chars) { ReportProgress(chars); }
