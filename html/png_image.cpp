/*
 * Loads a PNG from a stream into a TBitmap by running a PngDecoder between two adapters:
 * StreamSource supplies the bytes, and LoadEvents writes what the decoder finds into the picture
 * object. Pixels go either to a private buffer that MakeBitmap turns into a bitmap at the end, or
 * straight into a DIB section handed to the bitmap beforehand. Log lines gather in pending_log_
 * and are split into log_ when the log is next needed. Transparency is copied from the decoder
 * after success and failure alike, and reaches the bitmap in Draw.
 */
#include "html/png_image.h"

#include <string_view>
#include <vector>

#include "framework/canvas.h"
#include "framework/dialogs.h"
#include "framework/streams.h"
#include "framework/dib_info.h"

namespace {

// Pictures up to this size (bytes of pixels) are decoded in memory of their own.
constexpr size_t kSmallPictureBytes = 256 * 1024;

class StreamSource : public PngSource {
 public:
  explicit StreamSource(TStream& stream) : stream_(stream) {}
  size_t Read(void* buffer, size_t count) override {
    int64_t got = stream_.Read(buffer, static_cast<int64_t>(count));
    // A zero or negative result becomes 0, which the decoder takes as the end of the data; cast
    // directly, -1 would turn into a huge count.
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  TStream& stream_;
};

}  // namespace

// What the decoder finds goes into the picture's bitmap, log and comments.
class TIpPNGImage::LoadEvents : public PngDecodeEvents {
 public:
  explicit LoadEvents(TIpPNGImage& image) : image_(image) {}

  void LogLine(std::string_view line) override {
    image_.pending_log_.append(line);
    // The zero byte is the end mark TakePendingLog searches for; a line without it would be
    // dropped there.
    image_.pending_log_.push_back('\0');
  }
  void Warning(const std::string& text) override {
    if (image_.ShowWarnings) ShowMessage(text);
  }
  void CommentLine(const std::string& line) override { image_.comments_.Add(line); }

  // A small picture is decoded into memory of its own and becomes a bitmap at the end
  // (MakeBitmap): a DIB section costs more to make than such a picture to decode. A
  // larger one is decoded straight into a new top-down 32-bit DIB section.
  PngPixels ResizePicture(int width, int height) override {
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // 256 x 256 pixels are 262144 bytes, exactly the limit, and still count as small; 257 x 256 go
    // into a DIB section.
    if (pixels * 4 <= kSmallPictureBytes) {
      small_.assign(pixels, 0);
      small_width_ = width;
      small_height_ = height;
      return PngPixels{reinterpret_cast<uint8_t*>(small_.data()), static_cast<ptrdiff_t>(width) * 4};
    }
    // An empty small_ tells MakeBitmap that the bitmap is already in place.
    small_.clear();
    BITMAPINFO info = Rgb32BitmapInfo(width, height);
    void* bits = nullptr;
    HBITMAP dib = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) throw EOutOfResources("Out of system resources");
    // The bitmap gets the section before any row is written, so a load that fails midway still
    // shows the rows it finished.
    image_.bitmap_->SetHandle(dib);
    return PngPixels{static_cast<uint8_t*>(bits), static_cast<ptrdiff_t>(width) * 4};
  }

  // Gives a small picture its bitmap, with whatever was decoded (also after a failure).
  void MakeBitmap() {
    // Nothing to do when the picture went into a DIB section or the decode failed before it had a
    // size.
    if (small_.empty()) return;
    HBITMAP bitmap = ::CreateBitmap(small_width_, small_height_, 1, 32, small_.data());
    // CreateBitmap has copied the pixels, so the buffer can go before the result is checked.
    small_.clear();
    if (!bitmap) throw EOutOfResources("Out of system resources");
    image_.bitmap_->SetHandle(bitmap);
  }

  bool ModificationTime(const PngModificationTime& t, std::string& text) override {
    bool valid = false;
    TDateTime date = 0;
    if (TryEncodeDate(t.year, t.month, t.day, date)) {
      try {
        // A bad time raises EConvertError before the assignment happens, so the stored date
        // changes only when both date and time are valid.
        image_.modification_date_ = date + EncodeTime(t.hour, t.minute, t.second, 0);
        valid = true;
      } catch (const EConvertError&) {
      }
    }
    // Formats the stored date, so after an invalid time the text shows the date held before.
    text = FormatDateTime("c", image_.modification_date_);
    return valid;
  }

 private:
  TIpPNGImage& image_;
  std::vector<uint32_t> small_;
  int small_width_ = 0, small_height_ = 0;
};

TIpPNGImage::TIpPNGImage() : bitmap_(std::make_unique<TBitmap>()) {}
TIpPNGImage::~TIpPNGImage() = default;

