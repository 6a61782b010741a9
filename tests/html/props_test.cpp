// Shared render-property records.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "html/html_colour_index.h"
#include "html/html_document.h"
#include "html/html_exception.h"
#include "html/html_props.h"

// Checks that render properties live in shared, use-counted records owned by a document's store. A
// TIpHtmlProps points to one font record (PropA) and one colour record (PropB); a setter moves it
// to the record holding the new values, so equal values mean equal pointers whatever order they
// were set in. Colour records leave the store with their last user, font records stay listed. In
// each test the document is declared before the property objects, so these release their records
// while the store still exists.
TEST(HtmlProps, SameValuesShareRecords) {
  TIpHtml document;
  TIpHtmlPropStore& store = document.PropStore();
  TIpHtmlProps a(store), b(store);
  a.SetFontStyle(html_font::Bold);
  a.SetFontStyle(a.FontStyle() | html_font::Italic);
  b.SetFontStyle(html_font::Italic);
  b.SetFontStyle(b.FontStyle() | html_font::Bold);
  EXPECT_TRUE(a.PropAIsEqualTo(b));
  EXPECT_TRUE(a.AIsEqualTo(b));
  EXPECT_EQ(a.PropA->UseCount, 2);
}

TEST(HtmlProps, DefaultAlignmentKeepsTheInheritedOne) {
  TIpHtml document;
  TIpHtmlProps props(document.PropStore());
  props.SetAlignment(TIpHtmlAlign::haCenter);
  // haDefault stands for "none given", so setting it changes nothing.
  props.SetAlignment(TIpHtmlAlign::haDefault);
  EXPECT_EQ(props.Alignment(), TIpHtmlAlign::haCenter);
}

TEST(HtmlProps, GoingBackFindsTheAncestorsRecord) {
  TIpHtml document;
  TIpHtmlPropStore& store = document.PropStore();
  TIpHtmlProps parent(store), child(store);
  parent.SetFontSize(14);
  child.Assign(parent);
  // Counted once the child shares the parent's record. Size 20 then adds one record, and going
  // back to 14 finds the parent's again, which makes one more in total and not two.
  int fonts = store.FontRecordCount();
  child.SetFontSize(20);
  child.SetFontSize(14);
  EXPECT_TRUE(child.PropAIsEqualTo(parent));
  EXPECT_EQ(store.FontRecordCount(), fonts + 1);
}

TEST(HtmlProps, ColourRecordsLeaveWithTheirLastUser) {
  TIpHtml document;
  TIpHtmlPropStore& store = document.PropStore();
  int colours = store.ColourRecordCount();
  int fonts = store.FontRecordCount();
  {
    TIpHtmlProps a(store), b(store);
    a.SetFontColor(0x0000FF);
    b.SetBgColor(0x00FF00);
    a.SetFontSize(30);
    EXPECT_EQ(store.ColourRecordCount(), colours + 2);
    // The record's address must hold while its place in the list changes: it is listed second, at
    // colours + 1, and moves to colours once a's record is gone.
    TIpHtmlPropB* second = b.PropB;
    a.SetFontColor(0x000000);  // back to the initial colour: a's red record goes
    EXPECT_EQ(store.ColourRecordCount(), colours + 1);
    EXPECT_EQ(store.ColourRecord(colours), second);
  }
  EXPECT_EQ(store.ColourRecordCount(), colours);
  // Font records stay listed at use count 0.
  EXPECT_EQ(store.FontRecordCount(), fonts + 1);
  // The record for size 30 was the first one added, so it sits at the old count.
  EXPECT_EQ(store.FontRecord(fonts)->UseCount, 0);
}

