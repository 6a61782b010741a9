// The image data of a PNG turned into pixels while they are inflated: only a set of rows
// (up to 128 KB, at least one row) and the row above it are kept, and the seven passes
// of an interlaced image are taken one after another, each pixel written straight to its
// place in the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
  // each change of filter), each ended by a zero byte.
  PngRowStream(const PngImageLayout& layout, const PngPixels& pixels, const PngPixelConverter& converter,
               std::string* log);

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
  static constexpr size_t kRowSetBytes = 128 * 1024;

  // Moves to the first pass from `pass` on that has pixels, or past the last.
  void StartPass(int pass);
  template <class... A>
  void LogF(const char* format, A... args) {
    PngLineBuffer line;
    log_->append(PngFormatLine(line, format, args...));
    log_->push_back('\0');
  }
  // Logs the lines of the passes up to `last` not logged yet.
  void LogPassesThrough(int last);
  // Unfilters a row (filter byte first) and writes its pixels.
  void FinishRow(uint8_t* row);
  // Finishes the whole rows inflated into the set.
  void FinishRows();

  PngImageLayout layout_;
  PngPixels pixels_;
  const PngPixelConverter& converter_;
  std::string* log_;
  PngInflater inflater_;
  size_t bpp_;
  uint64_t data_left_;  // bytes of the rows not inflated yet
  std::unique_ptr<uint8_t[]> set_;
  size_t set_size_ = 0;
  size_t filled_ = 0;  // bytes of set_ inflated and not finished
  std::unique_ptr<uint8_t[]> rows_above_;
  uint8_t* zero_row_ = nullptr;        // above a pass's first row
  uint8_t* above_ = nullptr;           // a row kept aside
  const uint8_t* previous_ = nullptr;  // the row above the next, unfiltered
  int passes_;
  int pass_ = 0;
  int logged_passes_ = 0;
  uint32_t pass_width_ = 0, pass_height_ = 0, pass_row_ = 0;
  size_t pass_row_bytes_ = 0;
  bool first_row_ = true;
  uint8_t previous_filter_ = 0;
  bool stuck_ = false;
};
