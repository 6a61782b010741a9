/*
 * Loads, draws, copies and saves bitmaps, does the same except saving for icons, and lets a
 * picture hold a graphic of any registered kind. GDI lets a bitmap be selected into only one
 * device context at a time, so drawing, resizing and saving first take it away from its own
 * canvas, which picks it up again on demand. Loading completes the new image before replacing the
 * old one, so a failed load keeps what was there. The picture hooks the change event of its
 * graphic to raise its own.
 */
#include "picture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "dib_info.h"
#include "files.h"
#include "streams.h"
#include "strings.h"

// ---- TGraphic ----------------------------------------------------------------------

void TGraphic::LoadFromFile(const std::string& file_name) {
  TFileStream stream(file_name, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}
void TGraphic::SaveToFile(const std::string& file_name) {
  // The whole picture first: one that cannot be saved leaves the file as it was.
  TMemoryStream bytes;
  SaveToStream(bytes);
  bytes.SaveToFile(file_name);
}
void TGraphic::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Changed();
}
void TGraphic::LoadFromClipboardFormat(unsigned, HANDLE, HPALETTE) {
  throw EInvalidGraphic("Clipboard format not supported");
}
void TGraphic::SaveToClipboardFormat(unsigned&, HANDLE&, HPALETTE&) {
  throw EInvalidGraphic("Clipboard format not supported");
}
void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// ---- TBitmap -----------------------------------------------------------------------

class TBitmap::BitmapCanvas : public TCanvas {
 public:
  explicit BitmapCanvas(TBitmap& owner) : owner_(owner) {}
  ~BitmapCanvas() override { Free(); }
  void Free() {
    // The canvas lets go of the context first, then the context's original bitmap goes back in,
    // which frees the owner's bitmap for selection elsewhere or deletion. A second call finds dc_
    // null and skips the rest.
    SetHandle(nullptr);
    if (dc_) {
      ::SelectObject(dc_, old_bitmap_);
      ::DeleteDC(dc_);
      dc_ = nullptr;
    }
  }

 protected:
  void CreateHandle() override {
    // Without a bitmap there is nothing to select, so drawing on an empty one first turns it into
    // a single white pixel and raises OnChange.
    if (!owner_.bitmap_) owner_.SetSize(1, 1);
    dc_ = ::CreateCompatibleDC(nullptr);
    if (!dc_) throw EOutOfResources("Out of system resources");
    old_bitmap_ = ::SelectObject(dc_, owner_.bitmap_.get());
    SetHandle(dc_);
  }

 private:
  TBitmap& owner_;
  HDC dc_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
};

namespace {
HBITMAP CreateDib(int width, int height, void** bits) {
  BITMAPINFO bi = Rgb32BitmapInfo(width, height, false);
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
  if (!bitmap) throw EOutOfResources("Out of system resources");
  return bitmap;
}
}  // namespace

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() { ReleaseCanvas(); }

void TBitmap::ReleaseCanvas() {
  if (canvas_) canvas_->Free();
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<BitmapCanvas>(*this);
  return *canvas_;
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_ && (bitmap_ || width == 0 || height == 0)) return;
  GdiObjectHandle fresh;
  if (width > 0 && height > 0) {
    void* bits = nullptr;
    fresh.reset(CreateDib(width, height, &bits));
    std::memset(bits, 0xFF, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);  // white
    // Only the area common to both sizes is copied: 10 by 10 resized to 20 by 5 keeps 10 by 5 and
    // leaves the rest white.
    if (bitmap_) {
      HDC src = ::CreateCompatibleDC(nullptr);
      HDC dst = ::CreateCompatibleDC(nullptr);
      // The old bitmap may still be in the canvas's context, and then selecting it into src would
      // fail.
      ReleaseCanvas();
      HGDIOBJ old_src = ::SelectObject(src, bitmap_.get());
      HGDIOBJ old_dst = ::SelectObject(dst, fresh.get());
      ::BitBlt(dst, 0, 0, std::min(width, width_), std::min(height, height_), src, 0, 0, SRCCOPY);
      ::SelectObject(src, old_src);
      ::SelectObject(dst, old_dst);
      ::DeleteDC(src);
      ::DeleteDC(dst);
    }
  }
  // Needed when nothing was copied too: the old bitmap must be out of the context before it is
  // replaced.
  ReleaseCanvas();
  bitmap_ = std::move(fresh);
  // A zero side leaves no bitmap, and then both sizes are stored as 0.
  width_ = bitmap_ ? width : 0;
  height_ = bitmap_ ? height : 0;
  Changed();
}

