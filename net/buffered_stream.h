// TIpBufferedStream reads and writes another stream through one 4096-byte block,
// written back lazily (on a block change, SetStream, FreeStream, Flush or destruction).
// TIpByteStream is a minimal forward byte reader with a 1024-byte buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/streams.h"
#include "net/ip_base.h"

class TIpBufferedStream : public TStream {
 public:
  static constexpr int64_t kBufferSize = 4096;

  // Raises EIpBaseException "Stream not assigned" for a null stream. The inner stream
  // is borrowed, not owned (FreeStream frees it on request).
  explicit TIpBufferedStream(TStream* stream);
  // Without an inner stream: every operation is a no-op until SetStream.
  TIpBufferedStream();
  ~TIpBufferedStream() override;

  TStream* Stream() const { return stream_; }
  // Writes back a dirty block to the old stream, then takes the new one and resets.
  void SetStream(TStream* stream);
  // Writes back a dirty block, frees the inner stream and forgets it.
  void FreeStream();
  // Writes back a dirty block now (so the inner stream holds every byte written).
  void Flush();

  // The next byte, or false at the end.
  bool ReadChar(char& ch) {
    if (buf_pos_ < buf_count_ && buf_offset_ + buf_pos_ < size_) {
      ch = buffer_[static_cast<size_t>(buf_pos_++)];
      return true;
    }
    return ReadCharSlow(ch);
  }

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Targets are clamped to 0..Size; raises "Invalid seek origin" for an unknown origin.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  // Size := the inner stream's size, buffer empty, position 0. A dirty block is dropped.
  virtual void Reset();

 protected:
  int64_t CurrentPosition() const { return buf_offset_ + buf_pos_; }
  int64_t KnownSize() const { return size_; }
  // Scans forward for `term` from the current position, appending the bytes before it
  // to `out` (when given). Stops after the terminator (true) or at the end (false).
  bool ScanTo(char term, std::string* out);

 private:
  bool ReadCharSlow(char& ch);
  void AllocateBuffer();
  void FillBuffer();
  void WriteBack();
  void NextBlock(bool fill);

  int64_t buf_count_ = 0;
  std::unique_ptr<char[]> buffer_;
  int64_t buf_offset_ = 0;
  int64_t buf_pos_ = 0;
  bool dirty_ = false;
  int64_t size_ = 0;
  TStream* stream_ = nullptr;
};

class TIpByteStream : public TObject {
 public:
  explicit TIpByteStream(TStream& stream) : stream_(stream) {}
  // The next byte of the source, or false at its end.
  bool ReadByte(uint8_t& b) {
    if (pos_ >= count_ && !Refill()) return false;
    b = buffer_[pos_++];
    return true;
  }
  int64_t Position() { return stream_.Position() - count_ + pos_; }
  int64_t Size() { return stream_.Size(); }

 private:
  bool Refill();
  TStream& stream_;
  int64_t count_ = 0;
  int64_t pos_ = 0;
  uint8_t buffer_[1024];
};
