// Line sizes of the VT100 emulator, one byte per row of its buffer: 0 normal, 1 the top
// and 2 the bottom half of a double-height pair, 3 double width. The array follows the
// buffer's row count bottom-aligned, and scrolls with the buffer's bands.
#pragma once

#include <cstdint>
#include <vector>

class TIpTerminalBuffer;

enum : uint8_t { kLineNormal = 0, kLineDoubleTop = 1, kLineDoubleBottom = 2, kLineDoubleWidth = 3 };

class TIpLineAttrArray {
 public:
  explicit TIpLineAttrArray(TIpTerminalBuffer& buffer);

  // Screen rows (1 = top screen row); a row outside the array reads 0 and ignores writes.
  uint8_t GetLineAttr(int row);
  void SetLineAttr(int row, uint8_t value);
  // Scrolls the band like the buffer's grids; freed entries become 0.
  void ScrollLineAttrs(int count, int first_row, int last_row);
  void Clear();

 private:
  void Follow();
  // -1 outside the array.
  int Index(int row) const;

  std::vector<uint8_t> attrs_;
  TIpTerminalBuffer& buffer_;
};
