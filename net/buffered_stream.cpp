/*
 * Keeps one block of an inner stream in memory, so that small reads, writes, seeks and scans
 * seldom reach the stream itself. buf_offset_ is where the block starts, a multiple of
 * kBufferSize; buf_pos_ is the place within it and buf_count_ the number of valid bytes. Changed
 * bytes wait under dirty_ and must be written back before the block is replaced or left. size_ is
 * read from the inner stream in Reset and grows with writes, so it can run ahead of the stream
 * until the write-back. TIpByteStream's Refill is a simpler, read-only counterpart.
 */
#include "net/buffered_stream.h"

#include <algorithm>
#include <cstring>

TIpBufferedStream::TIpBufferedStream() { Reset(); }

TIpBufferedStream::TIpBufferedStream(TStream* stream) {
  if (stream == nullptr) throw EIpBaseException("Stream not assigned");
  stream_ = stream;
  Reset();
}

TIpBufferedStream::~TIpBufferedStream() {
  // A destructor cannot report a failed write-back; callers that must know call Flush.
  try {
    if (dirty_ && stream_ != nullptr) WriteBack();
  } catch (...) {
  }
}

void TIpBufferedStream::SetStream(TStream* stream) {
  // Setting the same stream again keeps the buffer and the position.
  if (stream == stream_) return;
  if (dirty_ && stream_ != nullptr) WriteBack();
  stream_ = stream;
  Reset();
}

// Deletes the inner stream, so it must have come from new and have no other owner. If the
// write-back throws, the stream is kept. Afterwards Read, Write and Seek return 0.
void TIpBufferedStream::FreeStream() {
  if (stream_ == nullptr) return;
  if (dirty_) WriteBack();
  delete stream_;
  stream_ = nullptr;
}

void TIpBufferedStream::Flush() {
  if (dirty_ && stream_ != nullptr) WriteBack();
}

// Drops buffered bytes without writing them, so a caller with changes has to write back first.
void TIpBufferedStream::Reset() {
  size_ = stream_ != nullptr ? stream_->Size() : 0;
  buf_count_ = 0;
  buf_offset_ = 0;
  buf_pos_ = 0;
  dirty_ = false;
}

void TIpBufferedStream::AllocateBuffer() {
  // The block is allocated on first use: a MIME tree holds many streams never read.
  if (!buffer_) buffer_.reset(new char[kBufferSize]);
}

// Loads the block at buf_offset_ but leaves buf_pos_ alone, so a partly filled block can be
// reloaded and reading goes on in place. It overwrites the buffer: changes must be written back
// before.
void TIpBufferedStream::FillBuffer() {
  AllocateBuffer();
  if (stream_->Seek(buf_offset_, TSeekOrigin::soBeginning) != buf_offset_)
    throw EIpBaseException("No seek for read");
  int64_t got = stream_->Read(buffer_.get(), kBufferSize);
  buf_count_ = std::max<int64_t>(got, 0);
}

void TIpBufferedStream::WriteBack() {
  if (stream_->Seek(buf_offset_, TSeekOrigin::soBeginning) != buf_offset_)
    throw EIpBaseException("No seek for write");
  if (stream_->Write(buffer_.get(), buf_count_) != buf_count_)
    throw EIpBaseException("Cannot write to stream");
  // Cleared only after the whole block is written, so a failed write-back can be tried again.
  dirty_ = false;
}

void TIpBufferedStream::NextBlock(bool fill) {
  // Comes first because WriteBack still needs the old offset and count.
  if (dirty_) WriteBack();
  buf_pos_ = 0;
  buf_offset_ += kBufferSize;
  buf_count_ = 0;
  if (fill) FillBuffer();
}

bool TIpBufferedStream::ReadCharSlow(char& ch) {
  if (stream_ == nullptr || CurrentPosition() >= size_) return false;
  if (buf_count_ == 0) {
    FillBuffer();
  } else if (buf_pos_ >= buf_count_) {
    if (buf_pos_ >= kBufferSize) {
      NextBlock(true);
    } else {
      // The loaded bytes are used up inside the block although size_ promises more, so the same
      // block is read again.
      if (dirty_) WriteBack();
      FillBuffer();
    }
  }
  if (buf_pos_ >= buf_count_) return false;  // the inner stream is shorter than it was
  ch = buffer_[static_cast<size_t>(buf_pos_++)];
  return true;
}

