/*
 * Holds the name and colour tables behind the pictured drop-downs, converts colours to and from
 * text, and paints the small samples. The drop-downs read the tables by position, so table order
 * is row order. The drawing functions change their own copy of the rectangle but share the
 * caller's canvas: they leave its brush or pen solid, without restoring its colour.
 */
#include "controls/dc_value_drawing.h"

#include "framework/format.h"
#include "framework/strings.h"

const std::array<TColor, 42> kDropDownColors = {
    clBlack,         clMaroon,          clGreen,       clOlive,          clNavy,         clPurple,
    clTeal,          clGray,            clSilver,      clRed,            clLime,         clYellow,
    clBlue,          clFuchsia,         clAqua,        clWhite,          clScrollBar,    clBackground,
    clActiveCaption, clInactiveCaption, clMenu,        clWindow,         clWindowFrame,  clMenuText,
    clWindowText,    clCaptionText,     clActiveBorder, clInactiveBorder, clAppWorkSpace, clHighlight,
    clHighlightText, clBtnFace,         clBtnShadow,   clGrayText,       clBtnText,      clInactiveCaptionText,
    clBtnHighlight,  cl3DDkShadow,      cl3DLight,     clInfoText,       clInfoBk,       clNone,
};

// TPopupBrushBox casts the position to TBrushStyle and adds the bs prefix itself.
const std::array<const char*, 8> kBrushStyleNames = {"Solid",     "Clear",     "Horizontal", "Vertical",
                                                     "FDiagonal", "BDiagonal", "Cross",      "DiagCross"};
// TPopupPenBox casts the position to TPenStyle; here the prefix is part of the name.
const std::array<const char*, 7> kPenStyleNames = {"psSolid", "psDash",  "psDot",        "psDashDot",
                                                   "psDashDotDot", "psClear", "psInsideFrame"};

namespace {
// The names of the framework's colour table, looked up by value.
constexpr const char* kColorNames[] = {
    "clBlack", "clMaroon", "clGreen", "clOlive", "clNavy", "clPurple", "clTeal", "clGray", "clSilver", "clRed",
    "clLime", "clYellow", "clBlue", "clFuchsia", "clAqua", "clWhite", "clScrollBar", "clBackground",
    "clActiveCaption", "clInactiveCaption", "clMenu", "clWindow", "clWindowFrame", "clMenuText", "clWindowText",
    "clCaptionText", "clActiveBorder", "clInactiveBorder", "clAppWorkSpace", "clHighlight", "clHighlightText",
    "clBtnFace", "clBtnShadow", "clGrayText", "clBtnText", "clInactiveCaptionText", "clBtnHighlight",
    "cl3DDkShadow", "cl3DLight", "clInfoText", "clInfoBk", "clNone", "clDefault",
};
}  // namespace

std::string ColorToText(TColor color) {
  for (const char* name : kColorNames) {
    TColor named;
    // The first name of equal value wins, and named is read only after the lookup succeeds.
    if (IdentToColor(name, named) && named == color) return name;
  }
  // Padded to eight digits: 0x123456 becomes $00123456. The unsigned cast lets a negative colour
  // be written in hex as well.
  return "$" + IntToHex(static_cast<uint32_t>(color), 8);
}

bool TextToColor(const std::string& text, TColor& color) {
  // A colour name is tried first, then a number.
  if (IdentToColor(Trim(text), color)) return true;
  int32_t value = 0;
  if (!TryStrToInt(text, value)) return false;
  color = value;
  return true;
}

void DrawColorSample(TCanvas& canvas, RECT r, TColor color) {
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.Brush.SetColor(clBlack);
  canvas.FrameRect(r);
  ::InflateRect(&r, -1, -1);
  // clNone is not a colour to paint with, so the window colour stands for it.
  canvas.Brush.SetColor(color == clNone ? clWindow : color);
  canvas.FillRect(r);
}

void DrawBrushSample(TCanvas& canvas, RECT r, TBrushStyle style) {
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
  canvas.Brush.SetColor(clBlack);
  canvas.FrameRect(r);
  ::InflateRect(&r, -1, -1);
  canvas.Brush.SetColor(clInfoBk);
  canvas.FillRect(r);
  // For a clear brush, the frame and background painted above are the whole picture.
  if (style == TBrushStyle::bsClear) return;
  HDC dc = canvas.Handle();
  // A hatched brush fills the gaps between its lines with the background colour when the mode is
  // OPAQUE. Both settings are put back after the fill.
  COLORREF old_bk = ::SetBkColor(dc, ColorToRGB(clInfoBk));
  int old_mode = ::SetBkMode(dc, OPAQUE);
  canvas.Brush.SetColor(clBlack);
  canvas.Brush.SetStyle(style);
  canvas.FillRect(r);
  ::SetBkMode(dc, old_mode);
  ::SetBkColor(dc, old_bk);
  canvas.Brush.SetStyle(TBrushStyle::bsSolid);
}

void DrawPenSample(TCanvas& canvas, RECT r, TPenStyle style) {
  canvas.Pen.SetColor(clBlack);
  canvas.Pen.SetStyle(style);
  // Halfway down the rectangle: top 2 and bottom 14 give 8.
  int y = (r.top + r.bottom) / 2;
  canvas.MoveTo(r.left, y);
  canvas.LineTo(r.right, y);
  // Back to solid, so that later lines on this canvas do not take over the sample's style.
  canvas.Pen.SetStyle(TPenStyle::psSolid);
}
