// The PNG decoder's core on files made here: errors and warnings with their texts,
// every colour type and bit depth through every filter, interlacing, transparency,
// and hostile sizes. Built natively under the sanitizers and for Windows alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "html/png_decoder.h"
#include "html/png_inflate.h"
#include "html/png_memory_picture.h"
#include "tests/html_png/png_builder.h"

namespace {

// The decoder is constructed on the picture beside it, so the picture is declared first and is
// destroyed last. At most one of the two messages is filled, because a decode ends at its first
// exception.
struct Decoded {
  PngMemoryPicture picture;
  std::unique_ptr<PngDecoder> decoder;
  std::string error;      // the message of EIpPNGError, if raised
  std::string zlib_error; // the message of EZDecompressionError, if raised
};

// Catches the decoder's two error types and keeps their messages, so that a test can still look at
// the log, warnings and pixels of a decode that failed. An exception of another type passes
// through and fails the test. A caller that wants no error of either kind compares error +
// zlib_error with the empty string.
std::unique_ptr<Decoded> Decode(const std::string& file, bool detailed_log = true, bool correct_gamma = false) {
  // Held on the heap so that the picture keeps its address when the result is returned; the
  // decoder was given a reference to it.
  auto d = std::make_unique<Decoded>();
  d->decoder = std::make_unique<PngDecoder>(d->picture, detailed_log, correct_gamma);
  PngMemorySource source(file.data(), file.size());
  try {
    d->decoder->Decode(source);
  } catch (const EIpPNGError& e) {
    d->error = e.Message();
  } catch (const EZDecompressionError& e) {
    d->zlib_error = e.Message();
  }
  return d;
}

// Looks for a whole line, not for a part of one, so the expected text must match to the last
// character.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Raw image data before compression: each row is a filter byte of 0 followed by width equal bytes.
// Grey8(4, 2) is 10 bytes long. The tests also use it for other formats by counting bytes instead
// of pixels: Grey8(12, 1) is one row of four 8-bit RGB pixels.
std::string Grey8(uint32_t width, uint32_t height, char value = 0x40) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) raw += '\0' + std::string(width, value);
  return raw;
}

// The program's conversion of a sample to 8 bits.
uint32_t Shown(const TestImage& image, uint16_t sample) {
  // The low byte is dropped without rounding: 0x12FF becomes 0x12.
  if (image.bit_depth == 16) return sample >> 8;
  // Spreads the small range over 0 to 255. The factor is 255, 85 or 17 for depths 1, 2 and 4, so a
  // 4-bit sample of 3 becomes 51. Palette indices are left alone, since scaling would point them
  // at another entry.
  if (image.bit_depth < 8 && image.color_type != 3) return sample * (255 / ((1u << image.bit_depth) - 1));
  return sample;
}

// Builds the pixel as 0xRRGGBB, red in the high byte, which is how the memory picture returns it.
// Alpha samples are left out, and the palette is read for colour type 3 alone, so other types may
// pass an empty one.
uint32_t ExpectedPixel(const TestImage& image, uint32_t x, uint32_t y, const std::vector<uint32_t>& palette) {
  if (image.color_type == 3) return palette[image.Sample(x, y, 0)];
  if (image.color_type == 0 || image.color_type == 4) {
    uint32_t g = Shown(image, image.Sample(x, y, 0));
    return g << 16 | g << 8 | g;
  }
  return Shown(image, image.Sample(x, y, 0)) << 16 | Shown(image, image.Sample(x, y, 1)) << 8 |
         Shown(image, image.Sample(x, y, 2));
}

}  // namespace

