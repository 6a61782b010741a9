/*
 * Keeps a decoded picture in a vector of 32-bit pixels and checks modification times by plain
 * calendar arithmetic.
 */
#include "html/png_memory_picture.h"

#include <cstdio>

PngPixels PngMemoryPicture::ResizePicture(int new_width, int new_height) {
  width = new_width;
  height = new_height;
  // Pixels start white, so any the decoder never reaches stay 0xFFFFFF.
  pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFF);
  return PngPixels{reinterpret_cast<uint8_t*>(pixels.data()), static_cast<ptrdiff_t>(width) * 4};
}

bool PngMemoryPicture::ModificationTime(const PngModificationTime& t, std::string& text) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  // The month is tested before it indexes kDays. February's 29 is cut to 28 outside leap years:
  // 1900 allows 28, 2000 allows 29.
  bool valid = t.year >= 1 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
               t.day <= (t.month == 2 && !leap ? 28 : kDays[t.month - 1]) && t.hour < 24 && t.minute < 60 &&
               t.second < 60;
  if (valid) time = t;
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  text = buffer;
  return valid;
}