void TBitmap::SetHandle(HBITMAP bitmap) {
  ReleaseCanvas();
  bitmap_.reset(bitmap);
  BITMAP info{};
  if (bitmap && ::GetObjectW(bitmap, sizeof(info), &info)) {
    width_ = info.bmWidth;
    height_ = std::abs(info.bmHeight);
  } else {
    width_ = height_ = 0;
  }
  Changed();
}

void TBitmap::SetTransparentColor(TColor color) {
  transparent_color_ = color;
  transparent_mode_ = color == clDefault ? TTransparentMode::tmAuto : TTransparentMode::tmFixed;
}

TColor TBitmap::TransparentColor() const {
  if (transparent_mode_ == TTransparentMode::tmFixed && transparent_color_ != clDefault) return transparent_color_;
  if (!bitmap_) return clWhite;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap_.get());
  // Row height_ - 1 is the bottom one, as device coordinates count downwards. The bitmap must not
  // be in its canvas's context now, or selecting it here fails; Draw releases it beforehand.
  COLORREF c = ::GetPixel(dc, 0, height_ - 1);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Drops the top byte; the failure value CLR_INVALID, 0xFFFFFFFF, thus becomes white.
  return static_cast<TColor>(c & 0xFFFFFF);
}

void TBitmap::Draw(TCanvas& canvas, const RECT& r) {
  if (!bitmap_) return;
  HDC dest = canvas.Handle();
  HDC src = ::CreateCompatibleDC(dest);
  ReleaseCanvas();
  // Read before the bitmap is selected here: a bitmap selected into one context cannot be
  // selected into the one that reads its pixel.
  COLORREF key = transparent_ ? ColorToRGB(TransparentColor()) : 0;
  HGDIOBJ old = ::SelectObject(src, bitmap_.get());
  int w = r.right - r.left, h = r.bottom - r.top;
  if (!transparent_) {
    ::StretchBlt(dest, r.left, r.top, w, h, src, 0, 0, width_, height_, SRCCOPY);
  } else {
    // Classic mask blit: a monochrome mask of the transparent colour, then
    // dest = (dest AND mask) OR (image AND NOT mask).
    HDC mask_dc = ::CreateCompatibleDC(dest);
    // Copying colour to monochrome gives 1 where the source equals the background colour, here the
    // key, and 0 elsewhere.
    HBITMAP mask = ::CreateBitmap(width_, height_, 1, 1, nullptr);
    HGDIOBJ old_mask = ::SelectObject(mask_dc, mask);
    ::SetBkColor(src, key);
    ::BitBlt(mask_dc, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
    HDC image_dc = ::CreateCompatibleDC(dest);
    // Made from dest because a new memory context holds a monochrome bitmap, and one compatible
    // with that would lose the colours.
    HBITMAP image = ::CreateCompatibleBitmap(dest, width_, height_);
    HGDIOBJ old_image = ::SelectObject(image_dc, image);
    ::BitBlt(image_dc, 0, 0, width_, height_, src, 0, 0, SRCCOPY);
    ::SetBkColor(image_dc, RGB(0, 0, 0));
    ::SetTextColor(image_dc, RGB(255, 255, 255));
    ::BitBlt(image_dc, 0, 0, width_, height_, mask_dc, 0, 0, SRCAND);  // transparent parts black
    // In a blit from monochrome to colour, 1 bits take the background colour and 0 bits the text
    // colour. White and black here keep dest under transparent pixels and blacken it under the
    // others, so the OR that follows adds the image only there: a blue pixel has mask 0, dest goes
    // to 0, and 0 OR blue is blue.
    COLORREF old_bk = ::SetBkColor(dest, RGB(255, 255, 255));
    COLORREF old_text = ::SetTextColor(dest, RGB(0, 0, 0));
    ::StretchBlt(dest, r.left, r.top, w, h, mask_dc, 0, 0, width_, height_, SRCAND);
    ::StretchBlt(dest, r.left, r.top, w, h, image_dc, 0, 0, width_, height_, SRCPAINT);
    ::SetBkColor(dest, old_bk);
    ::SetTextColor(dest, old_text);
    ::SelectObject(image_dc, old_image);
    ::DeleteObject(image);
    ::DeleteDC(image_dc);
    ::SelectObject(mask_dc, old_mask);
    ::DeleteObject(mask);
    ::DeleteDC(mask_dc);
  }
  ::SelectObject(src, old);
  ::DeleteDC(src);
}

void TBitmap::LoadFromStream(TStream& stream) {
  int64_t size = stream.Size() - stream.Position();
  if (size < 14 + 12 || size > (int64_t{1} << 30)) throw EInvalidGraphic("Bitmap image is not valid");
  std::vector<char> data(static_cast<size_t>(size));
  stream.ReadBuffer(data.data(), size);
  if (data[0] != 'B' || data[1] != 'M') throw EInvalidGraphic("Bitmap image is not valid");
  uint32_t offset = 0;
  // The fields are copied out because their place in the buffer need not be aligned: bytes 10 to
  // 13 give the start of the pixels, bytes 14 to 17 the length of the info header.
  std::memcpy(&offset, data.data() + 10, 4);
  auto* info = reinterpret_cast<const BITMAPINFO*>(data.data() + 14);
  uint32_t header_size = 0;
  std::memcpy(&header_size, data.data() + 14, 4);
  // Requires the 40-byte BITMAPINFOHEADER or a longer successor; the old 12-byte header is
  // refused.
  if (header_size < sizeof(BITMAPINFOHEADER) || 14 + header_size > data.size() || offset >= data.size())
    throw EInvalidGraphic("Bitmap image is not valid");
  BITMAPINFOHEADER h;
  std::memcpy(&h, info, sizeof(h));
  // A negative height means rows stored from the top down. The 64-bit type lets the lowest 32-bit
  // value be negated without overflow.
  int64_t width = h.biWidth, height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767 || h.biPlanes != 1)
    throw EInvalidGraphic("Bitmap image is not valid");
  if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 is 4, so the
    // stride is 16 bytes.
    int64_t stride = ((width * h.biBitCount + 31) / 32) * 4;
    if (h.biBitCount == 0 || static_cast<int64_t>(offset) + stride * height > size)
      throw EInvalidGraphic("Bitmap image is not valid");
  }
  // The colour table must lie inside the data too.
  uint64_t colors = h.biClrUsed ? h.biClrUsed : (h.biBitCount <= 8 ? (1u << h.biBitCount) : 0);
  if (14 + header_size + colors * 4 > data.size()) throw EInvalidGraphic("Bitmap image is not valid");
  void* bits = nullptr;
  // Held apart from bitmap_ until the pixels are in; a throw before that leaves the current image
  // alone.
  GdiObjectHandle bitmap(CreateDib(static_cast<int>(width), static_cast<int>(height), &bits));
  HDC dc = ::CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, bitmap.get());
  int lines = ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                                  static_cast<UINT>(height), data.data() + offset, info, DIB_RGB_COLORS);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  if (lines == 0) throw EInvalidGraphic("Bitmap image is not valid");
  ReleaseCanvas();
  bitmap_ = std::move(bitmap);
  width_ = static_cast<int>(width);
  height_ = static_cast<int>(height);
  Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
  if (!bitmap_) return;
  // GetDIBits needs a bitmap that is not selected into a context.
  ReleaseCanvas();
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(h);
  h.biWidth = width_;
  h.biHeight = height_;
  h.biPlanes = 1;
  h.biBitCount = 24;
  h.biCompression = BI_RGB;
  // 3 pixels take 9 bytes and 3 of padding: (72 + 31) / 32 is 3, times 4 is 12.
  uint32_t stride = ((static_cast<uint32_t>(width_) * 24 + 31) / 32) * 4;
  std::vector<char> bits(static_cast<size_t>(stride) * static_cast<size_t>(height_));
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::GetDIBits(dc, static_cast<HBITMAP>(bitmap_.get()), 0, static_cast<UINT>(height_), bits.data(),
              reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS);
  ::DeleteDC(dc);
  BITMAPFILEHEADER f{};
  f.bfType = 0x4D42;
  f.bfOffBits = sizeof(f) + sizeof(h);
  f.bfSize = static_cast<DWORD>(f.bfOffBits + bits.size());
  h.biSizeImage = static_cast<DWORD>(bits.size());
  stream.WriteBuffer(&f, sizeof(f));
  stream.WriteBuffer(&h, sizeof(h));
  stream.WriteBuffer(bits.data(), static_cast<int64_t>(bits.size()));
}

