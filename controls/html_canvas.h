// What the tool-tip markup renderer draws with: a canvas (its font, brush and pen are the
// renderer's state) and the drawing calls it makes. A test puts a recording canvas here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "framework/canvas.h"

class TGraphic;
class TImageList;

class THTMLCanvas {
 public:
  explicit THTMLCanvas(TCanvas& canvas) : canvas_(canvas) {}
  virtual ~THTMLCanvas() = default;
  THTMLCanvas(const THTMLCanvas&) = delete;
  THTMLCanvas& operator=(const THTMLCanvas&) = delete;

  TCanvas& Canvas() { return canvas_; }
  TFont& Font() { return canvas_.Font; }
  TBrush& Brush() { return canvas_.Brush; }
  TPen& Pen() { return canvas_.Pen; }

  // The extent of a text in the current font.
  virtual SIZE TextExtent(const std::string& text);
  // A text in r with DrawText flags; on the brush when `opaque`, else on what is there.
  // Text drawn while an angle is set (tenths of degrees) is turned by it.
  virtual void DrawText(const std::string& text, const RECT& r, unsigned flags, bool opaque);
  // Fills with the brush.
  virtual void FillRect(const RECT& r);
  virtual void Line(int x1, int y1, int x2, int y2, TColor color);
  virtual void FocusRect(const RECT& r);
  virtual void ImageListImage(TImageList& images, int index, int x, int y);
  virtual void Picture(TGraphic& picture, const RECT& r);
  // A picture repeated from the top-left of `area` over all of it, clipped to it.
  virtual void TiledPicture(TGraphic& picture, int width, int height, const RECT& area);
  // An icon of a system image list, drawn transparently; stretched when r is not the
  // icon's own size (printing).
  virtual void SystemIcon(HIMAGELIST list, int index, const RECT& r);

  int Escapement() const { return escapement_; }
  void SetEscapement(int tenths) { escapement_ = tenths; }

 private:
  TCanvas& canvas_;
  int escapement_ = 0;
};
