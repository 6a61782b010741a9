/*
 * Implements a memory stream over a reference-counted buffer that several streams can view at
 * different offsets. Reads go straight to the shared bytes, while changes to them first pass
 * through Own, which gives the stream a private buffer. Size and position belong to each stream;
 * only the buffer is shared.
 */
#include "net/shared_memory_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/checked.h"

void TIpSharedMemoryStream::ShareWindow(const TIpSharedMemoryStream& source, size_t offset, size_t length) {
  // Offset is clamped first so that the subtraction below cannot wrap: with 100 bytes, offset 90
  // and length 50 give a window of 10, and offset 200 gives an empty one.
  offset = std::min(offset, static_cast<size_t>(source.size_));
  length = std::min(length, static_cast<size_t>(source.size_) - offset);
  data_ = source.data_;
  base_ = source.base_ + offset;
  size_ = static_cast<int64_t>(length);
  position_ = 0;
}

const char* TIpSharedMemoryStream::Data() const {
  static const char kEmpty = 0;
  return data_ ? data_->bytes.get() + base_ : &kEmpty;
}

// Afterwards the buffer is unshared, starts at base 0 and holds at least capacity bytes. A window
// with a nonzero base is copied even when it is the last holder.
void TIpSharedMemoryStream::Own(size_t capacity) {
  const bool own = data_ && data_.use_count() == 1 && base_ == 0;
  if (own && capacity <= data_->capacity) return;
  // Growing: at least by half, so that writing line after line copies each byte a few
  // times at most.
  size_t room = capacity;
  // A full 100-byte buffer asked for 101 grows to 150.
  if (own) room = std::max(capacity, data_->capacity + data_->capacity / 2);
  room = std::max(room, static_cast<size_t>(size_));
  auto fresh = std::make_shared<TBuffer>();
  try {
    fresh->bytes.reset(new char[room]);
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  fresh->capacity = room;
  // Data() still reads the old buffer here, so data_ and base_ may change only after the copy.
  if (size_ > 0) std::memcpy(fresh->bytes.get(), Data(), static_cast<size_t>(size_));
  data_ = std::move(fresh);
  base_ = 0;
}

char* TIpSharedMemoryStream::MutableData() {
  Own(static_cast<size_t>(size_));
  return data_->bytes.get();
}

void TIpSharedMemoryStream::Empty() {
  // A shared buffer is let go rather than reused, since windows may still be reading it.
  if (!(data_ && data_.use_count() == 1 && base_ == 0)) {
    data_.reset();
    base_ = 0;
  }
  size_ = 0;
  position_ = 0;
}

int64_t TIpSharedMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, Data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TIpSharedMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  int64_t end = checked::Add(position_, count);
  Own(checked::Cast<size_t>(std::max(end, size_)));
  char* bytes = data_->bytes.get();
  // A write beyond the end fills the gap, whose bytes are uninitialised: size 10 and position 15
  // zero bytes 10 to 14.
  if (position_ > size_) std::memset(bytes + size_, 0, static_cast<size_t>(position_ - size_));
  std::memcpy(bytes + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  size_ = std::max(size_, end);
  return count;
}

int64_t TIpSharedMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ = checked::Add(position_, offset); break;
    case TSeekOrigin::soEnd: position_ = checked::Add(size_, offset); break;
  }
  return position_;
}

void TIpSharedMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  if (size == size_) return;
  Own(checked::Cast<size_t>(size));
  if (size > size_) std::memset(data_->bytes.get() + size_, 0, static_cast<size_t>(size - size_));
  size_ = size;
  if (position_ > size_) position_ = size_;
}
