/*
 * Turns colour values into RGB and keeps fonts, pens and brushes as plain properties that become
 * GDI handles only when Handle() is called. A property change goes through Changed, which empties
 * the shared handle_ before listeners hear of it, and the next Handle() builds from the current
 * properties; only a font's colour leaves the handle alone. Assign copies properties and not the
 * handle, so two objects never own the same one. What Handle() returns is borrowed: callers must
 * not delete it, and must ask again after a change.
 */
#include "graphics.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "strings.h"

// A set top bit makes the value negative and marks a system colour with its index in the low byte:
// clBtnFace is 0x8000000F, so index 15 is looked up. Otherwise the bits above the RGB value are
// masked off. That turns clNone (0x1FFFFFFF) into 0xFFFFFF, white, so code that treats clNone
// specially must test for it before converting.
COLORREF ColorToRGB(TColor color) {
  if (color < 0) return ::GetSysColor(color & 0xFF);
  return static_cast<COLORREF>(color) & 0xFFFFFF;
}

namespace {
struct NamedColor {
  const char* name;
  TColor color;
};
constexpr NamedColor kColorNames[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clNone", clNone}, {"clDefault", clDefault}, {"clScrollBar", clScrollBar},
    {"clBackground", clBackground}, {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption}, {"clMenu", clMenu}, {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame}, {"clMenuText", clMenuText}, {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText}, {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder}, {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow}, {"clGrayText", clGrayText}, {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText}, {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};
}  // namespace

// Scans the table from the top and leaves `color` untouched when no name matches.
bool IdentToColor(const std::string& ident, TColor& color) {
  for (const auto& named : kColorNames) {
    if (SameText(ident, named.name)) {
      color = named.color;
      return true;
    }
  }
  return false;
}

int ScreenPixelsPerInch() {
  // Measured on the first call and kept for the rest of the run; 96 is used when there is no
  // screen DC or it reports nothing usable.
  static const int ppi = [] {
    HDC dc = ::GetDC(nullptr);
    int value = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ::ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return ppi;
}

// Moving handle_ out leaves it null before OnChange runs, so a listener that calls Handle() gets
// an object built from the new properties.
void TGraphicsObject::Changed() {
  // The old handle lives until the listeners (canvases) have deselected it.
  GdiObjectHandle old = std::move(handle_);
  if (OnChange) OnChange(this);
}

// ---- TFont -------------------------------------------------------------------------

TFont::TFont() = default;

HFONT TFont::Handle() {
  if (!handle_) {
    LOGFONTW lf{};
    lf.lfHeight = height_;
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) ? TRUE : FALSE;
    lf.lfUnderline = (style_ & fsUnderline) ? TRUE : FALSE;
    lf.lfStrikeOut = (style_ & fsStrikeOut) ? TRUE : FALSE;
    lf.lfCharSet = static_cast<BYTE>(charset_);
    lf.lfQuality = DEFAULT_QUALITY;
    std::wstring face = ToWide(name_);
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator when
    // a longer name is cut.
    wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    handle_.reset(::CreateFontIndirectW(&lf));
    // Falls back to a stock font so that text can still be drawn; passing a stock object to
    // DeleteObject later does no harm.
    if (!handle_) handle_.reset(::GetStockObject(DEFAULT_GUI_FONT));
  }
  return static_cast<HFONT>(handle_.get());
}

void TFont::SetHandle(HFONT font) {
  LOGFONTW lf{};
  // A null or unreadable font leaves all properties as they were and fires no change.
  if (!font || ::GetObjectW(font, sizeof(lf), &lf) == 0) return;
  name_ = FromWide(lf.lfFaceName);
  height_ = lf.lfHeight;
  // Only bold or not bold survives: a weight of 600 is below FW_BOLD (700), so the font is rebuilt
  // as FW_NORMAL. The colour is kept, as LOGFONT has none.
  style_ = (lf.lfWeight >= FW_BOLD ? fsBold : 0u) | (lf.lfItalic ? fsItalic : 0u) |
           (lf.lfUnderline ? fsUnderline : 0u) | (lf.lfStrikeOut ? fsStrikeOut : 0u);
  charset_ = lf.lfCharSet;
  Changed();
}

void TFont::Assign(const TPersistent& source) {
  if (auto* font = dynamic_cast<const TFont*>(&source)) {
    name_ = font->name_;
    height_ = font->height_;
    style_ = font->style_;
    color_ = font->color_;
    charset_ = font->charset_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}

void TFont::SetName(const std::string& name) {
  if (name == name_) return;
  name_ = name;
  Changed();
}
void TFont::SetHeight(int height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}
int TFont::Size() const { return -::MulDiv(height_, 72, ScreenPixelsPerInch()); }
// The negative sign asks for character height. At 96 pixels per inch, 8 points give 8 * 96 / 72 =
// 10.67, rounded to -11, and Size() turns -11 back into 8.
void TFont::SetSize(int points) { SetHeight(-::MulDiv(points, ScreenPixelsPerInch(), 72)); }
void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}
void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  if (OnChange) OnChange(this);  // the handle does not depend on the colour
}
void TFont::SetCharset(int charset) {
  if (charset == charset_) return;
  charset_ = charset;
  Changed();
}

