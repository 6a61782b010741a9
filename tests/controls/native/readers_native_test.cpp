/*
 * Checks the GIF frame reader and the "STR0" text table reader on plain byte buffers, without
 * pictures or windows. Both are fed every prefix of valid data, then asked for exact results on
 * complete data. The GIF tests use fixture files, while the table is built by hand so that each
 * offset is known.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "controls/gif_frames.h"
#include "controls/str0_table.h"

namespace {

// A file that can't be opened gives an empty vector, so callers that need the data have to check
// for that.
std::vector<uint8_t> Fixture(const std::string& name) {
  std::ifstream in(std::string(PARLOX_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> PictureFixtures() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(PARLOX_FIXTURES)) {
    std::string ext = entry.path().extension().string();
    // The comparison is case-sensitive, so a fixture ending in ".GIF" would be passed over.
    if (ext == ".gif" || ext == ".jpg" || ext == ".bmp") names.push_back(entry.path().filename().string());
  }
  return names;
}

// "STR0" with two texts: id 3 "ab", id 9 "c".
std::vector<uint8_t> SmallTable() {
  // After the tag and the count come 12-byte entries of id, byte offset and length in characters,
  // all little-endian. The texts start at 8 + 2 * 12 = 32; "ab" takes 4 bytes as UTF-16, so "c"
  // starts at 36 and the table ends at 38.
  return {'S', 'T', 'R', '0', 2, 0, 0, 0,  3, 0, 0, 0, 32, 0, 0, 0, 2, 0, 0, 0,
          9, 0, 0, 0, 36, 0, 0, 0, 1, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
}

}  // namespace

// Each prefix lives in a buffer of exactly its size, so a read past it is caught.
TEST(GifFramesNative, EveryTruncationOfEveryFixtureStaysInsideTheData) {
  std::vector<std::string> names = PictureFixtures();
  // Guards against a loop that passes because it found hardly any files.
  ASSERT_GE(names.size(), 4u);
  for (const std::string& name : names) {
    std::vector<uint8_t> whole = Fixture(name);
    ASSERT_FALSE(whole.empty()) << name;
    for (size_t length = 0; length <= whole.size(); ++length) {
      std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
      const uint8_t* data = prefix.empty() ? nullptr : prefix.data();
      int count = gif_frames::FrameCount(data, prefix.size());
      // Negative, zero and far too large frame numbers are included because callers may pass any
      // number.
      for (int frame : {-5, 0, 1, 2, 3, 4, 1000}) {
        gif_frames::FrameGeometry geometry;
        std::vector<uint8_t> out = gif_frames::OneFrameGif(data, prefix.size(), frame, geometry);
        EXPECT_LE(out.size(), prefix.size());
        // With at most one frame there is nothing to cut, so the output keeps the input's length
        // whichever frame is asked for.
        if (count <= 1) EXPECT_EQ(out.size(), prefix.size()) << name << " " << length;
      }
    }
  }
}

TEST(GifFramesNative, FramesOfTheThreeFrameFixture) {
  std::vector<uint8_t> gif = Fixture("three_frames.gif");
  EXPECT_EQ(gif_frames::FrameCount(gif.data(), gif.size()), 3);
  gif_frames::FrameGeometry geometry;
  std::vector<uint8_t> second = gif_frames::OneFrameGif(gif.data(), gif.size(), 2, geometry);
  EXPECT_EQ(geometry.screen_width, 8);
  EXPECT_EQ(geometry.screen_height, 6);
  EXPECT_EQ(geometry.left, 2);
  EXPECT_EQ(geometry.top, 3);
  EXPECT_EQ(geometry.width, 4);
  EXPECT_EQ(geometry.height, 2);
  // The header (6 + 7 + 12 bytes) and frames 2 and 3 with the trailer; frame 1 is gone.
  EXPECT_EQ(gif_frames::FrameCount(second.data(), second.size()), 2);
  EXPECT_TRUE(std::equal(gif.begin(), gif.begin() + 25, second.begin()));
  EXPECT_EQ(second.back(), 0x3B);
  // Beyond the count: the last frame.
  std::vector<uint8_t> last = gif_frames::OneFrameGif(gif.data(), gif.size(), 9, geometry);
  // Frame 9 of 3 becomes frame 3, and with the two before it removed one frame is left.
  EXPECT_EQ(gif_frames::FrameCount(last.data(), last.size()), 1);
  EXPECT_EQ(geometry.left, 1);
  std::vector<uint8_t> whole = gif_frames::OneFrameGif(gif.data(), gif.size(), 1, geometry);
  // Asking for the first frame removes nothing, so the bytes come back unchanged.
  EXPECT_EQ(whole, gif);
}

TEST(GifFramesNative, PicturesWithoutFramesOrNotGif) {
  std::vector<uint8_t> plain = Fixture("no_extension.gif");
  // Zero stands for a GIF in which no frame is counted, -1 for data not accepted as a GIF. Four
  // bytes are shorter than the six-byte GIF signature, so they give -1 too.
  EXPECT_EQ(gif_frames::FrameCount(plain.data(), plain.size()), 0);
  std::vector<uint8_t> jpeg = Fixture("sample.jpg");
  EXPECT_EQ(gif_frames::FrameCount(jpeg.data(), jpeg.size()), -1);
  const uint8_t four[] = {'G', 'I', 'F', '8'};
  EXPECT_EQ(gif_frames::FrameCount(four, 4), -1);
}

TEST(Str0Native, EveryTruncationIsRefusedOrSearchedInside) {
  std::vector<uint8_t> table = SmallTable();
  for (size_t length = 0; length <= table.size(); ++length) {
    std::vector<uint8_t> prefix(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(length));
    Str0Table::Layout layout = Str0Table::Check(prefix.empty() ? nullptr : prefix.data(), prefix.size());
    // Only all 38 bytes are valid; at 37 the second half of "c" is already missing.
    if (length == table.size()) {
      EXPECT_EQ(layout, Str0Table::Layout::kValid);
    } else {
      EXPECT_NE(layout, Str0Table::Layout::kValid) << length;
    }
  }
  Str0Table reader(table.data(), table.size());
  std::u16string text;
  ASSERT_TRUE(reader.Find(3, text));
  EXPECT_EQ(text, u"ab");
  ASSERT_TRUE(reader.Find(9, text));
  EXPECT_EQ(text, u"c");
  // The absent ids lie below, between and above the stored 3 and 9, so a search must fail cleanly
  // at either end and in the gap.
  EXPECT_FALSE(reader.Find(0, text));
  EXPECT_FALSE(reader.Find(4, text));
  EXPECT_FALSE(reader.Find(10, text));
}