// Const, because reading the log triggers it; both strings it changes are mutable. "a\0b\0"
// becomes the lines "a" and "b".
void TIpPNGImage::TakePendingLog() const {
  if (pending_log_.empty()) return;
  std::string_view lines = pending_log_;
  for (size_t start = 0, end; (end = lines.find('\0', start)) != std::string_view::npos; start = end + 1)
    log_.Add(std::string(lines.substr(start, end - start)));
  pending_log_.clear();
  pending_log_.shrink_to_fit();
}

void TIpPNGImage::ReportPngMessage(const std::string& text, bool is_warning) {
  // Lines still waiting are older than this message and must come before it.
  TakePendingLog();
  log_.Add(is_warning ? "**** WARNING ****" : "**** ERROR ****");
  log_.Add(text);
  // Raised after the text is logged, so the log keeps the reason.
  if (!is_warning) throw EIpPNGError(text);
  if (ShowWarnings) ShowMessage(text);
}

void TIpPNGImage::SetWidth(int width) {
  if (width != bitmap_->Width()) bitmap_->SetWidth(width);
}

void TIpPNGImage::SetHeight(int height) {
  if (height != bitmap_->Height()) bitmap_->SetHeight(height);
}

// The transparency setters change only this object's fields, so they are passed on at every draw;
// a change made after loading shows at the next one.
void TIpPNGImage::Draw(TCanvas& canvas, const RECT& r) {
  bitmap_->SetTransparent(Transparent());
  bitmap_->SetTransparentMode(transparent_mode_);
  bitmap_->SetTransparentColor(transparent_color_);
  canvas.StretchDraw(r, *bitmap_);
}

// The old bitmap is not cleared here: it stays until the decoder has sized the new picture.
void TIpPNGImage::LoadFromStream(TStream& stream) {
  comments_.Clear();
  log_.Clear();
  pending_log_.clear();
  transparent_ = false;
  transparent_mode_ = TTransparentMode::tmFixed;
  transparent_color_ = clWhite;
  LoadEvents events(*this);
  PngDecoder decoder(events, DetailedLog, CorrectGamma);
  StreamSource source(stream);
  auto take_transparency = [&] {
    transparent_ = decoder.Transparent();
    // The mode was reset to tmFixed above, so only the automatic case needs setting.
    if (decoder.TransparentAuto()) transparent_mode_ = TTransparentMode::tmAuto;
    transparent_color_ = static_cast<TColor>(decoder.TransparentColor());
  };
  try {
    decoder.Decode(source);
  } catch (...) {
    // Even a failed load keeps what was found: the transparency so far, and the decoded part of a
    // small picture as its bitmap.
    take_transparency();
    try {
      events.MakeBitmap();
    } catch (const EOutOfResources&) {  // the load's own error is the one to report
    }
    // The inner handler has ended by now, so this rethrows the decoder's error.
    throw;
  }
  take_transparency();
  events.MakeBitmap();
  // Reached only by a load that succeeded; a failed one leaves without this notification.
  Changed();
}

void TIpPNGImage::SaveToStream(TStream&) { ReportPngMessage("PNG Saving is not supported", false); }

void TIpPNGImage::LoadFromClipboardFormat(unsigned, HANDLE, HPALETTE) {
  ReportPngMessage("PNG Clipboard support is not supported.", false);
}

void TIpPNGImage::SaveToClipboardFormat(unsigned&, HANDLE&, HPALETTE&) {
  ReportPngMessage("PNG Saving is not supported", false);
}

void TIpPNGImage::Assign(const TPersistent& source) {
  auto* other = dynamic_cast<const TIpPNGImage*>(&source);
  if (!other) {
    TGraphic::Assign(source);
    return;
  }
  bitmap_->Assign(*other->bitmap_);
  comments_.Assign(other->comments_);
  // Log() first moves the other picture's waiting lines into its list, so the copy is complete.
  log_.Assign(other->Log());
  // This picture's own waiting lines would otherwise be appended to the copied log at the next
  // read.
  pending_log_.clear();
  CorrectGamma = other->CorrectGamma;
  DetailedLog = other->DetailedLog;
  modification_date_ = other->modification_date_;
  transparent_ = other->transparent_;
  transparent_color_ = other->transparent_color_;
  transparent_mode_ = other->transparent_mode_;
  Changed();
}

void TIpPNGImage::AssignTo(TPersistent& dest) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
    bitmap->Assign(*bitmap_);
    return;
  }
  TGraphic::AssignTo(dest);
}

void RegisterPngPictureFormat() {
  TPicture::RegisterFileFormat("PNG", "Portable Network Graphics", [] { return std::make_unique<TIpPNGImage>(); });
}
