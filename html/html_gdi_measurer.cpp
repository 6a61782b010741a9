/*
 * Turns font requests into GDI handles and text into pixel sizes. SetFont gets a handle from
 * FontHandle, selects it and looks up its width table. TextExtent adds up table entries while that
 * table is exact and its font is still selected, and asks GDI otherwise. Handles and tables are
 * kept until the measurer ends.
 */
#include "html/html_gdi_measurer.h"

#include <climits>
#include <set>
#include <string>

#include "html/html_font_faces.h"
#include "html/html_props.h"

TIpHtmlGdiMeasurer::TIpHtmlGdiMeasurer(HDC dc) : dc_(dc) {
  if (dc_ == nullptr) {
    dc_ = ::CreateCompatibleDC(nullptr);
    own_dc_ = true;
  }
  // Selected back in the destructor, since a font should not be deleted while a context uses it.
  original_font_ = ::GetCurrentObject(dc_, OBJ_FONT);
}

TIpHtmlGdiMeasurer::~TIpHtmlGdiMeasurer() {
  ::SelectObject(dc_, original_font_);
  // Several keys can lead to one handle; the set makes sure each is deleted once.
  std::set<HFONT> made;
  for (auto& entry : fonts_) made.insert(entry.second);
  for (HFONT font : made) ::DeleteObject(font);
  if (own_dc_) ::DeleteDC(dc_);
}

// Returns the shared buffer key_, which the next call overwrites, so FontHandle copies the first
// key before building the second. The zero byte parts the name from the raw bytes of the size.
const std::string& TIpHtmlGdiMeasurer::KeyOf(const std::string& name, int32_t size_points, uint8_t style) {
  key_.assign(name);
  key_.push_back('\0');
  key_.append(reinterpret_cast<const char*>(&size_points), sizeof size_points);
  key_.push_back(static_cast<char>(style));
  return key_;
}

HFONT TIpHtmlGdiMeasurer::FontHandle(const std::string& name, int32_t size_points, uint8_t style) {
  auto found = fonts_.find(KeyOf(name, size_points, style));
  if (found != fonts_.end()) return found->second;
  std::string key = key_;
  // Names that come out as one typeface share its font and width table.
  std::string face = html_font_faces::Resolved(dc_, name);
  auto same_face = fonts_.find(KeyOf(face, size_points, style));
  if (same_face != fonts_.end()) {
    HFONT shared = same_face->second;
    fonts_.emplace(std::move(key), shared);
    return shared;
  }
  LOGFONTA font{};
  // A negative height asks for the character height without internal leading: 12 points at 96 dots
  // per inch give -16.
  font.lfHeight = -::MulDiv(size_points, ::GetDeviceCaps(dc_, LOGPIXELSY), 72);
  font.lfWeight = (style & html_font::Bold) != 0 ? FW_BOLD : FW_NORMAL;
  font.lfItalic = (style & html_font::Italic) != 0;
  font.lfUnderline = (style & html_font::Underline) != 0;
  font.lfStrikeOut = (style & html_font::StrikeOut) != 0;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  lstrcpynA(font.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT handle = ::CreateFontIndirectA(&font);
  // key_ now holds the resolved face's key and `key` the requested name's. Both are entered, so
  // either is found at once next time; if they are equal the second emplace changes nothing.
  fonts_.emplace(key_, handle);
  fonts_.emplace(std::move(key), handle);
  return handle;
}

void TIpHtmlGdiMeasurer::SetFont(const std::string& name, int32_t size_points, uint8_t style) {
  HFONT font = FontHandle(name, size_points, style);
  // Selecting a font costs Wine's X11 driver a read of the X resources each time: only a
  // change of font is selected.
  if (font == selected_font_ && ::GetCurrentObject(dc_, OBJ_FONT) == font) return;
  ::SelectObject(dc_, font);
  // Comes after the selection because the table is read from the context.
  selected_ = &SelectedWidths(font);
  selected_font_ = font;
}

const TIpHtmlGdiMeasurer::Widths& TIpHtmlGdiMeasurer::SelectedWidths(HFONT font) {
  std::unique_ptr<Widths>& known = widths_[font];
  if (known) return *known;
  known = std::make_unique<Widths>();
  Widths& widths = *known;
  TEXTMETRICA metrics{};
  // On failure the table stays non-additive and is kept, so this font is measured by GDI from then
  // on.
  if (!::GetCharWidth32A(dc_, 0, 255, widths.advance) || !::GetTextMetricsA(dc_, &metrics)) return widths;
  widths.height = metrics.tmHeight;
  // Every character once, and pairs that kerning or ligatures would change.
  std::string sample;
  for (int c = 32; c < 256; ++c) sample += static_cast<char>(c);
  sample += " AV Wa To ff fi fl Ty LT \"A 11 -- ";
  SIZE whole{};
  ::GetTextExtentPoint32A(dc_, sample.data(), static_cast<int>(sample.size()), &whole);
  int64_t sum = 0;
  // Unsigned, so that bytes from 128 up do not become negative indexes.
  for (unsigned char c : sample) sum += widths.advance[c];
  // A single pixel of difference in width or height rules the table out.
  widths.additive = whole.cx == sum && whole.cy == widths.height;
  return widths;
}

THtmlSize TIpHtmlGdiMeasurer::TextExtent(std::string_view text) {
  // The table only while its font is the one in the DC (drawing may select another).
  if (selected_ != nullptr && selected_->additive && !text.empty() && ::GetCurrentObject(dc_, OBJ_FONT) == selected_font_) {
    int64_t sum = 0;
    for (unsigned char c : text) sum += selected_->advance[c];
    return {static_cast<int32_t>(sum < INT32_MAX ? sum : INT32_MAX), selected_->height};
  }
  // Empty text comes here too; the size stays zero if GDI fails.
  SIZE size{};
  ::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
  return {size.cx, size.cy};
}

THtmlFontMetrics TIpHtmlGdiMeasurer::TextMetrics() {
  TEXTMETRICA metrics{};
  ::GetTextMetricsA(dc_, &metrics);
  return {metrics.tmHeight, metrics.tmAscent, metrics.tmDescent};
}
