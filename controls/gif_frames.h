// The frames of a GIF picture as the tool-tip pictures see them: a frame starts where a
// graphic-control extension (0x21 0xF9 0x04) is followed, five bytes on, by an image
// descriptor (0x2C). Window-free and bounded: no byte outside the data is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gif_frames {

// The data begins "GIF8" (and holds more than four bytes).
bool IsGif(const uint8_t* data, size_t size);

// Number of frames; -1 when the data is not a GIF.
int FrameCount(const uint8_t* data, size_t size);

struct FrameGeometry {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  uint16_t screen_width = 0, screen_height = 0;
};

// A GIF that shows frame `frame` (1-based) first: the header and everything before the
// first frame, followed by frames `frame` to the last. A frame number outside 1 ..
// FrameCount is clamped into it. `geometry` receives the screen size and the chosen
// frame's position and size (0 where the data ends before them).
std::vector<uint8_t> OneFrameGif(const uint8_t* data, size_t size, int frame, FrameGeometry& geometry);

}  // namespace gif_frames
