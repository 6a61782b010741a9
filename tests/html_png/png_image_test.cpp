// The PNG picture class: a load fills the bitmap, log, comments, date and transparency
// and starts afresh each time; saving is refused; the picture class finds it by the
// extension "png"; drawing leaves the transparent colour out.
#include <gtest/gtest.h>

#include "framework/canvas.h"
#include "framework/files.h"
#include "framework/streams.h"
#include "html/png_image.h"
#include "html/png_memory_picture.h"
#include "tests/html_png/bitmap_pixels.h"
#include "tests/engine_support/scratch.h"
#include "tests/html_png/png_builder.h"

namespace {

// 3 x 2 palette picture: red, green, blue / blue, red, green; green has alpha 0.
std::string PalettePng(const std::vector<std::string>& extra = {}) {
  // The tRNS chunk has two bytes for three entries: red is opaque, green has alpha 0, and blue,
  // which has no byte, counts as opaque.
  std::vector<std::string> chunks = {PngChunk("PLTE", Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255})),
                                     PngChunk("tRNS", Bytes({255, 0}))};
  // The additional chunks follow the palette and its transparency.
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  return PngFile(3, 2, 8, 3, Bytes({0, 0, 1, 2, 0, 2, 0, 1}), chunks);
}

// The stream lives for this call alone. Errors from the load pass through to the test.
void Load(TIpPNGImage& image, const std::string& file) {
  TStringStream stream(file);
  image.LoadFromStream(stream);
}

}  // namespace

TEST(PngImage, LoadFillsBitmapLogCommentsDateAndTransparency) {
  TIpPNGImage image;
  // The 17 bytes are counted by hand, since the zero byte after the keyword would end a plain
  // literal. A different text needs a new count.
  Load(image, PalettePng({PngChunk("tEXt", std::string("Author\0Tormhollow", 17)),
                          PngChunk("tIME", Bytes({0x07, 0xD2, 4, 1, 12, 30, 15}))}));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  TCanvas& canvas = image.Bitmap().Canvas();
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.Pixel(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(canvas.Pixel(1, 0), RGB(0, 255, 0));  // alpha 0: the transparent colour, green
  EXPECT_TRUE(image.Transparent());
  EXPECT_EQ(image.TransparentColor(), clLime);
  EXPECT_EQ(image.TransparentMode(), TTransparentMode::tmAuto);
  // Three entries, keyword, text and the empty one that closes the comment, each ended by CR LF.
  EXPECT_EQ(image.Comments().Text(), "Author\r\nTormhollow\r\n\r\n");
  EXPECT_DOUBLE_EQ(image.ModificationDate(), EncodeDate(2002, 4, 1) + EncodeTime(12, 30, 15, 0));
  EXPECT_EQ(image.Log()[0], "PNG Chunk: IHDR  Length: 13");
  // The format "c" follows the regional settings, so the expected text is produced by the same
  // function and not written out.
  EXPECT_NE(image.Log().IndexOf("Modification Date: " + FormatDateTime("c", image.ModificationDate())), -1);
  // The colour is logged in hex without leading zeros: clLime, 0x00FF00, appears as FF00.
  EXPECT_NE(image.Log().IndexOf("Transparent Color: FF00"), -1);
}

TEST(PngImage, EachLoadStartsAfresh) {
  TIpPNGImage image;
  Load(image, PalettePng({PngChunk("tEXt", std::string("a\0b", 3))}));
  // A grey picture with neither palette, text nor transparency, so what the first load set must be
  // gone afterwards: the comment, the lime transparent colour and its mode, the size and the log
  // lines.
  Load(image, PngFile(2, 2, 8, 0, Bytes({0, 9, 9, 0, 9, 9})));
  EXPECT_EQ(image.Comments().Count(), 0);
  EXPECT_FALSE(image.Transparent());
  EXPECT_EQ(image.TransparentColor(), clWhite);
  EXPECT_EQ(image.TransparentMode(), TTransparentMode::tmFixed);
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Bitmap().Canvas().Pixel(1, 1), RGB(9, 9, 9));
  EXPECT_EQ(image.Log().IndexOf("PNG Chunk: PLTE  Length: 9"), -1);
}