TEST(PngCore, MalformedFilesRaiseTheirErrorAndLogIt) {
  const std::string sig = PngSignature();
  const std::string ihdr = PngChunk("IHDR", PngHeaderData(4, 2, 8, 0));
  const std::string idat = PngChunk("IDAT", Zlib(Grey8(4, 2)));
  // Written by hand because the length field has to lie: it announces 0xFFFFFFF0 bytes while 100
  // follow.
  std::string huge_idat = sig + ihdr + Bytes({0xFF, 0xFF, 0xFF, 0xF0}) + "IDAT" + std::string(100, 'x');
  // The header asks for two rows, and the stream holds one, 5 bytes of the 10 needed. The stream
  // itself is complete and has its checksum, so the error expected is the decoder's own and not
  // the zlib one.
  std::string short_data = sig + ihdr + PngChunk("IDAT", Zlib(Grey8(4, 1))) + PngChunk("IEND", "");
  // Each error text is compared exactly, full stops included. The cases with huge sizes carry a
  // single two-byte row, yet they expect the size error and not the one for truncated data, so the
  // size has to be refused before the data is judged. Likewise, damaged data without IEND must
  // report the missing IEND.
  struct Case {
    const char* name;
    std::string file;
    const char* error;
  } cases[] = {
      {"not a PNG", "GIF89a\x01\x00\x01\x00", "Invalid PNG Signature"},
      {"empty", "", "Invalid PNG Signature"},
      {"text first", sig + PngChunk("tEXt", std::string("a\0b", 3)) + ihdr, "IHDR Chunk is missing"},
      {"signature only", sig, "IHDR Chunk is missing"},
      {"no IEND", sig + ihdr + idat, "End of PNG found with no IEND chunk"},
      {"damaged data and no IEND", sig + ihdr + PngChunk("IDAT", Zlib(Grey8(4, 2)).substr(0, 2) + std::string(20, '\xFF')),
       "End of PNG found with no IEND chunk"},
      {"IEND cut off", sig + ihdr + idat + PngChunk("IEND", "").substr(0, 6), "End of PNG found with no IEND chunk"},
      {"PLTE of 770 bytes", PngFile(4, 2, 8, 3, Grey8(4, 2), {PngChunk("PLTE", std::string(770, '\1'))}),
       "Invalid Palette Length"},
      {"short IHDR", sig + PngChunk("IHDR", PngHeaderData(4, 2, 8, 0).substr(0, 12)), "IHDR chunk is short."},
      {"second IHDR", PngFile(4, 2, 8, 0, Grey8(4, 2), {ihdr}), "IHDR chunk is duplicated."},
      {"short gAMA", PngFile(4, 2, 8, 0, Grey8(4, 2), {PngChunk("gAMA", "abc")}), "gAMA chunk is short."},
      {"short tIME", PngFile(4, 2, 8, 0, Grey8(4, 2), {PngChunk("tIME", "abcdef")}), "tIME chunk is short."},
      {"depth 3", PngFile(4, 2, 3, 0, Grey8(4, 2)), "Unsupported Bit Depth of 3"},
      {"RGB at depth 4", PngFile(4, 2, 4, 2, Grey8(4, 2)), "Unsupported Bit Depth of 4"},
      {"palette at depth 16", PngFile(4, 2, 16, 3, Grey8(4, 2)), "Unsupported Bit Depth of 16"},
      {"grey with alpha at depth 2", PngFile(4, 2, 2, 4, Grey8(4, 2)), "Unsupported Bit Depth of 2"},
      {"colour type 5", PngFile(4, 2, 8, 5, Grey8(4, 2)), "Unrecognized color type of 5"},
      {"colour type 7", PngFile(4, 2, 8, 7, Grey8(4, 2)), "Unrecognized color type of 7"},
      {"interlace 2", PngFile(4, 2, 8, 0, Grey8(4, 2), {}, 2), "Unrecognized Interlace Method"},
      {"width 0", PngFile(0, 2, 8, 0, Grey8(0, 2)), "Unsupported Image Size of 0x2"},
      {"width 2^31", PngFile(0x80000000u, 1, 8, 0, Grey8(1, 1)), "Unsupported Image Size of 2147483648x1"},
      {"4G pixels", PngFile(0xFFFFFFFFu, 0xFFFFFFFFu, 16, 6, Grey8(1, 1)),
       "Unsupported Image Size of 4294967295x4294967295"},
      {"over the pixel budget", PngFile(100000, 100000, 1, 0, Grey8(1, 1)), "Unsupported Image Size of 100000x100000"},
      {"4 GB chunk length", huge_idat, "PNG Buffer too small."},
      {"short image data", short_data, "Image data is truncated"},
      {"data far too small for the size",
       PngFile(8000, 8000, 16, 6, Grey8(10, 10)), "Image data is truncated"},
      {"no IDAT", sig + ihdr + PngChunk("IEND", ""), "Image data is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = Decode(c.file);
    EXPECT_EQ(d->error, c.error);
    // Stops here if the log is too short, because the next line indexes from size() - 2, which
    // would wrap round to a huge number.
    ASSERT_GE(d->picture.log.size(), 2u);
    EXPECT_EQ(d->picture.log[d->picture.log.size() - 2], "**** ERROR ****");
    EXPECT_EQ(d->picture.log.back(), c.error);
  }
}

// Each case: the IDAT chunks' data. The checksum is checked also when it comes in a
// chunk of its own after every row is written.
TEST(PngCore, DamagedCompressedDataRaisesTheZlibError) {
  std::string good = Zlib(Grey8(4, 2));
  std::string bad_adler = good;
  // Flips one bit in the last byte of the Adler-32 checksum that ends a zlib stream. The rows
  // still inflate to the right bytes, so nothing but the checksum comparison can notice.
  bad_adler.back() ^= 1;
  // The two bytes of the zlib header stay valid, so the failure comes from the deflate data. Its
  // first byte, 0xFF, announces block type 3, which deflate reserves as an error.
  std::string garbage = good.substr(0, 2) + std::string(20, '\xFF');
  // The stream without its four checksum bytes; the cases below send those in a second chunk.
  std::string body = good.substr(0, good.size() - 4);
  // The chunks are joined into one zlib stream by the decoder. "cut off" loses the checksum and
  // the last two bytes before it. The one undamaged case shows that a checksum in its own chunk is
  // accepted when it is right, so the split alone is not what raises the error.
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    bool damaged;
  } cases[] = {
      {"bad checksum", {bad_adler}, true},
      {"garbage", {garbage}, true},
      {"cut off", {good.substr(0, good.size() - 6)}, true},
      {"bad checksum alone", {body, bad_adler.substr(body.size())}, true},
      {"good checksum alone", {body, good.substr(body.size())}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = PngSignature() + PngChunk("IHDR", PngHeaderData(4, 2, 8, 0));
    for (const std::string& data : c.chunks) file += PngChunk("IDAT", data);
    auto d = Decode(file + PngChunk("IEND", ""));
    // Damage has to surface as the zlib error. An EIpPNGError such as the one for truncated image
    // data would fail the case even though something was raised.
    EXPECT_TRUE(d->error.empty()) << d->error;
    EXPECT_EQ(!d->zlib_error.empty(), c.damaged);
  }
}

TEST(PngCore, ACompressionBombInflatesOnlyWhatThePictureNeeds) {
  // The rows need 300 * (1 + 300) = 90300 bytes; the zeros after them belong to no row. The stream
  // is valid and compresses to a small file, so the surplus must neither raise an error nor count
  // in the memory line checked below.
  std::string raw = Grey8(300, 300, 0x11) + std::string(64 << 20, '\0');  // 64 MB more than the rows
  auto d = Decode(PngFile(300, 300, 8, 0, raw));
  ASSERT_EQ(d->error + d->zlib_error, "");
  EXPECT_EQ(d->picture.Pixel(299, 299), 0x111111u);
  EXPECT_TRUE(Contains(d->picture.log, "Memory required for image: 90300 bytes"));
}

TEST(PngCore, WarningsAreLoggedAndDecodingGoesOn) {
  // The replacement below removes 25 bytes after the 8 of the signature: the whole IHDR chunk with
  // its length (4), type (4), data (13) and checksum (4). The new chunk has one data byte more,
  // and the header must still be read from the first 13.
  std::string file = PngFile(2, 1, 8, 0, Grey8(2, 1, 0x7F),
                             {PngChunk("xxXx", "private"), PngChunk("sRGB", "\1"), PngChunk("pHYs", "123456789")});
  // A long IHDR: 14 bytes.
  file.replace(8, 25, PngChunk("IHDR", PngHeaderData(2, 1, 8, 0) + "!"));
  auto d = Decode(file, true);
  ASSERT_EQ(d->error, "");
  // The complete list in file order, so an additional warning or a changed order fails as well.
  EXPECT_EQ(d->picture.warnings,
            (std::vector<std::string>{
                "IHDR chunk is long.", "Unrecognized Chunk Type: xxXx",
                "A Standard RGB Color Space chunk was found in the PNG File. This feature is not supported in this "
                "version of the PNG decoder",
                "A Physical Dimensions chunk was found in the PNG File. This feature is not supported in this version "
                "of the PNG decoder"}));
  EXPECT_TRUE(Contains(d->picture.log, "**** WARNING ****"));
  EXPECT_EQ(d->picture.Pixel(1, 0), 0x7F7F7Fu);
}

TEST(PngCore, DetailedLogHasTheChunkAndHeaderLines) {
  // Two rows of 9 one-bit pixels, each a filter byte and two data bytes. The second row uses
  // filter 1, which brings out the line about the changed filter.
  std::string raw = Bytes({0, 0xFF, 0x80, 1, 0, 0});
  auto d = Decode(PngFile(9, 2, 1, 0, raw));
  ASSERT_EQ(d->error, "");
  // The length is computed from the same compression that the file uses, so the expected line does
  // not depend on how well zlib packs six bytes.
  std::string idat_line = "PNG Chunk: IDAT  Length: " + std::to_string(Zlib(raw).size());
  std::vector<std::string> first(d->picture.log.begin(), d->picture.log.begin() + 10);
  EXPECT_EQ(first, (std::vector<std::string>{"PNG Chunk: IHDR  Length: 13", " ", "Image size is 9x2 pixels",
                                             "Bit Depth: 1", "Color Type: 0", "Compression Method: 0",
                                             "Filter Method: 0", "Interlace Method: 0", idat_line, " "}));
  EXPECT_TRUE(Contains(d->picture.log, "Effective filter is 0"));
  // Rows are counted from 0 in the log, so this is the second row.
  EXPECT_TRUE(Contains(d->picture.log, "Filter changed on Row 1 to 1"));
  // Two rows of 1 + 2 bytes, the filter bytes included.
  EXPECT_EQ(d->picture.log.back(), "Memory required for image: 6 bytes");

  // The same picture with the detailed log off: a decode without warnings or errors then writes no
  // line.
  auto quiet = Decode(PngFile(9, 2, 1, 0, Bytes({0, 0xFF, 0x80, 1, 0, 0})), false);
  EXPECT_TRUE(quiet->picture.log.empty());
}

TEST(PngCore, OneBitGreyRowsStartOnAByteBoundary) {
  // 9 pixels: two bytes a row; row 0 all white, row 1 only the last pixel white.
  auto d = Decode(PngFile(9, 2, 1, 0, Bytes({0, 0xFF, 0x80, 0, 0x00, 0x80})));
  ASSERT_EQ(d->error, "");
  // The ninth pixel is the top bit of each row's second byte, and the seven bits after it are
  // padding. If rows were packed without that padding, row 1 would begin at bit 9 of the data and
  // its white pixel would move.
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(d->picture.Pixel(x, 0), 0xFFFFFFu) << x;
    EXPECT_EQ(d->picture.Pixel(x, 1), x == 8 ? 0xFFFFFFu : 0u) << x;
  }
}

