// A canvas over a GDI device context with its font, pen and brush. The canvas selects
// its objects into the context before each drawing call and restores the context's
// original objects when the context is released.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "classes.h"
#include "graphics.h"

class TGraphic;

class TCanvas : public TPersistent {
 public:
  TCanvas();
  ~TCanvas() override;

  // The device context drawn on; nullptr when none. Setting one deselects from the old.
  HDC Handle() { return HandleNeeded(); }
  void SetHandle(HDC dc);
  bool HandleAllocated() const { return dc_ != nullptr; }

  TFont Font;
  TPen Pen;
  TBrush Brush;
  TNotifyEvent OnChange;

  POINT PenPos() const { return pen_pos_; }
  void SetPenPos(POINT p) { MoveTo(p.x, p.y); }

  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  void Polyline(const std::vector<POINT>& points);
  void Polygon(const std::vector<POINT>& points);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Rectangle(const RECT& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
  void RoundRect(int x1, int y1, int x2, int y2, int w, int h);
  void Ellipse(int x1, int y1, int x2, int y2);
  void Ellipse(const RECT& r) { Ellipse(r.left, r.top, r.right, r.bottom); }
  void FillRect(const RECT& r);
  void FrameRect(const RECT& r);
  void DrawFocusRect(const RECT& r);
  // edge: EDGE_RAISED ...; flags: BF_RECT ...
  void DrawEdge(RECT r, unsigned edge, unsigned flags);
  void PatBlt(int x, int y, int w, int h, DWORD rop);
  void FillRegion(HRGN region);
  void FrameRegion(HRGN region, int width, int height);

  void TextOut(int x, int y, const std::string& text);
  // Text clipped to r, drawn at (x, y).
  void TextRect(const RECT& r, int x, int y, const std::string& text);
  // ExtTextOut: options ETO_CLIPPED / ETO_OPAQUE, optional clip rectangle, and an
  // optional array of advance widths, one per character.
  void ExtTextOut(int x, int y, unsigned options, const RECT* r, const std::string& text,
                  const std::vector<int>* spacing = nullptr);
  // DrawText with DT_ flags; returns the text height.
  int DrawText(const std::string& text, RECT& r, unsigned flags);
  SIZE TextExtent(const std::string& text);
  int TextWidth(const std::string& text) { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) { return TextExtent(text).cy; }

  COLORREF Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);

  void Draw(int x, int y, TGraphic& graphic);
  void StretchDraw(const RECT& r, TGraphic& graphic);
  void CopyRect(const RECT& dest, TCanvas& source, const RECT& src);
  int CopyMode = SRCCOPY;

  // Clip region helpers (the region is copied).
  void SetClipRect(const RECT& r);
  void ResetClip();

 protected:
  // Called when a context is needed and none is set; the default raises
  // EInvalidOperation "Canvas does not allow drawing".
  virtual void CreateHandle();
  HDC HandleNeeded();
  // Selects the current font, pen and brush into the context.
  void RequireState();
  void DeselectHandles();

 private:
  void ObjectChanged(TObject* sender);
  HDC dc_ = nullptr;
  HGDIOBJ old_font_ = nullptr, old_pen_ = nullptr, old_brush_ = nullptr;
  bool state_valid_ = false;
  POINT pen_pos_{0, 0};
};

// A canvas over a device context of a window, taken with GetDC while drawing.
class TWindowCanvas : public TCanvas {
 public:
  explicit TWindowCanvas(HWND window) : window_(window) {}
  ~TWindowCanvas() override;
  void Release();

 protected:
  void CreateHandle() override;

 private:
  HWND window_;
  HDC own_dc_ = nullptr;
};

// The extent of a text in a font, measured on the screen.
SIZE MeasureText(TFont& font, const std::string& text);

// The rectangle a text takes in a font when its lines wrap at `max_width`, measured on the
// screen (no prefix characters).
RECT MeasureWrappedText(TFont& font, const std::string& text, int max_width);

// Measures many texts in one font. Sizes already measured in an equal font come from a
// per-thread cache; a screen DC is taken only for a new text.
class TTextMeasurer {
 public:
  explicit TTextMeasurer(TFont& font);
  ~TTextMeasurer();
  TTextMeasurer(const TTextMeasurer&) = delete;
  TTextMeasurer& operator=(const TTextMeasurer&) = delete;
  // The size of `text`; an empty text is 0 wide and one line high.
  SIZE Measure(const std::string& text);

 private:
  SIZE MeasureOnScreen(const std::string& text);

  HFONT font_;
  std::string font_key_;  // the font's LOGFONT bytes
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};
