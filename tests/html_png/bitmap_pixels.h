// The pixels of a bitmap as the tests compare them.
#pragma once

#include <cstdint>
#include <vector>

class TBitmap;

// 0x00RRGGBB per pixel, row by row from the top.
std::vector<uint32_t> BitmapPixels(const TBitmap& bitmap);
