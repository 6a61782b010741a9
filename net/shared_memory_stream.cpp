#include "net/shared_memory_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/checked.h"

void TIpSharedMemoryStream::ShareWindow(const TIpSharedMemoryStream& source, size_t offset, size_t length) {
  offset = std::min(offset, static_cast<size_t>(source.size_));
  length = std::min(length, static_cast<size_t>(source.size_) - offset);
  data_ = source.data_;
  base_ = source.base_ + offset;
  size_ = static_cast<int64_t>(length);
  position_ = 0;
}

const char* TIpSharedMemoryStream::Data() const {
  static const char kEmpty = 0;
  return data_ ? data_->data() + base_ : &kEmpty;
}

void TIpSharedMemoryStream::Own(size_t capacity) {
  if (data_ && data_.use_count() == 1 && base_ == 0) {
    if (capacity > data_->size()) {
      try {
        data_->resize(std::max(capacity, data_->size() + data_->size() / 2));
      } catch (const std::bad_alloc&) {
        throw EOutOfMemory("Out of memory");
      }
    }
    return;
  }
  auto own = std::make_shared<std::vector<char>>();
  try {
    own->resize(std::max(capacity, static_cast<size_t>(size_)));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory("Out of memory");
  }
  if (size_ > 0) std::memcpy(own->data(), Data(), static_cast<size_t>(size_));
  data_ = std::move(own);
  base_ = 0;
}

char* TIpSharedMemoryStream::MutableData() {
  Own(static_cast<size_t>(size_));
  return data_->data();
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
  if (position_ > size_) std::memset(data_->data() + size_, 0, static_cast<size_t>(position_ - size_));
  std::memcpy(data_->data() + position_, buffer, static_cast<size_t>(count));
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
  if (size > size_) std::memset(data_->data() + size_, 0, static_cast<size_t>(size - size_));
  size_ = size;
  if (position_ > size_) position_ = size_;
}
