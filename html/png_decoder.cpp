#include "html/png_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "html/png_inflate.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Chunk data are read in pieces of this size, so that a chunk's stated length never
// allocates more than the file holds.
constexpr size_t kReadPiece = 16384;
// zlib inflates at most 1032 bytes from one compressed byte: image data that cannot
// possibly fill the picture are refused before anything is allocated for it.
constexpr uint64_t kMaxInflateRatio = 1040;

struct PassLayout {
  uint32_t x0, y0, dx, dy;
};
constexpr PassLayout kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
constexpr PassLayout kWholeImage = {0, 0, 1, 1};

std::string Printf(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  return std::string(buffer, n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), sizeof(buffer) - 1));
}

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A chunk type for a message: bytes that are no printable ASCII become '?'.
std::string Printable(const std::string& type) {
  std::string out = type;
  for (char& c : out)
    if (c < 0x20 || c > 0x7E) c = '?';
  return out;
}

const char* UnsupportedChunkName(const std::string& type) {
  static const struct {
    const char* type;
    const char* name;
  } kUnsupported[] = {
      {"cHRM", "Chroma"},           {"sRGB", "Standard RGB Color Space"}, {"iCCP", "ICC Profile"},
      {"zTXt", "Compressed Text"},  {"iTXt", "International Text"},       {"bKGD", "Background Color"},
      {"pHYs", "Physical Dimensions"}, {"sBIT", "Significant Bits"},      {"sPLT", "Suggested Palette"},
      {"hIST", "Histogram"},
  };
  for (const auto& u : kUnsupported)
    if (type == u.type) return u.name;
  return nullptr;
}

bool IsHandledChunk(const std::string& type) {
  static const char* const kHandled[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "tEXt", "tIME"};
  for (const char* handled : kHandled)
    if (type == handled) return true;
  return UnsupportedChunkName(type) != nullptr;
}

}  // namespace