TEST(PngCore, InterlacedOnePixelDecodesFromThePassOneRow) {
  // In an interlaced picture of one pixel, pass 1 holds that pixel and passes 2 to 7 are empty. An
  // empty pass has no filter byte either, so the data is four bytes in all.
  auto d = Decode(PngFile(1, 1, 8, 2, Bytes({0, 10, 20, 30}), {}, 1));
  ASSERT_EQ(d->error, "");
  EXPECT_EQ(d->picture.Pixel(0, 0), 0x0A141Eu);
  // The unfiltering's lines follow the chunks', between IEND's blank line and the size.
  std::vector<std::string> tail(d->picture.log.end() - 12, d->picture.log.end());
  // The sizes are bytes per row by rows: one RGB pixel is 3x1. Empty passes are still logged, with
  // 0x0. The comparison is letter by letter, so the word "Unfilering" has to stay as the decoder
  // writes it. The final 4 bytes are the filter byte and three samples.
  EXPECT_EQ(tail, (std::vector<std::string>{"PNG Chunk: IEND  Length: 0", " ", "", "Effective filter is 0",
                                            "Unfilering Pass 1  Size: 3x1  From: 3x1",
                                            "Unfilering Pass 2  Size: 0x0  From: 3x1",
                                            "Unfilering Pass 3  Size: 0x0  From: 3x1",
                                            "Unfilering Pass 4  Size: 0x0  From: 3x1",
                                            "Unfilering Pass 5  Size: 0x0  From: 3x1",
                                            "Unfilering Pass 6  Size: 0x0  From: 3x1",
                                            "Unfilering Pass 7  Size: 0x0  From: 3x1",
                                            "Memory required for image: 4 bytes"}));
}

