/*
 * Keeps the queued bytes contiguous between read_ and write_ in one block: Append advances write_,
 * Remove advances read_. Peek hands out a pointer into that block, so it must be used before the
 * next Append, which may move or replace the bytes.
 */
#include "terminal/byte_queue.h"

#include <cstring>
#include <string>

#include "terminal/terminal_errors.h"

void TaaByteQueue::CheckRequest(size_t count) const {
  if (count > Count())
    throw EIpTerminalError("Not enough data in queue (" + std::to_string(Count()) +
                           " bytes) to satisfy read request (" + std::to_string(count) + " bytes)");
}

void TaaByteQueue::Grow(size_t wanted) {
  size_t capacity = Capacity();
  while (capacity < wanted) capacity *= 2;
  capacity = (capacity + 63) / 64 * 64;
  std::vector<uint8_t> block(2 * capacity);
  if (Count()) std::memcpy(block.data(), block_.data() + read_, Count());
  write_ = Count();
  read_ = 0;
  block_ = std::move(block);
}

void TaaByteQueue::Append(const uint8_t* data, size_t count) {
  if (count == 0) return;
  if (Count() + count > Capacity()) Grow(Count() + count);
  if (write_ + count > block_.size()) {  // room only at the front: move the queued bytes there
    // The total fits the capacity, half the block, so the move always makes room: with read_ 100,
    // write_ 120 and 20 bytes to add to a 128-byte block, write_ drops to 20.
    std::memmove(block_.data(), block_.data() + read_, Count());
    write_ = Count();
    read_ = 0;
  }
  std::memcpy(block_.data() + write_, data, count);
  write_ += count;
}

const uint8_t* TaaByteQueue::Peek(size_t count) const {
  CheckRequest(count);
  return block_.data() + read_;
}

void TaaByteQueue::Remove(size_t count) {
  CheckRequest(count);
  read_ += count;
  if (read_ == write_) read_ = write_ = 0;
}
