// The per-font table of measured word extents: found by the word's characters, bounded.
#include <gtest/gtest.h>

#include <string>

#include "html/html_word_extents.h"
#include "html/html_word_store.h"

TEST(HtmlWordExtents, FoundByTheCharactersWhereverStored) {
  TIpHtmlWordStore store;
  TIpHtmlWordExtents extents;
  // Looking up a word in the empty table gives null, which sets "not measured yet" apart from a
  // measured width of 0.
  EXPECT_EQ(extents.Find(store.Store("Zeile")), nullptr);
  extents.Add(store.Store("Zeile"), {30, 13});
  // The empty word is a key like the others; its zero width must still come back as a found entry.
  extents.Add(store.Store(""), {0, 13});
  extents.Add(store.Store(" "), {3, 13});
  const struct {
    const char* word;
    bool known;
    THtmlSize extent;
  } cases[] = {
      {"Zeile", true, {30, 13}},  // another copy of the word
      {"", true, {0, 13}},
      {" ", true, {3, 13}},
      {"Zeil", false, {}},
      {"Zeilen", false, {}},
  };
  for (const auto& c : cases) {
    const THtmlSize* found = extents.Find(store.Store(c.word));
    // Stops the test on a mismatch. "Zeil" and "Zeilen" must miss, so neither a prefix nor a
    // longer word matches "Zeile".
    ASSERT_EQ(found != nullptr, c.known) << c.word;
    if (found != nullptr) {
      EXPECT_EQ(*found, c.extent) << c.word;
    }
  }
  // The failed lookups above added no entries.
  EXPECT_EQ(extents.size(), 3u);
  extents.clear();
  EXPECT_EQ(extents.Find(store.Store("Zeile")), nullptr);
  EXPECT_EQ(extents.Find(store.Store("")), nullptr);
}

TEST(HtmlWordExtents, AFullTableKeepsWhatItHasAndTakesNoMore) {
  TIpHtmlWordStore store;
  TIpHtmlWordExtents extents;
  // Three quarters of the slots may fill: 16 slots would take 12 words.
  const size_t room = TIpHtmlWordExtents::kMaxSlots / 4 * 3;
  for (size_t k = 0; k < room + 1000; ++k) {
    // The width repeats the word's number, so an entry returned for the wrong word shows up below.
    extents.Add(store.Store("w" + std::to_string(k)), {static_cast<int32_t>(k), 13});
  }
  EXPECT_EQ(extents.size(), room);
  for (size_t k : {size_t{0}, room / 2, room - 1}) {
    const THtmlSize* found = extents.Find(store.Store("w" + std::to_string(k)));
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(found->cx, static_cast<int32_t>(k));
  }
  // The first word past the limit was dropped, not swapped in for an older one.
  EXPECT_EQ(extents.Find(store.Store("w" + std::to_string(room))), nullptr);
}
