#include "engine/pop3_session.h"

#include <unordered_map>

#include "engine/attachments.h"
#include "engine/config.h"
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
  SetSpoolDir(config.Pop3Spool);
  envelope_ = config.Pop3Envelope;
  SetUpProtocolClient(*this, *client_, "POP3", config.Pop3Timeout);
  if (config.SmtpAfterPop) POP3Busy = true;
  Log("Verbinde zu POP Server " + host_, true);
  index_ = delete_index_ = 0;
  try {
    client_->GetMailboxList(host_);
  } catch (const EIpWinSockError& e) {
    // An unknown host or a refused socket: reported as the socket errors are.
    SocketError(e.Message());
  }
}

// ---- the listing -------------------------------------------------------------------------

void TXPPOP3Client::ListError(const std::string& what) {
  State = ssFinished;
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
    int32_t number = 0, size = 0;
    if (!IsNumber(FirstWord(lines[i]), number) || !IsNumber(RestOfLine(lines[i]), size)) {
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
        State = ssFinished;
        return;
      }
      TakeList(*lines);
    } else if (response_to == psUidl) {
      FetchUnseen(*lines);
    }
  });
}

void TXPPOP3Client::TaskComplete(TIpCustomPop3Client*, uint8_t task, TStringList*) {
  Guarded([&] {
    if (State == ssFinished || task != ptList) return;
    StartFetching();
  });
}

void TXPPOP3Client::StartFetching() {
  TParloxConfig& config = Config();
  if (config.Pop3Keep && config.Pop3OnlyNew) {
    client_->SendCommand("LAST", false);
    return;  // the reply goes on
  }
  FetchFrom(0);
}

void TXPPOP3Client::FetchFrom(size_t first_row) {
  fetch_.clear();
  for (size_t row = first_row; row < static_cast<size_t>(message_count_); ++row) fetch_.push_back(row);
  index_ = 0;
  NextMessage();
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
  fetch_.clear();
  for (size_t row = 0; row < row_ids_.size(); ++row) {
    if (!seen_.Contains(row_ids_[row])) fetch_.push_back(row);
  }
  index_ = 0;
  NextMessage();
}

void TXPPOP3Client::Response(TIpCustomPop3Client*, TIpPop3States response_to, const std::string& code,
                             const std::string& text) {
  Guarded([&] {
    if (State == ssFinished) return;
    if (!code.empty() && code[0] == '-') {
      if (response_to == psSpecial) {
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
        Log(Format("Error auf %s: %s", Config().Pop3Server.c_str(), text.c_str()), true);
        State = ssFinished;
      }
      return;
    }
    if (response_to == psNoOp || response_to == psDele) {
      if (deleting_) NextMessage();
      return;
    }
    if (response_to == psSpecial) {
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

void TXPPOP3Client::NextMessage() {
  TParloxConfig& config = Config();
  // A stopped run: no further message; what was saved is still deleted.
  const bool more = index_ < fetch_.size() && Running && !deleting_;
  if (more) {
    const size_t row = fetch_[index_++];
    const std::string& line = msg_list_[checked::Cast<int>(row)];
    const int32_t number = MessageNumber(row);
    const std::string size_text = RestOfLine(line);
    int32_t size = 0;
    if (!TryStrToInt(size_text, size)) size = 0;
    fetching_row_ = checked::Cast<int32_t>(row);
    const std::string position = IntToStr(checked::Add(fetching_row_, int32_t{1}));
    if (config.Pop3MaxLen > 0 && size > config.Pop3MaxLen) {
      Log(Format("Nachricht %s (%s Bytes) ist gr\xf6\xdf" "er als %d Bytes und wird nur teilweise geholt",
                 position.c_str(), size_text.c_str(), config.Pop3MaxLen),
          true);
      fetching_whole_ = false;
      client_->Top(number, 50);
    } else {
      Log("Empfange Nachricht " + position + " von " + IntToStr(message_count_) + " Nachrichten", true);
      fetching_whole_ = true;
      client_->Retrieve(number);
    }
    return;
  }
  if (!deleting_) {
    deleting_ = true;
    SaveSeenIds();
  }
  if (!config.Pop3Keep && delete_index_ < delete_.size()) {
    const size_t row = delete_[delete_index_++];
    Log("L\xf6sche Nachricht " + IntToStr(int64_t(row) + 1) + " von " + IntToStr(message_count_) + " Nachrichten",
        true);
    client_->Delete(MessageNumber(row));
    return;
  }
  Log("Es wurden " + IntToStr(saved_) + " Nachrichten empfangen/bearbeitet", true);
  State = ssFinished;
}

void TXPPOP3Client::MessageReceived(TIpCustomPop3Client*, TIpMailMessage* message) {
  Guarded([&] {
    if (State == ssFinished) return;
    ExtractAttachments(*message, Config());
    SaveMail(*message);
    if (fetching_whole_) delete_.push_back(static_cast<size_t>(fetching_row_));
    NextMessage();
  });
}

void TXPPOP3Client::TopReceived(TIpCustomPop3Client*, TIpMailMessage* message) {
  Guarded([&] {
    if (State == ssFinished) return;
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
    SaveMail(*message);
    NextMessage();  // never deleted: the rest of it would be lost for good
  });
}

void TXPPOP3Client::SaveMail(TIpMailMessage& message) {
  const std::string helo = client_->GetConnectAddress();
  const std::string path =
      SaveSpoolFile(SpoolDir, [&](TStream& file) { WriteEnvelope(message, file, helo, envelope_); });
  if (use_seen_ids_ && fetching_row_ >= 0) seen_.Add(row_ids_[static_cast<size_t>(fetching_row_)]);
  checked::Inc(saved_);
  checked::Inc(MailCount);
  if (OnMailSaved) {
    OnMailSaved(this, path + '\x01' + message.Date + '\x02' + message.Subject + '\x03' + message.From + '\x04' +
                          IntToStr(message.GetSize()));
  }
}

void TXPPOP3Client::SaveSeenIds() noexcept {
  if (!use_seen_ids_) return;
  try {
    seen_.Save(seen_file_, row_ids_);
  } catch (const std::exception& e) {
    try {
      Log(std::string("Error: ") + e.what(), true);
    } catch (...) {
    }
  }
}

void TXPPOP3Client::Progress(TIpCustomPop3Client*, uint32_t chars) {
  Guarded([&] {
    Bytes = checked::Cast<int32_t>(chars);
    if (OnProgress) OnProgress(this, ThreadNo);
  });
}
