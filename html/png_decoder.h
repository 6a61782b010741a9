// The PNG decoder's window-free core: reads the chunks of a PNG file and turns the image
// data into 32-bit pixels as they come (png_row_stream.h), Adam7 passes included. What
// it finds goes to a PngDecodeEvents; the picture class (png_image.h) and the native
// tests each implement one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "framework/exceptions.h"
#include "html/png_row_stream.h"
#include "html/png_rows.h"

PARLOX_DECLARE_EXCEPTION(EIpPNGError, Exception);

// Where the decoder reads the file from.
class PngSource {
 public:
  virtual ~PngSource() = default;
  // Reads up to count bytes; returns how many were read (fewer only at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
};

class PngMemorySource : public PngSource {
 public:
  PngMemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  size_t Read(void* buffer, size_t count) override;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

// The values of a tIME chunk as stored (unchecked).
struct PngModificationTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// What a decode reports, and where its picture goes.
class PngDecodeEvents {
 public:
  virtual ~PngDecodeEvents() = default;
  // One line of the decoder's log (detailed lines, warnings and errors).
  virtual void LogLine(std::string_view line) = 0;
  // A warning, after it was logged; decoding goes on.
  virtual void Warning(const std::string& text) = 0;
  // One line of the picture's comments (tEXt chunks).
  virtual void CommentLine(const std::string& line) = 0;
  // Makes the picture width x height pixels (blue, green, red, 0) and tells where its
  // rows are. The decoder writes every pixel of a picture it decodes whole.
  virtual PngPixels ResizePicture(int width, int height) = 0;
  // Takes the modification time; returns false when it is no valid date and time, and
  // puts the picture's modification date as text (for the log) into `text`.
  virtual bool ModificationTime(const PngModificationTime& time, std::string& text) = 0;
};

// Colours here are the program's colour values: red in the low byte.
constexpr uint32_t kPngDefaultTransparentColor = 0xFFFFFF;
// The largest picture decoded: 64 megapixels (256 MB as a 32-bit bitmap).
constexpr uint64_t kPngMaxPixels = uint64_t{1} << 26;

class PngDecoder {
 public:
  PngDecoder(PngDecodeEvents& events, bool detailed_log, bool correct_gamma)
      : events_(events), detailed_log_(detailed_log), correct_gamma_(correct_gamma) {}

  // Decodes a whole PNG file. Errors raise EIpPNGError (after logging) or, for damaged
  // compressed data, EZDecompressionError.
  void Decode(PngSource& source);

  // What the file said about transparency: set by a tRNS chunk, with the transparent
  // colour and the automatic transparent mode.
  bool Transparent() const { return transparent_; }
  bool TransparentAuto() const { return transparent_auto_; }
  uint32_t TransparentColor() const { return transparent_color_; }
  double Gamma() const { return gamma_; }

  struct Header {
    uint32_t width = 0, height = 0;
    uint8_t bit_depth = 0, color_type = 0, compression_method = 0, filter_method = 0, interlace_method = 0;
  };
  const Header& header() const { return header_; }

 private:
  struct ChunkHeader {
    uint32_t length = 0;
    std::string type;
  };

  void Report(const std::string& text, bool is_warning);
  [[noreturn]] void Fail(const std::string& text);
  void Warn(const std::string& text) { Report(text, true); }
  void Log(std::string_view line) {
    if (detailed_log_) events_.LogLine(line);
  }
  // A formatted detailed line: formatted only when it is logged.
  template <class... A>
  void LogF(const char* format, A... args) {
    if (!detailed_log_) return;
    PngLineBuffer line;
    events_.LogLine(PngFormatLine(line, format, args...));
  }

  ChunkHeader ReadChunkHeader(PngSource& source);
  // Reads the chunk's data piece by piece, hands each piece to `take`, then reads its CRC.
  template <class Take>
  void ReadChunkPieces(PngSource& source, uint32_t length, Take take);
  void ReadChunkData(PngSource& source, uint32_t length);
  void SkipChunk(PngSource& source, uint32_t length);

  void HandleHeader();
  void HandlePalette();
  void HandleImageData(PngSource& source, uint32_t length);
  void TakeImageData(const uint8_t* data, size_t size);
  // Makes the picture and the row stream that fills it.
  void StartImage();
  void FeedRows(const uint8_t* data, size_t size);
  void HandleTransparency();
  void HandleGamma();
  void HandleText();
  void HandleTime();
  void DecodeImage();

  PngImageLayout Layout() const;

  PngDecodeEvents& events_;
  const bool detailed_log_;
  const bool correct_gamma_;

  Header header_;
  bool have_header_ = false;
  uint64_t compressed_limit_ = 0;
  PngPaletteEntry palette_[256];
  bool transparent_ = false;
  bool transparent_auto_ = false;
  uint32_t transparent_color_ = kPngDefaultTransparentColor;
  double gamma_ = 0;
  std::vector<uint8_t> chunk_;
  // The image data: their bytes so far, those held until they can fill the picture
  // (a few bytes must not make a large picture), and the rows they become.
  uint64_t expected_data_ = 0;
  uint64_t compressed_total_ = 0;
  std::vector<uint8_t> pending_;
  std::optional<PngPixelConverter> converter_;
  std::unique_ptr<PngRowStream> rows_;
  // Lines of the unfiltering (each ended by a zero byte), logged when the image is done;
  // and a zlib failure, raised there (a file without its end is reported as that first).
  std::string image_log_;
  std::optional<std::string> zlib_error_;
};
