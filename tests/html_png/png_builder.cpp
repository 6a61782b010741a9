/*
 * Builds PNG files in memory from raw samples. RandomImage fills a TestImage, EncodeRows packs and
 * filters its rows, and PngFile compresses that result and wraps it in chunks between the
 * signature and the end chunk. PngFile takes the row bytes as they come, so the caller must give
 * it the same size, depth, colour type and interlacing that EncodeRows worked with.
 */
#include "tests/html_png/png_builder.h"

#include <zlib.h>

#include <cstdlib>
#include <random>

namespace {

std::string BigEndian32(uint32_t v) {
  return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                     static_cast<char>(v)};
}

// Predicts a byte from its left neighbour a, the one above b and the upper left c. Working in int
// keeps a + b from wrapping at 256.
int Predict(int filter, int a, int b, int c) {
  switch (filter) {
    case 1: return a;
    case 2: return b;
    case 3: return (a + b) / 2;
    case 4: {
      // Picks the neighbour nearest to a + b - c, ties going to a, then b. For a = 10, b = 20, c =
      // 15 the estimate is 15, the distances are 5, 5 and 0, and c is returned.
      int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default: return 0;
  }
}

// The packed bytes of a row of pixels x0, x0 + dx, ... of row y.
std::string PackRow(const TestImage& image, uint32_t y, uint32_t x0, uint32_t dx) {
  std::string bytes;
  unsigned bits = 0, used = 0;
  for (uint32_t x = x0; x < image.width; x += dx) {
    for (unsigned c = 0; c < image.Channels(); ++c) {
      uint16_t s = image.Sample(x, y, c);
      if (image.bit_depth == 16) {
        bytes += static_cast<char>(s >> 8);
        bytes += static_cast<char>(s & 0xFF);
      } else if (image.bit_depth == 8) {
        bytes += static_cast<char>(s);
      } else {
        // Depths 1, 2 and 4 divide 8, so a byte fills exactly and no sample straddles two.
        bits = (bits << image.bit_depth) | s;
        used += image.bit_depth;
        if (used == 8) {
          bytes += static_cast<char>(bits);
          bits = used = 0;
        }
      }
    }
  }
  // The last byte is padded with zero bits on the right: 2-bit samples 1, 2, 3 give 011011, stored
  // as 0x6C.
  if (used) bytes += static_cast<char>(bits << (8 - used));
  return bytes;
}

}  // namespace

unsigned TestImage::Channels() const {
  switch (color_type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

std::string PngSignature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

std::string PngChunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  // The CRC covers the type and the data, while the length field in front counts the data alone.
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(static_cast<uint32_t>(crc));
}

std::string PngHeaderData(uint32_t width, uint32_t height, int bit_depth, int color_type, int interlace) {
  return BigEndian32(width) + BigEndian32(height) +
         std::string{static_cast<char>(bit_depth), static_cast<char>(color_type), 0, 0, static_cast<char>(interlace)};
}

std::string Zlib(const std::string& raw) {
  // Starts as the upper bound for the buffer; compress2 replaces it with the real length, to which
  // the string is then cut.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  out.resize(size);
  return out;
}

std::string PngFile(uint32_t width, uint32_t height, int bit_depth, int color_type, const std::string& raw,
                    const std::vector<std::string>& chunks_before_data, int interlace) {
  std::string file = PngSignature() + PngChunk("IHDR", PngHeaderData(width, height, bit_depth, color_type, interlace));
  for (const std::string& chunk : chunks_before_data) file += chunk;
  return file + PngChunk("IDAT", Zlib(raw)) + PngChunk("IEND", "");
}

TestImage RandomImage(uint32_t width, uint32_t height, int bit_depth, int color_type, uint32_t seed) {
  TestImage image;
  image.width = width;
  image.height = height;
  image.bit_depth = bit_depth;
  image.color_type = color_type;
  // The generator's sequence is fixed by the C++ standard, so a seed gives the same image on every
  // run.
  std::mt19937 random(seed);
  image.samples.resize(static_cast<size_t>(width) * height * image.Channels());
  for (uint16_t& s : image.samples) s = static_cast<uint16_t>(random() & ((1u << bit_depth) - 1));
  return image;
}

std::string EncodeRows(const TestImage& image, bool interlaced, int first_filter) {
  // Each pass is first column, first row, column step, row step.
  static const uint32_t kAdam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t kWhole[1][4] = {{0, 0, 1, 1}};
  // Filters look back one whole pixel in bytes, or one byte when pixels are smaller than that.
  size_t bpp = image.bit_depth < 8 ? 1 : image.Channels() * image.bit_depth / 8;
  std::string out;
  int row_count = 0;
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    const uint32_t* pass = interlaced ? kAdam7[p] : kWhole[0];
    // A pass without pixels writes nothing, not even filter bytes: a 1 x 1 image has only the
    // first pass.
    if (pass[0] >= image.width || pass[1] >= image.height) continue;
    // Starts afresh for each pass, whose first row is predicted from a row of zeros.
    std::string prev;
    for (uint32_t y = pass[1]; y < image.height; y += pass[3]) {
      std::string row = PackRow(image, y, pass[0], pass[2]);
      if (prev.empty()) prev.assign(row.size(), '\0');
      int filter = (row_count++ + first_filter) % 5;
      std::string filtered(1, static_cast<char>(filter));
      for (size_t i = 0; i < row.size(); ++i) {
        int a = i >= bpp ? static_cast<uint8_t>(row[i - bpp]) : 0;
        int b = static_cast<uint8_t>(prev[i]);
        int c = i >= bpp ? static_cast<uint8_t>(prev[i - bpp]) : 0;
        // Predictions use the unfiltered bytes, and the difference wraps modulo 256: 3 - 10 is
        // stored as 249.
        filtered += static_cast<char>(static_cast<uint8_t>(row[i]) - Predict(filter, a, b, c));
      }
      out += filtered;
      prev = row;
    }
  }
  return out;
}
