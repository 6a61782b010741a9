/*
 * Cuts the bytes a socket receives into lines. read_ and write_ bound the unread part of a fixed
 * buffer, and partial_ holds the earlier bytes of a line that outgrew it. A receiver calls
 * MakeRoom, writes at FreeArea, tells Received the count, then repeats ProcessLine until it
 * returns None. Once a line passes the cap, dropping_ stays set until its end is found, so the
 * excess is reported once.
 */
#include "net/socket_line_assembler.h"

#include <cstring>

#include "framework/exceptions.h"

void TIpLineAssembler::Reset() {
  read_ = write_ = 0;
  partial_.clear();
  dropping_ = false;
}

void TIpLineAssembler::MakeRoom() {
  if (read_ == 0) return;
  // memmove, because the unread bytes can overlap the place they move to.
  std::memmove(buffer_, buffer_ + read_, write_ - read_);
  write_ -= read_;
  read_ = 0;
}

void TIpLineAssembler::Received(uint32_t count) {
  if (count > FreeSize()) throw ERangeError("Range check error");
  write_ += count;
}

// The rest of a dropped line is consumed too, but the result is false, so the caller delivers
// nothing for it.
bool TIpLineAssembler::TakeAll(std::string& line) {
  if (read_ == write_ && partial_.empty()) return false;
  const bool dropped = dropping_;
  line.assign(partial_);
  line.append(reinterpret_cast<const char*>(buffer_ + read_), write_ - read_);
  partial_.clear();
  read_ = write_;
  dropping_ = false;
  return !dropped;
}

bool TIpLineAssembler::ExtractFixed(std::string& line) {
  const uint32_t length = Settings.FixedLineLength;
  const size_t count = write_ - read_;
  if (length == 0 || partial_.size() + count < length) return false;
  // The store alone can hold a whole line: with a length of 80 and 100 bytes stored, 80 are
  // delivered and 20 stay for the next call.
  if (partial_.size() >= length) {
    line.assign(partial_, 0, length);
    partial_.erase(0, length);
    return true;
  }
  const size_t take = length - partial_.size();
  line.assign(partial_);
  line.append(reinterpret_cast<const char*>(buffer_ + read_), take);
  partial_.clear();
  read_ += static_cast<uint32_t>(take);
  return true;
}

bool TIpLineAssembler::ExtractTerminated(std::string& line) {
  char terminator;
  switch (Settings.LineTerminator) {
    case TIpLineTerminator::ltCR: terminator = '\r'; break;
    case TIpLineTerminator::ltLF: terminator = '\n'; break;
    case TIpLineTerminator::ltCRLF: terminator = '\n'; break;
    case TIpLineTerminator::ltOther: terminator = Settings.LineTermChar; break;
    default: throw Exception("Bad terminator");
  }
  const bool crlf = Settings.LineTerminator == TIpLineTerminator::ltCRLF;
  const size_t strip = Settings.StripLineTerminator ? (crlf ? 2 : 1) : 0;
  const uint8_t* start = buffer_ + read_;
  const size_t count = write_ - read_;
  size_t from = 0;
  for (;;) {
    const void* hit = std::memchr(start + from, static_cast<unsigned char>(terminator), count - from);
    if (!hit) return false;
    const size_t i = static_cast<size_t>(static_cast<const uint8_t*>(hit) - start);
    // An LF without a CR before it belongs to the line, so the search goes on behind it. Looking
    // back only within the buffer is enough, since ProcessLine leaves the last two bytes there.
    if (crlf && (i == 0 || start[i - 1] != '\r')) {
      from = i + 1;
      if (from >= count) return false;
      continue;
    }
    // For "ab" CR LF with stripping, i is 3 and the length is 4 - 2 = 2, yet read_ moves past all
    // four bytes.
    const size_t length = i + 1 - strip;
    if (partial_.empty()) {
      line.assign(reinterpret_cast<const char*>(start), length);
    } else {
      line.assign(partial_);
      line.append(reinterpret_cast<const char*>(start), length);
      partial_.clear();
    }
    read_ += static_cast<uint32_t>(i + 1);
    return true;
  }
}

TIpLineAssembler::TStep TIpLineAssembler::ProcessLine(std::string& line) {
  while (read_ != write_) {
    const bool found = Settings.LineTerminator == TIpLineTerminator::ltNone ? ExtractFixed(line)
                                                                           : ExtractTerminated(line);
    if (!found) break;
    if (dropping_) {  // the tail of a dropped line
      dropping_ = false;
      line.clear();
      continue;
    }
    if (line.size() > kMaxLineBuf) {  // ended before the partial store passed the cap
      line.clear();
      return TStep::LineTooLong;
    }
    return TStep::Line;
  }
  TStep step = TStep::None;
  // A full buffer whose lines ended at (or a byte before) its end has nothing to keep.
  if (write_ == kBufferSize && read_ < write_ - 2) {
    // Full without a line: all but the last two bytes go to the partial store, so that
    // a CR LF split across reads is still recognised.
    const uint32_t keep_from = write_ - 2;
    if (dropping_) {
      partial_.clear();
    } else if (Settings.LinePieces) {
      line.assign(partial_);
      line.append(reinterpret_cast<const char*>(buffer_ + read_), keep_from - read_);
      partial_.clear();
      step = TStep::Piece;
    } else {
      partial_.append(reinterpret_cast<const char*>(buffer_ + read_), keep_from - read_);
      // Each full buffer adds 65534 bytes: sixteen make 1048544, still within the cap of 1048576,
      // and the seventeenth passes it.
      if (partial_.size() > kMaxLineBuf) {
        partial_.clear();
        partial_.shrink_to_fit();
        dropping_ = true;
        step = TStep::LineTooLong;
      }
    }
    read_ = keep_from;
  }
  return step;
}
