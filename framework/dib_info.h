#pragma once
#include <windows.h>

// The header of a 32 bits per pixel BI_RGB picture, rows top-down unless asked otherwise.
inline BITMAPINFO Rgb32BitmapInfo(LONG width, LONG height, bool top_down = true) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = top_down ? -height : height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}
