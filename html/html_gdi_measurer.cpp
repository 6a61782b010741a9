#include "html/html_gdi_measurer.h"

#include "html/html_props.h"

TIpHtmlGdiMeasurer::TIpHtmlGdiMeasurer(HDC dc) : dc_(dc) {
  if (dc_ == nullptr) {
    dc_ = ::CreateCompatibleDC(nullptr);
    own_dc_ = true;
  }
  original_font_ = ::GetCurrentObject(dc_, OBJ_FONT);
}

TIpHtmlGdiMeasurer::~TIpHtmlGdiMeasurer() {
  ::SelectObject(dc_, original_font_);
  for (auto& entry : fonts_) ::DeleteObject(entry.second);
  if (own_dc_) ::DeleteDC(dc_);
}

HFONT TIpHtmlGdiMeasurer::FontHandle(const std::string& name, int32_t size_points, uint8_t style) {
  auto key = std::make_tuple(name, size_points, style);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  LOGFONTA font{};
  font.lfHeight = -::MulDiv(size_points, ::GetDeviceCaps(dc_, LOGPIXELSY), 72);
  font.lfWeight = (style & html_font::Bold) != 0 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (style & html_font::Italic) != 0;
  font.lfUnderline = (style & html_font::Underline) != 0;
  font.lfStrikeOut = (style & html_font::StrikeOut) != 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynA(font.lfFaceName, name.c_str(), LF_FACESIZE);
  HFONT handle = ::CreateFontIndirectA(&font);
  fonts_.emplace(key, handle);
  return handle;
}

void TIpHtmlGdiMeasurer::SetFont(const std::string& name, int32_t size_points, uint8_t style) {
  ::SelectObject(dc_, FontHandle(name, size_points, style));
}

THtmlSize TIpHtmlGdiMeasurer::TextExtent(std::string_view text) {
  SIZE size{};
  ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return {size.cx, size.cy};
}

THtmlFontMetrics TIpHtmlGdiMeasurer::TextMetrics() {
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc_, &metrics);
  return {metrics.tmHeight, metrics.tmAscent, metrics.tmDescent};
}