TEST(PngCore, SixteenBitSamplesShowTheirHighByte) {
  // One filter byte, then three samples of two bytes with the high byte first: 0x1234, 0x5678 and
  // 0x9ABC. Reading them in the other order would show 0x34, 0x78 and 0xBC.
  auto d = Decode(PngFile(1, 1, 16, 2, Bytes({0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})));
  ASSERT_EQ(d->error, "");
  EXPECT_EQ(d->picture.Pixel(0, 0), 0x12569Au);  // red 12, green 56, blue 9A
}

TEST(PngCore, A256EntryPaletteIsTakenExactly) {
  std::string plte, raw;
  // No two entries are alike, so an index that is off by one gives a different colour.
  for (int i = 0; i < 256; ++i) plte += Bytes({i, 255 - i, i ^ 0x55});
  for (int y = 0; y < 16; ++y) {
    raw += '\0';
    // Each index from 0 to 255 occurs once, in reading order: index 17 is the pixel at 1,1.
    for (int x = 0; x < 16; ++x) raw += static_cast<char>(y * 16 + x);
  }
  auto d = Decode(PngFile(16, 16, 8, 3, raw, {PngChunk("PLTE", plte)}));
  ASSERT_EQ(d->error, "");
  EXPECT_TRUE(d->picture.warnings.empty());
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(d->picture.Pixel(i % 16, i / 16), static_cast<uint32_t>(i << 16 | (255 - i) << 8 | (i ^ 0x55))) << i;
  EXPECT_TRUE(Contains(d->picture.log, "Palette Entry 255 - Red: 255   Green: 0   Blue: 170"));

  // A 257th entry makes 771 bytes, still a multiple of three, so it is a warning and the picture
  // decodes. The 770 bytes in the test of malformed files are not a multiple of three and raise an
  // error.
  auto more = Decode(PngFile(16, 16, 8, 3, raw, {PngChunk("PLTE", plte + "abc")}));
  EXPECT_EQ(more->error, "");
  EXPECT_EQ(more->picture.warnings, std::vector<std::string>{"Too many palette entries"});
}

