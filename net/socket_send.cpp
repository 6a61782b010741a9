// The send path of the data socket: the queue of send items, chunked stream items and
// items that close the socket once they are out.
#include <algorithm>
#include <climits>

#include "framework/checked.h"
#include "framework/streams.h"
#include "net/sock_control.h"
#include "net/socket_data.h"
#include "net/winsock_access.h"

namespace {

// The user bytes of a Telnet-escaped buffer (every doubled 255 single again).
std::string Unescape(const std::string& escaped) {
  // The byte after a 255 is skipped without a look at it, so the input must come from Escape: 41
  // FF FF 42 gives 41 FF 42.
  std::string text;
  text.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    text.push_back(escaped[i]);
    if (static_cast<uint8_t>(escaped[i]) == kTelnetIAC && i + 1 < escaped.size()) ++i;
  }
  return text;
}

}  // namespace

// The block counts as user data and is escaped when Telnet is on. A result of 0 also comes back
// when the socket is closing or broken and took nothing.
uint32_t TIpDataSocket::PutBlock(const void* buffer, uint32_t length, bool close_after_send) {
  return QueueBlock(buffer, length, nullptr, close_after_send, false, false);
}

uint32_t TIpDataSocket::PutString(const std::string& text, bool close_after_send) {
  return QueueBlock(text.data(), checked::Cast<uint32_t>(text.size()), nullptr, close_after_send, false, false);
}

// A chunk shorter than the maximum marks the end of the stream. Without Telnet, 3000 bytes go out
// as 1460, 1460 and 80; exactly 2920 bytes need a third, empty chunk to find the end. Until then
// the item keeps using the caller's stream, which must stay alive.
void TIpDataSocket::LoadChunk(TSendItem& item) {
  const int64_t max = telnet_ ? 1024 : 1460;
  const int64_t left = std::max<int64_t>(0, item.stream->Size() - item.stream->Position());
  std::string chunk(static_cast<size_t>(std::min(max, left)), '\0');
  const int64_t read = chunk.empty() ? 0 : item.stream->Read(chunk.data(), static_cast<int64_t>(chunk.size()));
  chunk.resize(static_cast<size_t>(std::max<int64_t>(0, read)));
  item.user_count = static_cast<uint32_t>(chunk.size());
  item.escaped = telnet_;
  item.buffer = telnet_ ? TIpTelnetFilter::Escape(chunk) : std::move(chunk);
  item.sent = 0;
  if (read < max) item.stream = nullptr;  // the last chunk; the stream is never freed here
}

uint32_t TIpDataSocket::QueueBlock(const void* buffer, uint32_t length, TStream* stream,
                                   bool close_after_send, bool internal, bool raw) {
  TIpSocketUse use(this);
  if (close_started_ || Gone() || send_error_ != 0) return 0;  // closed or broken: nothing goes out any more
  auto item = std::make_unique<TSendItem>();
  item->close_after_send = close_after_send;
  item->internal = internal;
  item->stream = stream;
  if (stream) {
    LoadChunk(*item);
  } else if (telnet_ && !raw) {
    item->buffer = TIpTelnetFilter::Escape(buffer, length);
    item->escaped = true;
    item->user_count = length;
  } else {
    item->buffer.assign(static_cast<const char*>(buffer), length);
    item->user_count = length;
  }
  // Queued before it is sent, so that a block added meanwhile finds the queue occupied and waits
  // its turn.
  queue_.push_back(std::move(item));
  TSendItem& queued = *queue_.back();
  // Only an item with nothing ahead of it may go out at once, which keeps the order. SendItem also
  // returns false after a partial send or when it has loaded the next chunk, hence the loop; a
  // send that would block clears can_write_ and leaves the rest to HandleWrite.
  if (queue_.size() == 1 && can_write_) {
    bool complete = false;
    while (can_write_ && !complete) complete = SendItem(queued);
    // DoItemSent is not called on this path: the caller learns from the 0 that the item is out.
    if (complete) {
      std::unique_ptr<TSendItem> done = std::move(queue_.front());
      queue_.pop_front();
      if (done->close_after_send) CloseAfterSend();
      return 0;
    }
  }
  // Handshake, negotiation and echo bytes too: they are only not counted as user data.
  queued.number = last_item_number_ = checked::Add(last_item_number_, 1u);
  return queued.number;
}

