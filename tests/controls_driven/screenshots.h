// Screenshots of the driven tests: written as BMP files into the folder named by the
// environment variable PARLOX_SCREENSHOTS (Windows path), when it is set.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>

#include "tests/guidriver/screen_capture.h"

inline void SaveScreenshot(const std::string& name, RECT screen_rect) {
  const char* folder = std::getenv("PARLOX_SCREENSHOTS");
  if (!folder || !*folder) return;
  guidriver::ScreenImage image(nullptr, screen_rect);
  image.SaveBmp(std::string(folder) + "\\" + name + ".bmp");
}
