// The commands of a client whose server answers them in order. One reply is due at a
// time; a command issued meanwhile waits its turn. Commands of the kinds that may be
// pipelined go out at once while everything ahead of them is such a command already
// sent. Either way each command becomes current, its reply the next one due, in the
// order issued.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <utility>

template <typename State>
class TIpRequestQueue {
 public:
  struct TRequest {
    State state;
    bool multi_line;
    std::string line;
    bool sent;
  };
  using TPipelined = bool (*)(State);
  // Sends protocol text (CR LF included).
  using TSendText = std::function<void(const std::string&)>;
  // Makes a request current: the client's state and flags as if it had been sent now.
  using TBegin = std::function<void(const TRequest&)>;

  TIpRequestQueue(TPipelined pipelined, TSendText send_text, TBegin begin)
      : pipelined_(pipelined), send_text_(std::move(send_text)), begin_(std::move(begin)) {}

  // A command becomes current at once when no reply is due; otherwise it waits.
  void Issue(State state, bool multi_line, const std::string& line) {
    TRequest request{state, multi_line, line, false};
    if (!reply_due_ && queue_.empty()) {
      Begin(std::move(request));
      return;
    }
    if (pipelined_(state) && PipelineOpen()) {
      send_text_(line + "\r\n");
      request.sent = true;
    }
    queue_.push_back(std::move(request));
  }

  // After a reply and its events: the next waiting command becomes current.
  void Advance() {
    if (reply_due_ || queue_.empty()) return;
    TRequest next = std::move(queue_.front());
    queue_.pop_front();
    Begin(std::move(next));
  }

  // QUIT goes out at once, also while replies are due; commands not sent yet are dropped.
  void Quit(State state, const std::string& line) {
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](const TRequest& r) { return !r.sent; }),
                 queue_.end());
    if (!reply_due_ && queue_.empty()) {
      Begin(TRequest{state, false, line, false});
      return;
    }
    send_text_(line + "\r\n");
    queue_.push_back(TRequest{state, false, line, true});
  }

  // A new connection: nothing waiting, its greeting due while connect() opens it; when
  // connect() raises, nothing is due.
  template <typename Connect>
  void Open(Connect&& connect) {
    Clear();
    AwaitReply();
    try {
      connect();
    } catch (...) {
      ReplyCame();
      throw;
    }
  }
  // A reply to text sent outside the queue is due.
  void AwaitReply() {
    reply_due_ = true;
    current_pipelined_ = false;
  }
  // The due reply has come.
  void ReplyCame() { reply_due_ = false; }
  bool ReplyDue() const { return reply_due_; }
  // Nothing due and nothing waiting (the connection is gone).
  void Clear() {
    reply_due_ = false;
    queue_.clear();
  }
  // Replies still to come: the one due and those of the commands behind it.
  size_t Outstanding() const { return queue_.size() + (reply_due_ ? 1 : 0); }

 private:
  bool PipelineOpen() const {
    if (reply_due_ && !current_pipelined_) return false;
    return std::all_of(queue_.begin(), queue_.end(), [this](const TRequest& r) { return r.sent && pipelined_(r.state); });
  }

  // The request's reply is the next one due; a pipelined request sends the pipelined
  // ones behind it that are still unsent.
  void Begin(TRequest request) {
    begin_(request);
    reply_due_ = true;
    current_pipelined_ = pipelined_(request.state);
    if (!request.sent) send_text_(request.line + "\r\n");
    if (!current_pipelined_) return;
    for (TRequest& next : queue_) {
      if (!pipelined_(next.state)) break;
      if (!next.sent) {
        send_text_(next.line + "\r\n");
        next.sent = true;
      }
    }
  }

  TPipelined pipelined_;
  TSendText send_text_;
  TBegin begin_;
  bool reply_due_ = false;
  bool current_pipelined_ = false;
  std::deque<TRequest> queue_;
};