size_t PngMemorySource::Read(void* buffer, size_t count) {
  size_t n = std::min(count, size_ - position_);
  if (n) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

void PngDecoder::Report(const std::string& text, bool is_warning) {
  events_.LogLine(is_warning ? "**** WARNING ****" : "**** ERROR ****");
  events_.LogLine(text);
  if (is_warning)
    events_.Warning(text);
  else
    throw EIpPNGError(text);
}

void PngDecoder::Fail(const std::string& text) {
  Report(text, false);
  throw EIpPNGError(text);  // not reached
}

void PngDecoder::Decode(PngSource& source) {
  uint8_t signature[8];
  if (source.Read(signature, sizeof(signature)) != sizeof(signature) ||
      std::memcmp(signature, kSignature, sizeof(signature)) != 0)
    Fail("Invalid PNG Signature");
  for (bool first = true;; first = false) {
    ChunkHeader chunk = ReadChunkHeader(source);
    if (first && chunk.type != "IHDR") Fail("IHDR Chunk is missing");
    Log(Printf("PNG Chunk: %s  Length: %u", Printable(chunk.type).c_str(), chunk.length));
    Log(" ");
    const std::string& type = chunk.type;
    if (type == "*EOF") Fail("End of PNG found with no IEND chunk");
    if (!IsHandledChunk(type)) continue;  // skipped with its warning
    if (type == "IDAT") {
      HandleImageData(source, chunk.length);
      continue;
    }
    if (const char* name = UnsupportedChunkName(type)) {
      SkipChunk(source, chunk.length);
      Warn(Printf("A %s chunk was found in the PNG File. This feature is not supported in this version of the PNG decoder",
                  name));
      continue;
    }
    ReadChunkData(source, chunk.length, chunk_);
    if (type == "IEND") {
      DecodeImage();
      return;
    }
    if (type == "IHDR") HandleHeader();
    else if (type == "PLTE") HandlePalette();
    else if (type == "tRNS") HandleTransparency();
    else if (type == "gAMA") HandleGamma();
    else if (type == "tEXt") HandleText();
    else if (type == "tIME") HandleTime();
  }
}

PngDecoder::ChunkHeader PngDecoder::ReadChunkHeader(PngSource& source) {
  uint8_t bytes[8];
  ChunkHeader chunk;
  if (source.Read(bytes, 4) != 4 || source.Read(bytes + 4, 4) != 4) {
    chunk.type = "*EOF";
    return chunk;
  }
  chunk.length = BigEndian32(bytes);
  chunk.type.assign(reinterpret_cast<const char*>(bytes + 4), 4);
  if (!IsHandledChunk(chunk.type)) {
    Warn("Unrecognized Chunk Type: " + Printable(chunk.type));
    SkipChunk(source, chunk.length);
  }
  return chunk;
}

void PngDecoder::ReadChunkData(PngSource& source, uint32_t length, std::vector<uint8_t>& into) {
  if (&into == &chunk_) chunk_.clear();
  uint8_t piece[kReadPiece];
  size_t remaining = length;
  while (remaining > 0) {
    size_t wanted = std::min(remaining, sizeof(piece));
    size_t got = source.Read(piece, wanted);
    into.insert(into.end(), piece, piece + got);
    remaining -= got;
    if (got < wanted) break;
  }
  if (remaining > 0) Warn("Chunk data is truncated");
  uint8_t crc[4];
  if (source.Read(crc, sizeof(crc)) != sizeof(crc)) Warn("CRC Code is truncated");
}

void PngDecoder::SkipChunk(PngSource& source, uint32_t length) {
  uint8_t scratch[kReadPiece];
  size_t remaining = length;
  while (remaining > 0) {
    size_t piece = std::min(remaining, sizeof(scratch));
    size_t got = source.Read(scratch, piece);
    remaining -= got;
    if (got < piece) break;
  }
  if (remaining > 0) Warn("Chunk data is truncated");
  if (source.Read(scratch, 4) != 4) Warn("CRC Code is truncated");
}

uint64_t PngDecoder::RowBytesFor(uint64_t width) const {
  return (width * PngChannels(header_.color_type) * header_.bit_depth + 7) / 8;
}

// The bytes of all rows with their filter bytes: of the image, or of its seven passes.
uint64_t PngDecoder::ExpectedDataSize() const {
  if (header_.interlace_method != 1) return uint64_t{header_.height} * (1 + row_bytes_);
  uint64_t total = 0;
  for (const PassLayout& pass : kAdam7) {
    uint64_t w = header_.width > pass.x0 ? (header_.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    uint64_t h = header_.height > pass.y0 ? (header_.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (w && h) total += h * (1 + RowBytesFor(w));
  }
  return total;
}

void PngDecoder::HandleHeader() {
  if (have_header_) Fail("IHDR chunk is duplicated.");
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() >= 14) Warn("IHDR chunk is long.");
  if (d.size() < 13) Fail("IHDR chunk is short.");
  Header& h = header_;
  h.width = BigEndian32(&d[0]);
  h.height = BigEndian32(&d[4]);
  h.bit_depth = d[8];
  h.color_type = d[9];
  h.compression_method = d[10];
  h.filter_method = d[11];
  h.interlace_method = d[12];
  Log(Printf("Image size is %ux%u pixels", h.width, h.height));
  Log(Printf("Bit Depth: %d", h.bit_depth));
  Log(Printf("Color Type: %d", h.color_type));
  Log(Printf("Compression Method: %d", h.compression_method));
  Log(Printf("Filter Method: %d", h.filter_method));
  Log(Printf("Interlace Method: %d", h.interlace_method));
  uint8_t depth = h.bit_depth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
    Fail(Printf("Unsupported Bit Depth of %d", depth));
  if (PngChannels(h.color_type) == 0) Fail(Printf("Unrecognized color type of %d", h.color_type));
  if (!PngDepthAllowed(h.color_type, depth)) Fail(Printf("Unsupported Bit Depth of %d", depth));
  // Checked before anything is sized by them: at most 2^31 - 1 each (the PNG rule) and
  // a picture the program can hold.
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu ||
      uint64_t{h.width} * h.height > kPngMaxPixels)
    Fail(Printf("Unsupported Image Size of %ux%u", h.width, h.height));
  row_bytes_ = RowBytesFor(h.width);
  // Room for the compressed data: as much as the image's rows with some slack, and at
  // least what stored (uncompressed) deflate blocks of all rows take.
  uint64_t expected = ExpectedDataSize();
  compressed_limit_ = std::max({uint64_t{1024}, (uint64_t{h.height} + 1) * (row_bytes_ + 2),
                                expected + expected / 64 + 1024});
  have_header_ = true;
}

void PngDecoder::HandlePalette() {
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() % 3 != 0) Fail("Invalid Palette Length");
  size_t entries = d.size() / 3;
  if (entries > 256) {
    Warn("Too many palette entries");
    entries = 256;
  }
  for (size_t i = 0; i < entries; ++i) {
    palette_[i] = PngPaletteEntry{d[3 * i], d[3 * i + 1], d[3 * i + 2], 255};
    Log(Printf("Palette Entry %d - Red: %d   Green: %d   Blue: %d", static_cast<int>(i), d[3 * i], d[3 * i + 1],
               d[3 * i + 2]));
  }
}

