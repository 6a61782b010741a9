// The document's word store: words kept with their length; recurring short words kept once.
#include <gtest/gtest.h>

#include <string>

#include "html/html_word_store.h"

TEST(HtmlWordStore, RecurringShortWordsShareTheirCharacters) {
  TIpHtmlWordStore store;
  const std::string long_word(TIpHtmlWordStore::kMaxRecentWord + 1, 'x');
  const struct {
    std::string word;
    bool shared;
  } cases[] = {
      {"Zeile", true},
      {"&lt;b&gt;", true},
      {std::string(TIpHtmlWordStore::kMaxRecentWord, 'y'), true},
      {long_word, false},
      {" ", true},
  };
  for (const auto& c : cases) {
    TIpHtmlWordText first = store.Store(c.word);
    size_t bytes = store.Bytes();
    TIpHtmlWordText again = store.Store(c.word);
    EXPECT_EQ(std::string_view(first), c.word);
    EXPECT_EQ(std::string_view(again), c.word);
    EXPECT_EQ(first.data() == again.data(), c.shared) << c.word;
    EXPECT_EQ(store.Bytes() == bytes, c.shared) << c.word;
  }
  // Words in between keep the earlier ones intact.
  TIpHtmlWordText zeile = store.Store("Zeile");
  for (int k = 0; k < 100000; ++k) store.Store("w" + std::to_string(k));
  EXPECT_EQ(std::string_view(zeile), "Zeile");
  EXPECT_EQ(std::string_view(store.Store("w99999")), "w99999");
}
