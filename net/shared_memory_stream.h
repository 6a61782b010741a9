// TIpSharedMemoryStream: a memory stream whose bytes can be shared, copy-on-write. A
// stream made as a window onto another's bytes reads them in place and takes a copy of
// its own only when it is written to. A decoded message's parts are windows onto the
// message text, so decoding copies no body bytes and a large message is held once.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "framework/streams.h"

class TIpSharedMemoryStream : public TStream {
 public:
  TIpSharedMemoryStream() = default;

  // Makes this stream a window onto Length bytes of Source from Offset (clamped to
  // Source's size), positioned at 0.
  void ShareWindow(const TIpSharedMemoryStream& source, size_t offset, size_t length);

  int64_t Read(void* buffer, int64_t count) override;
  // Writing to shared bytes first copies them.
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t size) override;

  // The bytes (Size() of them); valid until the stream is written to.
  const char* Data() const;
  std::string_view Bytes() const { return std::string_view(Data(), static_cast<size_t>(size_)); }
  // The bytes to write into, this stream's own (a shared buffer is copied first).
  char* MutableData();
  // Size 0, position 0. A buffer no window shares is kept for the next bytes, so that a
  // stream refilled message after message allocates (and the system zeroes) no new memory.
  void Empty();

 private:
  // Capacity bytes; those past the stream's size are not initialised.
  struct TBuffer {
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
  };
  void Own(size_t capacity);
  std::shared_ptr<TBuffer> data_;
  size_t base_ = 0;  // where this stream's bytes begin in data_
  int64_t size_ = 0;
  int64_t position_ = 0;
};