// Every colour type at every depth it allows, through all five filters, whole and
// interlaced (odd sizes, so that passes and rows end inside bytes).
TEST(PngCore, EveryFormatThroughEveryFilterDecodesToItsSamples) {
  // Each pair is the colour type and then the depth. RandomImage and PngFile take them the other
  // way round, depth first.
  const int kPairs[][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1}, {3, 2},
                           {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  std::string plte;
  std::vector<uint32_t> palette;
  for (int i = 0; i < 256; ++i) {
    // The file's palette and the expected one are built side by side from the same formula: entry
    // 100 is 100, 188, 20, since 700 and 1300 are cut to their low bytes. All 256 entries are
    // supplied at each palette depth, so no index can fall outside.
    plte += Bytes({i, (i * 7) & 0xFF, (i * 13) & 0xFF});
    palette.push_back(static_cast<uint32_t>(i << 16 | ((i * 7) & 0xFF) << 8 | ((i * 13) & 0xFF)));
  }
  for (const auto& pair : kPairs) {
    for (bool interlaced : {false, true}) {
      // The pictures are 1x3, 5x7 and 13x15, never square, so exchanging width and height would
      // show. At 1x3 the interlaced passes 2, 3, 4 and 6 are empty and have to be skipped.
      for (uint32_t size : {1u, 5u, 13u}) {
        SCOPED_TRACE("type " + std::to_string(pair[0]) + " depth " + std::to_string(pair[1]) +
                     (interlaced ? " interlaced " : " ") + std::to_string(size));
        TestImage image = RandomImage(size, size + 2, pair[1], pair[0], size * 31 + pair[1]);
        std::vector<std::string> chunks;
        if (pair[0] == 3) chunks.push_back(PngChunk("PLTE", plte));
        // Starting with each filter in turn gives the top row, which has no row above it, all five
        // of them.
        for (int first_filter = 0; first_filter < 5; ++first_filter) {
          // With 15 formats, 2 layouts, 3 sizes and 5 filters this runs 450 times; the detailed
          // log is off.
          auto d = Decode(PngFile(image.width, image.height, pair[1], pair[0], EncodeRows(image, interlaced, first_filter),
                                  chunks, interlaced ? 1 : 0),
                          false);
          ASSERT_EQ(d->error + d->zlib_error, "");
          for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x)
              ASSERT_EQ(d->picture.Pixel(x, y), ExpectedPixel(image, x, y, palette)) << x << "," << y;
        }
      }
    }
  }
}

