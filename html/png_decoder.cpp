/*
 * Decodes a PNG stream chunk by chunk and writes the picture into pixels obtained from the events
 * object. Decode requires IHDR first, buffers small chunks in chunk_ for their handlers, and
 * streams IDAT data straight to the row decoder. The picture is created only when enough
 * compressed data has arrived, using the palette, transparency and gamma collected so far. IEND
 * triggers the final checks in DecodeImage. Warnings let decoding go on, while errors are logged
 * and then thrown as exceptions.
 */
#include "html/png_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "html/png_inflate.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Chunk data are read in pieces of this size, so that a chunk's stated length never
// allocates more than the file holds.
constexpr size_t kReadPiece = 16384;
// zlib inflates at most 1032 bytes from one compressed byte: the picture is made only
// once there are image data that can possibly fill it.
constexpr uint64_t kMaxInflateRatio = 1040;

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// A chunk type for a message: bytes that are no printable ASCII become '?'.
std::string Printable(const std::string& type) {
  // Works on a copy, since the chunk type itself must stay unchanged for the comparisons in
  // Decode.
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

// "Handled" means known by name: chunks that are merely skipped count too, so that Decode gives
// them their own warning instead of the one for unrecognized types.
bool IsHandledChunk(const std::string& type) {
  static const char* const kHandled[] = {"IHDR", "PLTE", "IDAT", "IEND", "tRNS", "gAMA", "tEXt", "tIME"};
  for (const char* handled : kHandled)
    if (type == handled) return true;
  return UnsupportedChunkName(type) != nullptr;
}

// Each 8-bit channel value through the file's gamma to a display of gamma 2.2.
void MakeGammaTable(double gamma, uint8_t table[256]) {
  // The gamma must not be 0, which callers test first. A file gamma of 1.0 gives an exponent of
  // about 0.45 and lifts 128 to 186.
  double exponent = 1 / (gamma * 2.2);
  for (int c = 0; c < 256; ++c)
    table[c] = static_cast<uint8_t>(std::clamp(std::nearbyint(255 * std::pow(c / 255.0, exponent)), 0.0, 255.0));
}

uint32_t GammaCorrected(uint32_t color, const uint8_t table[256]) {
  return table[color & 0xFF] | (uint32_t{table[(color >> 8) & 0xFF]} << 8) | (uint32_t{table[(color >> 16) & 0xFF]} << 16);
}

}  // namespace

// A count smaller than requested tells the decoder that the data has ended. position_ never passes
// size_, so the subtraction cannot wrap.
size_t PngMemorySource::Read(void* buffer, size_t count) {
  size_t n = std::min(count, size_ - position_);
  if (n) std::memcpy(buffer, data_ + position_, n);
  position_ += n;
  return n;
}

// The text reaches the log before the exception leaves, so the log also shows why decoding
// stopped.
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
    // HandleHeader either accepts the header or throws, so the handlers of later chunks can rely
    // on a checked size, colour type and bit depth.
    if (first && chunk.type != "IHDR") Fail("IHDR Chunk is missing");
    LogF("PNG Chunk: %s  Length: %u", Printable(chunk.type).c_str(), chunk.length);
    Log(" ");
    const std::string& type = chunk.type;
    // "*EOF" is the marker ReadChunkHeader returns when no full header is left. It must be caught
    // before the next test, which would treat it as an unknown chunk and loop forever.
    if (type == "*EOF") Fail("End of PNG found with no IEND chunk");
    // ReadChunkHeader has already read past the data of such a chunk, so the source stands at the
    // next header.
    if (!IsHandledChunk(type)) continue;  // skipped with its warning
    if (type == "IDAT") {
      HandleImageData(source, chunk.length);
      continue;
    }
    if (const char* name = UnsupportedChunkName(type)) {
      SkipChunk(source, chunk.length);
      Warn(PngPrintf("A %s chunk was found in the PNG File. This feature is not supported in this version of the PNG decoder",
                  name));
      continue;
    }
    // Image data never gets here, so chunk_ holds only the data of the chunk being handled,
    // replaced on each pass.
    ReadChunkData(source, chunk.length);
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