// ---- TPen --------------------------------------------------------------------------

HPEN TPen::Handle() {
  if (!handle_) {
    // Indexed by TPenStyle, so both lists must keep the same order; psClear, at 5, picks PS_NULL.
    static constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    handle_.reset(::CreatePen(kStyles[static_cast<int>(style_)], width_, ColorToRGB(color_)));
  }
  return static_cast<HPEN>(handle_.get());
}
void TPen::Assign(const TPersistent& source) {
  if (auto* pen = dynamic_cast<const TPen*>(&source)) {
    color_ = pen->color_;
    width_ = pen->width_;
    style_ = pen->style_;
    mode_ = pen->mode_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}
void TPen::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}
void TPen::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Changed();
}
void TPen::SetStyle(TPenStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}
void TPen::SetMode(TPenMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  // The mode is not used in creating the pen, but Changed is still what tells listeners about it.
  Changed();
}

// ---- TBrush ------------------------------------------------------------------------

HBRUSH TBrush::Handle() {
  if (!handle_) {
    switch (style_) {
      case TBrushStyle::bsSolid:
        handle_.reset(::CreateSolidBrush(ColorToRGB(color_)));
        break;
      case TBrushStyle::bsClear: {
        LOGBRUSH lb{BS_NULL, 0, 0};
        handle_.reset(::CreateBrushIndirect(&lb));
        break;
      }
      default: {
        // Indexed by TBrushStyle. The two leading zeros only fill the places of bsSolid and
        // bsClear, which have their own cases, so bsHorizontal (2) lands on HS_HORIZONTAL.
        static constexpr int kHatches[] = {0, 0, HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
        handle_.reset(::CreateHatchBrush(kHatches[static_cast<int>(style_)], ColorToRGB(color_)));
      }
    }
  }
  return static_cast<HBRUSH>(handle_.get());
}
void TBrush::Assign(const TPersistent& source) {
  if (auto* brush = dynamic_cast<const TBrush*>(&source)) {
    color_ = brush->color_;
    style_ = brush->style_;
    Changed();
    return;
  }
  TGraphicsObject::Assign(source);
}
void TBrush::SetColor(TColor color) {
  // On a clear brush even the same colour goes on, because setting a colour also makes the brush
  // solid again. Hatched styles keep their pattern.
  if (color == color_ && style_ != TBrushStyle::bsClear) return;
  color_ = color;
  if (style_ == TBrushStyle::bsClear) style_ = TBrushStyle::bsSolid;
  Changed();
}
void TBrush::SetStyle(TBrushStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}