// One colour stands for transparency here, so the first entry of alpha 0 supplies it, and later
// entries of alpha 0 are shown in that colour instead of their own. Entry 2 would otherwise appear
// as 70, 80, 90.
TEST(PngCore, PaletteTransparencyMarksTheEntriesOfAlphaZero) {
  std::string plte = Bytes({10, 20, 30, 40, 50, 60, 70, 80, 90});
  std::string raw = Bytes({0, 0, 1, 2});
  auto d = Decode(PngFile(3, 1, 8, 3, raw, {PngChunk("PLTE", plte), PngChunk("tRNS", Bytes({255, 0, 0}))}));
  ASSERT_EQ(d->error, "");
  EXPECT_TRUE(d->decoder->Transparent());
  EXPECT_TRUE(d->decoder->TransparentAuto());
  EXPECT_EQ(d->decoder->TransparentColor(), 0x3C3228u);  // entry 1, red in the low byte
  EXPECT_EQ(d->picture.Pixel(0, 0), 0x0A141Eu);
  // The same colour as the transparent one above with its bytes in the opposite order: Pixel has
  // red in the high byte, TransparentColor in the low byte.
  EXPECT_EQ(d->picture.Pixel(1, 0), 0x28323Cu);
  EXPECT_EQ(d->picture.Pixel(2, 0), 0x28323Cu);  // entry 2 has alpha 0 too: the transparent colour
  EXPECT_TRUE(Contains(d->picture.log, "Palette Transparency: 1  Alpha 0"));
  EXPECT_TRUE(Contains(d->picture.log, "Transparent Color: 3C3228"));

  // Only partly transparent entries: nothing is drawn transparent (black would be, otherwise).
  auto partial = Decode(PngFile(3, 1, 8, 3, raw, {PngChunk("PLTE", plte), PngChunk("tRNS", Bytes({128}))}));
  // An alpha of 128 does not count as transparent, and the two entries beyond the end of the
  // one-byte tRNS chunk are opaque.
  EXPECT_FALSE(partial->decoder->Transparent());

  // More alpha bytes than palette entries are cut at 256.
  auto longer = Decode(PngFile(3, 1, 8, 3, raw, {PngChunk("PLTE", plte), PngChunk("tRNS", std::string(600, '\0'))}));
  EXPECT_EQ(longer->error, "");
  EXPECT_TRUE(longer->decoder->Transparent());
}

