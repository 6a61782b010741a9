/*
 * Finds frames by testing each byte position for the start pattern, without decoding the blocks
 * between. FrameCount counts the matches, and OneFrameGif uses the same test to leave out the
 * frames before the chosen one.
 */
#include "controls/gif_frames.h"

#include <algorithm>

namespace gif_frames {

namespace {

constexpr size_t kDescriptorDistance = 8;  // from the extension's 0x21 to the descriptor's 0x2C

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Needs p < size from the caller; the size test must stay ahead of the reads further on.
bool FrameStartsAt(const uint8_t* data, size_t size, size_t p) {
  return data[p] == 0x21 && size > p + 9 && data[p + 1] == 0xF9 && data[p + 2] == 0x04 &&
         data[p + kDescriptorDistance] == 0x2C;
}

}  // namespace

bool IsGif(const uint8_t* data, size_t size) {
  return size > 4 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8';
}

int FrameCount(const uint8_t* data, size_t size) {
  if (!IsGif(data, size)) return -1;
  int count = 0;
  for (size_t p = 0; p < size; ++p) {
    if (FrameStartsAt(data, size, p) && count < INT32_MAX) ++count;
  }
  return count;
}

std::vector<uint8_t> OneFrameGif(const uint8_t* data, size_t size, int frame, FrameGeometry& geometry) {
  geometry = FrameGeometry();
  if (size >= 10) {
    geometry.screen_width = ReadU16(data + 6);
    geometry.screen_height = ReadU16(data + 8);
  }
  int count = FrameCount(data, size);
  // A count of -1 or 0 still leaves the valid range 1 to 1.
  frame = std::clamp(frame, 1, std::max(count, 1));
  std::vector<uint8_t> out;
  out.reserve(size);
  int counter = 1;
  bool copy = true;
  for (size_t p = 0; p < size; ++p) {
    if (FrameStartsAt(data, size, p)) {
      // The descriptor's left, top, width and height follow its 0x2C byte.
      size_t fields = p + kDescriptorDistance + 1;
      if (counter == frame && size >= fields + 8) {
        geometry.left = ReadU16(data + fields);
        geometry.top = ReadU16(data + fields + 2);
        geometry.width = ReadU16(data + fields + 4);
        geometry.height = ReadU16(data + fields + 6);
      }
      ++counter;
      // For frame 3 the counter becomes 2, 3 and 4 at the first three starts, so copying stops at
      // the first and resumes at the third. For frame 1 it never stops.
      copy = frame < counter;
    }
    if (copy) out.push_back(data[p]);
  }
  return out;
}

}  // namespace gif_frames
