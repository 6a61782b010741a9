// Painting with GDI on a device context (the panel's off-screen bitmap, or a render
// target in tests): text, fills, frames, lines, polygons, ellipses, inversion.
#pragma once

#include <windows.h>

#include "html/html_canvas.h"
#include "html/html_gdi_measurer.h"

// Measuring and drawing go through one context and one measurer, so a word is painted in the font
// it was measured with. The context must outlive the canvas.
class TIpHtmlGdiCanvas : public TIpHtmlCanvas {
 public:
  explicit TIpHtmlGdiCanvas(HDC dc);
  ~TIpHtmlGdiCanvas() override;
  // A copy would restore the same saved state a second time.
  TIpHtmlGdiCanvas(const TIpHtmlGdiCanvas&) = delete;
  TIpHtmlGdiCanvas& operator=(const TIpHtmlGdiCanvas&) = delete;

  void SetFont(const std::string& name, int32_t size_points, uint8_t style) override;
  THtmlSize TextExtent(std::string_view text) override { return measurer_.TextExtent(text); }
  THtmlFontMetrics TextMetrics() override { return measurer_.TextMetrics(); }
  void SetTextColor(TColor color) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  void FillRect(const THtmlRect& rect, TColor color) override;
  void FrameRect(const THtmlRect& rect, TColor color) override;
  void Line(THtmlPoint from, THtmlPoint to, TColor color) override;
  void Polygon(const THtmlPoint* points, int count, TColor color) override;
  void Ellipse(const THtmlRect& rect, TColor pen, TColor brush) override;
  void InvertRect(const THtmlRect& rect) override;
  void DrawGraphic(TGraphic& graphic, const THtmlRect& rect) override;
  HDC Handle() const { return dc_; }

 private:
  HDC dc_;
  // Owns the fonts SetFont selects. It is destroyed after the destructor's body, so the context
  // has its old font back before these are deleted.
  TIpHtmlGdiMeasurer measurer_;
  // The level SaveDC returned; restoring to it also undoes later saves left open.
  int saved_state_;
};