TEST(PngCore, GreyAndRgbTransparencyIsTheColourThePixelsShow) {
  // The tRNS chunk stores two bytes per channel, high byte first, whatever the depth. The expected
  // colour has red in the low byte, so red 1, green 2, blue 3 is 0x030201. It must be converted
  // exactly as the pixels are, or no pixel would match it when the picture is drawn.
  struct Case {
    int depth, type;
    std::string trns;
    uint32_t color;
  } cases[] = {
      {8, 0, Bytes({0, 0x40}), 0x404040},
      {4, 0, Bytes({0, 3}), 0x333333},          // 3 of 15 shows as 51
      {1, 0, Bytes({0, 1}), 0xFFFFFF},
      {16, 0, Bytes({0x12, 0x34}), 0x121212},   // the high byte, as 16-bit pixels show
      {8, 2, Bytes({0, 1, 0, 2, 0, 3}), 0x030201},
      {16, 2, Bytes({0xA0, 1, 0xB0, 2, 0xC0, 3}), 0xC0B0A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.type));
    TestImage image = RandomImage(4, 4, c.depth, c.type, 7);
    auto d = Decode(PngFile(4, 4, c.depth, c.type, EncodeRows(image, false), {PngChunk("tRNS", c.trns)}));
    ASSERT_EQ(d->error, "");
    EXPECT_TRUE(d->decoder->Transparent());
    EXPECT_EQ(d->decoder->TransparentColor(), c.color);
  }
  // Too short to hold a sample: ignored with a warning.
  auto shorter = Decode(PngFile(4, 1, 8, 2, Grey8(12, 1), {PngChunk("tRNS", Bytes({0, 1}))}));
  // An RGB picture needs six tRNS bytes and gets two. The picture decodes without transparency.
  EXPECT_EQ(shorter->error, "");
  EXPECT_FALSE(shorter->decoder->Transparent());
  EXPECT_EQ(shorter->picture.warnings, std::vector<std::string>{"tRNS chunk is short."});
  // Colour type 4 carries its own alpha samples, so a tRNS chunk sets no transparent colour for
  // it. The four data bytes are two pixels of grey and alpha.
  auto with_alpha = Decode(PngFile(2, 1, 8, 4, Grey8(4, 1), {PngChunk("tRNS", Bytes({0, 1}))}));
  EXPECT_FALSE(with_alpha->decoder->Transparent());
}

TEST(PngCore, GammaIsKeptAndCorrectsOnlyWhenAsked) {
  // The chunk holds the gamma times 100000 as a big-endian number: 45455 is 0.45455, and 100000
  // below is 1.
  std::string gama_045 = PngChunk("gAMA", Bytes({0, 0, 0xB1, 0x8F}));  // 45455
  std::string gama_1 = PngChunk("gAMA", Bytes({0, 1, 0x86, 0xA0}));    // 100000
  // Without correct_gamma the value is stored and logged, and the sample 128 stays 128.
  auto plain = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1, '\x80'), {gama_045}));
  EXPECT_DOUBLE_EQ(plain->decoder->Gamma(), 0.45455);
  EXPECT_TRUE(Contains(plain->picture.log, "Gamma Correction: 0.45"));
  EXPECT_EQ(plain->picture.Pixel(0, 0), 0x808080u);
  // A file made for a display of gamma 2.2 is shown unchanged.
  auto display = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1, '\x80'), {gama_045}), true, true);
  // The exponent is 1 / (0.45455 * 2.2), which is so close to 1 that 128 comes out as 128 again.
  EXPECT_EQ(display->picture.Pixel(0, 0), 0x808080u);
  // A linear file is brightened for the display: 255 * (128 / 255) ^ (1 / 2.2) = 186.
  auto linear = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1, '\x80'), {gama_1}), true, true);
  EXPECT_EQ(linear->picture.Pixel(0, 0), 0xBABABAu);
  auto long_gama = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1), {PngChunk("gAMA", Bytes({0, 1, 0x86, 0xA0, 0}))}));
  // This text has no full stop, unlike the one for a long IHDR chunk, and both are compared
  // exactly.
  EXPECT_EQ(long_gama->picture.warnings, std::vector<std::string>{"gAMA chunk is long"});
}

