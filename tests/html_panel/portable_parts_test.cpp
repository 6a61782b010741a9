// The panel's window-free parts: image-map coordinates, the form encoding and the growable
// arrays of the table layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/html_arrays.h"
#include "html/html_form_encoding.h"
#include "html/html_map_coords.h"
#include "html/html_values.h"

namespace {

// Flattens a parse result into one string, so that a single comparison covers the values, the
// percent marks and the bad flag. With no values the flag still brings its leading space, which is
// why the "5%%" case expects " bad".
std::string Coords(std::string_view text) {
  THtmlMapCoords coords = ParseMapCoords(text);
  std::string out;
  for (const THtmlMapCoord& c : coords.values) {
    if (!out.empty()) out += ' ';
    out += std::to_string(c.value) + (c.percent ? "%" : "");
  }
  return out + (coords.bad ? " bad" : "");
}

}  // namespace

// A trailing comma is accepted, while an empty item between two commas counts as garbage. Values
// before the garbage are kept, and numbers too large for the range are clamped to kMaxHtmlPixels
// with their sign.
TEST(MapCoords, ParsesNumbersPercentagesAndStopsAtGarbage) {
  const std::string max = std::to_string(kMaxHtmlPixels);
  const std::pair<std::string, std::string> cases[] = {
      {"1,2,3,4", "1 2 3 4"},
      {" 10 , 20% ,-5", "10 20% -5"},
      {"", ""},
      {"1,2,", "1 2"},
      {"1,x,3", "1 bad"},
      {"1,,3", "1 bad"},
      {"99999999999999999999", max},
      {"-99999999999999999999", "-" + max},
      {"5%%", " bad"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(Coords(text), expected) << text;
}

// A polygon of a million points keeps only the bounded number of them.
TEST(MapCoords, PolygonsAreBounded) {
  std::string text;
  for (int i = 0; i < 1000000; ++i) text += "1,";
  THtmlMapCoords coords = ParseMapCoords(text);
  EXPECT_EQ(coords.values.size(), kMaxMapCoords);
  // Hitting the limit is not a parse error: the surplus is dropped and the flag stays clear.
  EXPECT_FALSE(coords.bad);
}

TEST(FormEncoding, EncodesReservedAndNonAsciiBytes) {
  // Encoding works byte by byte: "\xe4" becomes "%E4", with no conversion to UTF-8 first.
  const std::pair<const char*, const char*> cases[] = {
      {"a b", "a+b"},
      {"x#y", "x%23y"},
      {"1+1=2&3%", "1%2B1%3D2%263%25"},
      {"\xe4\xf6\xfc", "%E4%F6%FC"},
      {"\r\n\x7f", "%0D%0A%7F"},
      {"a.b-c_d*~/?", "a.b-c_d*~/?"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(UrlEncodeFormString(text), expected) << text;
  EXPECT_EQ(UrlEncodeFormPairs({"n", "x y"}, {"1", "#"}), "n=1&x+y=%23");
  EXPECT_EQ(UrlEncodeFormPairs({}, {}), "");
}

TEST(GrowableArrays, ReadOutsideGivesEmptyAndWritesGrowBy64) {
  TIntArr ints;
  EXPECT_EQ(ints.Value(1000), 0);
  EXPECT_EQ(ints.Value(-1), 0);
  // A write at a negative index is ignored and does not grow the array.
  ints.SetValue(-5, 7);
  EXPECT_EQ(ints.Size(), 0);
  ints.SetValue(100, 9);
  EXPECT_EQ(ints.Size(), 128);
  EXPECT_EQ(ints.Value(100), 9);
  EXPECT_EQ(ints.Value(99), 0);
  // Index 128 is one past the end of 128 elements, so another step of 64 is added.
  ints.SetValue(128, 1);
  EXPECT_EQ(ints.Size(), 192);
  EXPECT_EQ(GrownArraySize(0, 0), 64);
  EXPECT_EQ(GrownArraySize(64, 64), 128);

  THtmlRect r{1, 2, 3, 4};
  TRectArr rects;
  EXPECT_EQ(rects.Value(3), nullptr);
  rects.SetValue(3, &r);
  // The array hands back the very pointer it was given, so the rectangle must outlive its use
  // there.
  EXPECT_EQ(rects.Value(3), &r);
  EXPECT_EQ(rects.Size(), 64);

  TRectRectArr lists;
  EXPECT_EQ(lists.Value(-1), nullptr);
  TRectArr* second = lists.Value(1);
  ASSERT_NE(second, nullptr);
  second->SetValue(0, &r);
  lists.Delete(0);
  // Deleting entry 0 moves the later ones down, so the inner array reached at index 1 is now found
  // at 0.
  EXPECT_EQ(lists.Value(0), second);
  EXPECT_EQ(lists.Value(0)->Value(0), &r);
}