TEST(PngImage, AFailedLoadKeepsItsErrorInTheLog) {
  TIpPNGImage image;
  // Turning off the detailed log silences the chunk lines but not errors, so the two error lines
  // are the whole log.
  image.DetailedLog = false;
  TStringStream stream("not a picture");
  try {
    image.LoadFromStream(stream);
    FAIL() << "no error";
  } catch (const EIpPNGError& e) {
    EXPECT_EQ(e.Message(), "Invalid PNG Signature");
  }
  EXPECT_EQ(image.Log().Text(), "**** ERROR ****\r\nInvalid PNG Signature\r\n");
}

// A file that ends without IEND: the error, and the bitmap with the rows decoded before
// it, small pictures (made into a bitmap at the end) and large alike.
TEST(PngImage, AFailedLoadLeavesTheRowsDecodedSoFar) {
  // 3x400 takes the path for small pictures and 700x400 the one for large pictures.
  for (uint32_t width : {3u, 700u}) {
    SCOPED_TRACE(width);
    TestImage picture = RandomImage(width, 400, 8, 2, 9);
    std::string file = PngFile(width, 400, 8, 2, EncodeRows(picture, false, 1));
    // An empty IEND chunk is 12 bytes: length, type and checksum, four each. The image data before
    // it stays complete, so each row can be decoded.
    file.resize(file.size() - 12);  // IEND cut off
    TIpPNGImage image;
    TStringStream stream(file);
    EXPECT_THROW(image.LoadFromStream(stream), EIpPNGError);
    EXPECT_EQ(image.Log()[image.Log().Count() - 1], "End of PNG found with no IEND chunk");
    ASSERT_EQ(image.Width(), static_cast<int>(width));
    ASSERT_EQ(image.Height(), 400);
    std::vector<uint32_t> pixels = BitmapPixels(image.Bitmap());
    // The four corners. Row 399 shows that decoding reached the end before the error was raised.
    for (uint32_t y : {0u, 399u})
      for (uint32_t x : {0u, width - 1}) {
        uint32_t expected = uint32_t{picture.Sample(x, y, 0)} << 16 | picture.Sample(x, y, 1) << 8 | picture.Sample(x, y, 2);
        EXPECT_EQ(pixels[y * width + x], expected) << x << "," << y;
      }
  }
}

TEST(PngImage, SavingAndTheClipboardAreRefused) {
  TIpPNGImage image;
  Load(image, PalettePng());
  TScratch scratch;
  TStringStream out;
  unsigned format = 0;
  HANDLE data = nullptr;
  HPALETTE palette = nullptr;
  // The inner handler checks the text and throws the exception on, so that EXPECT_THROW still sees
  // it and checks its type.
  EXPECT_THROW(
      {
        try {
          image.SaveToStream(out);
        } catch (const EIpPNGError& e) {
          EXPECT_EQ(e.Message(), "PNG Saving is not supported");
          throw;
        }
      },
      EIpPNGError);
  // A file is refused before it is touched: one there stays as it was, none is made.
  WriteBytes(scratch / "da.png", "alte Bytes");
  EXPECT_THROW(image.SaveToFile(scratch / "da.png"), EIpPNGError);
  EXPECT_EQ(ReadBytes(scratch / "da.png"), "alte Bytes");
  EXPECT_THROW(image.SaveToFile(scratch / "out.png"), EIpPNGError);
  EXPECT_FALSE(FileExists(scratch / "out.png"));
  EXPECT_THROW(image.SaveToClipboardFormat(format, data, palette), EIpPNGError);
  try {
    image.LoadFromClipboardFormat(CF_BITMAP, nullptr, nullptr);
    FAIL() << "no error";
  } catch (const EIpPNGError& e) {
    EXPECT_EQ(e.Message(), "PNG Clipboard support is not supported.");
  }
  EXPECT_EQ(image.Palette(), nullptr);
  // The refusals follow the load's lines in the log.
  const TStringList& log = image.Log();
  EXPECT_EQ(log[0], "PNG Chunk: IHDR  Length: 13");
  EXPECT_EQ(log[log.Count() - 2], "**** ERROR ****");
  EXPECT_EQ(log[log.Count() - 1], "PNG Clipboard support is not supported.");
  // The first refusal adds the "**** ERROR ****" line and then its text, which puts the text two
  // lines after the load's last one. The 8 bytes are two rows of a filter byte and three indices.
  EXPECT_EQ(log.IndexOf("PNG Saving is not supported"), log.IndexOf("Memory required for image: 8 bytes") + 2);
}

