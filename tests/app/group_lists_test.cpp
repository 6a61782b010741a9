#include <gtest/gtest.h>

#include "app/group_lists.h"
#include "framework/exceptions.h"
#include "framework/files.h"
#include "tests/engine_support/scratch.h"

namespace {

TEST(GroupNameOf, Table) {
  struct Case {
    const char* line;
    const char* name;
  } cases[] = {{"de.comp.lang ", "de.comp.lang"}, {"de.comp.lang*", "de.comp.lang"},
               {"de.test 12 1 y", "de.test"},     {"a.b* c", "a.b*"},
               {"plain", "plain"},                {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(GroupNameOf(c.line), c.name) << c.line;
}

TEST(BranchLevel, Table) {
  struct Case {
    const char* previous;
    const char* name;
    int level;
  } cases[] = {{"a.b", "a.b.c", 1},  {"a.b.c", "a.c", 1},     {"a.b", "b.c", 0},   {"de.comp.lang", "de.comp.os", 2},
               {"a.b-x", "a.b.c", 1}, {"De.Comp.x", "de.comp.y", 2}, {"a", "a.b", 0}, {"a.bc", "a.b.d", 1}};
  for (const Case& c : cases) EXPECT_EQ(BranchLevel(c.previous, c.name), c.level) << c.previous << " " << c.name;
}

class GroupListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    lists.BLFile = dir / "box.bl";
    lists.RCFile = dir / "box.rc";
  }
  void Load() {
    lists.Read();
    lists.Prepare();
  }
  TScratch dir;
  TGroupLists lists;
};

// The session's header stays, names are cut and sorted once each, ".rc" lines split into
// name and rest.
TEST_F(GroupListFiles, PrepareKeepsTheHeaderAndSortsTheNames) {
  WriteBytes(lists.BLFile, "!new_groups:240101 120000\r\nz.last \r\nde.test*\r\na.b \r\n\r\nde.test \r\nA.c x y\r\n");
  WriteBytes(lists.RCFile, "de.test 42 HdrOnly\r\nbare\r\n\r\na.b -20\r\n");
  Load();
  EXPECT_EQ(lists.Header, "!new_groups:240101 120000");
  EXPECT_EQ(lists.AllGroups.Text(), "a.b\r\nA.c\r\nde.test\r\nz.last\r\n");
  ASSERT_EQ(lists.Subscribed.Count(), 3);
  TNodeData* data = nullptr;
  ASSERT_TRUE(lists.TakeSubscription("de.test", data));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Rest, "42 HdrOnly");
  ASSERT_TRUE(lists.TakeSubscription("bare", data));
  EXPECT_EQ(data, nullptr);
  EXPECT_FALSE(lists.TakeSubscription("z.last", data));
}

// Saving: the header line stays (without it the session never lists the groups anew),
// ticked groups carry "*", kept groups their rest, new ones " -N" and " HdrOnly".
TEST_F(GroupListFiles, SaveWritesBothFilesAndKeepsTheHeader) {
  WriteBytes(lists.BLFile, "!new_groups:240101 120000\r\nb.two \r\na.one \r\nc.three \r\n");
  WriteBytes(lists.RCFile, "b.two 17\r\n");
  Load();
  TNodeData* kept = nullptr;
  ASSERT_TRUE(lists.TakeSubscription("b.two", kept));
  lists.Save({{"a.one", nullptr}, {"b.two", kept}}, 50, true);
  EXPECT_EQ(ReadBytes(lists.RCFile), "a.one -50 HdrOnly\r\nb.two 17\r\n");
  EXPECT_EQ(ReadBytes(lists.BLFile), "!new_groups:240101 120000\r\na.one*\r\nb.two*\r\nc.three\r\n");
  lists.Save({}, 20, false);
  EXPECT_EQ(ReadBytes(lists.RCFile), "");
}

// A box whose group list is empty keeps its subscriptions.
TEST_F(GroupListFiles, AnEmptyGroupListNeverDeletesTheSubscriptions) {
  WriteBytes(lists.BLFile, "!new_groups:240101 120000\r\n");
  WriteBytes(lists.RCFile, "de.test 42\r\n");
  Load();
  lists.Save({}, 20, false);
  EXPECT_EQ(ReadBytes(lists.RCFile), "de.test 42\r\n");
  EXPECT_EQ(ReadBytes(lists.BLFile), "!new_groups:240101 120000\r\n");
}

// A ".rc" that cannot be replaced (a directory of that name here) is reported, and the
// ".bl" is not touched either.
TEST_F(GroupListFiles, AFailedSaveLeavesBothFilesWhole) {
  const std::string bl = "!new_groups:240101 120000\r\na.one \r\n";
  WriteBytes(lists.BLFile, bl);
  Load();
  ASSERT_TRUE(CreateDir(lists.RCFile));
  EXPECT_THROW(lists.Save({{"a.one", nullptr}}, 20, false), Exception);
  EXPECT_EQ(ReadBytes(lists.BLFile), bl);
  EXPECT_TRUE(DirectoryExists(lists.RCFile));
}

}  // namespace