TEST(PngCore, TextAndTimeChunks) {
  // The length is given because the keyword ends in a zero byte, at which a plain literal would
  // stop: 5 + 1 + 13 = 19 bytes.
  std::string text = PngChunk("tEXt", std::string("Title\0line 1\nline 2", 19));
  std::string time = PngChunk("tIME", Bytes({0x07, 0xD2, 4, 1, 12, 30, 15}));
  auto d = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1), {text, time}));
  ASSERT_EQ(d->error, "");
  // The keyword and the text become separate entries, line feeds in the text become CR LF, and an
  // empty entry closes each comment.
  EXPECT_EQ(d->picture.comments, (std::vector<std::string>{"Title", "line 1\r\nline 2", ""}));
  EXPECT_EQ(d->picture.time.year, 2002);
  EXPECT_EQ(d->picture.time.second, 15);
  EXPECT_TRUE(Contains(d->picture.log, "Modification Date: 2002-04-01 12:30:15"));

  // Month 13, and one byte beyond the seven that the chunk needs. The excess is reported first,
  // then the date; neither stops the decode.
  auto invalid = Decode(PngFile(1, 1, 8, 0, Grey8(1, 1), {PngChunk("tIME", Bytes({0x07, 0xD2, 13, 1, 0, 0, 0, 9}))}));
  EXPECT_EQ(invalid->error, "");
  EXPECT_EQ(invalid->picture.warnings, (std::vector<std::string>{"tIME chunk is long.", "Invalid Modification Time"}));
}

TEST(PngCore, TruncatedChunksWarnBeforeTheMissingEnd) {
  std::string file = PngSignature() + PngChunk("IHDR", PngHeaderData(1, 1, 8, 0)) + PngChunk("IDAT", Zlib(Grey8(1, 1)));
  // The length field claims 2147483647 bytes, and five follow the type. The 13 bytes written are
  // length, type and "short". The checksum is absent too, hence the second warning. A text chunk
  // cut short is a warning, whereas the oversized IDAT in the test of malformed files is an error.
  file += std::string("\x7F\xFF\xFF\xFFtEXtshort", 13);
  auto d = Decode(file);
  EXPECT_EQ(d->error, "End of PNG found with no IEND chunk");
  EXPECT_EQ(d->picture.warnings, (std::vector<std::string>{"Chunk data is truncated", "CRC Code is truncated"}));
}

// The image data cut anywhere by the chunks (rows, passes and the checksum split, a large
// picture's data held until they can fill it, more rows than one set holds) give the
// same pixels.
TEST(PngCore, ImageDataSplitIntoChunksAnywhere) {
  // piece is the number of compressed bytes in each IDAT chunk. A piece of 1 puts even the two
  // zlib header bytes and the four checksum bytes into chunks of their own. The 600x500 pictures
  // hold about 900 KB of rows.
  struct Case {
    int depth, type;
    bool interlaced;
    uint32_t width, height;
    size_t piece;
  } cases[] = {
      {8, 0, false, 40, 30, 7}, {16, 6, true, 13, 11, 1}, {1, 0, true, 9, 9, 1}, {8, 2, false, 600, 500, 100},
      {8, 2, true, 600, 500, 100000},  // passes change inside a set of rows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in pieces of " + std::to_string(c.piece));
    TestImage image = RandomImage(c.width, c.height, c.depth, c.type, 3);
    std::string data = Zlib(EncodeRows(image, c.interlaced, 1));
    std::string file = PngSignature() + PngChunk("IHDR", PngHeaderData(c.width, c.height, c.depth, c.type, c.interlaced));
    // substr stops at the end of the data, so the last chunk may be shorter than the others.
    for (size_t i = 0; i < data.size(); i += c.piece) file += PngChunk("IDAT", data.substr(i, c.piece));
    auto d = Decode(file + PngChunk("IEND", ""), false);
    ASSERT_EQ(d->error + d->zlib_error, "");
    for (uint32_t y = 0; y < image.height; ++y)
      for (uint32_t x = 0; x < image.width; ++x) ASSERT_EQ(d->picture.Pixel(x, y), ExpectedPixel(image, x, y, {})) << x << "," << y;
  }
}
