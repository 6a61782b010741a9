// The pictures the colour, brush-style and pen-style drop-downs and value editors show,
// and the texts of those values.
#pragma once

#include <array>
#include <string>

#include "framework/canvas.h"
#include "framework/graphics.h"

// The 42 colours of the colour drop-down: the 16 standard colours, the 25 system colours
// from clScrollBar to clInfoBk, and clNone.
extern const std::array<TColor, 42> kDropDownColors;
// "clRed", "clBtnFace", "clNone"; other colours as "$00BBGGRR".
std::string ColorToText(TColor color);
// A colour name or an integer ("255", "$0000FF"; no locale involved); false for others.
bool TextToColor(const std::string& text, TColor& color);

// The brush styles' names ("Solid" ... "DiagCross") and the pen styles' enumeration names
// ("psSolid" ... "psInsideFrame"), in enumeration order.
extern const std::array<const char*, 8> kBrushStyleNames;
extern const std::array<const char*, 7> kPenStyleNames;

// A black-framed swatch filled with the colour.
void DrawColorSample(TCanvas& canvas, RECT r, TColor color);
// A black-framed box filled with the style in black on clInfoBk (bsClear: clInfoBk only).
void DrawBrushSample(TCanvas& canvas, RECT r, TBrushStyle style);
// A black horizontal line in the style across the middle.
void DrawPenSample(TCanvas& canvas, RECT r, TPenStyle style);
