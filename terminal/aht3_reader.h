// Reading the "AHT3" table format of the key map and character-set resources: the magic
// "AHT3", a little-endian record count, the records (strings as a length byte and that many
// bytes), and the magic again. Every read is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TAht3Reader {
 public:
  TAht3Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // The leading magic and the record count; false when either is missing.
  bool ReadHeader(uint32_t& count);
  bool ReadString(std::string& text);
  bool ReadByte(uint8_t& value);
  // The trailing magic.
  bool ReadTrailer();

 private:
  bool ReadMagic();
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
