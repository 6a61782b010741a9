/*
 * Passes the renderer's calls on to the wrapped canvas and adds turned text, tiling and system
 * icons through GDI. The canvas's font, brush and pen are the renderer's own state, so a method
 * that changes the brush or pen for its drawing puts the old setting back before it returns.
 */
#include "controls/html_canvas.h"

#include "framework/handles.h"
#include "framework/imagelist.h"
#include "framework/picture.h"
#include "framework/strings.h"

SIZE THTMLCanvas::TextExtent(const std::string& text) { return canvas_.TextExtent(text); }

void THTMLCanvas::DrawText(const std::string& text, const RECT& r, unsigned flags, bool opaque) {
  TBrushStyle style = canvas_.Brush.Style();
  // A clear brush keeps the text's background from being painted.
  if (!opaque && style != TBrushStyle::bsClear) canvas_.Brush.SetStyle(TBrushStyle::bsClear);
  if (escapement_ == 0) {
    RECT box = r;
    canvas_.DrawText(text, box, flags);
  } else {
    // A turned copy of the font, selected for this text only.
    LOGFONTW description{};
    ::GetObjectW(canvas_.Font.Handle(), sizeof(description), &description);
    // Both angles are in tenths of degrees: 900 stands the text upright.
    description.lfEscapement = escapement_;
    description.lfOrientation = escapement_;
    GdiObjectHandle turned(::CreateFontIndirectW(&description));
    HDC dc = canvas_.Handle();
    canvas_.TextExtent("");  // the canvas's colours and modes are set now
    // The old font is selected back while `turned` still exists, because a selected font must not
    // be deleted.
    HGDIOBJ old = ::SelectObject(dc, turned.get());
    // Turned text starts at r's left bottom corner; the flags and r's other edges play no part, so
    // it is neither clipped nor shortened.
    std::wstring wide = ToWide(text);
    ::ExtTextOutW(dc, r.left, r.bottom, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
    ::SelectObject(dc, old);
  }
  if (canvas_.Brush.Style() != style) canvas_.Brush.SetStyle(style);
}

void THTMLCanvas::FillRect(const RECT& r) { canvas_.FillRect(r); }

void THTMLCanvas::Line(int x1, int y1, int x2, int y2, TColor color) {
  TColor old = canvas_.Pen.Color();
  canvas_.Pen.SetColor(color);
  canvas_.MoveTo(x1, y1);
  canvas_.LineTo(x2, y2);
  canvas_.Pen.SetColor(old);
}

void THTMLCanvas::FocusRect(const RECT& r) { canvas_.DrawFocusRect(r); }

void THTMLCanvas::ImageListImage(TImageList& images, int index, int x, int y) { images.Draw(canvas_, x, y, index); }

void THTMLCanvas::Picture(TGraphic& picture, const RECT& r) { picture.Draw(canvas_, r); }

void THTMLCanvas::TiledPicture(TGraphic& picture, int width, int height, const RECT& area) {
  // A step of zero or less would keep the loops below from ending.
  if (width <= 0 || height <= 0) return;
  canvas_.SetClipRect(area);
  for (int y = area.top; y < area.bottom; y += height) {
    // In an area 100 wide a picture 40 wide is drawn at 0, 40 and 80; the clip cuts the last one
    // at 100.
    for (int x = area.left; x < area.right; x += width) {
      RECT tile{x, y, x + width, y + height};
      picture.Draw(canvas_, tile);
    }
  }
  canvas_.ResetClip();
}

void THTMLCanvas::SystemIcon(HIMAGELIST list, int index, const RECT& r) {
  int width = 0, height = 0;
  if (!list || !::ImageList_GetIconSize(list, &width, &height)) return;
  HDC dc = canvas_.Handle();
  if (r.right - r.left == width && r.bottom - r.top == height) {
    ::ImageList_Draw(list, index, dc, r.left, r.top, ILD_TRANSPARENT);
    return;
  }
  // Printing: the icon on a white bitmap of its own size, stretched into r.
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  ::ImageList_Draw(list, index, bitmap.Canvas().Handle(), 0, 0, ILD_TRANSPARENT);
  ::StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bitmap.Canvas().Handle(), 0, 0, width, height,
               SRCCOPY);
}