void TBitmap::LoadFromResourceName(const std::string& name) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      ::LoadImageW(::GetModuleHandleW(nullptr), ToWide(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) throw EResNotFound("Resource " + name + " not found");
  SetHandle(bitmap);
}

void TBitmap::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TBitmap*>(&source)) {
    if (!other->bitmap_) {
      ReleaseCanvas();
      bitmap_.reset();
      width_ = height_ = 0;
      Changed();
      return;
    }
    HBITMAP copy = static_cast<HBITMAP>(
        ::CopyImage(other->bitmap_.get(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    // Copied before SetHandle, so that its change event reports image and transparency together.
    transparent_ = other->transparent_;
    transparent_color_ = other->transparent_color_;
    transparent_mode_ = other->transparent_mode_;
    SetHandle(copy);
    return;
  }
  TGraphic::Assign(source);
}

// ---- TIcon -------------------------------------------------------------------------

TIcon::~TIcon() {
  if (icon_) ::DestroyIcon(icon_);
}
// The system's icon size, whatever the size of the image loaded.
int TIcon::Width() const { return icon_ ? ::GetSystemMetrics(SM_CXICON) : 0; }
int TIcon::Height() const { return icon_ ? ::GetSystemMetrics(SM_CYICON) : 0; }
void TIcon::Draw(TCanvas& canvas, const RECT& r) {
  if (icon_) ::DrawIconEx(canvas.Handle(), r.left, r.top, icon_, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
}
void TIcon::LoadFromStream(TStream& stream) {
  int64_t size = stream.Size() - stream.Position();
  if (size < 22 || size > (int64_t{1} << 24)) throw EInvalidGraphic("Icon image is not valid");
  std::vector<BYTE> data(static_cast<size_t>(size));
  stream.ReadBuffer(data.data(), size);
  // ICONDIR with its first entry: offset of the image at bytes 18..21 of the file.
  uint32_t length = 0, offset = 0;
  std::memcpy(&length, data.data() + 14, 4);
  std::memcpy(&offset, data.data() + 18, 4);
  // Subtracting, once offset is known to be smaller than the size, avoids the overflow that offset
  // + length could have: with 100 bytes and offset 22, length may be up to 78.
  if (offset >= data.size() || length > data.size() - offset) throw EInvalidGraphic("Icon image is not valid");
  // Only the image of the first entry is used; further entries in the file are ignored.
  HICON icon = ::CreateIconFromResourceEx(data.data() + offset, length, TRUE, 0x00030000, 0, 0, LR_DEFAULTCOLOR);
  if (!icon) throw EInvalidGraphic("Icon image is not valid");
  SetHandle(icon);
}
void TIcon::SaveToStream(TStream&) { throw EInvalidGraphic("Icons cannot be saved"); }
void TIcon::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TIcon*>(&source)) {
    CopyHandle(other->icon_);
    return;
  }
  TGraphic::Assign(source);
}
void TIcon::SetHandle(HICON icon) {
  // Setting the handle already held must not destroy it.
  if (icon_ && icon_ != icon) ::DestroyIcon(icon_);
  icon_ = icon;
  Changed();
}
// The copy is made before SetHandle destroys the old icon, so an icon can be assigned to itself.
void TIcon::CopyHandle(HICON icon) { SetHandle(icon ? ::CopyIcon(icon) : nullptr); }

// ---- TPicture ----------------------------------------------------------------------

namespace {
struct FileFormat {
  std::string description;
  TPicture::Factory factory;
};
std::map<std::string, FileFormat>& FileFormats() {
  // Built on the first call, so formats can be registered from static initialisers of other source
  // files, whatever their order.
  static std::map<std::string, FileFormat> formats = [] {
    std::map<std::string, FileFormat> initial;
    initial["bmp"] = {"Bitmaps", [] { return std::unique_ptr<TGraphic>(new TBitmap); }};
    initial["ico"] = {"Icons", [] { return std::unique_ptr<TGraphic>(new TIcon); }};
    return initial;
  }();
  return formats;
}
}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description, Factory factory) {
  FileFormats()[LowerCase(extension)] = {description, std::move(factory)};
}
void TPicture::UnregisterFileFormat(const std::string& extension) { FileFormats().erase(LowerCase(extension)); }
bool TPicture::HasFileFormat(const std::string& extension) { return FileFormats().count(LowerCase(extension)) != 0; }

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
  graphic_ = std::move(graphic);
  // Replaces any handler the graphic had, so that its later changes, such as a resize, reach the
  // listeners of the picture.
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::GraphicChanged);
  // Raised for null too, so listeners learn that the picture was emptied.
  GraphicChanged(this);
}

