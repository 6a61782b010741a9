// The image data of a PNG turned into pixels while they are inflated: only the row being
// filled and the row above it are kept, and the seven passes of an interlaced image are
// taken one after another, each pixel written straight to its place in the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/png_inflate.h"
#include "html/png_rows.h"

// Where the rows of the picture are: four bytes a pixel, row 0 at the top; stride is the
// distance in bytes from a row to the next (negative for a bottom-up bitmap).
struct PngPixels {
  uint8_t* top_row = nullptr;
  ptrdiff_t stride = 0;
};

struct PngImageLayout {
  uint32_t width = 0, height = 0;
  uint8_t color_type = 0, bit_depth = 0;
  bool interlaced = false;
};

class PngRowStream {
 public:
  // `log`, when given, receives the unfiltering's lines (the first filter, the passes,
  // each change of filter).
  PngRowStream(const PngImageLayout& layout, const PngPixels& pixels, const PngPixelConverter& converter,
               std::vector<std::string>* log);

  // Inflates the compressed bytes and writes the rows they complete. Once every row is
  // written, what follows is only checked up to the stream's checksum, never inflated
  // into memory. Damaged data raise EZDecompressionError.
  void Feed(const uint8_t* data, size_t size);
  // Whether more compressed data can still matter.
  bool WantsData() const { return !stuck_ && !inflater_.Ended(); }
  bool Complete() const { return pass_ >= passes_; }
  bool StreamEnded() const { return inflater_.Ended(); }
  // The bytes of a row `width` pixels wide, without its filter byte.
  static uint64_t RowBytes(const PngImageLayout& layout, uint64_t width);
  // The bytes of all rows with their filter bytes (the inflated size of a whole image).
  static uint64_t DataSize(const PngImageLayout& layout);

 private:
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  // Moves to the first pass from `pass` on that has pixels, or past the last.
  void StartPass(int pass);
  // Logs the lines of the passes up to `last` not logged yet.
  void LogPassesThrough(int last);
  void FinishRow();

  PngImageLayout layout_;
  PngPixels pixels_;
  const PngPixelConverter& converter_;
  std::vector<std::string>* log_;
  PngInflater inflater_;
  size_t bpp_;
  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* row_ = nullptr;    // filter byte and the row's bytes
  uint8_t* above_ = nullptr;  // the row above, unfiltered (all zero for a pass's first)
  size_t filled_ = 0;         // bytes of row_ inflated so far
  int passes_;
  int pass_ = 0;
  int logged_passes_ = 0;
  uint32_t pass_width_ = 0, pass_height_ = 0, pass_row_ = 0;
  size_t pass_row_bytes_ = 0;
  bool first_row_ = true;
  uint8_t previous_filter_ = 0;
  bool stuck_ = false;
};