bool TIpDataSocket::SendItem(TSendItem& item) {
  if (!can_write_ || handle_ == INVALID_SOCKET || handle_closed_) return false;
  const char* data = item.buffer.data() + item.sent;
  const size_t rest = item.buffer.size() - item.sent;
  const int chunk = static_cast<int>(std::min<size_t>(rest, INT_MAX));
  const int n = IpWinSockAccess().send(handle_, data, chunk, 0);
  idle_count_ = 0;
  if (n == SOCKET_ERROR) {
    const int error = LastError();
    // The item's position stays as it is; the next write notice sets can_write_ again and the same
    // bytes are retried.
    if (error == kIpErrWouldBlock) {
      can_write_ = false;
      return false;
    }
    SendFailed(error);
    return false;
  }
  if (n > 0 && LogOptions.Contains(TIpLogOptions::loLowData)) LogData(kIpDebugSendApi, data, n);
  if (static_cast<size_t>(n) < rest) {
    item.sent += static_cast<size_t>(n);
    return false;
  }
  // Counted once the whole buffer is out, not with each send. With Telnet, 100 user bytes holding
  // three 255s count as 103 raw and 100 user bytes.
  stats_.RawBytesSent += item.buffer.size();
  stats_.TotalRawBytesSent += item.buffer.size();
  if (!item.internal) {
    stats_.BytesSent += item.user_count;
    stats_.TotalBytesSent += item.user_count;
    if (LogOptions.Contains(TIpLogOptions::loHighData)) {
      const std::string user = item.escaped ? Unescape(item.buffer) : item.buffer;
      LogData(kIpDebugWrite, user.data(), static_cast<uint32_t>(user.size()));
    }
    active_ = true;
  }
  // A stream still set means there may be more, so the item stays at the head of the queue with
  // its next chunk.
  if (item.stream) {
    LoadChunk(item);
    return false;
  }
  return true;
}

void TIpDataSocket::SendFailed(int error) {
  can_write_ = false;
  // Only the first error is kept and posted; clearing can_write_ above also ends the send loops.
  if (send_error_ != 0) return;
  send_error_ = error;
  ::PostMessageW(Owner()->WindowHandle(), kIpMsgSendFailed, static_cast<WPARAM>(handle_), static_cast<LPARAM>(error));
}

void TIpDataSocket::HandleWrite() {
  TIpSocketUse use(this);
  if (handle_ == INVALID_SOCKET || handle_closed_ || Gone() || send_error_ != 0) return;
  can_write_ = true;
  while (!Gone() && !close_started_ && SendNext()) {
  }
}

// True means "call again", not "item sent": after an unfinished item the next call returns false
// if can_write_ was cleared.
bool TIpDataSocket::SendNext() {
  if (queue_.empty() || !can_write_) return false;
  if (!SendItem(*queue_.front())) return true;
  // Taken out of the queue before the handler runs, so the count passed on leaves it out and
  // close_after_send can still be read afterwards.
  std::unique_ptr<TSendItem> item = std::move(queue_.front());
  queue_.pop_front();
  Owner()->DoItemSent(handle_, item->number, static_cast<uint32_t>(queue_.size()));
  if (Gone()) return false;
  if (item->close_after_send) {
    CloseAfterSend();
    return false;
  }
  return true;
}

void TIpDataSocket::CloseAfterSend() {
  Close();
  // Posting only queues the request, so the callers still on the stack can finish with this object
  // first.
  if (!Gone()) ::PostMessageW(Owner()->WindowHandle(), kIpMsgFreeSocket, static_cast<WPARAM>(handle_), 0);
}
