/*
 * Walks a byte block with one forward-moving position shared by the reads, so calls must follow
 * the format's order: header, records, trailer.
 */
#include "terminal/aht3_reader.h"

#include <cstring>

bool TAht3Reader::ReadMagic() {
  if (size_ - pos_ < 4 || std::memcmp(data_ + pos_, "AHT3", 4) != 0) return false;
  pos_ += 4;
  return true;
}

bool TAht3Reader::ReadHeader(uint32_t& count) {
  // The subtraction cannot wrap, because pos_ never passes size_.
  if (!ReadMagic() || size_ - pos_ < 4) return false;
  count = static_cast<uint32_t>(data_[pos_]) | static_cast<uint32_t>(data_[pos_ + 1]) << 8 |
          static_cast<uint32_t>(data_[pos_ + 2]) << 16 | static_cast<uint32_t>(data_[pos_ + 3]) << 24;
  pos_ += 4;
  return true;
}

bool TAht3Reader::ReadByte(uint8_t& value) {
  if (pos_ >= size_) return false;
  value = data_[pos_++];
  return true;
}

bool TAht3Reader::ReadString(std::string& text) {
  uint8_t length = 0;
  // On failure the length byte may already be consumed, so a failed read cannot be repeated.
  if (!ReadByte(length) || size_ - pos_ < length) return false;
  text.assign(reinterpret_cast<const char*>(data_ + pos_), length);
  pos_ += length;
  return true;
}

bool TAht3Reader::ReadTrailer() { return ReadMagic(); }
