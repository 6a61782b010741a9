/*
 * Tests the base classes of the framework: class names, assignment, ownership among components,
 * their notifications and names, and the comparison of events. TProbe writes its destruction and
 * the notifications it hears into one journal shared by the tests, which turns the order of events
 * into a list that can be compared. A test therefore clears the journal before the step it looks
 * at. Owned components are made with new and freed by their owner unless the test deletes them
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/classes.h"

namespace parlox_test_ns {
class TNamespaced : public TObject {};
}  // namespace parlox_test_ns

namespace {

std::vector<std::string> journal;

class TProbe : public TComponent {
 public:
  explicit TProbe(TComponent* owner, std::string label = "") : TComponent(owner), label_(std::move(label)) {}
  // A destructor's body runs before that of its base class, so this entry comes before those
  // written while TComponent frees the owned components.
  ~TProbe() override { journal.push_back("free " + label_); }
  TComponent* watched = nullptr;

 protected:
  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    // The pointer is dropped on removal because the component is about to be gone. Its name is
    // still readable at this point.
    if (operation == TOperation::opRemove && component == watched) {
      journal.push_back(label_ + " lost " + component->Name());
      watched = nullptr;
    }
    if (operation == TOperation::opInsert && component != this) journal.push_back(label_ + " sees insert");
  }

 private:
  std::string label_;
};

class TSetting : public TPersistent {
 public:
  int value = 0;
  void Assign(const TPersistent& source) override {
    // A source of another class goes on to the base method, which raises an error naming both
    // classes.
    if (auto* s = dynamic_cast<const TSetting*>(&source)) {
      value = s->value;
      return;
    }
    TPersistent::Assign(source);
  }
};

TEST(Object, ClassNameIsTheBareClassName) {
  TProbe probe(nullptr);
  EXPECT_EQ(probe.ClassName(), "TProbe");
  parlox_test_ns::TNamespaced n;
  EXPECT_EQ(n.ClassName(), "TNamespaced");
  // The name follows the object's real class, not the type of the reference.
  TObject& as_base = probe;
  EXPECT_EQ(as_base.ClassName(), "TProbe");
}

TEST(Persistent, AssignCopiesKnownSourcesAndNamesBothClassesOtherwise) {
  TSetting a, b;
  a.value = 7;
  b.Assign(a);
  EXPECT_EQ(b.value, 7);
  TProbe probe(nullptr);
  try {
    b.Assign(probe);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TProbe to a TSetting");
  }
}

TEST(Component, OwnerFreesWhatItOwnsLastInsertedFirst) {
  journal.clear();
  {
    auto* owner = new TProbe(nullptr, "owner");
    new TProbe(owner, "first");
    auto* second = new TProbe(owner, "second");
    new TProbe(second, "grandchild");
    new TProbe(owner, "third");
    // The grandchild belongs to second and does not count here, so the valid indexes are 0 to 2.
    EXPECT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(1), second);
    EXPECT_THROW(owner->Components(3), EListError);
    // Building the tree has logged inserts; only the entries of the deletion are wanted.
    journal.clear();
    delete owner;
  }
  // Each component logs itself and then frees its own: owner, then third, then second with its
  // grandchild, then first.
  EXPECT_EQ(journal, (std::vector<std::string>{"free owner", "free third", "free second", "free grandchild", "free first"}));
}

TEST(Component, SiblingsHearOfInsertAndRemove) {
  journal.clear();
  TProbe owner(nullptr, "owner");
  auto* a = new TProbe(&owner, "a");
  auto* b = new TProbe(&owner, "b");
  b->SetName("Socket");
  a->watched = b;
  // Inserting a is heard by the owner alone. Inserting b is heard first by a and then by the
  // owner. The new component logs nothing about itself.
  EXPECT_EQ(journal, (std::vector<std::string>{"owner sees insert", "a sees insert", "owner sees insert"}));
  journal.clear();
  delete b;  // freed on its own: the owner tells what it owns
  // The removal is told from the base class part of the destructor, hence after the entry of b
  // itself.
  EXPECT_EQ(journal, (std::vector<std::string>{"free b", "a lost Socket"}));
  EXPECT_EQ(a->watched, nullptr);
  EXPECT_EQ(owner.ComponentCount(), 1);
}

TEST(Component, FreeNotificationReachesComponentsOfOtherOwners) {
  journal.clear();
  TProbe form1(nullptr, "form1");
  TProbe form2(nullptr, "form2");
  auto* user = new TProbe(&form1, "user");
  auto* used = new TProbe(&form2, "used");
  used->SetName("Timer1");
  user->watched = used;
  // The two have different owners, so neither would hear of the other without this call. It pairs
  // them, and user is told when used goes.
  user->FreeNotification(used);
  journal.clear();
  delete used;
  EXPECT_EQ(user->watched, nullptr);
  EXPECT_EQ(journal, (std::vector<std::string>{"free used", "user lost Timer1"}));

  // Freed the other way round, the pairing is gone and nothing dangles.
  auto* again = new TProbe(&form2, "again");
  user->FreeNotification(again);
  // Freeing user must also take it off the list kept by again, or the next delete would call into
  // a freed object.
  delete user;
  journal.clear();
  delete again;
  EXPECT_EQ(journal, (std::vector<std::string>{"free again"}));
}

TEST(Component, NamesAreUniqueAmongTheOwnersComponentsWithoutRegardToCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(&owner);
  a->SetName("ButtonStart");
  try {
    // The clash is found without regard to case, and the message quotes the name as it was asked
    // for.
    b->SetName("buttonstart");
    FAIL();
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), "A component named buttonstart already exists");
  }
  EXPECT_THROW(b->SetName("1abc"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("_Button2");
  a->SetName("BUTTONSTART");  // renaming itself is no clash
  EXPECT_EQ(owner.FindComponent("buttonstart"), a);
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(owner.FindComponent("missing"), nullptr);

  TComponent other(nullptr);
  auto* c = new TComponent(&other);
  c->SetName("ButtonStart");
  // The name clashes with the one a carries. The check comes before any change, so c stays with
  // its old owner.
  EXPECT_THROW(owner.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->Owner(), &other);
  c->SetName("Moved");
  // The move also takes c out of the other owner's list; if both listed it, it would be freed
  // twice.
  owner.InsertComponent(c);  // changes owner
  EXPECT_EQ(c->Owner(), &owner);
  EXPECT_EQ(other.ComponentCount(), 0);
  EXPECT_EQ(owner.ComponentCount(), 3);
}

TEST(Component, LoadingStateEndsWithLoaded) {
  TComponent c(nullptr);
  c.SetLoading(true);
  EXPECT_TRUE(c.IsLoading());
  c.Loaded();
  EXPECT_FALSE(c.IsLoading());
  EXPECT_FALSE(c.IsDestroying());
}

class TReceiver : public TObject {
 public:
  void Click(TObject*) { ++clicks; }
  void Other(TObject*) {}
  int clicks = 0;
};

TEST(Events, EqualWhenTheSameMethodOfTheSameObject) {
  TReceiver r1, r2;
  TNotifyEvent a(&r1, &TReceiver::Click);
  TNotifyEvent b(&r1, &TReceiver::Click);
  EXPECT_TRUE(a == b);
  // Both the object and the method count: another receiver with the same method is as unequal as
  // another method of the same receiver.
  EXPECT_FALSE(a == TNotifyEvent(&r2, &TReceiver::Click));
  EXPECT_FALSE(a == TNotifyEvent(&r1, &TReceiver::Other));
  EXPECT_FALSE(a == TNotifyEvent());
  EXPECT_TRUE(TNotifyEvent() == nullptr);
  a(nullptr);
  EXPECT_EQ(r1.clicks, 1);
  TNotifyEvent()(nullptr);  // an empty event does nothing
}

}  // namespace