TEST(HtmlProps, ColourRecordsLeaveInAnyOrder) {
  TIpHtml document;
  TIpHtmlPropStore& store = document.PropStore();
  const int colours = store.ColourRecordCount();
  auto listed_once = [&](TIpHtmlPropB* record) {
    int found = 0;
    for (int i = 0; i < store.ColourRecordCount(); ++i) found += store.ColourRecord(i) == record;
    return found == 1;
  };
  std::vector<std::unique_ptr<TIpHtmlProps>> cells;
  for (int i = 0; i < 200; ++i) {
    cells.push_back(std::make_unique<TIpHtmlProps>(store));
    cells.back()->SetBgColor(0x010000 + i);
  }
  ASSERT_EQ(store.ColourRecordCount(), colours + 200);
  // The oldest first, then every other one of the rest from the back: each release keeps
  // the others listed and findable.
  for (int i = 0; i < 50; ++i) cells[static_cast<size_t>(i)].reset();
  // Takes off 199, 197 down to 51, which is 75 records. Of the 150 left after the first loop the
  // even ones from 50 to 198 remain, 75 again.
  for (int i = 199; i >= 50; i -= 2) cells[static_cast<size_t>(i)].reset();
  EXPECT_EQ(store.ColourRecordCount(), colours + 75);
  for (const auto& cell : cells) {
    if (!cell) continue;
    EXPECT_TRUE(listed_once(cell->PropB));
    TIpHtmlProps same(store);
    same.SetBgColor(cell->BgColor());
    // Setting the same colour on a fresh object must lead to the very same record, which proves
    // that the lookup by value still works after the removals.
    EXPECT_EQ(same.PropB, cell->PropB);
  }
  cells.clear();
  EXPECT_EQ(store.ColourRecordCount(), colours);
  TIpHtmlPropB stray;
  stray.UseCount = 1;
  // The slot number alone must not be enough: the record was never listed, so releasing it has to
  // fail instead of taking another one off.
  stray.StoreSlot = 0;
  EXPECT_THROW(store.ReleaseB(&stray), EIpHtmlException);
}

TEST(HtmlProps, MeasurementsAndLimits) {
  TIpHtml document;
  TIpHtmlProps props(document.PropStore());
  props.SetFontName("Arial");
  EXPECT_FALSE(props.PropA->SizeOfSpaceKnown);
  // A space that measures nothing is taken as 1 pixel wide, never an internal error.
  props.PropA->SetKnownSizeOfSpace({0, 12});
  EXPECT_TRUE(props.PropA->SizeOfSpaceKnown);
  EXPECT_EQ(props.PropA->KnownSizeOfSpace.cx, 1);
  props.SetFontSize(-5);
  // Sizes below 1 are raised to 1.
  EXPECT_EQ(props.FontSize(), 1);
  TIpHtmlPropB stray;
  stray.UseCount = 1;
  EXPECT_THROW(document.PropStore().ReleaseB(&stray), EIpHtmlException);
}

// Thousands of records listed and taken off in random order, the table wrapping and
// shifting runs back: every listed record is found by its values, no other.
TEST(HtmlProps, ColourIndexFindsWhatIsListed) {
  // The fixed seed makes a failure repeatable.
  std::mt19937 random(31);
  std::vector<std::unique_ptr<TIpHtmlPropB>> records;
  for (int i = 0; i < 4000; ++i) {
    records.push_back(std::make_unique<TIpHtmlPropB>());
    // The background differs in every record, so no two have equal values and a find has one
    // possible answer.
    records.back()->BgColor = static_cast<TColor>(i);
    records.back()->FontColor = static_cast<TColor>(i % 7);
  }
  std::vector<bool> listed(records.size());
  TIpHtmlColourIndex index;
  size_t count = 0;
  for (int step = 0; step < 40000; ++step) {
    const size_t k = random() % records.size();
    // Each step toggles one record, so the index keeps filling and emptying in no particular
    // order.
    if (listed[k]) {
      ASSERT_TRUE(index.Remove(records[k].get()));
      --count;
    } else {
      index.Add(records[k].get());
      ++count;
    }
    listed[k] = !listed[k];
    ASSERT_EQ(index.size(), count);
    // The full comparison is costly, so it runs at every 4000th step, ten times in all.
    if (step % 4000 != 3999) continue;
    for (size_t j = 0; j < records.size(); ++j) {
      // Searches with a copy, so a match has to come from the values and not from the address.
      TIpHtmlPropB values = *records[j];
      ASSERT_EQ(index.Find(values), listed[j] ? records[j].get() : nullptr) << j;
      if (!listed[j]) {
        EXPECT_FALSE(index.Remove(records[j].get()));
      }
    }
  }
}
