/*
 * Compares MeasureText with what GDI itself reports for the same font and text on the screen's
 * device context. OnScreen asks GDI anew at each call and so serves as the yardstick.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "framework/canvas.h"

namespace {

SIZE OnScreen(TFont& font, const char* text) {
  HDC dc = ::GetDC(nullptr);
  // The old font goes back before the context is released, so the TFont's handle is not left
  // selected in it.
  HGDIOBJ old = ::SelectObject(dc, font.Handle());
  SIZE size{};
  ::GetTextExtentPoint32A(dc, text, static_cast<int>(std::char_traits<char>::length(text)), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  return size;
}

}  // namespace

// Remembered sizes belong to the font they were measured in: a changed font, or another
// font object with other values, measures anew.
TEST(MeasureText, SizesFollowTheFontAcrossRepeatedMeasuring) {
  TFont font;
  font.SetName("Tahoma");
  // Size 8 comes back after 20, which would expose a size kept from the wrong font.
  for (int points : {8, 20, 8, 14}) {
    font.SetSize(points);
    for (const char* text : {"Wy", "Browse...", "0"}) {
      SIZE expected = OnScreen(font, text);
      // The second round must give the same answer when it comes from memory.
      for (int again = 0; again < 2; ++again) {
        SIZE size = MeasureText(font, text);
        EXPECT_EQ(size.cx, expected.cx) << points << " " << text;
        EXPECT_EQ(size.cy, expected.cy) << points << " " << text;
      }
    }
    TFont bold;
    bold.SetName("Tahoma");
    bold.SetSize(points);
    bold.SetStyle(fsBold);
    EXPECT_EQ(MeasureText(bold, "Wy").cx, OnScreen(bold, "Wy").cx) << points;
  }
  // Empty text has no width but still has the height of a line.
  EXPECT_EQ(MeasureText(font, "").cx, 0);
  EXPECT_GT(MeasureText(font, "").cy, 0);
}
