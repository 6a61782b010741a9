// The terminal control's receive queue: bytes appended at the end and taken from the
// front. The block is twice the capacity; the capacity is a multiple of 64, starts at 64
// and doubles until appended data fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TaaByteQueue {
 public:
  TaaByteQueue() : block_(2 * 64) {}

  size_t Count() const { return write_ - read_; }
  size_t Capacity() const { return block_.size() / 2; }
  void Append(const uint8_t* data, size_t count);
  // The first `count` bytes; raises "Not enough data in queue (%s bytes) to satisfy read
  // request (%s bytes)" when fewer are queued.
  const uint8_t* Peek(size_t count) const;
  void Remove(size_t count);
  void Clear() { read_ = write_ = 0; }

 private:
  void Grow(size_t wanted);
  void CheckRequest(size_t count) const;

  size_t read_ = 0;
  size_t write_ = 0;
  std::vector<uint8_t> block_;
};