// Passes the data to `take` in pieces, 40000 bytes as 16384, 16384 and 7232, and then reads the
// four CRC bytes so that the source stands at the next chunk header.
template <class Take>
void PngDecoder::ReadChunkPieces(PngSource& source, uint32_t length, Take take) {
  uint8_t piece[kReadPiece];
  size_t remaining = length;
  while (remaining > 0) {
    size_t wanted = std::min(remaining, sizeof(piece));
    size_t got = source.Read(piece, wanted);
    if (got) take(piece, got);
    remaining -= got;
    // A short read counts as the end of the source. What did arrive has been passed on and the
    // loss is only a warning, so handlers must check the size of chunk_ themselves.
    if (got < wanted) break;
  }
  if (remaining > 0) Warn("Chunk data is truncated");
  uint8_t crc[4];
  if (source.Read(crc, sizeof(crc)) != sizeof(crc)) Warn("CRC Code is truncated");
}

void PngDecoder::ReadChunkData(PngSource& source, uint32_t length) {
  chunk_.clear();
  ReadChunkPieces(source, length, [this](const uint8_t* data, size_t size) { chunk_.insert(chunk_.end(), data, data + size); });
}

void PngDecoder::SkipChunk(PngSource& source, uint32_t length) {
  ReadChunkPieces(source, length, [](const uint8_t*, size_t) {});
}

PngImageLayout PngDecoder::Layout() const {
  PngImageLayout layout;
  layout.width = header_.width;
  layout.height = header_.height;
  layout.color_type = header_.color_type;
  layout.bit_depth = header_.bit_depth;
  // Any method other than 1 is laid out as not interlaced; methods above 1 are refused later by
  // DecodeImage.
  layout.interlaced = header_.interlace_method == 1;
  return layout;
}

void PngDecoder::HandleHeader() {
  if (have_header_) Fail("IHDR chunk is duplicated.");
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() >= 14) Warn("IHDR chunk is long.");
  // The fixed fields take 13 bytes, two 32-bit numbers and five single bytes, so the reads below
  // stay inside the data.
  if (d.size() < 13) Fail("IHDR chunk is short.");
  Header& h = header_;
  h.width = BigEndian32(&d[0]);
  h.height = BigEndian32(&d[4]);
  h.bit_depth = d[8];
  h.color_type = d[9];
  h.compression_method = d[10];
  h.filter_method = d[11];
  h.interlace_method = d[12];
  LogF("Image size is %ux%u pixels", h.width, h.height);
  LogF("Bit Depth: %d", h.bit_depth);
  LogF("Color Type: %d", h.color_type);
  LogF("Compression Method: %d", h.compression_method);
  LogF("Filter Method: %d", h.filter_method);
  LogF("Interlace Method: %d", h.interlace_method);
  uint8_t depth = h.bit_depth;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)
    Fail(PngPrintf("Unsupported Bit Depth of %d", depth));
  if (PngChannels(h.color_type) == 0) Fail(PngPrintf("Unrecognized color type of %d", h.color_type));
  if (!PngDepthAllowed(h.color_type, depth)) Fail(PngPrintf("Unsupported Bit Depth of %d", depth));
  // Checked before anything is sized by them: at most 2^31 - 1 each (the PNG rule) and
  // a picture the program can hold.
  if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFFu || h.height > 0x7FFFFFFFu ||
      uint64_t{h.width} * h.height > kPngMaxPixels)
    Fail(PngPrintf("Unsupported Image Size of %ux%u", h.width, h.height));
  // The most compressed data taken: as much as the image's rows with some slack, and at
  // least what stored (uncompressed) deflate blocks of all rows take.
  uint64_t row_bytes = PngRowStream::RowBytes(Layout(), h.width);
  // Also used by TakeImageData to decide when the picture may be created.
  expected_data_ = PngRowStream::DataSize(Layout());
  compressed_limit_ = std::max({uint64_t{1024}, (uint64_t{h.height} + 1) * (row_bytes + 2),
                                expected_data_ + expected_data_ / 64 + 1024});
  have_header_ = true;
}

