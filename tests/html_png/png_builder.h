// PNG files made by the tests: chunks with their CRCs, zlib-compressed rows, and test
// images of any colour type and bit depth, filtered row by row and interlaced on demand.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Bytes given as numbers.
std::string Bytes(std::initializer_list<int> values);
std::string PngSignature();
std::string PngChunk(const std::string& type, const std::string& data);
// The 13 bytes of an IHDR chunk.
std::string PngHeaderData(uint32_t width, uint32_t height, int bit_depth, int color_type, int interlace = 0);
std::string Zlib(const std::string& raw);
// Signature + IHDR + the chunks given + IDAT of `raw` compressed + IEND.
std::string PngFile(uint32_t width, uint32_t height, int bit_depth, int color_type, const std::string& raw,
                    const std::vector<std::string>& chunks_before_data = {}, int interlace = 0);

// A picture as samples: `channels` samples a pixel, each below 2^bit_depth.
struct TestImage {
  uint32_t width = 0, height = 0;
  int bit_depth = 8, color_type = 0;
  std::vector<uint16_t> samples;
  unsigned Channels() const;
  uint16_t Sample(uint32_t x, uint32_t y, unsigned channel) const {
    return samples[(static_cast<size_t>(y) * width + x) * Channels() + channel];
  }
};

// Random samples (a fixed seed per call).
TestImage RandomImage(uint32_t width, uint32_t height, int bit_depth, int color_type, uint32_t seed);
// The image's rows, each with its filter byte (filter of row r: (r + first_filter) % 5
// counted over all rows written), of the whole image or of its seven Adam7 passes.
std::string EncodeRows(const TestImage& image, bool interlaced, int first_filter = 0);
