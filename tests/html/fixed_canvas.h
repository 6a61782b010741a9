// A canvas with fixed metrics for layout tests: every character 6 pixels wide, a blank 3,
// "-" 4; every font 13 high with ascent 10 and descent 3, whatever its name and size.
// Drawing is recorded as text lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "html/html_canvas.h"

// Measures text by plain arithmetic and turns each drawing call into one string in `drawn`, in
// call order, so tests can compare layout and painting exactly. SetFont only changes the label
// that later TextOut lines carry and has no effect on widths. SetTextColor is kept in a field and
// does not show in the recorded lines. Nothing here clears `drawn`, so a second paint on the same
// canvas adds to the first.
class TFixedCanvas : public TIpHtmlCanvas {
 public:
  static constexpr int32_t kChar = 6, kBlank = 3, kHyphen = 4, kAscent = 10, kDescent = 3;

  void SetFont(const std::string& name, int32_t size, uint8_t style) override {
    font = name + " " + std::to_string(size) + (style != 0 ? " s" + std::to_string(style) : "");
  }
  THtmlSize TextExtent(std::string_view text) override {
    ++extent_calls;
    int32_t width = 0;
    // Adds up bytes, not characters: "a-b c" gives 6 + 4 + 6 + 3 + 6 = 25, and a letter of two
    // UTF-8 bytes counts 12.
    for (char c : text) width += c == ' ' ? kBlank : c == '-' ? kHyphen : kChar;
    return {width, kAscent + kDescent};
  }
  THtmlFontMetrics TextMetrics() override { return {kAscent + kDescent, kAscent, kDescent}; }
  void SetTextColor(TColor color) override { text_color = color; }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    Record("text " + std::to_string(x) + "," + std::to_string(y) + " \"" + std::string(text) + "\" " + font);
  }
  void FillRect(const THtmlRect& r, TColor color) override { Record("fill " + Rect(r) + " " + Hex(color)); }
  void FrameRect(const THtmlRect& r, TColor color) override { Record("frame " + Rect(r) + " " + Hex(color)); }
  void Line(THtmlPoint a, THtmlPoint b, TColor color) override {
    Record("line " + std::to_string(a.x) + "," + std::to_string(a.y) + "-" + std::to_string(b.x) + "," +
           std::to_string(b.y) + " " + Hex(color));
  }
  void Polygon(const THtmlPoint* points, int count, TColor color) override {
    std::string text = "polygon";
    for (int i = 0; i < count; ++i) text += " " + std::to_string(points[i].x) + "," + std::to_string(points[i].y);
    Record(text + " " + Hex(color));
  }
  void Ellipse(const THtmlRect& r, TColor pen, TColor brush) override {
    Record("ellipse " + Rect(r) + " " + Hex(pen) + " " + Hex(brush));
  }
  void InvertRect(const THtmlRect& r) override { Record("invert " + Rect(r)); }

  std::vector<std::string> drawn;
  std::string font;
  TColor text_color = 0;
  int extent_calls = 0;

 private:
  void Record(std::string line) { drawn.push_back(std::move(line)); }
  static std::string Rect(const THtmlRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
  }
  static std::string Hex(TColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color) & 0xFFFFFFu);
    // The test uses the unmasked value: -1 masked to 24 bits prints as FFFFFF and would look like
    // white.
    return color == -1 ? "none" : text;
  }
};
