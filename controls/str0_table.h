// A "STR0" string table as stored in the program: the signature "STR0", the entry count,
// the entries sorted by id (id, byte offset of the text, length in UTF-16 units), then
// the UTF-16LE texts. Window-free: it reads a block of bytes and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Str0Table {
 public:
  enum class Layout { kValid, kNotStr0, kDamaged };
  // Whether the block is a table whose every entry and text lies inside it. Only a valid
  // table may be searched.
  static Layout Check(const uint8_t* data, size_t size);

  // `data` must hold a valid table and outlive this object.
  Str0Table(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t Count() const;
  // Binary search by id; false when the table has no such id.
  bool Find(uint32_t id, std::u16string& text) const;

 private:
  const uint8_t* data_;
  size_t size_;
};