void PngDecoder::HandleImageData(PngSource& source, uint32_t length) {
  if (compressed_limit_ <= compressed_.size() + uint64_t{length}) Fail("PNG Buffer too small.");
  // Room for the rest of the file at once, when its size is known: no copies as it grows.
  if (compressed_.empty()) compressed_.reserve(static_cast<size_t>(std::min(compressed_limit_, source.Remaining())));
  ReadChunkData(source, length, compressed_);
}

void PngDecoder::HandleTransparency() {
  const std::vector<uint8_t>& d = chunk_;
  uint8_t type = header_.color_type;
  if (type == 4 || type == 6) {
    Warn("tRNS chunk is not allowed with an alpha channel");
    return;
  }
  if (d.size() < (type == 0 ? 2u : type == 2 ? 6u : 0u)) {
    Warn("tRNS chunk is short.");
    return;
  }
  // A 16-bit sample as the picture shows it: the high byte at 16 bits, the sample
  // scaled to 0..255 below 8 bits.
  auto shown = [this](const uint8_t* sample) -> uint32_t {
    uint8_t depth = header_.bit_depth;
    if (depth == 16) return sample[0];
    if (depth == 8) return sample[1];
    unsigned max = (1u << depth) - 1;
    return (sample[1] & max) * (255 / max);
  };
  transparent_color_ = 0;
  transparent_ = true;
  transparent_auto_ = true;
  if (type == 0) {
    transparent_color_ = shown(&d[0]) * 0x010101u;
  } else if (type == 2) {
    transparent_color_ = shown(&d[0]) | (shown(&d[2]) << 8) | (shown(&d[4]) << 16);
  } else {
    // Only entries of alpha 0 are drawn transparent: without one the picture stays opaque.
    bool found = false;
    size_t entries = std::min<size_t>(d.size(), 256);
    for (size_t i = 0; i < entries; ++i) {
      palette_[i].alpha = d[i];
      if (d[i] == 0 && !found) {
        found = true;
        const PngPaletteEntry& e = palette_[i];
        transparent_color_ = e.red | (uint32_t{e.green} << 8) | (uint32_t{e.blue} << 16);
      }
      Log(Printf("Palette Transparency: %d  Alpha %d", static_cast<int>(i), d[i]));
    }
    transparent_ = found;
  }
  Log(Printf("Transparent Color: %X", transparent_color_));
}

void PngDecoder::HandleGamma() {
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() > 4) Warn("gAMA chunk is long");
  if (d.size() < 4) Fail("gAMA chunk is short.");
  gamma_ = BigEndian32(&d[0]) / 100000.0;
  Log(Printf("Gamma Correction: %.2f", gamma_));
}

void PngDecoder::HandleText() {
  const std::vector<uint8_t>& d = chunk_;
  size_t start = 0;
  for (size_t i = 0; i <= d.size(); ++i) {
    if (i < d.size() && d[i] != 0) continue;
    std::string line;
    for (size_t k = start; k < i; ++k) {
      if (d[k] == '\n') line += '\r';
      line += static_cast<char>(d[k]);
    }
    events_.CommentLine(line);
    start = i + 1;
  }
  events_.CommentLine("");
}

void PngDecoder::HandleTime() {
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() >= 8) Warn("tIME chunk is long.");
  if (d.size() < 7) Fail("tIME chunk is short.");
  PngModificationTime time;
  time.year = (d[0] << 8) | d[1];
  time.month = d[2];
  time.day = d[3];
  time.hour = d[4];
  time.minute = d[5];
  time.second = d[6];
  std::string text;
  if (!events_.ModificationTime(time, text)) Warn("Invalid Modification Time");
  Log("Modification Date: " + text);
}

