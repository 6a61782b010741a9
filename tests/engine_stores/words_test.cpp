/*
 * Checks the word and substring helpers with tables and edge cases. Positions count from 1 and 0
 * means absent; runs of delimiters count as one, and those at either end make no empty words.
 */
#include <gtest/gtest.h>

#include "engine/words.h"

namespace {

struct WordCase {
  const char* text;
  const char* delimiters;
  int count;
  int n;              // word asked for
  int position;       // its position, 0 when absent
  const char* word;
};

TEST(Words, CountFindAndExtractAgree) {
  const WordCase cases[] = {
      {"C:\\XP\\PARLOX\\", "\\", 3, 3, 7, "PARLOX"},
      {"C:\\XP\\PARLOX\\", "\\", 3, 4, 0, ""},
      {"  alt.test  42 HdrOnly ", " ", 3, 2, 13, "42"},
      {"", " ", 0, 1, 0, ""},
      {",,,", ",", 0, 1, 0, ""},
      {"comp.lang.c* y", " *", 2, 2, 14, "y"},
      {"word", "", 1, 1, 1, "word"},
      {"a b", " ", 2, 0, 0, ""},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + std::to_string(c.n));
    EXPECT_EQ(CountWords(c.text, c.delimiters), c.count);
    int position = -1;
    EXPECT_EQ(FindWordPosition(c.n, c.text, c.delimiters, position), c.position != 0);
    // The position is compared only for words that exist.
    if (c.position != 0) {
      EXPECT_EQ(position, c.position);
    }
    EXPECT_EQ(ExtractWord(c.n, c.text, c.delimiters), c.word);
  }
}

TEST(Words, CharPositionAndCopyMid) {
  int position = -1;
  EXPECT_TRUE(FindCharPosition("a=b=c", '=', position));
  EXPECT_EQ(position, 2);
  EXPECT_FALSE(FindCharPosition("abc", '=', position));
  EXPECT_EQ(position, 0);
  // Set back to -1 so that the 0 expected below must come from the call.
  position = -1;
  EXPECT_FALSE(FindCharPosition("", '=', position));
  EXPECT_EQ(position, 0);

  EXPECT_EQ(CopyMid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(CopyMid("abcdef", 5, 10), "ef");
  // A start below 1 is taken as 1, and the full count still applies.
  EXPECT_EQ(CopyMid("abcdef", 0, 2), "ab");
  EXPECT_EQ(CopyMid("abcdef", 7, 1), "");
  EXPECT_EQ(CopyMid("abcdef", 2, 0), "");
}

}  // namespace