TEST(PngImage, ThePictureClassLoadsPngFilesThroughIt) {
  // Registration has to come first; the picture class chooses the graphic class by the extension.
  RegisterPngPictureFormat();
  EXPECT_TRUE(TPicture::HasFileFormat("png"));
  TScratch scratch;
  // The extension is in capitals here and was registered as "png", so the lookup must ignore case.
  WriteBytes(scratch / "picture.PNG", PalettePng());
  TPicture picture;
  picture.LoadFromFile(scratch / "picture.PNG");
  auto* png = dynamic_cast<TIpPNGImage*>(picture.Graphic());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(picture.Width(), 3);
  EXPECT_TRUE(png->Transparent());
}

TEST(PngImage, DrawStretchesAndLeavesTheTransparentColourOut) {
  TIpPNGImage image;
  Load(image, PalettePng());
  TBitmap target;
  // Twice the 3x2 picture in each direction: the target pixel x,y shows the source pixel x/2,y/2.
  // So 5,3 is the green one at 2,1, and 4,0 is the blue one at 2,0.
  target.SetSize(6, 4);
  target.Canvas().Brush.SetColor(clYellow);
  target.Canvas().FillRect(RECT{0, 0, 6, 4});
  target.Canvas().StretchDraw(RECT{0, 0, 6, 4}, image);
  TCanvas& c = target.Canvas();
  EXPECT_EQ(c.Pixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(c.Pixel(1, 1), RGB(255, 0, 0));    // each pixel doubled
  EXPECT_EQ(c.Pixel(2, 0), RGB(255, 255, 0));  // green: transparent, the yellow stays
  EXPECT_EQ(c.Pixel(5, 3), RGB(255, 255, 0));
  EXPECT_EQ(c.Pixel(4, 0), RGB(0, 0, 255));
}

TEST(PngImage, AssignCopiesThePictureAndWhatItFound) {
  TIpPNGImage image;
  Load(image, PalettePng({PngChunk("tEXt", std::string("k\0v", 3))}));
  // Set after the load, so the pixels are uncorrected; what is tested is that Assign carries the
  // option over.
  image.CorrectGamma = true;
  TIpPNGImage copy;
  copy.Assign(image);
  EXPECT_EQ(copy.Width(), 3);
  EXPECT_EQ(copy.Bitmap().Canvas().Pixel(2, 1), RGB(0, 255, 0));
  EXPECT_EQ(copy.Comments().Text(), image.Comments().Text());
  EXPECT_EQ(copy.Log().Text(), image.Log().Text());
  EXPECT_TRUE(copy.CorrectGamma);
  EXPECT_TRUE(copy.Transparent());
  EXPECT_EQ(copy.TransparentColor(), clLime);

  TBitmap bitmap;
  // An ordinary bitmap can take the PNG picture as its source too; pixel 0,1 is the blue one that
  // starts the second row.
  bitmap.Assign(image);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Canvas().Pixel(0, 1), RGB(0, 0, 255));
}

// Large pictures, whose rows take more room than their pixels, decode into the bitmap
// as into the core's own picture.
TEST(PngImage, LargePicturesDecodeIntoTheBitmap) {
  // The formats take 4, 6 and 3 bytes per pixel, so with the filter byte a row of 700 pixels is
  // 2801, 4201 or 2101 bytes long.
  struct Case {
    int depth, type;
  } cases[] = {{8, 6}, {16, 2}, {8, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.type));
    TestImage picture = RandomImage(700, 400, c.depth, c.type, 5);
    std::string file = PngFile(700, 400, c.depth, c.type, EncodeRows(picture, false, 2));
    TIpPNGImage image;
    Load(image, file);
    PngMemoryPicture reference;
    // The reference comes from the same decoder core. This test therefore shows that the way into
    // the bitmap changes nothing; that the core is right is tested elsewhere.
    PngDecoder decoder(reference, false, false);
    PngMemorySource source(file.data(), file.size());
    decoder.Decode(source);
    std::vector<uint32_t> pixels = BitmapPixels(image.Bitmap());
    EXPECT_TRUE(pixels == reference.pixels);
  }
}
