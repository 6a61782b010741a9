// Pixels of the screen as the user sees them, for checks of what another process drew.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace guidriver {

class ScreenImage {
 public:
  // The screen's pixels inside `window`'s client rectangle `client_rect`.
  ScreenImage(HWND window, RECT client_rect);
  int Width() const { return width_; }
  int Height() const { return height_; }
  COLORREF Pixel(int x, int y) const;
  // Whether a dark pixel lies in the rows [top, bottom) and columns [left, right), in
  // client coordinates of the captured rectangle.
  bool Ink(int left, int top, int right, int bottom) const;
  // Writes the captured pixels as a 24-bit BMP file (for looking at them later).
  void SaveBmp(const std::string& file_name) const;

 private:
  RECT origin_;
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;  // top-down, 0x00RRGGBB
};

// A 32-bit section of top-down rows whose pixels read as 0x00RRGGBB; nullptr when the
// system has none to give.
HBITMAP CreatePixelSection(HDC dc, int width, int height, uint32_t** bits);

// Writes pixels (top-down rows of 0x00RRGGBB) as a 24-bit BMP file.
void WriteBmp(const std::string& file_name, int width, int height, const std::vector<uint32_t>& pixels);

// Screenshots of the driven tests, for looking at after a run: BMP files in the folder
// (a Windows path) that the environment variable PARLOX_SCREENSHOTS names.
bool ScreenshotsWanted();
// Saves "<name>.bmp" of `window`'s client rectangle `client_rect` (screen coordinates when
// `window` is null); nothing when screenshots are not wanted.
void SaveScreenshot(const std::string& name, HWND window, RECT client_rect);
// The same for pixels drawn off the screen (top-down rows of 0x00RRGGBB).
void SaveScreenshot(const std::string& name, int width, int height, const std::vector<uint32_t>& pixels);
// The same for the whole screen.
void SaveScreenshot(const std::string& name);

}  // namespace guidriver
