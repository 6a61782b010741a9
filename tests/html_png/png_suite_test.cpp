// Debian's libpng test images through the picture class: PngSuite and the image of every
// colour type and bit depth decode to python3-png's pixels, each interlaced image equals
// its plain twin, and the crashers raise the decoder's error.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/streams.h"
#include "html/png_image.h"
#include "html/png_inflate.h"
#include "tests/html_png/bitmap_pixels.h"
#include "tests/engine_support/scratch.h"
#include "tests/engine_support/wine_paths.h"

namespace fs = std::filesystem;

namespace {

// The directory comes from a macro that the build has to define.
std::string DataDir() { return WinePath(PARLOX_PNG_TESTDATA); }

// With the error code, a missing directory gives an empty list instead of an exception. The tests
// would then pass without comparing anything, which is why each of them also requires a minimum
// number of files. Sorting is needed because directory order is unspecified.
std::vector<fs::path> Pngs(const std::string& sub_dir) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(DataDir()) / sub_dir, error))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<uint32_t> Pixels(TIpPNGImage& image) { return BitmapPixels(image.Bitmap()); }

// Exchanges red and blue, since TColor has red in the low byte and the pixels have it in the high
// byte: 0x3C3228 becomes 0x28323C.
uint32_t ColorToPixel(TColor c) { return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF); }

}  // namespace

TEST(PngSuite, EveryImageDecodesToTheIndependentDecodersPixels) {
  int compared = 0;
  for (const char* dir : {"pngsuite", "pngsuite/interlaced", "testpngs"}) {
    for (const fs::path& file : Pngs(dir)) {
      SCOPED_TRACE(file.string());
      TIpPNGImage image;
      ASSERT_NO_THROW(image.LoadFromFile(file.string())) << image.Log().Text();
      // The reference file beside each image has a 12-byte head, with the width at byte 4 and the
      // height at byte 8, followed by four bytes per pixel: red, green, blue, alpha. The first
      // four bytes are not checked here.
      std::string ref = ReadBytes(file.string() + ".ref");
      ASSERT_GE(ref.size(), 12u);
      uint32_t width, height;
      std::memcpy(&width, ref.data() + 4, 4);
      std::memcpy(&height, ref.data() + 8, 4);
      ASSERT_EQ(image.Width(), static_cast<int>(width));
      ASSERT_EQ(image.Height(), static_cast<int>(height));
      // Makes the loop below stay inside the reference data. size_t keeps the product from being
      // cut to 32 bits; a 32x32 image needs 12 + 4096 bytes.
      ASSERT_EQ(ref.size(), 12 + 4 * size_t{width} * height);
      std::vector<uint32_t> pixels = Pixels(image);
      for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(ref.data()) + 12 + 4 * i;
        // Palette entries of alpha 0 show the transparent colour.
        uint32_t expected = r[3] == 0 && image.Transparent() ? ColorToPixel(image.TransparentColor())
                                                             : (uint32_t{r[0]} << 16 | r[1] << 8 | r[2]);
        ASSERT_EQ(pixels[i], expected) << "pixel " << i % width << "," << i / width;
      }
      ++compared;
    }
  }
  EXPECT_GE(compared, 160) << "the libpng test images are missing from " << DataDir();
}

TEST(PngSuite, InterlacedImagesEqualTheirPlainTwins) {
  int pairs = 0;
  for (const char* dir : {"pngsuite", "pngsuite/interlaced"}) {
    for (const fs::path& file : Pngs(dir)) {
      std::string name = file.filename().string();
      // The twin has the same name without its first letter: "iabc.png" belongs to "abc.png".
      // Files without a twin are skipped.
      fs::path twin = fs::path(DataDir()) / "pngsuite" / name.substr(1);
      if (name[0] != 'i' || !fs::exists(twin)) continue;
      SCOPED_TRACE(name);
      TIpPNGImage interlaced, plain;
      interlaced.LoadFromFile(file.string());
      plain.LoadFromFile(twin.string());
      // A few "i" files of this PngSuite are not interlaced after all.
      if (interlaced.Log().IndexOf("Interlace Method: 1") != -1) ++pairs;
      EXPECT_EQ(Pixels(interlaced), Pixels(plain));
      EXPECT_EQ(interlaced.Transparent(), plain.Transparent());
      EXPECT_EQ(interlaced.TransparentColor(), plain.TransparentColor());
    }
  }
  EXPECT_GE(pairs, 25);
}

// Only badcrc.png decodes: checksums of chunks are not checked.
TEST(PngSuite, CrashersRaiseTheDecodersError) {
  std::vector<fs::path> files = Pngs("testpngs/crashers");
  EXPECT_GE(files.size(), 20u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    TIpPNGImage image;
    bool raised = false;
    try {
      image.LoadFromFile(file.string());
    } catch (const EIpPNGError&) {
      raised = true;
      // Only the decoder's own error is looked up in the log; for a zlib error it is enough that
      // it was raised.
      EXPECT_EQ(image.Log()[image.Log().Count() - 2], "**** ERROR ****");
    } catch (const EZDecompressionError&) {
      raised = true;
    }
    // Works in both directions: badcrc.png must load without an error, and each other file must
    // raise one.
    EXPECT_EQ(raised, file.filename() != "badcrc.png");
  }
}
