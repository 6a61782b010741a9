/*
 * Checks how bar and menu links behave in memory: keyboard accelerators, the recent-items order,
 * group marks, user overrides and lifetime. The tests build links on a bar or sub item with the
 * fixture's helpers, change the link or its item, and look at the result through the link or its
 * list. State is shared between links here: a hidden link changes the next one's group mark, and a
 * use moves the others in the recent order.
 */
#include <gtest/gtest.h>

#include "bars_fixture.h"

// A doubled ampersand is a literal one and marks nothing. In "A&&B &Edit" the pair is passed over
// and E is the key; in "&&Nur" nothing is left, and the ampersand that ends "Ende&" has no letter
// after it.
TEST_F(BarsTest, AcceleratorIsTheLastSingleAmpersandsLetter) {
  struct Case {
    const char* caption;
    uint16_t key;
    TShiftState shift;
    bool match;
  } cases[] = {
      {"A&&B &Edit", 'E', 0, true},
      {"A&&B &Edit", 'A', 0, false},
      {"&&Nur", 'N', 0, false},
      {"Ende&", 'E', 0, false},
      {"&Start", 'S', 0, true},
      {"&Start", 'S', ssShift, true},  // an upper-case accelerator takes Shift
      {"&start", 'S', ssShift, false},
      {"&Start", 'S', ssCtrl, false},
      {"Speichern &unter...", 'U', 0, true},
      {"\xdc&ber...", 'B', 0, true},
  };
  TdxBar* bar = AddBar("bar");
  for (const Case& c : cases) {
    TdxBarItemLink* link = Link(bar->ItemLinks(), Button(c.caption));
    EXPECT_EQ(link->IsAccelerator(c.key, c.shift), c.match) << c.caption << " " << c.key;
  }
}

TEST_F(BarsTest, FindAcceleratorInAMenuStartsAfterALinkAndWraps) {
  TdxBarSubItem* menu = SubItem("menu");
  TdxBarItemLink* save = Link(menu->ItemLinks(), Button("&Speichern"));
  TdxBarItemLink* save_as = Link(menu->ItemLinks(), Button("Speichern &unter..."));
  TdxBarItemLink* start = Link(menu->ItemLinks(), Button("&Start"));
  TdxBarItemLinks& links = menu->ItemLinks();
  EXPECT_EQ(links.FindAccelerator('S', ssAlt, nullptr), save);
  // The search starts behind the given link. "Speichern &unter..." is passed over, since its
  // letter is U and not the S it begins with.
  EXPECT_EQ(links.FindAccelerator('S', 0, save), start);
  EXPECT_EQ(links.FindAccelerator('S', 0, start), save);  // wraps around
  EXPECT_EQ(links.FindAccelerator('U', 0, nullptr), save_as);
  EXPECT_EQ(links.FindAccelerator('U', 0, save_as), save_as);  // the only one: found again
  EXPECT_EQ(links.FindAccelerator('Q', 0, nullptr), nullptr);
  // A disabled item no longer answers, so the same key now finds the next link with that letter.
  save->Item()->SetEnabled(false);
  EXPECT_EQ(links.FindAccelerator('S', 0, nullptr), start);
}

TEST_F(BarsTest, RecentItemsShowThoseUsedAboveTheThreshold) {
  manager->SetStyle(TdxBarManagerStyle::bmsFlat);
  manager->SetMostRecentItemsPercents(95);
  TdxBarSubItem* menu = SubItem("menu");
  TdxBarItemLink* once = Link(menu->ItemLinks(), Button("once"));
  TdxBarItemLink* three = Link(menu->ItemLinks(), Button("three"));
  TdxBarItemLink* twenty = Link(menu->ItemLinks(), Button("twenty"));
  once->UseCount = 1;
  three->UseCount = 3;
  twenty->UseCount = 20;
  TdxBarItemLinks& links = menu->ItemLinks();
  // min 1, max 20: threshold 1 + MulDiv(19, 5, 100) = 2.
  once->MoveRecentIndex(2);
  // MulDiv rounds 0.95 up to 1, which gives the threshold of 2: 3 and 20 uses reach it, 1 does
  // not. The recent order is now three, twenty, once, so the first two places are enough.
  EXPECT_EQ(links.GetRecentItemCount(), 2);
  // Getting the count only computes it; the list shows fewer links once the count is set.
  links.SetRecentItemCount(links.GetRecentItemCount());
  ASSERT_EQ(links.ShownItemCount(), 2);
  EXPECT_EQ(links.ShownItems(0), three);
  EXPECT_EQ(links.ShownItems(1), twenty);
  // The rarely used link now stands first, and the count must reach to the last link that
  // qualifies. That is all three, reported as -1.
  once->MoveRecentIndex(0);
  EXPECT_EQ(links.GetRecentItemCount(), -1);  // all three
  // With 100 percent every visible link qualifies.
  manager->SetMostRecentItemsPercents(100);
  // At 100 percent the threshold falls to the minimum, 1 + MulDiv(19, 0, 100) = 1, so even the
  // link used once qualifies in last place.
  once->MoveRecentIndex(2);
  EXPECT_EQ(links.GetRecentItemCount(), -1);
  // The standard style has no recent items.
  manager->SetStyle(TdxBarManagerStyle::bmsStandard);
  EXPECT_EQ(links.GetRecentItemCount(), -1);
}

