/*
 * Draws text, shapes and pictures on a device context that belongs to the caller. The constructor
 * saves the context's state and the destructor restores it, so fonts, colours and background mode
 * set in between do not outlast the canvas. Text is drawn in whatever font the measurer last
 * selected into the same context, so SetFont has to come before TextOut. Pens and brushes live for
 * one call only.
 */
#include "html/html_gdi_canvas.h"

#include <vector>

#include "framework/canvas.h"
#include "framework/picture.h"
#include "html/animated_picture.h"

namespace {

// Keeps the low 24 bits, the three colour bytes of a COLORREF.
COLORREF Rgb(TColor color) { return static_cast<COLORREF>(color) & 0xFFFFFF; }
RECT ToRect(const THtmlRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A pen and a brush of one colour selected for the time of a drawing call.
class SolidTools {
 public:
  // kNoHtmlColor as the brush selects the stock null brush, which leaves shapes unfilled. The
  // initializers run in the order the members are declared, so both tools exist before they are
  // selected.
  SolidTools(HDC dc, TColor pen, TColor brush)
      : dc_(dc),
        pen_(::CreatePen(PS_SOLID, 1, Rgb(pen))),
        brush_(brush == kNoHtmlColor ? nullptr : ::CreateSolidBrush(Rgb(brush))),
        old_pen_(::SelectObject(dc, pen_)),
        old_brush_(::SelectObject(dc, brush_ != nullptr ? static_cast<HGDIOBJ>(brush_) : ::GetStockObject(NULL_BRUSH))) {}
  // The old tools go back first: GDI does not delete a pen or brush that is still selected.
  ~SolidTools() {
    ::SelectObject(dc_, old_pen_);
    ::SelectObject(dc_, old_brush_);
    ::DeleteObject(pen_);
    if (brush_ != nullptr) ::DeleteObject(brush_);
  }
  SolidTools(const SolidTools&) = delete;
  SolidTools& operator=(const SolidTools&) = delete;

 private:
  HDC dc_;
  HPEN pen_;
  HBRUSH brush_;
  HGDIOBJ old_pen_, old_brush_;
};

}  // namespace

TIpHtmlGdiCanvas::TIpHtmlGdiCanvas(HDC dc) : dc_(dc), measurer_(dc), saved_state_(::SaveDC(dc)) {
  ::SetBkMode(dc_, TRANSPARENT);
}

TIpHtmlGdiCanvas::~TIpHtmlGdiCanvas() { ::RestoreDC(dc_, saved_state_); }

void TIpHtmlGdiCanvas::SetFont(const std::string& name, int32_t size_points, uint8_t style) {
  measurer_.SetFont(name, size_points, style);
}

void TIpHtmlGdiCanvas::SetTextColor(TColor color) { ::SetTextColor(dc_, Rgb(color)); }

// The length is passed along because a string_view need not end in a zero byte.
void TIpHtmlGdiCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  ::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

void TIpHtmlGdiCanvas::FillRect(const THtmlRect& rect, TColor color) {
  RECT r = ToRect(rect);
  HBRUSH brush = ::CreateSolidBrush(Rgb(color));
  ::FillRect(dc_, &r, brush);
  ::DeleteObject(brush);
}

void TIpHtmlGdiCanvas::FrameRect(const THtmlRect& rect, TColor color) {
  RECT r = ToRect(rect);
  HBRUSH brush = ::CreateSolidBrush(Rgb(color));
  ::FrameRect(dc_, &r, brush);
  ::DeleteObject(brush);
}

void TIpHtmlGdiCanvas::Line(THtmlPoint from, THtmlPoint to, TColor color) {
  // LineTo leaves out the end point: a line from (0,0) to (5,0) paints x 0 to 4.
  SolidTools tools(dc_, color, kNoHtmlColor);
  ::MoveToEx(dc_, from.x, from.y, nullptr);
  ::LineTo(dc_, to.x, to.y);
}

void TIpHtmlGdiCanvas::Polygon(const THtmlPoint* points, int count, TColor color) {
  std::vector<POINT> gdi(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) gdi[static_cast<size_t>(i)] = {points[i].x, points[i].y};
  // The outline has the colour of the filling, so the edge pixels belong to the shape.
  SolidTools tools(dc_, color, color);
  ::Polygon(dc_, gdi.data(), count);
}

void TIpHtmlGdiCanvas::Ellipse(const THtmlRect& rect, TColor pen, TColor brush) {
  SolidTools tools(dc_, pen, brush);
  ::Ellipse(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

// Inverting the same rectangle a second time brings the old pixels back.
void TIpHtmlGdiCanvas::InvertRect(const THtmlRect& rect) {
  ::PatBlt(dc_, rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
}

void TIpHtmlGdiCanvas::DrawGraphic(TGraphic& graphic, const THtmlRect& rect) {
  // The framework's canvas selects its own tools and sets the context's text colour,
  // background mode and colour: all of it is given back afterwards, so that the words
  // painted later stay transparent.
  int saved = ::SaveDC(dc_);
  TCanvas canvas;
  canvas.SetHandle(dc_);
  canvas.StretchDraw(ToRect(rect), graphic);
  // The local canvas lets go of the borrowed context before it ends.
  canvas.SetHandle(nullptr);
  ::RestoreDC(dc_, saved);
  // An animated picture keeps no reference to this canvas, which ends here.
  if (auto* animated = dynamic_cast<TIpAnimatedGraphic*>(&graphic)) animated->ForgetCanvas(&canvas);
}
