// How layout measures text: a font is selected, then text extents and the font's metrics
// are asked for. The program measures with GDI (html_gdi_measurer.h); tests use fixed
// metrics, so that layout numbers do not depend on the fonts installed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "html/html_geometry.h"

struct THtmlFontMetrics {
  int32_t Height = 0, Ascent = 0, Descent = 0;
};

class TIpHtmlTextMeasurer {
 public:
  virtual ~TIpHtmlTextMeasurer() = default;
  // Selects a font: typeface, size in points, style bits (html_font::Bold, ...).
  virtual void SetFont(const std::string& name, int32_t size_points, uint8_t style) = 0;
  // The width and height of a text in the selected font.
  virtual THtmlSize TextExtent(std::string_view text) = 0;
  virtual THtmlFontMetrics TextMetrics() = 0;
};
