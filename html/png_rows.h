// The PNG decoder's rows: reversing a row's filter, and turning a row of samples into
// 32-bit pixels (blue, green, red, 0) with the palette, grey scaling and gamma table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdarg>
#include <string>
#include <string_view>

// A line of the decoder's log, printf-formatted: %d %u %X %llu %s %.2f. PngFormatLine
// writes it into `line` (cut at its size) and returns it.
struct PngLineBuffer {
  char text[512];
};
std::string_view PngFormatLine(PngLineBuffer& line, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string PngPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

struct PngPaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, alpha = 255;
};

// Reverses one row's filter in place (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth). `prev`
// is the row above in the same pass, already unfiltered, or all zero for the first row;
// `bpp` is the byte distance to the left neighbour. Other filter types leave the row.
void UnfilterPngRow(uint8_t filter, uint8_t* row, const uint8_t* prev, size_t length, size_t bpp);

// The byte distance to the left neighbour: 1 below 8 bits, else the bytes of a pixel.
size_t PngBytesPerPixel(uint8_t color_type, uint8_t bit_depth);
// Samples a pixel has: 1 grey or palette, 2 grey with alpha, 3 RGB, 4 RGBA; 0 for other types.
unsigned PngChannels(uint8_t color_type);
// Whether the bit depth is one the colour type allows.
bool PngDepthAllowed(uint8_t color_type, uint8_t bit_depth);

class PngPixelConverter {
 public:
  // `transparent_color` (red in the low byte) is written for palette entries of alpha 0
  // when `transparent` is set; `gamma` is a table for each channel, or nullptr.
  PngPixelConverter(uint8_t color_type, uint8_t bit_depth, const PngPaletteEntry* palette, bool transparent,
                    uint32_t transparent_color, const uint8_t* gamma);

  // Converts `count` pixels of a row (without its filter byte) and writes them to
  // dst[0], dst[step], dst[2 * step], ...
  void ConvertRow(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const;

 private:
  template <unsigned kBits>
  void ConvertIndexed(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const;
  template <unsigned kBytesPerPixel, unsigned kSampleBytes>
  void ConvertColor(const uint8_t* src, size_t count, uint32_t* dst, size_t step) const;

  uint8_t color_type_;
  uint8_t bit_depth_;
  bool use_gamma_ = false;
  uint8_t gamma_[256];
  // Palette entries, or the colours of the grey values, as pixels.
  uint32_t lookup_[256];
};
