/*
 * Checks a block of bytes against the STR0 layout and looks texts up in it by id. Check must
 * accept the block before Count or Find read it, because they take the header and entry positions
 * as given. Find also relies on ascending ids, which Check does not test.
 */
#include "controls/str0_table.h"

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kEntrySize = 12;

// Puts the bytes together low byte first, so the address needs no alignment: 02 01 00 00 gives
// 258.
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

Str0Table::Layout Str0Table::Check(const uint8_t* data, size_t size) {
  if (size < 4 || data[0] != 'S' || data[1] != 'T' || data[2] != 'R' || data[3] != '0') return Layout::kNotStr0;
  if (size < kHeaderSize) return Layout::kDamaged;
  uint64_t count = ReadU32(data + 4);
  // Dividing avoids an overflowing product: 32 bytes leave 24 after the header, so at most 2
  // entries.
  if (count > (size - kHeaderSize) / kEntrySize) return Layout::kDamaged;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + kHeaderSize + i * kEntrySize;
    uint64_t offset = ReadU32(entry + 4);
    uint64_t bytes = uint64_t{ReadU32(entry + 8)} * 2;
    if (offset > size || bytes > size - offset) return Layout::kDamaged;
  }
  return Layout::kValid;
}

uint32_t Str0Table::Count() const { return ReadU32(data_ + 4); }

bool Str0Table::Find(uint32_t id, std::u16string& text) const {
  // Signed bounds let high become -1, as for an empty table.
  int64_t low = 0, high = int64_t{Count()} - 1;
  while (low <= high) {
    int64_t mid = (low + high) / 2;
    const uint8_t* entry = data_ + kHeaderSize + static_cast<size_t>(mid) * kEntrySize;
    uint32_t entry_id = ReadU32(entry);
    if (entry_id == id) {
      uint64_t offset = ReadU32(entry + 4);
      uint32_t length = ReadU32(entry + 8);
      if (offset + uint64_t{length} * 2 > size_) return false;  // Check refuses such tables
      const uint8_t* units = data_ + offset;
      text.resize(length);
      for (uint32_t i = 0; i < length; ++i) {
        text[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
      }
      return true;
    }
    if (entry_id < id) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return false;
}
