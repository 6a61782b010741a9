#include "controls/jpeg_image.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "framework/dib_info.h"
#include "framework/handles.h"
#include "framework/streams.h"

// libjpeg's headers expect FILE and size_t declared first.
extern "C" {
#include <jpeglib.h>
}

namespace {

constexpr int64_t kMaxJpegBytes = int64_t{1} << 28;
constexpr unsigned long kMaxPixels = 1ul << 26;

// libjpeg reports a fatal error through error_exit, which must not return: it jumps back
// to the decoder, whose frames hold nothing that needs destroying.
struct ErrorManager {
  jpeg_error_mgr fields;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
  int code;
};

void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  errors->code = errors->fields.msg_code;
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

void SilentMessage(j_common_ptr, int) {}

struct Decoded {
  unsigned width = 0, height = 0;
  HBITMAP bitmap = nullptr;  // top-down, 4 bytes a pixel; the caller owns it, also on failure
  int error_code = 0;
  char error[JMSG_LENGTH_MAX] = "";
};

// Decodes into `out`; false with the library's message on damaged data. Only plain C
// objects live in this frame, so the jump back from ErrorExit is safe.
bool Decode(const unsigned char* bytes, unsigned long size, Decoded& out) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.fields);
  errors.fields.error_exit = ErrorExit;
  errors.fields.emit_message = SilentMessage;
  errors.code = 0;
  errors.message[0] = '\0';
  if (setjmp(errors.back)) {
    jpeg_destroy_decompress(&info);
    out.error_code = errors.code;
    std::snprintf(out.error, sizeof(out.error), "%s", errors.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, size);
  jpeg_read_header(&info, TRUE);
  // The size is checked before the decoder allocates for it (a progressive picture holds
  // all its coefficients).
  if (info.image_width == 0 || info.image_height == 0 ||
      static_cast<unsigned long>(info.image_width) * info.image_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    out.error_code = -1;
    std::snprintf(out.error, sizeof(out.error), "%s", "Picture too large");
    return false;
  }
  // Straight into the bitmap's layout: blue, green, red and a filler byte per pixel.
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_components != 4 ||
      static_cast<unsigned long>(info.output_width) * info.output_height > kMaxPixels) {
    jpeg_destroy_decompress(&info);
    out.error_code = -1;
    std::snprintf(out.error, sizeof(out.error), "%s", "Picture without colour components");
    return false;
  }
  out.width = info.output_width;
  out.height = info.output_height;
  BITMAPINFO header = Rgb32BitmapInfo(static_cast<LONG>(out.width), static_cast<LONG>(out.height));
  void* bits = nullptr;
  out.bitmap = ::CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!out.bitmap || !bits) {
    jpeg_destroy_decompress(&info);
    out.error_code = -1;
    std::snprintf(out.error, sizeof(out.error), "%s", "Out of system resources");
    return false;
  }
  // The rows go straight into the bitmap (32-bit rows need no padding).
  auto* pixels = static_cast<unsigned char*>(bits);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels + static_cast<size_t>(info.output_scanline) * out.width * 4;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Draw(TCanvas& canvas, const RECT& r) { bitmap_.Draw(canvas, r); }

void TJPEGImage::LoadFromStream(TStream& stream) {
  int64_t size = stream.Size() - stream.Position();
  if (size <= 0 || size > kMaxJpegBytes) throw EInvalidGraphic("JPEG image is not valid");
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.ReadBuffer(bytes.data(), size);
  LoadFromBytes(bytes);
}

void TJPEGImage::LoadFromBytes(const std::string& bytes) {
  Decoded decoded;
  bool done = Decode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                     decoded);
  GdiObjectHandle bitmap(decoded.bitmap);
  if (!done) throw EInvalidGraphic("JPEG error #" + std::to_string(decoded.error_code) + ": " + decoded.error);
  ::GdiFlush();
  bitmap_.SetHandle(static_cast<HBITMAP>(bitmap.release()));
  bytes_ = bytes;
  Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) { stream.WriteString(bytes_); }

void TJPEGImage::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TJPEGImage*>(&source)) {
    if (other->bytes_.empty()) {
      bitmap_.SetHandle(nullptr);
      bytes_.clear();
      Changed();
      return;
    }
    LoadFromBytes(other->bytes_);
    return;
  }
  TGraphic::Assign(source);
}

void RegisterJpegPictureFormat() {
  for (const char* extension : {"jpeg", "jpg"}) {
    TPicture::RegisterFileFormat(extension, "JPEG Image File", [] { return std::unique_ptr<TGraphic>(new TJPEGImage); });
  }
}
