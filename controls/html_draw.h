// The tool-tip markup renderer: measures, hit-tests or draws a text with simple HTML-like
// tags on a canvas, one line at a time, without a document tree. Tags: b, i, u, s, sub,
// sup, shadow, z (hidden), br, hr, p (align, bgcolor), font (face, color, bgcolor, size),
// a (links with hover and focus), ul/li (bullets), ind (indent), img (image list "IDX:",
// shell icons "SSYS:"/"LSYS:", container names, "RES://", "FILE://"), body (background,
// bgcolor), blink and r (rotation). Closing tags restore the attribute the canvas had when
// the call began, not that of an enclosing tag.
#pragma once

#include <windows.h>

#include <string>

#include "controls/html_canvas.h"
#include "framework/graphics.h"

class TImageList;
class THTMLPictureCache;
class TPictureContainer;

struct THTMLDrawParams {
  TImageList* images = nullptr;         // for "IDX:" images
  int mouse_x = 0, mouse_y = 0;         // for hit testing
  int focus_link = -1;                  // index of the focused link, -1 none
  int hover_link = -1;                  // index of the hovered link, -1 none
  int shadow_offset = 1;
  bool hit_test_only = false;           // find the link under the mouse, draw nothing
  bool measure_only = false;            // lay out only
  bool print = false;
  bool selected = false;                // colours of the markup are not applied
  bool blink_phase = true;              // blinking text is shown
  bool hover_style = false;             // only the hovered link is underlined
  bool word_wrap = false;
  double resolution = 1.0;              // image scale when printing
  TColor link_color = clBlue;
  TColor hover_color = clNone;          // background of the hovered link
  TColor hover_font_color = clNone;     // text colour of the hovered link
  TColor shadow_color = clGray;
  THTMLPictureCache* pictures = nullptr;
  TPictureContainer* container = nullptr;
};

struct THTMLDrawResult {
  std::string anchor;        // href of the link under the mouse
  std::string stripped;      // the text without tags, a carriage return per line break
  std::string focus_anchor;  // href of the focused link
  int width = 0, height = 0;
  int link_count = 0;
  int mouse_link = -1;       // index of the link under the mouse
  RECT mouse_link_rect{0, 0, 0, 0};
};

// Lays out `text` in `rect` and, unless measuring or hit-testing, draws it. True when the
// mouse position lies over a link.
bool DrawHTMLText(THTMLCanvas& canvas, std::string text, const RECT& rect, const THTMLDrawParams& params,
                  THTMLDrawResult& result);
// Measures `text` in `font` on a memory canvas (the parameters' measuring flag is set).
THTMLDrawResult MeasureHTMLText(const TFont& font, const std::string& text, const RECT& rect,
                                THTMLDrawParams params = THTMLDrawParams());
