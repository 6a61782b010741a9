// The key map and character-set tables: format, hashing, look-ups and run splitting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "terminal/charset_mapping.h"
#include "terminal/keyboard_mapping.h"
#include "tests/terminal/core/test_tables.h"

namespace {

// Builds a table image: the mark AHT3, a four-byte record count with the low byte first, the
// records, and a four-byte trailer. Only the low count byte is filled and each length takes one
// byte, so there can be at most 255 records, with strings of at most 255 bytes. The trailer must
// have at least four characters.
std::vector<uint8_t> Table(const std::vector<std::pair<std::string, std::string>>& records, const char* trailer = "AHT3") {
  std::vector<uint8_t> out{'A', 'H', 'T', '3', static_cast<uint8_t>(records.size()), 0, 0, 0};
  for (const auto& [key, value] : records) {
    out.push_back(static_cast<uint8_t>(key.size()));
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(static_cast<uint8_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
  }
  out.insert(out.end(), trailer, trailer + 4);
  return out;
}

std::vector<std::pair<std::string, std::string>> Runs(TIpCharSetMapping& sets, const std::string& set, const std::string& text) {
  // The mapping keeps the runs itself and GetNextRun hands them out one by one, so both calls must
  // go to the same object.
  sets.SplitIntoRuns(set, text);
  std::vector<std::pair<std::string, std::string>> runs;
  std::string font, run;
  while (sets.GetNextRun(font, run)) runs.emplace_back(font, run);
  return runs;
}

}  // namespace

TEST(VT100Tables, HashIsThePjwElfHash) {
  EXPECT_EQ(HashKey(""), 0u);
  // Each step shifts the hash left by 4 and adds the character: V and K give 0x560 + 0x4B = 0x5AB,
  // and the whole key gives 0x5B14A0, which is 5969056.
  EXPECT_EQ(HashKey("VK_UP"), 5969056u);
  EXPECT_EQ(HashKey("\\x26"), 408406u);
  EXPECT_EQ(HashKey("DEC_UP1"), 144263793u);
  EXPECT_EQ(HashCharSetKey("VT100-linedraw", 0x71) % 199, 175u);
  // Long keys fold the high nibble back in and stay below 2^28.
  EXPECT_LT(HashKey(std::string(200, 'z')), 1u << 28);
}

TEST(VT100Tables, KeyMapFirstRecordWinsAndDamagedTrailerLoadsNothing) {
  TIpKeyboardMapping map;
  // The second \x25 record is skipped without failing the load, so three records count as two.
  const auto good = Table({{"\\x25", "VK_LEFT"}, {"\\x25", "VK_OTHER"}, {"VK_UP", "DEC_UPc"}});
  map.LoadFromData(good.data(), good.size());
  EXPECT_EQ(map.Count(), 2);
  EXPECT_EQ(map.Get("\\x25"), "VK_LEFT");
  // Look-ups are case-sensitive, and a key that isn't found gives an empty string.
  EXPECT_EQ(map.Get("vk_up"), "");
  EXPECT_FALSE(map.Add("VK_UP", "x"));

  const auto damaged = Table({{"\\x25", "VK_LEFT"}}, "AHT4");
  map.LoadFromData(damaged.data(), damaged.size());
  // A failed load also discards the two records from the load before.
  EXPECT_EQ(map.Count(), 0);
  auto truncated = good;
  // Ten bytes take away the trailer and six of the seven bytes of the last value.
  truncated.resize(truncated.size() - 10);
  map.LoadFromData(truncated.data(), truncated.size());
  EXPECT_EQ(map.Count(), 0);
  auto bad_count = good;
  bad_count[4] = 0xFF;  // more records than there are bytes
  bad_count[7] = 0xFF;
  map.LoadFromData(bad_count.data(), bad_count.size());
  EXPECT_EQ(map.Count(), 0);
  map.LoadFromData(nullptr, 0);
  EXPECT_EQ(map.Count(), 0);
}

TEST(VT100Tables, TheProgramsTablesLoadWithAllTheirRecords) {
  TIpVT100Logic logic;
  LoadVT100Tables(logic);
  // The counts are tied to the table data, so a record added there changes the number here.
  EXPECT_EQ(logic.KeyMap().Count(), 221);
  EXPECT_EQ(logic.CharSets().Count(), 603);
  EXPECT_EQ(logic.KeyMap().Get("\\x25"), "VK_LEFT");
  EXPECT_EQ(logic.KeyMap().Get("\\x87"), "VK_F24");
  EXPECT_EQ(logic.KeyMap().Get("shift+VK_RETURN"), "DEC_LF");
  EXPECT_EQ(logic.KeyMap().Get("DEC_KPE6"), "\\eOM");
  // The map holds escapes as text: this value is four characters, not a NUL byte.
  EXPECT_EQ(logic.KeyMap().Get("DEC_NULL"), "\\x00");
  std::vector<std::string> fonts;
  logic.CharSets().GetFontNames(fonts);
  // Sorted so that the test doesn't depend on the order in which the names are returned.
  std::sort(fonts.begin(), fonts.end());
  EXPECT_EQ(fonts, (std::vector<std::string>{"<Default>", "Terminal"}));
}

TEST(VT100Tables, SplittingIntoFontRuns) {
  TIpVT100Logic logic;
  LoadVT100Tables(logic);
  TIpCharSetMapping& sets = logic.CharSets();
  using Runs_ = std::vector<std::pair<std::string, std::string>>;
  // A run ends where the font changes, not at each mapped character: both letters become Terminal
  // glyphs and stay together.
  EXPECT_EQ(Runs(sets, "VT100-linedraw", "ab"), (Runs_{{"Terminal", "\xb1\x10"}}));
  EXPECT_EQ(Runs(sets, "VT100-UK", "a#"), (Runs_{{"<Default>", "a\xa3"}}));
  // Characters without a Terminal glyph, the control 0x05 among them, keep their codes in the
  // default font; 0xC4 needs Terminal and so starts a second run.
  EXPECT_EQ(Runs(sets, "VT100-USASCII", std::string("x\x05y\xc4", 4)),
            (Runs_{{"<Default>", std::string("x\x05y", 3)}, {"Terminal", "\xc4"}}));
  EXPECT_EQ(Runs(sets, "VT100-ROM2", "lqk x"), (Runs_{{"Terminal", "\xda\xc4\xbf \xb3"}}));
  EXPECT_EQ(Runs(sets, "VT100-linedraw", std::string("\x05q", 2)),
            (Runs_{{"<Default>", "\x05"}, {"Terminal", "\xc4"}}));
  // An empty text leaves the previous runs alone.
  sets.SplitIntoRuns("VT100-UK", "ab");
  sets.SplitIntoRuns("VT100-UK", "");
  std::string font, run;
  ASSERT_TRUE(sets.GetNextRun(font, run));
  EXPECT_EQ(run, "ab");
  EXPECT_FALSE(sets.GetNextRun(font, run));
}

TEST(VT100Tables, AddCharSetRefusesOverlappingRanges) {
  TIpCharSetMapping sets;
  // The range a to c maps to glyphs counted up from A, so c gives 'A' + 2 = 'C'.
  EXPECT_TRUE(sets.AddCharSet("S", 'a', 'A', "F", 'c'));
  EXPECT_EQ(sets.Find("S", 'c')->glyph, 'C');
  // The new range c to e meets the old one only at c, yet it is refused as a whole: d isn't added
  // and the count stays at 3, one for each character.
  EXPECT_FALSE(sets.AddCharSet("S", 'c', 'x', "G", 'e'));
  EXPECT_EQ(sets.Find("S", 'd'), nullptr);
  EXPECT_EQ(sets.Count(), 3);
}
