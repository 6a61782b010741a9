/*
 * Copies part of the screen into memory, answers questions about single pixels there, and writes
 * pixels out as BMP files. A ScreenImage takes its copy once, in the constructor, so later queries
 * see that moment and not the current screen. The SaveScreenshot overloads end in WriteBmp, but
 * only when the environment names a folder. Pixels travel throughout as top-down rows of
 * 0x00RRGGBB.
 */
#include "screen_capture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include "framework/dib_info.h"

namespace guidriver {

HBITMAP CreatePixelSection(HDC dc, int width, int height, uint32_t** bits) {
  BITMAPINFO info = Rgb32BitmapInfo(width, height);
  void* raw = nullptr;
  // The pixel memory belongs to the bitmap, so `bits` may be used only until the bitmap is
  // deleted.
  HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
  *bits = static_cast<uint32_t*>(raw);
  return bitmap;
}

ScreenImage::ScreenImage(HWND window, RECT client_rect) : origin_(client_rect) {
  POINT top_left{client_rect.left, client_rect.top};
  ::ClientToScreen(window, &top_left);
  // An inverted rectangle counts as empty; Pixel then answers CLR_INVALID for every point.
  width_ = std::max(0L, client_rect.right - client_rect.left);
  height_ = std::max(0L, client_rect.bottom - client_rect.top);
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  if (width_ == 0 || height_ == 0) return;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  uint32_t* bits = nullptr;
  HBITMAP bitmap = CreatePixelSection(screen, width_, height_, &bits);
  if (bitmap) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, width_, height_, screen, top_left.x, top_left.y, SRCCOPY);
    ::GdiFlush();
    // GDI may batch drawing calls, so the flush has to come before the section's memory is read
    // directly. Rows of 32-bit pixels need no padding, so they lie end to end and one copy takes
    // them all.
    std::copy_n(bits, pixels_.size(), pixels_.begin());
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
}

COLORREF ScreenImage::Pixel(int x, int y) const {
  // With a rectangle that starts at (10, 20), the point (12, 25) is column 2 of row 5.
  x -= origin_.left;
  y -= origin_.top;
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  uint32_t p = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
  // COLORREF keeps red in the low byte, the reverse of the stored order: 0x00FF8000 gives RGB(255,
  // 128, 0).
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool ScreenImage::Ink(int left, int top, int right, int bottom) const {
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      COLORREF c = Pixel(x, y);
      // Dark means that the channels average below 128: pure red sums to 255 and counts, while a
      // grey of 128 sums to 384 and does not.
      if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) return true;
    }
  }
  return false;
}

void ScreenImage::SaveBmp(const std::string& file_name) const { WriteBmp(file_name, width_, height_, pixels_); }

void WriteBmp(const std::string& file_name, int width, int height, const std::vector<uint32_t>& pixels) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and gets 16.
  uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  uint32_t image_size = stride * static_cast<uint32_t>(height);
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof(file) + sizeof(info);
  file.bfSize = file.bfOffBits + image_size;
  info.biSize = sizeof(info);
  info.biWidth = width;
  // A negative height marks the rows as top-down, so they can be written in the order of `pixels`.
  info.biHeight = -height;
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biSizeImage = image_size;
  std::string rows(image_size, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
      char* out = rows.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3;
      // A 24-bit BMP stores blue first, then green, then red. The padding after the last pixel
      // keeps the zeros `rows` was filled with.
      out[0] = static_cast<char>(p & 0xFF);
      out[1] = static_cast<char>((p >> 8) & 0xFF);
      out[2] = static_cast<char>((p >> 16) & 0xFF);
    }
  }
  std::ofstream out(file_name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof(file));
  out.write(reinterpret_cast<const char*>(&info), sizeof(info));
  out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
}

namespace {
const char* ScreenshotFolder() {
  const char* folder = std::getenv("PARLOX_SCREENSHOTS");
  // A variable that is set but empty counts as unset.
  return folder && *folder ? folder : nullptr;
}
}  // namespace

bool ScreenshotsWanted() { return ScreenshotFolder() != nullptr; }

void SaveScreenshot(const std::string& name, HWND window, RECT client_rect) {
  const char* folder = ScreenshotFolder();
  if (!folder) return;
  ScreenImage(window, client_rect).SaveBmp(std::string(folder) + "\\" + name + ".bmp");
}

void SaveScreenshot(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels) {
  if (const char* folder = ScreenshotFolder()) WriteBmp(std::string(folder) + "\\" + name + ".bmp", width, height, pixels);
}

void SaveScreenshot(const std::string& name) {
  // These metrics measure the primary monitor, so other monitors are left out.
  SaveScreenshot(name, nullptr, RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
}

}  // namespace guidriver