void PngDecoder::HandlePalette() {
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() % 3 != 0) Fail("Invalid Palette Length");
  size_t entries = d.size() / 3;
  if (entries > 256) {
    Warn("Too many palette entries");
    // Surplus entries are dropped, because a pixel index of at most 8 bits cannot reach beyond
    // 255.
    entries = 256;
  }
  for (size_t i = 0; i < entries; ++i) {
    // Entries start opaque, and HandleTransparency lowers their alpha afterwards, so PLTE has to
    // come before tRNS.
    palette_[i] = PngPaletteEntry{d[3 * i], d[3 * i + 1], d[3 * i + 2], 255};
    LogF("Palette Entry %d - Red: %d   Green: %d   Blue: %d", static_cast<int>(i), d[3 * i], d[3 * i + 1],
               d[3 * i + 2]);
  }
}

void PngDecoder::HandleImageData(PngSource& source, uint32_t length) {
  // Tests the stated length before any of it is read. With a limit of 2000 and 1500 bytes taken, a
  // length of 499 passes and 500 fails. The 64-bit sum cannot wrap.
  if (compressed_limit_ <= compressed_total_ + uint64_t{length}) Fail("PNG Buffer too small.");
  ReadChunkPieces(source, length, [this](const uint8_t* data, size_t size) {
    compressed_total_ += size;
    TakeImageData(data, size);
  });
}

// Data is dropped after an error, fed on once rows_ exists, and otherwise collected in pending_
// until it could fill the picture. Pieces may be split anywhere, even across IDAT chunks.
void PngDecoder::TakeImageData(const uint8_t* data, size_t size) {
  if (header_.interlace_method > 1 || zlib_error_) return;  // refused at the end
  if (rows_) {
    if (rows_->WantsData()) FeedRows(data, size);
    return;
  }
  // For 1,000,000 expected bytes, 960 compressed bytes give 999,424 and are too few, while 961 are
  // enough.
  auto enough = [this](uint64_t bytes) { return bytes * kMaxInflateRatio + 1024 >= expected_data_; };
  // A first piece that is large enough by itself is fed directly, without a copy in pending_.
  if (pending_.empty() && enough(size)) {
    StartImage();
    FeedRows(data, size);
    return;
  }
  if (pending_.empty()) pending_.reserve(static_cast<size_t>(expected_data_ / kMaxInflateRatio + 1));
  pending_.insert(pending_.end(), data, data + size);
  if (!enough(pending_.size())) return;
  StartImage();
  std::vector<uint8_t> held;
  // The swap empties pending_, and the collected bytes are freed when this call ends.
  held.swap(pending_);
  FeedRows(held.data(), held.size());
}

// Must run before FeedRows, which uses rows_ without a test. rows_ is set last, and its presence
// tells TakeImageData and DecodeImage that the picture exists.
void PngDecoder::StartImage() {
  const Header& h = header_;
  // HandleHeader limits both sides to 2^31 - 1, so the casts to int keep their values.
  PngPixels pixels = events_.ResizePicture(static_cast<int>(h.width), static_cast<int>(h.height));
  uint8_t gamma_table[256];
  bool use_gamma = correct_gamma_ && gamma_ != 0;
  uint32_t transparent_color = transparent_color_;
  if (use_gamma) {
    MakeGammaTable(gamma_, gamma_table);
    // Only the local copy is corrected; the member is corrected once, in DecodeImage.
    transparent_color = GammaCorrected(transparent_color, gamma_table);
  }
  converter_.emplace(h.color_type, h.bit_depth, palette_, transparent_, transparent_color,
                     use_gamma ? gamma_table : nullptr);
  rows_ = std::make_unique<PngRowStream>(Layout(), pixels, *converter_, detailed_log_ ? &image_log_ : nullptr);
}

void PngDecoder::FeedRows(const uint8_t* data, size_t size) {
  try {
    rows_->Feed(data, size);
  } catch (const EZDecompressionError& e) {
    // The message is kept instead of thrown, so the remaining chunks are still read and
    // DecodeImage raises the error after IEND.
    zlib_error_ = e.Message();
  }
}

