// The POP3 session: fetches a box's mailbox into its spool directory, one envelope spool
// file "m<N>.msg" per message, then deletes on the server what it saved (unless the box
// keeps its mail there).
//
// What it promises: a message is on stable storage under its final name before its DELE
// goes out and before its unique id is recorded; a message fetched only in part (TOP,
// larger than Pop3MaxLen) is never deleted; a session stopped early deletes only what it
// saved; a mailbox listing it cannot trust ends the session with an error instead of a
// guess; only "+OK" moves it on, any other reply ends it.
//
// With a server whose CAPA lists PIPELINING, the requests for the next few messages (and
// the DELEs) go out ahead of their turn; otherwise one at a time. Either way the replies
// are handled in list order, one message after the other, and the session says, saves
// and deletes exactly what it would one at a time: a reply to a request made ahead of a
// stop is dropped.
//
// The spool files are written by a TSpoolWriter while the next messages come; a message
// is counted, remembered as fetched and reported (OnMailSaved) once its file is durable,
// in list order, and the session ends only after every file handed over is settled.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/pop3_seen_ids.h"
#include "engine/session.h"
#include "engine/spool_writer.h"
#include "net/pop3_client.h"

class TXPPOP3Client : public TXPCustomClient {
 public:
  TXPPOP3Client();
  ~TXPPOP3Client() override;

  const char* KindName() const override { return "POP3"; }
  void Start(int32_t thread_no) override;
  void EndSession() noexcept override;

  TIpPop3Client& Client() { return *client_; }
  // The LIST lines: "<number> <size>".
  const TStringList& MsgList() const { return msg_list_; }
  std::string ServerName() const override { return host_; }
  // The notice written into a message fetched only in part.
  static const char* const kPartialNotice[4];

 private:
  void MultiLineResponse(TIpCustomPop3Client* client, TIpPop3States response_to, TStringList* lines);
  void TaskComplete(TIpCustomPop3Client* client, uint8_t task, TStringList* lines);
  void Response(TIpCustomPop3Client* client, TIpPop3States response_to, const std::string& code,
                const std::string& text);
  void MessageReceived(TIpCustomPop3Client* client, TIpMailMessage* message);
  void TopReceived(TIpCustomPop3Client* client, TIpMailMessage* message);
  void Progress(TIpCustomPop3Client* client, uint64_t chars);

  // Checks the listing against STAT; false (and the session ended) when it cannot be used.
  bool TakeList(const TStringList& lines);
  void AskCapabilities();
  void TakeCapabilities(const TStringList* lines);
  void StartFetching();
  void FetchFrom(size_t first_row);
  void FetchUnseen(const TStringList& uidl_lines);
  void FetchRows(std::vector<size_t> rows);
  void NextMessage();
  void RequestAhead();
  bool FetchedWhole(size_t row) const;
  void MessageDone(TIpMailMessage& message, bool whole);
  void NextDelete();
  bool DropReply();
  void SaveMail(TIpMailMessage& message, size_t row);
  void TakeSaved(bool wait);
  void ListError(const std::string& what);
  void SaveSeenIds() noexcept;
  int32_t MessageNumber(size_t row) const;
  size_t Window() const;

  // What the one free-form command under way asks.
  enum class TSpecial : uint8_t { None, Capa, Last };

  std::unique_ptr<TIpPop3Client> client_;
  TStringList msg_list_;
  std::string host_;
  std::string envelope_;
  int32_t message_count_ = 0;
  TSpecial special_ = TSpecial::None;
  bool pipelining_ = false;        // the server's CAPA lists PIPELINING
  std::vector<size_t> fetch_;      // rows of msg_list_ to fetch, in order
  size_t fetch_end_ = 0;           // fetching ends before this position of fetch_ (a stop lowers it)
  size_t requested_ = 0;           // positions of fetch_ requested so far
  size_t current_ = 0;             // the position of fetch_ whose reply comes next
  size_t dropped_ = 0;             // replies still due to requests made ahead of a stop
  std::vector<size_t> delete_;     // rows saved whole: deleted unless the box keeps its mail
  size_t deletes_requested_ = 0;
  size_t deletes_done_ = 0;
  bool deleting_ = false;
  int32_t saved_ = 0;
  // Messages written to the spool whose files are not yet durable, in the order saved.
  struct TSavedMail {
    size_t row;
    std::string date, subject, from;
    int64_t size;
  };
  std::deque<TSavedMail> saving_;
  TSpoolWriter spool_writer_;
  // Only-new without LAST: the ids of the mailbox and those fetched before.
  bool use_seen_ids_ = false;
  std::vector<std::string> row_ids_;
  TPop3SeenIds seen_;
  std::string seen_file_;
  bool seen_saved_ = false;  // saved after the last message was taken: nothing is added later
};
