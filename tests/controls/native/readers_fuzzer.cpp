// Arbitrary bytes as a GIF picture and as a "STR0" table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/gif_frames.h"
#include "controls/str0_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  int count = gif_frames::FrameCount(bytes, copy.size());
  gif_frames::FrameGeometry geometry;
  // Frame 2 is requested only when several frames were counted; otherwise frame 1 is.
  gif_frames::OneFrameGif(bytes, copy.size(), count > 1 ? 2 : 1, geometry);
  // Lookups run only on a table that Check accepted, and ids 0 to 7 are tried whether or not it
  // holds them.
  if (Str0Table::Check(bytes, copy.size()) == Str0Table::Layout::kValid) {
    Str0Table table(bytes, copy.size());
    std::u16string text;
    for (uint32_t id = 0; id < 8; ++id) table.Find(id, text);
  }
  return 0;
}
