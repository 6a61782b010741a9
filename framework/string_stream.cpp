// String streams: bytes in a std::string, position kept inside it.
#include <algorithm>
#include <cstring>

#include "framework/checked.h"
#include "framework/streams.h"

// Gives a string the byte stream interface, with reads, writes and seeks sharing one position
// between 0 and the string's length. Reads stop short at the end, while writes overwrite in place
// and lengthen the string when they run past it.
int64_t TStringStream::Read(void* buffer, int64_t count) {
  int64_t size = static_cast<int64_t>(data_.size());
  if (count <= 0 || position_ >= size) return 0;
  int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TStringStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto end = checked::Cast<size_t>(checked::Add(position_, count));
  // Writing 4 bytes at position 3 of "abcde" gives end 7: the string grows to 7 and "de" is
  // overwritten.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = static_cast<int64_t>(end);
  return count;
}

// The position stays within the string.
int64_t TStringStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t size = static_cast<int64_t>(data_.size());
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size;
  int64_t target = checked::Add(base, offset);
  // With 10 bytes, -3 from the end gives 7 and -20 gives 0.
  position_ = std::clamp<int64_t>(target, 0, size);
  return position_;
}

void TStringStream::SetSize(int64_t size) {
  data_.resize(checked::Cast<size_t>(size));
  // Shrinking pulls the position back, which keeps size - position_ in ReadString from going
  // negative.
  position_ = std::min(position_, static_cast<int64_t>(data_.size()));
}

std::string TStringStream::ReadString(int64_t count) {
  int64_t size = static_cast<int64_t>(data_.size());
  int64_t n = std::clamp<int64_t>(count, 0, size - position_);
  std::string out = data_.substr(static_cast<size_t>(position_), static_cast<size_t>(n));
  position_ += n;
  return out;
}