void PngDecoder::DecodeImage() {
  if (!have_header_) Fail("IHDR Chunk is missing");
  Log("");
  const Header& h = header_;
  if (h.interlace_method > 1) Fail("Unrecognized Interlace Method");
  bool interlaced = h.interlace_method == 1;
  uint64_t expected = ExpectedDataSize();
  if (compressed_.empty() || expected > compressed_.size() * kMaxInflateRatio + 1024) Fail("Image data is truncated");
  int width = static_cast<int>(h.width), height = static_cast<int>(h.height);

  // Rows one after the other are inflated into the picture's own memory and turned into
  // pixels in place, row by row from the top: where the rows take less room than the
  // pixels they sit at its end, so that no pixel written overtakes a byte not yet read.
  // The seven passes of an interlaced image fill the picture all over: they get a buffer
  // of their own.
  PngPixels pixels;
  uint8_t* data = nullptr;
  std::unique_ptr<uint8_t[]> own_data;
  bool in_place = false;
  if (!interlaced) {
    uint64_t pixel_bytes = uint64_t{h.width} * h.height * 4;
    uint64_t room = std::max(pixel_bytes, expected);
    pixels = events_.ResizePicture(width, height, static_cast<size_t>(room));
    in_place = pixels.room >= room;
    if (in_place) data = pixels.top_row + (expected < pixel_bytes ? pixel_bytes - expected : 0);
  }
  if (!in_place) {
    own_data = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(expected));
    data = own_data.get();
  }
  size_t inflated = InflateAtOnce(compressed_.data(), compressed_.size(), data, static_cast<size_t>(expected));
  std::vector<uint8_t>().swap(compressed_);
  if (inflated < expected) Fail("Image data is truncated");
  Log(Printf("Effective filter is %d", data[0]));
  if (interlaced) pixels = events_.ResizePicture(width, height, 0);

  uint8_t gamma_table[256];
  bool use_gamma = correct_gamma_ && gamma_ != 0;
  if (use_gamma) {
    double exponent = 1 / (gamma_ * 2.2);  // file gamma to a display of gamma 2.2
    for (int c = 0; c < 256; ++c)
      gamma_table[c] = static_cast<uint8_t>(std::clamp(std::nearbyint(255 * std::pow(c / 255.0, exponent)), 0.0, 255.0));
    if (transparent_)
      transparent_color_ = gamma_table[transparent_color_ & 0xFF] | (uint32_t{gamma_table[(transparent_color_ >> 8) & 0xFF]} << 8) |
                           (uint32_t{gamma_table[(transparent_color_ >> 16) & 0xFF]} << 16);
  }
  PngPixelConverter converter(h.color_type, h.bit_depth, palette_, transparent_, transparent_color_,
                              use_gamma ? gamma_table : nullptr);
  size_t bpp = PngBytesPerPixel(h.color_type, h.bit_depth);
  std::vector<uint8_t> zero_row(static_cast<size_t>(row_bytes_), 0);
  // In place, the row above is kept here: its bytes give way to pixels.
  std::vector<uint8_t> row_above(in_place ? static_cast<size_t>(row_bytes_) : 0);
  size_t position = 0;
  uint8_t previous_filter = data[0];
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    const PassLayout& pass = interlaced ? kAdam7[p] : kWholeImage;
    uint32_t pass_width = h.width > pass.x0 ? (h.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    uint32_t pass_height = h.height > pass.y0 ? (h.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (pass_width == 0) pass_height = 0;  // a pass without pixels has no rows
    if (pass_height == 0) pass_width = 0;
    size_t row_bytes = static_cast<size_t>(RowBytesFor(pass_width));
    if (interlaced)
      Log(Printf("Unfilering Pass %d  Size: %llux%u  From: %llux%u", p + 1,
                 static_cast<unsigned long long>(row_bytes), pass_height, static_cast<unsigned long long>(row_bytes_),
                 h.height));
    if (pass_width == 0 || pass_height == 0) continue;
    const uint8_t* prev = zero_row.data();
    for (uint32_t r = 0; r < pass_height; ++r) {
      uint8_t filter = data[position];
      uint8_t* row = &data[position + 1];
      if (filter != previous_filter) {
        Log(Printf("Filter changed on Row %u to %X", r, filter));
        previous_filter = filter;
      }
      UnfilterPngRow(filter, row, prev, row_bytes, bpp);
      if (in_place) {
        std::memcpy(row_above.data(), row, row_bytes);
        prev = row_above.data();
      } else {
        prev = row;
      }
      uint8_t* target = pixels.top_row + static_cast<ptrdiff_t>(pass.y0 + size_t{r} * pass.dy) * pixels.stride;
      converter.ConvertRow(row, pass_width, reinterpret_cast<uint32_t*>(target) + pass.x0, pass.dx);
      position += 1 + row_bytes;
    }
  }
  Log(Printf("Memory required for image: %llu bytes", static_cast<unsigned long long>(inflated)));
}
