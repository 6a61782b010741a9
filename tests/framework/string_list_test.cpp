/*
 * Tests TStringList as a list of lines, as a sorted set, as comma text, as name=value pairs and as
 * an owner of objects. The same lines lie behind these views, so the tests fill a list one way and
 * read it another. Sorting decides which edits are allowed and how lookups work, OwnsObjects
 * decides who frees attached objects, and BeginUpdate with EndUpdate folds several changes into
 * one notice. The last tests load and save files, including while another stream has the file
 * open.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/lists.h"
#include "framework/streams.h"
#include "tests/engine_support/scratch.h"

namespace {

// Copies the lines out so that a whole list compares, and prints, in one expectation.
std::vector<std::string> Lines(const TStringList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
  return lines;
}

using V = std::vector<std::string>;

TEST(StringList, TextSplitsAtCrLfLfOrCrAndJoinsWithCrLf) {
  struct Case {
    std::string text;
    V lines;
  };
  // A break ends a line instead of separating two, so "a\r\n" is one line and not a line plus an
  // empty one. CR directly followed by LF counts once: in "a\r\r\nb" the first CR ends "a" and the
  // CR LF ends an empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},          // LF then CR: two breaks
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"x\n\ny\n", {"x", "", "y"}},
      {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},  // nothing lost
  };
  for (const Case& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(Lines(list), c.lines) << testing::PrintToString(c.text);
  }
  TStringList list;
  list.SetText("a\nb\rc");
  // The last line gets a CR LF too, although the text that was set had none.
  EXPECT_EQ(list.Text(), "a\r\nb\r\nc\r\n");
}

TEST(StringList, SortedListFindsCaseInsensitivelyAndKeepsOrder) {
  TStringList list;
  list.SetSorted(true);
  for (const char* s : {"de.comp", "Alt.test", "comp.lang.c", "alt.binaries", "Zeta", "\xE4rger", "\xC4pfel"}) list.Add(s);
  // Order goes by case-folded byte value, not by dictionary: both umlauts come after Zeta, and
  // \xC4pfel precedes \xE4rger because they fold to the same first letter.
  EXPECT_EQ(Lines(list), (V{"alt.binaries", "Alt.test", "comp.lang.c", "de.comp", "Zeta", "\xC4pfel", "\xE4rger"}));
  int index = -1;
  EXPECT_TRUE(list.Find("ALT.TEST", index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(list.Find("\xC4RGER", index));  // Ärger finds ärger
  EXPECT_EQ(index, 6);
  EXPECT_FALSE(list.Find("b", index));
  EXPECT_EQ(index, 2);  // where it would go
  EXPECT_FALSE(list.Find("zz", index));
  // "zz" belongs after Zeta at 4 but before the umlauts, hence 5.
  EXPECT_EQ(index, 5);
  EXPECT_EQ(list.IndexOf("COMP.LANG.C"), 2);
  EXPECT_EQ(list.IndexOf("comp"), -1);
  // A position or text chosen by the caller could break the order, so a sorted list refuses both
  // calls.
  EXPECT_THROW(list.Insert(0, "x"), EStringListError);
  EXPECT_THROW(list.Put(0, "x"), EStringListError);

  // Changing the comparison must also reorder the lines, or a lookup would search in the wrong
  // order. Alt.test moves from index 1 to 0.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("alt.test"), -1);
  EXPECT_EQ(list.IndexOf("Alt.test"), 0);  // upper case sorts first by byte
}

TEST(StringList, DuplicatesOfASortedList) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b");
  list.Add("a");
  EXPECT_EQ(list.Add("B"), 1);  // dupIgnore: the existing entry's index, nothing added
  EXPECT_EQ(list.Count(), 2);
  list.Duplicates = TDuplicates::dupError;
  try {
    list.Add("A");
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "String list does not allow duplicates");
  }
  list.Duplicates = TDuplicates::dupAccept;
  // Three entries now compare equal, at 0 to 2, which pushes "b" to 3.
  list.Add("A");
  list.Add("a");
  EXPECT_EQ(list.Count(), 4);
  int index = -1;
  EXPECT_TRUE(list.Find("a", index));
  EXPECT_EQ(index, 0);  // the first of the equal entries
  EXPECT_EQ(list[3], "b");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
  TStringList list;
  for (const char* s : {"plain", "two words", "a,b", "say \"hi\"", "", "tab\there"}) list.Add(s);
  const std::string text = list.CommaText();
  // Blanks, tabs, commas and quotes make an item quoted, and quotes inside it are doubled. The
  // empty item stays bare between its commas.
  EXPECT_EQ(text, "plain,\"two words\",\"a,b\",\"say \"\"hi\"\"\",,\"tab\there\"");
  TStringList back;
  back.SetCommaText(text);
  EXPECT_EQ(Lines(back), Lines(list));

  TStringList one;
  one.Add("");
  // A lone empty item has to be quoted, because empty text parses as a list without items.
  EXPECT_EQ(one.CommaText(), "\"\"");

  struct Case {
    const char* text;
    V items;
  };
  // A closing quote ends its item even when no separator follows, so "ab"cd gives two items.
  const Case cases[] = {
      {"a b,c", {"a", "b", "c"}},        // blanks separate unquoted items too
      {"  a , b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a", ""}},                 // a trailing comma adds an empty item
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"open", {"open"}},              // an unterminated quote runs to the end
      {"\"ab\"cd", {"ab", "cd"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    TStringList parsed;
    parsed.SetCommaText(c.text);
    EXPECT_EQ(Lines(parsed), c.items) << c.text;
  }
  TStringList semi;
  semi.SetDelimitedText("'a;b';c", ';', '\'');
  // The semicolon inside the quotes belongs to the item; "c" needs no quotes on the way back.
  EXPECT_EQ(Lines(semi), (V{"a;b", "c"}));
  EXPECT_EQ(semi.DelimitedText(';', '\''), "'a;b';c");
}

TEST(StringList, NameValueLines) {
  TStringList list;
  list.SetText("Server=news.example\nPort=119\nnoequals\nEmpty=\n");
  EXPECT_EQ(list.Values("server"), "news.example");
  EXPECT_EQ(list.Values("Empty"), "");
  EXPECT_EQ(list.Values("missing"), "");
  // A line without an equals sign has no name, so it never matches a lookup by name.
  EXPECT_EQ(list.Names(2), "");
  EXPECT_EQ(list.IndexOfName("PORT"), 1);
  EXPECT_EQ(list.ValueFromIndex(0), "news.example");
  // An existing name is changed in its place; an unknown one, as in the next call, is appended.
  list.SetValue("Port", "563");
  list.SetValue("New", "x=y");
  EXPECT_EQ(list.Text(), "Server=news.example\r\nPort=563\r\nnoequals\r\nEmpty=\r\nNew=x=y\r\n");
  // The name ends at the first equals sign, and later ones belong to the value.
  EXPECT_EQ(list.Values("New"), "x=y");
  list.SetValue("server", "");  // an empty value removes the line
  EXPECT_EQ(list.IndexOfName("Server"), -1);
}

// Keeps a count of living instances in a variable of the test, which must therefore outlive them.
class Counted : public TObject {
 public:
  explicit Counted(int& alive) : alive_(alive) { ++alive_; }
  ~Counted() override { --alive_; }

 private:
  int& alive_;
};

TEST(StringList, OwnedObjectsAreFreedWithTheirLines) {
  int alive = 0;
  {
    TStringList list;
    list.OwnsObjects = true;
    list.AddObject("a", new Counted(alive));
    list.AddObject("b", new Counted(alive));
    list.AddObject("c", new Counted(alive));
    list.Delete(0);
    EXPECT_EQ(alive, 2);
    // The new object raises the count to 3 and freeing the replaced one brings it back to 2; a
    // leak would show as 3.
    list.PutObject(0, new Counted(alive));
    EXPECT_EQ(alive, 2);
    EXPECT_EQ(list.IndexOfObject(list.Objects(1)), 1);
  }
  EXPECT_EQ(alive, 0);
  // OwnsObjects is left at its default here. The object lives on the stack, so the list must not
  // free it when cleared.
  TStringList borrowed;
  Counted c(alive);
  borrowed.AddObject("x", &c);
  borrowed.Clear();
  EXPECT_EQ(alive, 1);
}

TEST(StringList, IndexErrorsAndChangeNotification) {
  TStringList list;
  list.Add("a");
  try {
    (void)list[1];
    FAIL();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.Delete(-1), EListError);
  EXPECT_THROW(list.Insert(3, "x"), EListError);

  int changes = 0;
  list.OnChange = TNotifyEvent::FromCallable([&](TObject*) { ++changes; });
  list.Add("b");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  list.Add("c");
  // Starting from a,b,c, the move gives c,a,b and the exchange a,c,b, with no notice until
  // EndUpdate.
  list.Move(2, 0);
  list.Exchange(0, 1);
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Lines(list), (V{"a", "c", "b"}));
  list.SetText("x\ny");
  EXPECT_EQ(changes, 3);  // one notice for the whole text
}

TEST(StringList, AssignAddStringsAndCustomSort) {
  TStringList a;
  a.SetCommaText("3,1,2");
  TStringList b;
  b.Assign(a);
  // The list is its own source. The loop has to stop at the original three lines, or it would
  // chase its own growing end.
  b.AddStrings(b);
  EXPECT_EQ(b.CommaText(), "3,1,2,3,1,2");
  // The callback gets the list and two indexes. Subtracting i's number from j's puts larger
  // numbers first.
  b.CustomSort([](const TStringList& l, int i, int j) { return std::stoi(l[j]) - std::stoi(l[i]); });
  EXPECT_EQ(b.CommaText(), "3,3,2,2,1,1");
  // A plain TPersistent has no lines to offer, so the assignment raises instead of leaving the
  // list empty.
  TPersistent other;
  EXPECT_THROW(b.Assign(other), EConvertError);
}

TEST(StringList, LoadsMixedLineEndsFromAFileAndSavesCrLf) {
  TScratch dir;
  const std::string name = dir / "mixed.txt";
  {
    // The block closes the stream, since a file under fmCreate is held exclusively and could not
    // be loaded.
    TFileStream f(name, fmCreate);
    f.WriteString("one\r\ntwo\nthree\rfour");
  }
  TStringList list;
  list.LoadFromFile(name);
  EXPECT_EQ(Lines(list), (V{"one", "two", "three", "four"}));
  list.SaveToFile(name);
  TMemoryStream saved;
  saved.LoadFromFile(name);
  EXPECT_EQ(saved.DataString(), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST(StringList, LoadFromFileReadsBesideReadersButNotBesideAWriter) {
  TScratch dir;
  const std::string name = dir / "shared.txt";
  {
    TFileStream f(name, fmCreate);
    f.WriteString("line\r\n");
  }
  {
    TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    TStringList list;
    list.LoadFromFile(name);
    EXPECT_EQ(list.Count(), 1);
  }
  // The writer itself denies nothing; the load fails because it does not tolerate writers while it
  // reads.
  TFileStream writer(name, fmOpenReadWrite | fmShareDenyNone);
  TStringList list;
  EXPECT_THROW(list.LoadFromFile(name), EFOpenError);
  EXPECT_THROW(list.LoadFromFile(dir / "missing.txt"), EFOpenError);
}

}  // namespace
