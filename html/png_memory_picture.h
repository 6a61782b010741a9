// A PNG decoded into memory, without any window system: the native tests, the fuzzer
// and the benchmark decode through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "html/png_decoder.h"

class PngMemoryPicture : public PngDecodeEvents {
 public:
  void LogLine(std::string_view line) override { log.emplace_back(line); }
  void Warning(const std::string& text) override { warnings.push_back(text); }
  void CommentLine(const std::string& line) override { comments.push_back(line); }
  PngPixels ResizePicture(int new_width, int new_height) override;
  bool ModificationTime(const PngModificationTime& time, std::string& text) override;

  // The pixel at (x, y) as 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }

  std::vector<std::string> log, warnings, comments;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row by row from the top
  PngModificationTime time;
};