void PngDecoder::HandleTransparency() {
  const std::vector<uint8_t>& d = chunk_;
  uint8_t type = header_.color_type;
  if (type == 4 || type == 6) {
    Warn("tRNS chunk is not allowed with an alpha channel");
    return;
  }
  // Grey needs one 16-bit sample and true colour three, which covers the reads below. A palette
  // list may have any length, even none.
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
    // 255 / max is exact for the depths 1, 2 and 4. At 4 bits the factor is 17, so sample 7
    // becomes 119.
    return (sample[1] & max) * (255 / max);
  };
  transparent_color_ = 0;
  transparent_ = true;
  transparent_auto_ = true;
  // Repeats the grey value in all three channels, so 119 (0x77) becomes 0x777777.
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
      // Every alpha is stored in the palette, but only the first entry with alpha 0 supplies the
      // transparent colour.
      if (d[i] == 0 && !found) {
        found = true;
        const PngPaletteEntry& e = palette_[i];
        transparent_color_ = e.red | (uint32_t{e.green} << 8) | (uint32_t{e.blue} << 16);
      }
      LogF("Palette Transparency: %d  Alpha %d", static_cast<int>(i), d[i]);
    }
    transparent_ = found;
  }
  LogF("Transparent Color: %X", transparent_color_);
}

void PngDecoder::HandleGamma() {
  const std::vector<uint8_t>& d = chunk_;
  if (d.size() > 4) Warn("gAMA chunk is long");
  if (d.size() < 4) Fail("gAMA chunk is short.");
  // The file stores gamma times 100000, so 45455 means 0.45455. A stored 0 leaves gamma_ at 0,
  // which switches correction off.
  gamma_ = BigEndian32(&d[0]) / 100000.0;
  LogF("Gamma Correction: %.2f", gamma_);
}

void PngDecoder::HandleText() {
  const std::vector<uint8_t>& d = chunk_;
  size_t start = 0;
  // Runs one step past the end, so that the last piece is sent without a closing zero. "Title", a
  // zero and "Hi" give the lines "Title" and "Hi", then the empty line that ends the chunk.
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
  // The year is two bytes, high byte first: 0x07 and 0xD0 make 2000.
  time.year = (d[0] << 8) | d[1];
  time.month = d[2];
  time.day = d[3];
  time.hour = d[4];
  time.minute = d[5];
  time.second = d[6];
  std::string text;
  // An invalid time is only a warning, and the date line is logged with whatever text the call
  // left.
  if (!events_.ModificationTime(time, text)) Warn("Invalid Modification Time");
  Log("Modification Date: " + text);
}

void PngDecoder::DecodeImage() {
  if (!have_header_) Fail("IHDR Chunk is missing");
  Log("");
  // Has to precede the test of rows_: TakeImageData ignored all data for such a method, so the
  // picture would wrongly be reported as truncated.
  if (header_.interlace_method > 1) Fail("Unrecognized Interlace Method");
  if (!rows_) Fail("Image data is truncated");  // none, or far too few for the picture
  if (zlib_error_) throw EZDecompressionError(*zlib_error_);
  if (!rows_->Complete()) {
    // A compressed stream that ended by itself with rows missing is told apart from one whose data
    // stopped midway, which goes to PngInflater.
    if (rows_->StreamEnded()) Fail("Image data is truncated");
    PngInflater::RaiseCutOff();
  }
  // image_log_ holds lines that each end in a zero byte; they are sent only now, after the picture
  // has passed its checks.
  for (size_t start = 0, end; (end = image_log_.find('\0', start)) != std::string::npos; start = end + 1)
    events_.LogLine(std::string_view(image_log_).substr(start, end - start));
  // StartImage corrected its own copy for the pixels, so the member is brought in line here and
  // the stored transparent colour matches the corrected picture.
  if (correct_gamma_ && gamma_ != 0 && transparent_) {
    uint8_t gamma_table[256];
    MakeGammaTable(gamma_, gamma_table);
    transparent_color_ = GammaCorrected(transparent_color_, gamma_table);
  }
  LogF("Memory required for image: %llu bytes", static_cast<unsigned long long>(expected_data_));
}
