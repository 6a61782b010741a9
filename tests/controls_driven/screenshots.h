// Screenshots of the driven tests (see guidriver::SaveScreenshot).
#pragma once

#include <windows.h>

#include <string>

#include "tests/guidriver/screen_capture.h"

inline void SaveScreenshot(const std::string& name, RECT screen_rect) {
  guidriver::SaveScreenshot(name, nullptr, screen_rect);
}
