/*
 * Tests the pointer list and the owning collection. TList holds bare pointers, checks its indexes
 * and may hold nulls until Pack drops them. TCollection makes its items through the factory given
 * to its constructor; each item knows its index and carries an id that stays the same when it
 * moves.
 */
#include <gtest/gtest.h>

#include "framework/lists.h"

namespace {

TEST(List, IndexesAreCheckedAndMovesKeepTheRest) {
  int a = 1, b = 2, c = 3;
  TList list;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  // Move takes a,b,c to b,c,a; Exchange then gives c,b,a, which is why &b is removed from index 1.
  list.Move(0, 2);
  EXPECT_EQ(list[0], &b);
  EXPECT_EQ(list[2], &a);
  list.Exchange(0, 1);
  EXPECT_EQ(list.First(), &c);
  EXPECT_EQ(list.Remove(&b), 1);
  EXPECT_EQ(list.Remove(&b), -1);
  // Inserting at Count appends, so the list is null,c,a,null before Pack leaves c,a.
  list.Insert(2, nullptr);
  list.Insert(0, nullptr);
  list.Pack();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Last(), &a);
  try {
    list.Items(2);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (2)");
  }
  // With two entries, 3 lies beyond the append position, and a capacity of 1 could not hold them.
  EXPECT_THROW(list.Insert(3, nullptr), EListError);
  EXPECT_THROW(list.SetItem(-1, nullptr), EListError);
  EXPECT_THROW(list.SetCapacity(1), EListError);
  TList empty;
  EXPECT_THROW(empty.First(), EListError);
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  EXPECT_EQ(list[0], &a);
}

class Column : public TCollectionItem {
 public:
  using TCollectionItem::TCollectionItem;
  int Width = 0;
};

class Columns : public TCollection {
 public:
  Columns() : TCollection([](TCollection* owner) { return new Column(owner); }) {}
  int updates = 0;

 protected:
  // Counts notifications, so the test can tell one grouped notice from several.
  void Update(TCollectionItem*) override { ++updates; }
};

TEST(Collection, OwnsItemsWhichKnowTheirPlaceAndKeepTheirIds) {
  Columns columns;
  auto* first = static_cast<Column*>(columns.Add());
  auto* second = static_cast<Column*>(columns.Add());
  auto* front = static_cast<Column*>(columns.Insert(0));
  EXPECT_EQ(columns.Count(), 3);
  EXPECT_EQ(front->Index(), 0);
  EXPECT_EQ(first->Index(), 1);
  EXPECT_EQ(front->ID(), 2);
  EXPECT_EQ(columns.FindItemID(1), second);
  // The order goes from front,first,second to second,front,first.
  second->SetIndex(0);
  EXPECT_EQ(columns.Items(0), second);
  EXPECT_EQ(second->Collection(), &columns);
  EXPECT_THROW(second->SetIndex(3), EListError);

  int before = columns.updates;
  delete first;  // an item freed on its own leaves its collection
  EXPECT_EQ(columns.Count(), 2);
  EXPECT_GT(columns.updates, before);
  // Index 0 is second, whose id was 1, so the later lookup of that id finds nothing.
  columns.Delete(0);
  EXPECT_EQ(columns.Items(0), front);
  EXPECT_EQ(columns.FindItemID(1), nullptr);
  EXPECT_THROW(columns.Items(1), EListError);
  EXPECT_EQ(columns.Add()->ID(), 3);  // ids are never reused

  before = columns.updates;
  columns.BeginUpdate();
  columns.Add();
  columns.Add();
  columns.EndUpdate();
  EXPECT_EQ(columns.updates, before + 1);
  columns.Clear();
  EXPECT_EQ(columns.Count(), 0);
}

}  // namespace