TEST_F(BarsTest, BeginGroupOfHiddenLinksPassesToTheNextShownOne) {
  TdxBar* bar = AddBar("bar");
  TdxBarItemLink* first = Link(bar->ItemLinks(), Button("a"), true);
  TdxBarItemLink* hidden = Link(bar->ItemLinks(), Button("b"), true);
  TdxBarItemLink* next = Link(bar->ItemLinks(), Button("c"));
  EXPECT_FALSE(first->BeginGroup());  // the first shown link never begins a group
  EXPECT_TRUE(hidden->BeginGroup());
  EXPECT_FALSE(next->BeginGroup());
  hidden->SetVisible(false);
  // The link's own flag is still off; it shows the group mark only on behalf of the hidden link
  // before it.
  EXPECT_TRUE(next->BeginGroup());
  EXPECT_TRUE(hidden->BeginGroup());  // a link that is not shown reports its own flag
  // A link whose item is never shown is not available: its flag does not pass on.
  hidden->SetVisible(true);
  hidden->Item()->SetVisible(TdxBarItemVisible::ivNever);
  EXPECT_FALSE(next->BeginGroup());
}

TEST_F(BarsTest, UserDefineClearsTheOverridesItDrops) {
  TdxBar* bar = AddBar("bar");
  TdxBarButton* button = Button("&Start");
  button->SetPaintStyle(TdxBarPaintStyle::psCaptionGlyph);
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  EXPECT_EQ(link->Caption(), "&Start");
  EXPECT_EQ(link->PaintStyle(), TdxBarPaintStyle::psCaptionGlyph);
  link->SetUserCaption("&Los");
  link->SetUserPaintStyle(TdxBarPaintStyle::psCaption);
  EXPECT_EQ(link->Caption(), "&Los");
  EXPECT_EQ(link->PaintStyle(), TdxBarPaintStyle::psCaption);
  EXPECT_EQ(link->UserDefine(), udCaption | udPaintStyle);
  // Dropping the bits also resets the stored values, so setting a bit again later does not bring
  // "&Los" back.
  link->SetUserDefine(0);
  EXPECT_EQ(link->UserCaption(), "");
  EXPECT_EQ(link->UserPaintStyle(), TdxBarPaintStyle::psStandard);
  EXPECT_EQ(link->Caption(), "&Start");
  EXPECT_EQ(link->PaintStyle(), TdxBarPaintStyle::psCaptionGlyph);
}

TEST_F(BarsTest, SettingALinksItemToNothingFreesTheLink) {
  TdxBar* bar = AddBar("bar");
  TdxBarButton* button = Button("x");
  TdxBarItemLink* link = Link(bar->ItemLinks(), button);
  ASSERT_EQ(button->LinkCount(), 1);
  // The link is freed inside this call, so the pointer must not be used after it; only the list
  // and the item are asked.
  link->SetItem(nullptr);
  EXPECT_EQ(bar->ItemLinks().Count(), 0);
  EXPECT_EQ(button->LinkCount(), 0);
  // Freeing an item frees its links.
  Link(bar->ItemLinks(), button);
  delete button;
  EXPECT_EQ(bar->ItemLinks().Count(), 0);
}

TEST_F(BarsTest, UsageMovesLinksInTheRecentOrderAndCounts) {
  TdxBarSubItem* menu = SubItem("menu");
  TdxBarItemLink* a = Link(menu->ItemLinks(), Button("a"));
  TdxBarItemLink* b = Link(menu->ItemLinks(), Button("b"));
  // The change is measured against the count at this point, so the test does not depend on where a
  // new link starts.
  int before = b->UseCount;
  b->NoteUsed(true);
  EXPECT_EQ(b->RecentIndex(), 0);
  EXPECT_EQ(b->UseCount, before + 1);
  b->NoteUnused();
  // An unused link goes to the end of the recent order, which is index 1 of two, and the other
  // link moves up to 0.
  EXPECT_EQ(b->RecentIndex(), 1);
  EXPECT_EQ(a->RecentIndex(), 0);
  // A use is passed up to the sub-item's link that opened the menu.
  TdxBar* bar = AddBar("bar");
  TdxBarItemLink* opener = Link(bar->ItemLinks(), menu);
  int opener_before = opener->UseCount;
  // Tells the menu which link opened it; that is the link the use of an item inside is passed on
  // to. It is taken back right after the use.
  menu->SetClickItemLink(opener);
  a->NoteUsed(true);
  menu->SetClickItemLink(nullptr);
  EXPECT_EQ(opener->UseCount, opener_before + 1);
}
