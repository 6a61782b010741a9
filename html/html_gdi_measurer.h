// Text measuring with GDI on a device context: fonts are made once per (name, size,
// style) and selected into the context for measuring. A font whose text extents are the
// sums of its characters' advance widths (checked once per font on a sample) measures
// words from its width table, without a GDI call per word.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "html/html_text_measurer.h"

class TIpHtmlGdiMeasurer : public TIpHtmlTextMeasurer {
 public:
  // Measures on `dc` (not owned); a null dc takes a memory context of the screen.
  explicit TIpHtmlGdiMeasurer(HDC dc = nullptr);
  ~TIpHtmlGdiMeasurer() override;
  TIpHtmlGdiMeasurer(const TIpHtmlGdiMeasurer&) = delete;
  TIpHtmlGdiMeasurer& operator=(const TIpHtmlGdiMeasurer&) = delete;

  void SetFont(const std::string& name, int32_t size_points, uint8_t style) override;
  THtmlSize TextExtent(std::string_view text) override;
  THtmlFontMetrics TextMetrics() override;

  HDC Dc() const { return dc_; }
  // The font handle for these values (made on first use, owned by the measurer).
  HFONT FontHandle(const std::string& name, int32_t size_points, uint8_t style);

 private:
  struct Widths {
    bool additive = false;  // extents are sums of `advance`
    int32_t height = 0;
    int32_t advance[256] = {};
  };
  // The width table of the font selected now, made on its first selection.
  const Widths& SelectedWidths(HFONT font);

  HDC dc_;
  bool own_dc_ = false;
  HGDIOBJ original_font_ = nullptr;
  // The fonts by name, size and style (KeyOf); names of one typeface share its font.
  const std::string& KeyOf(const std::string& name, int32_t size_points, uint8_t style);
  std::unordered_map<std::string, HFONT> fonts_;
  std::string key_;
  std::map<HFONT, std::unique_ptr<Widths>> widths_;
  const Widths* selected_ = nullptr;
  HFONT selected_font_ = nullptr;
};
