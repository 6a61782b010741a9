// What layout and painting draw on: a text measurer that also paints text, rectangles,
// lines, polygons and ellipses, and inverts rectangles. Coordinates are the target's
// (screen) pixels. The program paints with GDI (html_gdi_canvas.h); tests record.
#pragma once

#include <cstdint>
#include <string_view>

#include "html/html_geometry.h"
#include "html/html_text_measurer.h"
#include "html/html_values.h"

class TGraphic;

class TIpHtmlCanvas : public TIpHtmlTextMeasurer {
 public:
  // Text in the selected font with a clear background, its top-left at (x, y).
  virtual void SetTextColor(TColor color) = 0;
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  virtual void FillRect(const THtmlRect& rect, TColor color) = 0;
  // A one-pixel outline just inside the rectangle.
  virtual void FrameRect(const THtmlRect& rect, TColor color) = 0;
  // A line from `from` towards `to` (the end point itself not drawn).
  virtual void Line(THtmlPoint from, THtmlPoint to, TColor color) = 0;
  // A filled polygon, outline and inside in one colour.
  virtual void Polygon(const THtmlPoint* points, int count, TColor color) = 0;
  // An ellipse in the rectangle: outline in `pen`, inside in `brush` (-1: not filled).
  virtual void Ellipse(const THtmlRect& rect, TColor pen, TColor brush) = 0;
  // Inverts the pixels of a rectangle (the selection).
  virtual void InvertRect(const THtmlRect& rect) = 0;
  // A picture stretched into the rectangle (nothing on canvases that draw no pictures).
  virtual void DrawGraphic(TGraphic& graphic, const THtmlRect& rect) {
    (void)graphic;
    (void)rect;
  }
};
