// Memory streams: bytes in a growing buffer.
#include <algorithm>
#include <cstring>

#include "framework/checked.h"
#include "framework/streams.h"

int64_t TCustomMemoryStream::Read(void* buffer, int64_t count) {
  // Seek doesn't check its result against the size, so the position may lie outside the data; such
  // a read gives 0 bytes.
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  // Near the end the read is short: size 10, position 8 and count 5 give 2.
  int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: position_ = offset; break;
    case TSeekOrigin::soCurrent: position_ = checked::Add(position_, offset); break;
    case TSeekOrigin::soEnd: position_ = checked::Add(size_, offset); break;
  }
  return position_;
}

// Writes size_ bytes from the start, wherever position_ is, and leaves out the spare room in
// data_.
void TCustomMemoryStream::SaveToStream(TStream& stream) { stream.WriteBuffer(data_.data(), size_); }

void TCustomMemoryStream::SaveToFile(const std::string& file_name) {
  TFileStream stream(file_name, fmCreate);
  SaveToStream(stream);
}

// Writing past the end grows the stream; a gap is filled with zeros.
int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || position_ < 0) return 0;
  int64_t end = checked::Add(position_, count);
  // Must come before the copy, as growing may move the buffer.
  if (end > size_) SetSize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  auto wanted = checked::Cast<size_t>(size);
  if (wanted > data_.size()) {
    // data_.size() is the room and size_ the length in use. Growing by half keeps small appends
    // cheap: from 100 bytes, a wish for 101 makes room for 150.
    size_t capacity = std::max(wanted, data_.size() + data_.size() / 2);
    try {
      data_.resize(capacity);
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory("Out of memory");
    }
  } else if (size < size_) {
    // Bytes past size_ are kept zero, so growing again within the room shows zeros and not old
    // data.
    std::fill(data_.begin() + static_cast<std::ptrdiff_t>(wanted), data_.begin() + static_cast<std::ptrdiff_t>(size_), 0);
  }
  size_ = size;
  if (position_ > size_) position_ = size_;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  size_ = 0;
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  int64_t size = stream.Size();
  // Makes the room first, because ReadBuffer writes straight into data_.
  SetSize(size);
  if (size > 0) stream.ReadBuffer(data_.data(), size);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}
