/*
 * Reads a bitmap's pixels through GetDIBits as 32-bit values, one per vector element.
 */
#include "tests/html_png/bitmap_pixels.h"

#include <windows.h>

#include "framework/picture.h"
#include "framework/dib_info.h"

std::vector<uint32_t> BitmapPixels(const TBitmap& bitmap) {
  BITMAPINFO info = Rgb32BitmapInfo(bitmap.Width(), bitmap.Height());
  std::vector<uint32_t> pixels(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  HDC dc = ::CreateCompatibleDC(nullptr);
  ::GetDIBits(dc, bitmap.Handle(), 0, static_cast<UINT>(bitmap.Height()), pixels.data(), &info, DIB_RGB_COLORS);
  ::DeleteDC(dc);
  // The top byte carries no colour and its content is not dependable, so it is cleared before
  // comparing.
  for (uint32_t& p : pixels) p &= 0xFFFFFF;
  return pixels;
}