void TPicture::GraphicChanged(TObject*) {
  if (OnChange) OnChange(this);
}

TBitmap& TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) return *bitmap;
  // Replaces an icon or other graphic as well, so its content is lost and pointers from Graphic()
  // no longer hold.
  SetGraphic(std::make_unique<TBitmap>());
  return static_cast<TBitmap&>(*graphic_);
}

void TPicture::LoadFromFile(const std::string& file_name) {
  std::string ext = LowerCase(ExtractFileExt(file_name));
  if (!ext.empty()) ext.erase(0, 1);
  auto it = FileFormats().find(ext);
  if (it == FileFormats().end()) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  // Loads into a new graphic, so an exception leaves the present one in place and no change is
  // raised.
  std::unique_ptr<TGraphic> graphic = it->second.factory();
  graphic->LoadFromFile(file_name);
  SetGraphic(std::move(graphic));
}

void TPicture::LoadFromResource(const std::string& name) {
  std::string ext = LowerCase(ExtractFileExt(name));
  if (!ext.empty()) ext.erase(0, 1);
  auto it = FileFormats().find(ext);
  if (it == FileFormats().end()) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  HMODULE module = ::GetModuleHandleW(nullptr);
  const std::string base = ChangeFileExt(name, "");
  HRSRC info = ::FindResourceW(module, ToWide(UpperCase(base)).c_str(), ToWide(UpperCase(ext)).c_str());
  HGLOBAL data = info ? ::LoadResource(module, info) : nullptr;
  const void* bytes = data ? ::LockResource(data) : nullptr;
  if (!bytes) throw EResNotFound("Resource " + name + " not found");
  // The length comes from the resource, since image data may contain zero bytes that would end a C
  // string.
  TStringStream stream(std::string(static_cast<const char*>(bytes), ::SizeofResource(module, info)));
  std::unique_ptr<TGraphic> graphic = it->second.factory();
  graphic->LoadFromStream(stream);
  SetGraphic(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& file_name) {
  // The graphic decides the format, not the extension of file_name; without a graphic no file is
  // written.
  if (graphic_) graphic_->SaveToFile(file_name);
}

void TPicture::Assign(const TPersistent& source) {
  if (auto* other = dynamic_cast<const TPicture*>(&source)) {
    if (!other->graphic_) {
      SetGraphic(nullptr);
      return;
    }
    Assign(*other->graphic_);
    return;
  }
  if (auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    // The copy is finished before SetGraphic destroys the old graphic, which may be the source.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(*bitmap);
    SetGraphic(std::move(copy));
    return;
  }
  if (auto* icon = dynamic_cast<const TIcon*>(&source)) {
    auto copy = std::make_unique<TIcon>();
    copy->Assign(*icon);
    SetGraphic(std::move(copy));
    return;
  }
  TPersistent::Assign(source);
}