int64_t TIpBufferedStream::Read(void* buffer, int64_t count) {
  if (stream_ == nullptr) return 0;
  // Cuts the request at the end: 100 bytes asked for 10 before the end become 10.
  count = std::min(count, size_ - CurrentPosition());
  if (count < 1) return count;
  if (buf_count_ == 0) FillBuffer();
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (buf_pos_ >= buf_count_) {
      if (buf_pos_ >= kBufferSize) {
        NextBlock(true);
      } else {
        if (dirty_) WriteBack();
        FillBuffer();
      }
      if (buf_pos_ >= buf_count_) break;  // the inner stream ended early
    }
    int64_t n = std::min(count - done, buf_count_ - buf_pos_);
    std::memcpy(out + done, buffer_.get() + buf_pos_, static_cast<size_t>(n));
    buf_pos_ += n;
    done += n;
  }
  return done;
}

int64_t TIpBufferedStream::Write(const void* buffer, int64_t count) {
  if (stream_ == nullptr) return 0;
  if (count < 1) return count;
  // A block that holds stream data is loaded first, so a partial overwrite keeps the
  // block's other bytes (also when writing starts past the bytes loaded so far).
  if (buf_count_ == 0 && buf_offset_ < size_) FillBuffer();
  AllocateBuffer();
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    // The next block is loaded only if it starts before the end of the data; past that there is
    // nothing to keep.
    if (buf_pos_ >= kBufferSize) NextBlock(buf_offset_ + kBufferSize < size_);
    int64_t n = std::min(count - done, kBufferSize - buf_pos_);
    std::memcpy(buffer_.get() + buf_pos_, in + done, static_cast<size_t>(n));
    dirty_ = true;
    buf_pos_ += n;
    done += n;
    // Overwriting bytes already held changes neither count; only writing past them extends the
    // block and perhaps the stream.
    if (buf_pos_ > buf_count_) {
      buf_count_ = buf_pos_;
      size_ = std::max(size_, buf_offset_ + buf_pos_);
    }
  }
  return count;
}

int64_t TIpBufferedStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (stream_ == nullptr) return 0;
  if (origin == TSeekOrigin::soCurrent && offset == 0) return CurrentPosition();
  int64_t target;
  switch (origin) {
    case TSeekOrigin::soBeginning: target = offset; break;
    case TSeekOrigin::soCurrent: target = CurrentPosition() + offset; break;
    case TSeekOrigin::soEnd: target = size_ + offset; break;
    default: throw EIpBaseException("Invalid seek origin");
  }
  // Positions stay within 0..size_, so seeking cannot extend the stream.
  target = std::clamp<int64_t>(target, 0, size_);
  int64_t block = target - target % kBufferSize;
  // A move within the block keeps the buffer. Otherwise the block is only marked empty, and the
  // next read or write loads it if needed.
  if (block != buf_offset_) {
    if (dirty_) WriteBack();
    buf_count_ = 0;
    buf_offset_ = block;
  }
  buf_pos_ = target - buf_offset_;
  return target;
}

// Reads through the next `term`, adding the bytes before it to `out` unless that is null. The
// terminator is consumed but not added. On false the end was reached, and `out` holds the rest.
bool TIpBufferedStream::ScanTo(char term, std::string* out) {
  if (stream_ == nullptr) return false;
  for (;;) {
    if (CurrentPosition() >= size_) return false;
    if (buf_pos_ >= buf_count_) {
      char ch;
      // This loads the block and also consumes one character, so that one is tested here, outside
      // memchr.
      if (!ReadCharSlow(ch)) return false;
      if (ch == term) return true;
      if (out != nullptr) out->push_back(ch);
      continue;
    }
    int64_t avail = std::min(buf_count_ - buf_pos_, size_ - CurrentPosition());
    const char* start = buffer_.get() + buf_pos_;
    const void* hit = std::memchr(start, term, static_cast<size_t>(avail));
    if (hit != nullptr) {
      int64_t n = static_cast<const char*>(hit) - start;
      if (out != nullptr) out->append(start, static_cast<size_t>(n));
      buf_pos_ += n + 1;
      return true;
    }
    if (out != nullptr) out->append(start, static_cast<size_t>(avail));
    buf_pos_ += avail;
  }
}

// Call it once the buffered bytes are used up, as it overwrites them. The end and a failed read
// both leave a count of 0.
bool TIpByteStream::Refill() {
  count_ = stream_.Read(buffer_, sizeof(buffer_));
  pos_ = 0;
  if (count_ <= 0) {
    count_ = 0;
    return false;
  }
  return true;
}
