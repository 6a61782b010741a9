/*
 * Draws on in-memory bitmaps and reads the result back pixel by pixel, so no window is needed.
 * Pixels are masked to 24 bits, where red is the lowest byte and blue the highest. The same
 * bitmaps go through a stream, which has to be rewound before loading, and a picture picks its
 * graphic class by file extension.
 */
#include <gtest/gtest.h>

#include "framework/canvas.h"
#include "framework/picture.h"
#include "framework/streams.h"

TEST(Bitmap, CanvasDrawsAndBmpRoundTrips) {
  TBitmap bitmap;
  bitmap.SetSize(20, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.SetColor(clRed);
  RECT r{0, 0, 10, 10};
  canvas.FillRect(r);
  canvas.Pen.SetColor(clBlue);
  canvas.MoveTo(15, 0);
  canvas.LineTo(15, 10);
  // The fill ends before x = 10, the line stands at x = 15, and x = 18 still has the white of a
  // new bitmap.
  EXPECT_EQ(canvas.Pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(15, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(canvas.Pixel(18, 5) & 0xFFFFFF, 0xFFFFFFu);

  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  stream.SetPosition(0);
  TBitmap copy;
  copy.LoadFromStream(stream);
  EXPECT_EQ(copy.Width(), 20);
  EXPECT_EQ(copy.Height(), 10);
  EXPECT_EQ(copy.Canvas().Pixel(2, 2) & 0xFFFFFF, 0x0000FFu);
}

TEST(Bitmap, DamagedImageIsAClearError) {
  TMemoryStream stream;
  // The "BM" signature is right, so the refusal has to come from the damaged bytes after it.
  stream.WriteString(std::string("BM") + std::string(40, '\xff'));
  stream.SetPosition(0);
  TBitmap bitmap;
  EXPECT_THROW(bitmap.LoadFromStream(stream), EInvalidGraphic);
  EXPECT_TRUE(bitmap.Empty());
}

TEST(Picture, FormatIsChosenByExtension) {
  TPicture picture;
  EXPECT_TRUE(TPicture::HasFileFormat("BMP"));
  EXPECT_FALSE(TPicture::HasFileFormat("png"));
  try {
    picture.LoadFromFile("x.png");
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), "Unknown picture file extension (.png)");
  }
  // The factory hands out a TBitmap because only the lookup is tested. The registration is shared
  // by the whole process, so it is taken back below; otherwise a repeated run would fail on the
  // "png" check above.
  TPicture::RegisterFileFormat("png", "PNG", [] { return std::unique_ptr<TGraphic>(new TBitmap); });
  EXPECT_TRUE(TPicture::HasFileFormat("PNG"));
  TPicture::UnregisterFileFormat("png");
}

TEST(Canvas, ExtTextOutSpacingPlacesEachCharacter) {
  TBitmap bitmap;
  bitmap.SetSize(100, 20);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.SetColor(clWhite);
  RECT all{0, 0, 100, 20};
  canvas.FillRect(all);
  std::vector<int> spacing{40, 40};
  canvas.Font.SetColor(clBlack);
  canvas.ExtTextOut(0, 0, 0, nullptr, "II", &spacing);
  // The second character starts 40 pixels after the first: nothing drawn between.
  bool ink_between = false;
  bool ink_second = false;
  for (int y = 0; y < 20; ++y) {
    for (int x = 15; x < 38; ++x) ink_between |= (canvas.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    for (int x = 40; x < 52; ++x) ink_second |= (canvas.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  }
  EXPECT_FALSE(ink_between);
  EXPECT_TRUE(ink_second);
}
